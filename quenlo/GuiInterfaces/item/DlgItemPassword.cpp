/*
 * Runs one window in three modes: setting, changing or checking the password that guards locked
 * items. Show stores the mode, Layout moves and hides the controls to suit it, and FocusNext walks
 * the boxes that mode uses. Confirm takes the password forms out of the boxes, tests them and
 * passes them to SendRequest; the server's reply comes back to OnResult, which closes the window
 * or keeps it open with a hint. OnResult also opens the window when a result arrives while it is
 * hidden. The waiting item, set from outside, travels with a set or check request and is then
 * forgotten.
 */
#include "DlgItemPassword.h"

#include <cstring>
#include <string>

#include "CharData.h"
#include "CharSelRecords.h"
#include "ClientHUDBinding.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgPackage.h"
#include "DlgSystem.h"
#include "HUDButton.h"
#include "HUDEditBox.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDScreen.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "TKyvMessageBox.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kEventClick = 107;
constexpr int32_t kEventCharFilter = 114;
constexpr int32_t kKeyTab = 9;
constexpr int32_t kKeyEnter = 13;
constexpr int32_t kKeyEscape = 27;
// The change of the character attribute that forbids a forced reset while
// set.
constexpr uint32_t kResetRightEvent = CHAR_DATA::UpdateEventOf(offsetof(CHAR_DATA, nPasswordResetLocked));
// The dialog's height in each mode (any other mode: the change height).
constexpr int32_t kHeightSet = 160;
constexpr int32_t kHeightChange = 192;
constexpr int32_t kHeightCheck = 110;
// Results of the password request.
constexpr uint32_t kResultOpenSet = 401;
constexpr uint32_t kResultOpenChangeOrCheck = 402;
constexpr uint32_t kResultChanged = 0;
constexpr uint32_t kResultWrongOld = 103;
constexpr uint32_t kResultChecked = 301;
constexpr uint32_t kResultWrongCheck = 302;
constexpr uint32_t kMessagePasswordSet = 19304;

// Unread bits in the message. Size is compared with Tell before the subtraction, because the
// unsigned difference would wrap to a huge number if the position were past the end. A null reader
// counts as empty.
uint32_t BitsLeft(IMessageReader* reader)
{
    return reader && reader->Size() > reader->Tell() ? reader->Size() - reader->Tell() : 0;
}

// Plain ASCII ranges, so accented letters, full-width digits, spaces and punctuation are refused.
bool IsPasswordChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Zeroes a stored form when it leaves this dialog.
struct CPasswordForm {
    uint8_t bytes[DlgItemPassword::kFormSize] = {};
    // Confirm has several ways out, and the destructor covers each of them, so no return path has
    // to remember the wipe.
    ~CPasswordForm() { WipeHUDMemory(bytes, sizeof(bytes)); }
};

} // namespace

// The callbacks are registered here and not in OnInitDialog, so a server result can reach the
// dialog while it is still hidden. Each event registered here has to be in the destructor's list
// too.
DlgItemPassword::DlgItemPassword() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgItemPassword, this);
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_S2C_PLAYER_LOGOUT, NewDatalayerCallback(this, &DlgItemPassword::OnLogout));
    events->Register(INLMSG_OPT_WORTH_LOCK_PWD_RES, NewDatalayerCallback(this, &DlgItemPassword::OnResult));
    events->Register(kResetRightEvent, NewDatalayerCallback(this, &DlgItemPassword::OnResetRight));
}

// The global is cleared only if it still points at this object, so a later instance that has
// claimed it is left alone. FindInstance may give null, in which case there is nothing to
// unregister from; otherwise the three callbacks go, since they are bound to this object.
DlgItemPassword::~DlgItemPassword()
{
    if (g_pDlgItemPassword == this)
        g_pDlgItemPassword = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : {uint32_t(INLMSG_S2C_PLAYER_LOGOUT), uint32_t(INLMSG_OPT_WORTH_LOCK_PWD_RES),
                                 kResetRightEvent})
            events->Unregister(eventId, this);
}

