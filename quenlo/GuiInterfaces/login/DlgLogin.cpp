/*
 * Runs the login window from typed account to server answer. OnInitDialog wires the controls; a
 * click goes through TryLogin, which checks the input, sends the request and opens a progress box.
 * The outcome arrives later through OnGameEvent, where failures close that box, show a text and
 * put the focus back in a box. Paths that end a session send INLMSG_RETURN_TO_LOGIN, and when that
 * event comes in, OnReturnToLogin switches back to this screen. The free functions turn result
 * codes into string keys and send the shell requests.
 */
#include "DlgLogin.h"

#include <cstring>
#include <cwctype>

#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "CursorMgr.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgCharSelExit.h"
#include "DlgMessageIDLink.h"
#include "DlgServerList.h"
#include "DlgSystem.h"
#include "GameStatusManage.h"
#include "GuiTextFormats.h"
#include "HUDBoxOwner.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDEditBox.h"
#include "HUDEventSource.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDPicture.h"
#include "HUDScreen.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "LoginProfiles.h"
#include "LoginScreenFunctions.h"
#include "MessageRef.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "TKyvMessageBox.h"
#include "UserProfile.h"
#include "iltclient.h"
#include "iltmessage.h"

namespace {

DlgLogin* g_pDlgLogin = nullptr;

constexpr int32_t kEventButtonClick = 107;
constexpr int32_t kEventTextChanged = 115;
constexpr int32_t kKeyTab = 0x09;
constexpr int32_t kKeyReturn = 0x0D;
constexpr uint32_t kStatusLoggedOut = 3;
// A kick-out's text holds at most this many bytes.
constexpr uint32_t kKickoutTextMax = 1024;
// A play-time report of kind 2 is at least the long notice's.
constexpr uint32_t kPlayTimeKindLong = 2;

// The constructor and the destructor both walk this list, so registration and removal stay
// matched. Each id also needs a case in OnGameEvent; without one the event falls to the default
// and returns 0.
const uint32_t kLoginEvents[] = {INLMSG_DISCONNECTED_GAME,       INLMSG_DISCONNECTED_CHAT,
                                 INLMSG_PROTOCOL_VERSION_FAILED, INLMSG_AUTH_LOGIN_FAILED,
                                 INLMSG_CONNECT_TO_SERVER_FAILED, INLMSG_AUTH_SESSION_CLOSECONFIRM,
                                 INLMSG_RETURN_TO_LOGIN,         INLMSG_NOTIFY_ILLTIME,
                                 INLMSG_NOTIFY_KICKOUT,          INLMSG_MAP_MISS,
                                 INLMSG_CONNECT_STATE};

// Overwrites a buffer that held a secret so that no copy stays in memory.
void Wipe(void* data, size_t length)
{
    // Volatile keeps the compiler from dropping the writes as dead stores, which it may do for
    // memory that is about to be freed.
    volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = 0;
}

void WipeString(std::string& text)
{
    // Must come before clear(), which only resets the length and may leave the characters in
    // place. It covers the current buffer only, not one the string left behind when it grew.
    if (!text.empty())
        Wipe(text.data(), text.size());
    text.clear();
}

// Gives null both for a missing child and for one of another class. The line number in the log is
// the one the caller passes, not the place of the call.
template <typename T>
T* BindControl(CHUDContainer* dialog, const char* name, const char* member, int32_t line)
{
    T* control = dynamic_cast<T*>(dialog->GetChildByName(name));
    if (!control && g_pLTClient)
        g_pLTClient->PrintToConsole("Load Control Failed %s, File %s, Line %d", member, "DlgLogin", line);
    return control;
}

// The system menu's quit windows go with the lost connection.
void CloseQuitDialogs()
{
    if (g_pDlgSystem)
        g_pDlgSystem->CloseQuitDialogs();
}

// The wide text in the ANSI code page.
std::string ToAnsi(const std::u16string& text)
{
    std::string ansi;
    WStringToMultiByte(text, ansi, false);
    return ansi;
}

} // namespace