int DlgItemPassword::OnInitDialog()
{
    m_pPic = GetChildByName("DlgItemPassword_Pic");
    m_pBtnClose = dynamic_cast<CHUDButton*>(GetChildByName("DlgItemPassword_Btn"));
    m_pLblHint = dynamic_cast<CHUDLabel*>(GetChildByName("DlgItemPassword_Lbl_Hint"));
    m_pLblOld = dynamic_cast<CHUDLabel*>(GetChildByName("DlgItemPassword_Lbl_OldPassword"));
    m_pLblNew = dynamic_cast<CHUDLabel*>(GetChildByName("DlgItemPassword_Lbl_NewPassword"));
    m_pLblConfirm = dynamic_cast<CHUDLabel*>(GetChildByName("DlgItemPassword_Lbl_NewPassword_OK"));
    m_pEdtOld = dynamic_cast<CHUDEditBox*>(GetChildByName("DlgItemPassword_Edt_OldPassword"));
    m_pEdtNew = dynamic_cast<CHUDEditBox*>(GetChildByName("DlgItemPassword_Edt_NewPassword"));
    m_pEdtConfirm = dynamic_cast<CHUDEditBox*>(GetChildByName("DlgItemPassword_Edt_NewPassword_OK"));
    m_pBtnOK = dynamic_cast<CHUDButton*>(GetChildByName("DlgItemPassword_BtnOK"));
    m_pBtnCancel = dynamic_cast<CHUDButton*>(GetChildByName("DlgItemPassword_BtnCancel"));
    m_pBtnForce = dynamic_cast<CHUDButton*>(GetChildByName("DlgItemPassword_BtnForce"));
    // Pairs each control with the name to log. The loop below gives up at the first null, so a
    // child that is missing or of another class makes initialisation fail with 0, and the code
    // after it can use the pointers untested.
    const struct {
        CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {{m_pPic, "m_ui.m_pPic", __LINE__},
                 {m_pBtnClose, "m_ui.m_pCloseBtn", __LINE__},
                 {m_pLblHint, "m_ui.m_pLblHint", __LINE__},
                 {m_pLblOld, "m_ui.m_pLblOldPassword", __LINE__},
                 {m_pLblNew, "m_ui.m_pLblNewPassword", __LINE__},
                 {m_pLblConfirm, "m_ui.m_pLblNewPasswordOK", __LINE__},
                 {m_pEdtOld, "m_ui.m_pEdtOldPassword", __LINE__},
                 {m_pEdtNew, "m_ui.m_pEdtNewPassword", __LINE__},
                 {m_pEdtConfirm, "m_ui.m_pEdtNewPasswordOK", __LINE__},
                 {m_pBtnOK, "m_ui.m_pBtnOK", __LINE__},
                 {m_pBtnCancel, "m_ui.m_pBtnCancel", __LINE__},
                 {m_pBtnForce, "m_ui.m_pBtnForce", __LINE__}};
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "DlgItemPassword", bind.line);
            return 0;
        }
    for (CHUDEditBox* edit : {m_pEdtOld, m_pEdtNew, m_pEdtConfirm}) {
        edit->SetPasswordMode(1);
        edit->SetMaxLength(kMaxChars);
        // The notification carries the typed character in word 0. For a character outside the
        // allowed set the handler writes 0 to word 1 to turn it down; an allowed one leaves the
        // message untouched.
        edit->AddEventHandler(this, kEventCharFilter, [](CHUDMessage* message) {
            auto* notify = static_cast<CHUDNotifyMessage*>(message);
            if (!IsPasswordChar(char16_t(notify->GetWord(0))))
                notify->SetWord(1, 0);
        });
        edit->ClearPasswordBlock();
    }
    m_pBtnClose->AddEventHandler(this, kEventClick, [this](CHUDMessage*) { CloseAndClear(); });
    m_pBtnCancel->AddEventHandler(this, kEventClick, [this](CHUDMessage*) { CloseAndClear(); });
    m_pBtnOK->AddEventHandler(this, kEventClick, [this](CHUDMessage*) { Confirm(); });
    m_pBtnForce->AddEventHandler(this, kEventClick, [this](CHUDMessage*) { AskForceReset(); });
    return 1;
}