// Codes without a text, such as 0 to 2, 10 to 16 and 29, give null, and ShowAuthFailure then opens
// no box. Codes 3 and 4 share one text, so the player is not told which of the two came in.
const char* GetAuthFailureTextKey(int32_t resultCode)
{
    switch (resultCode) {
    case 3:
    case 4: return "IDS_DLG_LOGIN_AUTH_RESULT_WRONGACCOUNT_PASSWORD";
    case 5: return "IDS_DLG_LOGIN_AUTH_RESULT_TRYTOOMANY";
    case 6: return "IDS_DLG_LOGIN_AUTH_RESULT_DBERROR";
    case 7: return "IDS_DLG_LOGIN_AUTH_RESULT_BANEDUSER";
    case 8: return "IDS_DLG_LOGIN_RESULT_NONACTIVATED";
    case 9: return "IDS_DLG_LOGIN_RESULT_NOLOGINTIME";
    case 17: return "IDS_DLG_LOGIN_AUTH_RESULT_FETALERROR";
    case 18: return "IDS_DLG_LOGIN_AUTH_RESULT_OUTOFFEE";
    case 19: return "IDS_DLG_LOGIN_AUTH_RESULT_LOGGINED";
    case 20: return "IDS_DLG_LOGIN_AUTH_RESULT_BANNEDIP";
    case 21: return "IDS_DLG_LOGIN_AUTH_RESULT_SVRLIST";
    case 22: return "IDS_DLG_LOGIN_AUTH_RESULT_SVRCONNECT";
    case 23: return "IDS_DLG_LOGIN_AUTH_RESULT_VERSION";
    case 24: return "IDS_DLG_LOGIN_AUTH_RESULT_RELOGIN";
    case 25: return "IDS_DLG_LOGIN_AUTH_RESULT_HTTPERROR";
    case 26: return "IDS_DLG_LOGIN_AUTH_RESULT_SVRFULL";
    case 27: return "IDS_DLG_LOGIN_AUTH_RESULT_SVRMAINT";
    case 28: return "IDS_DLG_LOGIN_AUTH_RESULT_WILLOPEN";
    case 30: return "IDS_DLG_LOGIN_RESULT_WALLOW";
    case 31: return "IDS_AUTH_RESULT_SESSION_ALREADY_ACTIVITY";
    case 32: return "IDS_AUTH_RESULT_SESSION_REPLACE_COOLDOWN";
    case 33: return "IDS_DLG_LOGIN_AUTH_RESULT_UNKNOWN";
    default: return nullptr;
    }
}

std::u16string GetAuthFailureText(int32_t resultCode, int32_t argument)
{
    const char* key = GetAuthFailureTextKey(resultCode);
    if (!key)
        return std::u16string();
    // Only the text of code 31 is a format string that takes the argument; for the other codes the
    // argument is ignored.
    if (resultCode != 31)
        return GetHUDString(key);
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), argument);
    return text;
}

// Reasons not listed, such as 3, 7 and 9, give null, and the close event is then ignored without a
// box.
const char* GetSessionCloseTextKey(int32_t reason)
{
    switch (reason) {
    case 1: return "IDS_CLOSE_CONFIRM_EXPIRED";
    case 2: return "IDS_CLOSE_CONFIRM_WRONGSESSION";
    case 4: return "IDS_CLOSE_CONFIRM_SVCUNAVAILABLE";
    case 5: return "IDS_CLOSE_CONFIRM_LOSTCONNECTION";
    case 6: return "IDS_CLOSE_CONFIRM_BEINGKICED";
    case 8: return "IDS_CLOSE_CONFIRM_PASSWORD_FAIL";
    case 10: return "IDS_CLOSE_CONFIRM_ANOTHER_LOGIN";
    case 11: return "IDS_CLOSE_CONFIRM_LOST_IN_RESYNC";
    default: return nullptr;
    }
}