// A null message is treated as key 0 and so falls through to the base class. Tab, Enter and Escape
// are used up here and do not reach it.
void DlgItemPassword::OnKeyDown(CHUDKeyMessage* message)
{
    switch (message ? message->m_Key : 0) {
    case kKeyTab:
        FocusNext(false);
        return;
    case kKeyEnter:
        Confirm();
        return;
    case kKeyEscape:
        CloseAndClear();
        return;
    default:
        CHUDDialog::OnKeyDown(message);
    }
}

void DlgItemPassword::OnShow()
{
    FocusNext(true);
}

void DlgItemPassword::OnHide() {}

// The mode has to be stored before Layout and Open, as both the layout and the focus order chosen
// in OnShow depend on it. This overload takes an int32_t mode; a bool argument goes to the base
// class's Show instead.
void DlgItemPassword::Show(int32_t mode)
{
    if (mode == kModeCheck && m_bChecked)
        return;
    m_nMode = mode;
    Layout();
    Open();
}

// Remembers one item at a time: a second call replaces the first. The container and index are what
// SendRequest sends; the template id stays on this side for callers to read.
void DlgItemPassword::SetWaitingItem(uint32_t templateId, uint32_t container, int32_t index)
{
    m_bWaiting = true;
    m_nWaitingTemplate = templateId;
    m_nWaitingContainer = container;
    m_nWaitingIndex = index;
}

void DlgItemPassword::ClearWaitingItem()
{
    m_bWaiting = false;
    m_nWaitingTemplate = 0;
    m_nWaitingContainer = 0;
    m_nWaitingIndex = -1;
}