bool IsAccountChar(char16_t character)
{
    // Letters are limited to a-z and A-Z, so an accented letter, a hyphen or a space is refused.
    return (character >= u'a' && character <= u'z') || (character >= u'A' && character <= u'Z') ||
           character == u'_' || std::iswdigit(wint_t(character));
}

bool IsPasswordChar(char16_t character)
{
    return character != u' ';
}

// Lengths count UTF-16 units, bounds included: account 4 to 20, password 6 to 20. So "abc" is too
// short and "abcd" passes. For a box in password mode the callers hand in the mask, not the typed
// text, so the mask's length is what counts.
bool AreLoginLengthsValid(const std::u16string& account, const std::u16string& password)
{
    return account.size() >= 4 && account.size() <= 20 && password.size() >= 6 && password.size() <= 20;
}

void SendReturnToLogin()
{
    CShellRequest(INLMSG_RETURN_TO_LOGIN).ToServer(0);
}

void DisconnectFromServer()
{
    // The status changes at once, without waiting for the server to answer the request.
    CShellRequest(INLMSG_DISCONNECT_FROM_SERVER).ToServer(0);
    if (g_pGameStatusSpec)
        g_pGameStatusSpec->SetStatus(kStatusLoggedOut);
}

void PostPlayerLogout()
{
    // Delivered to this client itself; nothing goes to the server. OnGameEvent posts it right
    // after SendReturnToLogin when a session is ended by a kick-out or a play-time notice.
    CShellNotify(INLMSG_S2C_PLAYER_LOGOUT).ToSelf(1);
}

DlgLogin* DlgLogin::Instance()
{
    return g_pDlgLogin;
}

DlgLogin::DlgLogin(CHUDContainer* parent, int32_t id, const HUD_RECT& rect) : CHUDDialog(parent, id, rect)
{
    ClaimWindowGlobal(g_pDlgLogin, this);
    // Events can arrive from here on, before OnInitDialog has bound a control, so code reached
    // from OnGameEvent has to cope with null controls.
    for (uint32_t eventId : kLoginEvents)
        Datalayer::GetInstance()->Register(eventId, NewDatalayerCallback(this, &DlgLogin::OnGameEvent));
}

DlgLogin::~DlgLogin()
{
    // The callbacks hold this object, so they must be gone before it is. The data layer is checked
    // because it may no longer exist when the window is destroyed.
    if (Datalayer* layer = Datalayer::GetInstance())
        for (uint32_t eventId : kLoginEvents)
            layer->Unregister(eventId, this);
    if (g_pDlgLogin == this)
        g_pDlgLogin = nullptr;
}

int DlgLogin::OnInitDialog()
{
    if (!CHUDDialog::OnInitDialog())
        return 0;
    // All eight lookups run before the check below, so one failed load logs every missing control
    // and not just the first.
    m_pEdtAccount = BindControl<CHUDEditBox>(this, "DlgLogin_Account", "m_ui.m_pEdtAccount", 71);
    m_pEdtPassword = BindControl<CHUDEditBox>(this, "DlgLogin_Password", "m_ui.m_pEdtPassword", 72);
    m_pBtnLogin = BindControl<CHUDButton>(this, "DlgLogin_Login", "m_ui.m_pBtnLogin", 73);
    m_pChkSaveAccount = BindControl<CHUDCheckBox>(this, "DlgLogin_SaveAccount", "m_ui.m_pChkSaveAccount", 74);
    m_pPicture_Logo = BindControl<CHUDPicture>(this, "DlgLogin_Picture_Logo", "m_ui.m_pPicture_Logo", 75);
    m_pRegister = BindControl<CHUDButton>(this, "DlgLogin_Registe", "m_ui.m_pRegister", 76);
    m_pCharge = BindControl<CHUDButton>(this, "DlgLogin_Charge", "m_ui.m_pCharge", 77);
    m_pChangePassword = BindControl<CHUDButton>(this, "DlgLogin_ChangePassword", "m_ui.m_pChangePassword", 78);
    if (!m_pEdtAccount || !m_pEdtPassword || !m_pBtnLogin || !m_pChkSaveAccount || !m_pPicture_Logo ||
        !m_pRegister || !m_pCharge || !m_pChangePassword)
        return 0;
    m_pPicture_Logo->SetSprite("fx\\FXSPRITE\\login_text.spr");
    m_pPicture_Logo->Show(true);
    // The filter edits the message in place: word 1 is set to 0 for a refused character, while an
    // accepted one leaves the message untouched. It judges single characters only; the lengths are
    // checked by UpdateLoginButton and again in TryLogin.
    m_pEdtAccount->AddEventHandler(this, kHUDEventCharFilter, [](CHUDMessage* message) {
        auto* filter = static_cast<CHUDNotifyMessage*>(message);
        if (!IsAccountChar(filter->GetChar()))
            filter->SetWord(1, 0);
    });
    m_pEdtPassword->AddEventHandler(this, kHUDEventCharFilter, [](CHUDMessage* message) {
        auto* filter = static_cast<CHUDNotifyMessage*>(message);
        if (!IsPasswordChar(filter->GetChar()))
            filter->SetWord(1, 0);
    });
    m_pEdtAccount->AddEventHandler(this, kEventTextChanged, [this](CHUDMessage*) { UpdateLoginButton(); });
    m_pEdtPassword->AddEventHandler(this, kEventTextChanged, [this](CHUDMessage*) { UpdateLoginButton(); });
    m_pBtnLogin->AddEventHandler(this, kEventButtonClick, [this](CHUDMessage*) { OnLoginClicked(); });
    m_pRegister->AddEventHandler(this, kEventButtonClick, [](CHUDMessage*) {
        std::string address;
        WStringToMultiByte(GetHUDString("IDS_URL_REGISTER"), address, true);
        OpenWebAddress(address.c_str());
    });
    m_pChangePassword->AddEventHandler(this, kEventButtonClick, [](CHUDMessage*) {
        std::string address;
        WStringToMultiByte(GetHUDString("IDS_URL_CHANGEPASSWORD"), address, true);
        OpenWebAddress(address.c_str());
    });
    m_pCharge->AddEventHandler(this, kEventButtonClick, [](CHUDMessage*) { OpenChargePage(); });
    return 1;
}

void DlgLogin::UpdateLoginButton()
{
    if (m_pBtnLogin && m_pEdtAccount && m_pEdtPassword)
        m_pBtnLogin->Enable(AreLoginLengthsValid(m_pEdtAccount->GetText(), m_pEdtPassword->GetText()));
}

// Tab switches between the two boxes; from any other child, or with no focus, it goes to the
// account box. Return moves to the first empty box, account before password, and clicks the button
// only when both hold text. These keys stop here, while others go on to the base class.
void DlgLogin::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && m_pEdtAccount && m_pEdtPassword && m_pBtnLogin) {
        if (message->m_Key == kKeyTab) {
            CHUDEditBox* next = GetFocusChild() == m_pEdtAccount ? m_pEdtPassword : m_pEdtAccount;
            SetFocusChild(next);
            next->SelectAll();
            return;
        }
        if (message->m_Key == kKeyReturn) {
            if (m_pEdtAccount->GetText().empty())
                SetFocusChild(m_pEdtAccount);
            else if (!m_pEdtPassword->GetText().empty())
                m_pBtnLogin->Click();
            else
                SetFocusChild(m_pEdtPassword);
            return;
        }
    }
    CHUDDialog::OnKeyDown(message);
}

void DlgLogin::OnLoginClicked()
{
    // Disabled before the request goes out, so a second click cannot send it twice. Failure events
    // such as INLMSG_AUTH_LOGIN_FAILED enable the dialog again through EnableWithExitBar.
    Enable(false);
    TryLogin();
}