// Places, captions and height for the current mode. It can run any number of times and in any
// order of modes, because it always restores the original places before moving anything.
void DlgItemPassword::Layout()
{
    // The pointer is null until OnInitDialog has looked up the controls, so an early Show does not
    // touch them.
    if (!m_pBtnForce)
        return;
    // Read once, before the first move. Reading again later would take places already shifted by
    // another mode as the originals, and the rows would drift.
    if (!m_bPlacesRead) {
        m_bPlacesRead = true;
        m_OldLabelPos = m_pLblOld->GetPos();
        m_OldEditPos = m_pEdtOld->GetPos();
        m_NewLabelPos = m_pLblNew->GetPos();
        m_NewEditPos = m_pEdtNew->GetPos();
        m_ConfirmLabelPos = m_pLblConfirm->GetPos();
        m_ConfirmEditPos = m_pEdtConfirm->GetPos();
        m_OKPos = m_pBtnOK->GetPos();
        m_CancelPos = m_pBtnCancel->GetPos();
        m_ForcePos = m_pBtnForce->GetPos();
    }
    const bool set = m_nMode == kModeSet;
    const bool check = m_nMode == kModeCheck;
    // Every mode starts from the layout's places.
    m_pLblOld->SetPos(m_OldLabelPos);
    m_pEdtOld->SetPos(m_OldEditPos);
    m_pLblNew->SetPos(m_NewLabelPos);
    m_pEdtNew->SetPos(m_NewEditPos);
    m_pLblConfirm->SetPos(m_ConfirmLabelPos);
    m_pEdtConfirm->SetPos(m_ConfirmEditPos);
    m_pBtnOK->SetPos(m_OKPos);
    m_pBtnCancel->SetPos(m_CancelPos);
    m_pBtnForce->SetPos(m_ForcePos);

    SetCaption(GetHUDString(check ? "IDS_DLGITEMPASSWORD_CHACK" : "IDS_DLGITEMPASSWORD_CAPTION"));
    m_pLblHint->SetCaption(check ? std::u16string()
                                 : GetHUDString(set ? "IDS_DLGITEMPASSWORD_FIRST" : "IDS_DLGITEMPASSWORD_LBL_HINT"));
    m_pLblOld->SetCaption(
        GetHUDString(check ? "IDS_DLGITEMPASSWORD_LBL_PASSWORD" : "IDS_DLGITEMPASSWORD_LBL_OLDPASSWORD"));
    m_pLblOld->Show(!set);
    m_pEdtOld->Show(!set);
    m_pLblNew->Show(!check);
    m_pEdtNew->Show(!check);
    m_pLblConfirm->Show(!check);
    m_pEdtConfirm->Show(!check);
    m_pBtnForce->Show(m_nMode == kModeChange);
    m_pBtnOK->Show(true);
    m_pBtnCancel->Show(true);
    // With the old-password row hidden, the two remaining rows each move up by one and the buttons
    // take the confirm row's height. OK moves right by kButtonInset, while Cancel takes the hidden
    // force button's x less the same inset: with OK at x 30 and the force button at x 200, they
    // land at 50 and 180.
    if (set) {
        m_pLblNew->SetPos(m_OldLabelPos);
        m_pEdtNew->SetPos(m_OldEditPos);
        m_pLblConfirm->SetPos(m_NewLabelPos);
        m_pEdtConfirm->SetPos(m_NewEditPos);
        m_pBtnOK->SetPos(HUD_POSITION(m_OKPos.x + kButtonInset, m_ConfirmLabelPos.y));
        m_pBtnCancel->SetPos(HUD_POSITION(m_ForcePos.x - kButtonInset, m_ConfirmLabelPos.y));
    } else if (check) {
        // The hint's caption is empty in this mode, so the single password row moves up to the
        // hint's height and the buttons take the old-password row.
        if (!m_bHintPlaceRead) {
            m_bHintPlaceRead = true;
            m_HintPos = m_pLblHint->GetPos();
        }
        m_pLblOld->SetPos(HUD_POSITION(m_OldLabelPos.x, m_HintPos.y));
        m_pEdtOld->SetPos(HUD_POSITION(m_OldEditPos.x, m_HintPos.y));
        m_pBtnOK->SetPos(HUD_POSITION(m_OKPos.x + kButtonInset, m_OldLabelPos.y));
        m_pBtnCancel->SetPos(HUD_POSITION(m_ForcePos.x - kButtonInset, m_OldLabelPos.y));
    } else {
        RefreshForceButton();
    }
    const int32_t height = set ? kHeightSet : check ? kHeightCheck : kHeightChange;
    SetSize(HUD_SIZE(GetRect().width, height));
}

// Enabled only when the player's record exists and its reset lock is 0; without a record the
// button stays disabled. Called from Layout and again from OnResetRight when the attribute changes
// while the window is in change mode.
void DlgItemPassword::RefreshForceButton()
{
    const CHAR_DATA* record = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (m_pBtnForce)
        m_pBtnForce->Enable(record && record->nPasswordResetLocked == 0);
}

// Moves the focus to the first box, or to the one after the focused box, wrapping at the end. In
// change mode with the confirm box focused, i is 2 and (2 + 1) % 3 gives 0, the old-password box.
// If none of the listed boxes has the focus, next stays 0 and the first is chosen.
void DlgItemPassword::FocusNext(bool fromStart)
{
    CHUDEditBox* order[3] = {};
    int count = 0;
    if (m_nMode == kModeSet) {
        order[count++] = m_pEdtNew;
        order[count++] = m_pEdtConfirm;
    } else if (m_nMode == kModeCheck) {
        order[count++] = m_pEdtOld;
    } else {
        order[count++] = m_pEdtOld;
        order[count++] = m_pEdtNew;
        order[count++] = m_pEdtConfirm;
    }
    if (!order[0])
        return;
    int next = 0;
    if (!fromStart)
        for (int i = 0; i < count; ++i)
            if (order[i] == GetFocusChild())
                next = (i + 1) % count;
    SetFocusWindow(order[next]);
    order[next]->SelectAll();
}