// Returns 0 when no server is selected or the lengths are out of range. A 1 means only that the
// request was handed to SendLoginRequest; whether the login succeeded is learned later from an
// event.
int32_t DlgLogin::TryLogin()
{
    ServerInfo server;
    DlgServerList* list = DlgServerList::GetInstance();
    if (!list || !list->GetSelectedServer(server) || !m_pEdtAccount || !m_pEdtPassword)
        return 0;
    // Checked again here because Return can reach this point by way of Click, after a test that
    // only asks for non-empty boxes.
    if (!AreLoginLengthsValid(m_pEdtAccount->GetText(), m_pEdtPassword->GetText()))
        return 0;
    std::string account = ToAnsi(m_pEdtAccount->GetText());
    // A password box keeps the typed text only in its own block; its text
    // is the mask.
    std::string password;
    if (m_pEdtPassword->IsPasswordMode()) {
        password = m_pEdtPassword->GetPasswordText();
    } else {
        // Room for the longest UTF-8 form first: the text never moves (and
        // leaves no copy behind) as it grows.
        password.reserve(m_pEdtPassword->GetText().size() * 3);
        // Three bytes cover any UTF-16 unit, so 20 characters need at most 60 bytes; a surrogate
        // pair takes four for its two units.
        WStringToMultiByte(m_pEdtPassword->GetText(), password, true);
    }
    // Brings the password to the ANSI code page, the same encoding as the account.
    Utf8ToAnsiWiped(password);
    SendLoginRequest(GetLoginType(), server.ip.c_str(), server.port.c_str(), account.c_str(), password.c_str());
    // Only after the send, which still reads this buffer. The box is emptied as well, so a failed
    // login means typing the password again.
    WipeString(password);
    m_pEdtPassword->SetText(u"");
    if (m_pBtnLogin)
        m_pBtnLogin->Enable(false);
    ShowProgress("IDS_DLG_LOGIN_LOGINGING");
    return 1;
}

// The order of the writes is the message format: three 32-bit values (6, the message id, the login
// type), then the strings for address, port, account and password. A null text is sent as an empty
// string, so there are always four.
void DlgLogin::SendLoginRequest(uint32_t loginType, const char* address, const char* port, const char* account,
                                const char* password)
{
    if (!g_pLTClient)
        return;
    CMessageRef message;
    message.Create();
    IMessageWriter* writer = message.Writer();
    if (!writer)
        return;
    writer->WriteBits(6, 32);
    writer->WriteBits(INLMSG_CONNECT_TO_SERVER, 32);
    writer->WriteBits(loginType, 32);
    const char* texts[] = {address, port, account, password};
    HSTRING handles[4] = {};
    for (int i = 0; i < 4; ++i) {
        handles[i] = g_pLTClient->CreateString(texts[i] ? texts[i] : "");
        writer->WriteStringHandle(handles[i]);
    }
    CMessageRef read;
    message.GetRead(read);
    if (read.Reader())
        g_pLTClient->SendToServer(read.Reader(), 0);
    // Runs after SendToServer so that the strings are intact while the message is built and sent.
    // Address and port are wiped along with the other two, and handles that could not be created
    // are skipped.
    for (HSTRING handle : handles) {
        if (!handle)
            continue;
        // The engine's copy of the password (and of the account) is wiped
        // before it goes back.
        if (const char* data = g_pLTClient->GetStringData(handle))
            Wipe(const_cast<char*>(data), std::strlen(data));
        g_pLTClient->FreeString(handle);
    }
}

void DlgLogin::ShowLoginPage()
{
    AdjustCameraDist();
    ShowPlayer(0);
    HideAllLoginDialogs(this);
    // Shown after the hide call, so the bar ends up visible even if that call hid it.
    if (DlgCharSelExit* exitBar = DlgCharSelExit::Instance())
        exitBar->ShowAndEnable();
    Enable(true);
}

void DlgLogin::OnShow()
{
    CHUDDialog::OnShow();
    ShowLoginPage();
    LoadSavedAccount();
}

void DlgLogin::OnHide()
{
    CHUDDialog::OnHide();
    // If a hide came before loading was done, the save box could still be unchecked, and
    // SaveAccount would then overwrite the stored account with an empty one.
    if (IsLoaded())
        SaveAccount();
    CloseProgress();
}

void DlgLogin::LoadSavedAccount()
{
    UserProfile* profile = GetMachineProfile();
    if (!profile || !m_pEdtAccount || !m_pEdtPassword)
        return;
    std::string last;
    profile->GetStrSetting("LastAccount", last);
    std::u16string account;
    MultiByteToWide(last.c_str(), account, true);
    m_pEdtAccount->SetText(account);
    m_pEdtPassword->SetText(u"");
    // With a remembered account only the password is left to type, so the focus goes there;
    // otherwise it starts at the account.
    SetFocusChild(account.empty() ? m_pEdtAccount : m_pEdtPassword);
    int save = 0;
    if (m_pChkSaveAccount && profile->GetSetting("SaveAccount", save) && save)
        m_pChkSaveAccount->SetCheck(1);
    // The password box has just been emptied, so the lengths cannot be valid yet. Typing enables
    // the button again through UpdateLoginButton.
    if (m_pBtnLogin)
        m_pBtnLogin->Enable(false);
}

void DlgLogin::SaveAccount()
{
    UserProfile* profile = GetMachineProfile();
    if (!profile || !m_pChkSaveAccount || !m_pEdtAccount)
        return;
    // An unchecked box erases the stored account instead of leaving the old one, so the next
    // LoadSavedAccount starts empty. The account is written as UTF-8, the form in which it is read
    // back.
    if (m_pChkSaveAccount->GetCheck()) {
        std::string account;
        WStringToMultiByte(m_pEdtAccount->GetText(), account, true);
        profile->SetStrSetting("LastAccount", account);
        profile->SetSetting("SaveAccount", 1);
    } else {
        profile->SetStrSetting("LastAccount", "");
        profile->SetSetting("SaveAccount", 0);
    }
    profile->Save();
}

TKyvMessageBox* DlgLogin::GetProgressBox() const
{
    // The raw pointer can outlive its window, so the watch decides whether it may be used. Other
    // methods should come through here and not read m_pProgressBox directly.
    return m_pProgressWatch && m_pProgressWatch->Alive() ? m_pProgressBox : nullptr;
}

void DlgLogin::ShowProgress(const char* textKey)
{
    const std::u16string text = GetHUDString(textKey);
    // One box serves a whole login: TryLogin opens it, and each INLMSG_CONNECT_STATE then replaces
    // its text. A new box is made only when none exists or the last one was destroyed.
    if (TKyvMessageBox* box = GetProgressBox()) {
        // Kept from its last use: only the text is new.
        box->SetText(text);
        box->Open();
        CenterWindowOnScreen(box);
        return;
    }
    m_pProgressBox = ShowMessageBoxNoButton(this, GetEmptyHUDText(), text, GetScreen());
    m_pProgressWatch = m_pProgressBox ? std::make_unique<CHUDSourceWatch>(m_pProgressBox) : nullptr;
}

void DlgLogin::CloseProgress()
{
    if (TKyvMessageBox* box = GetProgressBox())
        if (box->IsVisible())
            box->Close();
}

void DlgLogin::ShowErrorBox(const std::u16string& text)
{
    // The callback captures nothing and gets the dialog back as its owner, which is why the cast
    // to DlgLogin holds.
    ShowMessageBoxOK(
        this, [](CHUDWindow* owner, TKyvMessageBox*) { static_cast<DlgLogin*>(owner)->OnErrorAcknowledged(); },
        GetEmptyHUDText(), text, GetScreen());
}