// Clears the visible text and the stored password block separately; emptying just one would leave
// the other behind. Null boxes are skipped, as a logout can arrive before the controls are bound.
void DlgItemPassword::ClearEdits()
{
    for (CHUDEditBox* edit : {m_pEdtOld, m_pEdtNew, m_pEdtConfirm})
        if (edit) {
            edit->SetText(std::u16string());
            edit->ClearPasswordBlock();
        }
}

// Neither the mode nor the waiting item is changed here, so OnResult can still test m_nMode after
// calling it.
void DlgItemPassword::CloseAndClear()
{
    if (IsOpened())
        Close();
    else
        Show(false);
    ClearEdits();
}

// Works on the visible boxes, so the mode decides what is required. The first empty box is
// reported by name, then the new password is compared with its confirmation, and only then is the
// request sent.
void DlgItemPassword::Confirm()
{
    if (!m_pBtnForce)
        return;
    CHUDEditBox* const edits[3] = {m_pEdtOld, m_pEdtNew, m_pEdtConfirm};
    CHUDLabel* const labels[3] = {m_pLblOld, m_pLblNew, m_pLblConfirm};
    CPasswordForm forms[3];
    int firstEmpty = -1;
    for (int i = 0; i < 3; ++i) {
        if (!edits[i]->IsVisible())
            continue;
        edits[i]->CopyPasswordBlock(forms[i].bytes);
        if (edits[i]->GetText().empty() && firstEmpty < 0)
            firstEmpty = i;
    }
    // The boxes are emptied before the tests, once their forms have been copied, so a refused
    // attempt has to be typed again from the start. From here on only the local forms hold the
    // password.
    ClearEdits();
    if (firstEmpty >= 0) {
        // The label's caption names the box, without its closing colon.
        std::u16string name = labels[firstEmpty]->GetCaption();
        if (!name.empty())
            name.pop_back();
        m_pLblHint->SetCaption(GetHUDString("IDS_DLGITEMPASSWORD_INPUT_EMPTY_ERROR") + name);
        return;
    }
    // Compares all kFormSize bytes of the two forms, not the text, which is already gone. Check
    // mode has no second box to compare.
    if (m_nMode != kModeCheck && std::memcmp(forms[1].bytes, forms[2].bytes, kFormSize) != 0) {
        m_pLblHint->SetCaption(GetHUDString("IDS_DLGITEMPASSWORD_NOT_SAME"));
        return;
    }
    const bool check = m_nMode == kModeCheck;
    // In check mode the password goes out in the old-password place, because that is the box
    // shown. A new password is taken from the confirm box, which has just been found equal to the
    // new one. Change mode sends no item.
    SendRequest(check ? kKindCheck : kKindSet, m_pEdtOld->IsVisible() ? forms[0].bytes : nullptr,
                m_pEdtConfirm->IsVisible() ? forms[2].bytes : nullptr, m_nMode == kModeSet || check);
    ClearWaitingItem();
}

// The order and widths of the fields form the message, so a missing form is sent as kFormSize zero
// bytes (36 * 8 = 288 bits) and not left out. Without a waiting item, container and index are both
// sent as -1, which is 0xFFFFFFFF.
void DlgItemPassword::SendRequest(uint32_t kind, const uint8_t* oldForm, const uint8_t* newForm, bool withItem)
{
    CPasswordForm none;
    const bool item = withItem && m_bWaiting;
    CShellRequest(INLMSG_OPT_WORTH_LOCK_PWD_REQ)
        .U32(kind)
        .Data(oldForm ? oldForm : none.bytes, kFormSize * 8)
        .Data(newForm ? newForm : none.bytes, kFormSize * 8)
        .U32(item ? m_nWaitingContainer : uint32_t(-1))
        .U32(item ? uint32_t(m_nWaitingIndex) : uint32_t(-1))
        .ToServer(0);
}