void DlgLogin::FocusBox(CHUDEditBox* box, bool selectAll)
{
    // The dialog is made the active window before its child takes the focus, and this happens even
    // when the box is null.
    if (CHUDScreen* screen = GetScreen())
        screen->SetActiveWindow(this);
    if (!box)
        return;
    SetFocusChild(box);
    box->SetFocus(true);
    if (selectAll)
        box->SelectAll();
}

void DlgLogin::EnableWithExitBar()
{
    if (DlgCharSelExit* exitBar = DlgCharSelExit::Instance())
        exitBar->Enable(true);
    Enable(true);
}

void DlgLogin::OnConnectFailure(const char* textKey, bool enable)
{
    // The chat-loss event passes false and leaves the dialog and exit bar enabled or disabled as
    // they were.
    if (enable)
        EnableWithExitBar();
    CloseProgress();
    ShowErrorBox(GetHUDString(textKey));
    FocusBox(m_pEdtAccount, true);
}

void DlgLogin::ShowAuthFailure(int32_t resultCode, int32_t argument)
{
    CloseProgress();
    if (GetAuthFailureTextKey(resultCode))
        ShowErrorBox(GetAuthFailureText(resultCode, argument));
    // Codes 3 and 4 concern the credentials, so the focus goes to the password box; TryLogin has
    // emptied it, which leaves nothing to select. Other codes select the whole account. The focus
    // moves even when the code has no text.
    if (resultCode == 3 || resultCode == 4)
        FocusBox(m_pEdtPassword, false);
    else
        FocusBox(m_pEdtAccount, true);
}

void DlgLogin::OnReturnToLogin()
{
    CHUDWindowManager* manager = GetWindowManager();
    if (!manager)
        return;
    // Popups and modal dialogs are closed on the old screen first; after SetActiveScreen the
    // manager's active screen would be the login screen instead.
    if (CHUDScreen* active = manager->GetActiveScreen()) {
        active->ClosePopups();
        active->CancelModalDialogs();
        active->SetActiveWindow(nullptr);
    }
    manager->SetActiveScreen(kScreenLogin);
    // Null names no dialog to spare, so this one is shown again explicitly afterwards.
    HideAllLoginDialogs(nullptr);
    Show(true);
}