// One question at a time: the pointer stays set until one of the two callbacks or a logout clears
// it, and further clicks are ignored meanwhile.
void DlgItemPassword::AskForceReset()
{
    if (m_pForceBox)
        return;
    CHUDScreen* world = GetWindowManager()->FindScreen(kScreenWorld);
    m_pForceBox = ShowMessageBoxOKCancel(this, BoxCallback(&DlgItemPassword::OnForceAnswer),
                                         BoxCallback(&DlgItemPassword::OnForceCancel), GetEmptyHUDText(),
                                         GetHUDString("IDS_DLGITEMPASSWORD_FORCE_MSG_BOX"), world);
}

// The pointer is dropped first, so that the question can be asked again later. The reset request
// carries neither password nor item.
void DlgItemPassword::OnForceAnswer(TKyvMessageBox*)
{
    m_pForceBox = nullptr;
    SendRequest(kKindReset, nullptr, nullptr, false);
}

void DlgItemPassword::OnForceCancel(TKyvMessageBox*)
{
    m_pForceBox = nullptr;
}

uint32_t DlgItemPassword::OnLogout(uint32_t, IMessageReader*)
{
    // The question goes with the session: closed and handed to its screen
    // to delete, as a button would.
    if (m_pForceBox) {
        m_pForceBox->Close();
        m_pForceBox->SetPendingDelete(true);
    }
    m_pForceBox = nullptr;
    // The checked flag is reset below, so the next session has to enter the password again, and
    // the mode returns to its initial value.
    CloseAndClear();
    ClearWaitingItem();
    m_bChecked = false;
    m_nMode = kModeSet;
    return 1;
}

// The same message either opens the hidden window or answers a request made from the visible one,
// so visibility is tested first. A message with fewer than 32 unread bits is ignored.
uint32_t DlgItemPassword::OnResult(uint32_t, IMessageReader* reader)
{
    if (BitsLeft(reader) < 32)
        return 1;
    const uint32_t result = reader->ReadBits(32);
    if (!IsVisible()) {
        if (result == kResultOpenSet)
            Show(int32_t(kModeSet));
        else if (result == kResultOpenChangeOrCheck) {
            // One result code serves two modes, and the open window decides: the system window
            // means change, otherwise the bag means check unless that has already succeeded. With
            // neither visible the result is dropped.
            if (g_pDlgSystem && g_pDlgSystem->IsVisible())
                Show(int32_t(kModeChange));
            else if (g_pDlgPackage && g_pDlgPackage->IsVisible() && !m_bChecked)
                Show(int32_t(kModeCheck));
        }
        return 1;
    }
    if (m_nMode == kModeSet || m_nMode == kModeChange) {
        // A wrong old password keeps the window open with a hint; Confirm has already emptied the
        // boxes for another try. Other results close it, and 0 also shows the success message.
        if (result == kResultWrongOld) {
            m_pLblHint->SetCaption(GetHUDString("IDS_DLGITEMPASSWORD_OLD_PASSWORD_ERROR"));
            return 1;
        }
        CloseAndClear();
        if (result == kResultChanged)
            CSystemMessage::GetInstance()->ShowById(kMessagePasswordSet);
        return 1;
    }
    // From now until logout Show ignores check mode. A wrong password leaves the flag alone,
    // closes the window and explains in a box of its own, owned by the world screen.
    if (m_nMode == kModeCheck && result == kResultChecked)
        m_bChecked = true;
    CloseAndClear();
    if (m_nMode == kModeCheck && result == kResultWrongCheck)
        ShowMessageBoxOK(nullptr, nullptr, GetEmptyHUDText(), GetHUDString("IDS_DLGITEMPASSWORD_PASSWORD_ERROR"),
                         GetWindowManager()->FindScreen(kScreenWorld));
    return 1;
}

// In the other modes the force button is hidden, and Layout refreshes it on the way into change
// mode.
uint32_t DlgItemPassword::OnResetRight(uint32_t, IMessageReader*)
{
    if (m_nMode == kModeChange)
        RefreshForceButton();
    return 1;
}