// Returns 1 for an event it knows, even if nothing had to be shown, and 0 otherwise. Reads advance
// the reader, so each case must take its fields in the order they were written. A missing reader
// makes read32 give 0.
uint32_t DlgLogin::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    auto read32 = [reader]() { return reader ? reader->ReadBits(32) : 0u; };
    switch (eventId) {
    case INLMSG_CONNECT_TO_SERVER_FAILED:
        OnConnectFailure("IDS_DLG_LOGIN_CONNECT_TO_SERVER_FAILED", true);
        return 1;
    case INLMSG_PROTOCOL_VERSION_FAILED:
        OnConnectFailure("IDS_DLG_LOGIN_VERSION_FAILED", true);
        return 1;
    case INLMSG_DISCONNECTED_CHAT:
        OnConnectFailure("IDS_DLG_LOGIN_LOST_CONNECTION_CHAT", false);
        return 1;
    case INLMSG_CONNECT_STATE: {
        const uint32_t stage = read32();
        const uint32_t error = read32();
        // With no error, stage 0 and stage 1 each have their own progress text. Other stages, and
        // any error, leave the box as it is.
        if (error == 0 && stage == 0)
            ShowProgress("IDS_LOGIN_CONNECT_LOG");
        else if (error == 0 && stage == 1)
            ShowProgress("IDS_LOGIN_CONNECT_GATE");
        return 1;
    }
    case INLMSG_AUTH_LOGIN_FAILED: {
        const int32_t code = int32_t(read32());
        const int32_t argument = int32_t(read32());
        EnableWithExitBar();
        ShowAuthFailure(code, argument);
        return 1;
    }
    case INLMSG_DISCONNECTED_GAME: {
        // One flag bit comes first, and the 32-bit code follows only when it is set.
        const bool hasCode = reader && reader->ReadBits(1) != 0;
        const int32_t code = hasCode ? int32_t(read32()) : 0;
        // The connection can drop in the middle of a drag or with the cursor locked, so both are
        // undone before the message appears.
        if (CHUDWindowManager* manager = GetWindowManager())
            manager->EndDrag();
        CCursorMgr* cursors = CCursorMgr::GetInstance();
        cursors->Unlock();
        cursors->SetDefaultCursor();
        CloseQuitDialogs();
        CloseProgress();
        std::u16string text;
        if (hasCode)
            FormatW(text, GetHUDString("IDS_DLG_LOGIN_LOST_CONNECTION_FMT").c_str(), code);
        else
            text = GetHUDString("IDS_DLG_LOGIN_LOST_CONNECTION");
        CHUDMessageBox::Show(text, GetEmptyHUDText(), kHUDMessageBoxOK);
        SendReturnToLogin();
        return 1;
    }
    case INLMSG_NOTIFY_ILLTIME: {
        const uint32_t kind = read32();
        uint32_t seconds = read32();
        // Raises a short time to the long notice's threshold: kind 2 with 0 seconds is treated as
        // kLongNoticeSeconds, while a larger value stays as reported.
        if (kind == kPlayTimeKindLong && seconds < DlgMessageIDLink::kLongNoticeSeconds)
            seconds = DlgMessageIDLink::kLongNoticeSeconds;
        // Watches this window across the notice, during which it may be destroyed. No member may
        // be touched afterwards until Exists() has been asked.
        CHUDBoxOwner owner(this);
        const bool backToLogin = g_pDlgMessageIDLink && g_pDlgMessageIDLink->ShowPlayTimeNotice(seconds);
        // The login window went only with the client's end: nothing to log
        // out of then.
        if (!backToLogin || !owner.Exists())
            return 1;
        CloseProgress();
        FocusBox(m_pEdtAccount, true);
        SendReturnToLogin();
        PostPlayerLogout();
        return 1;
    }
    case INLMSG_NOTIFY_KICKOUT: {
        // Zeroed and one byte larger than the longest text, so without a reader it reads as empty
        // and no box opens.
        char buffer[kKickoutTextMax + 1] = {};
        if (reader) {
            // These 96 bits are not used but must be read, since the text comes after them.
            reader->ReadBits64(64);
            reader->ReadBits(32);
            reader->ReadString(buffer, sizeof(buffer));
        }
        if (buffer[0]) {
            std::u16string text;
            MultiByteToWide(buffer, text, true);
            ShowMessageBoxOK(this, nullptr, GetEmptyHUDText(), text, GetScreen());
        }
        FocusBox(m_pEdtAccount, false);
        SendReturnToLogin();
        PostPlayerLogout();
        return 1;
    }
    case INLMSG_RETURN_TO_LOGIN:
        OnReturnToLogin();
        return 1;
    case INLMSG_AUTH_SESSION_CLOSECONFIRM: {
        const int32_t reason = int32_t(read32());
        const char* key = GetSessionCloseTextKey(reason);
        if (!key)
            return 1;
        if (reason == 10)
            CloseQuitDialogs();
        // The return to login waits for the OK button, so the player can read the reason first.
        ShowMessageBoxOK(
            this, [](CHUDWindow*, TKyvMessageBox*) { SendReturnToLogin(); }, GetEmptyHUDText(), GetHUDString(key),
            GetScreen());
        return 1;
    }
    case INLMSG_MAP_MISS:
        ShowMessageBoxOK(this, nullptr, GetEmptyHUDText(), GetHUDString("IDS_MAP_MISS_PROMPT"), GetScreen());
        return 1;
    default:
        return 0;
    }
}
