/*
 * Runs the in-game system menu and carries a logout through its exchange with the server.
 * RequestQuit asks for the quit windows and starts a watchdog, which the response stops.
 * ConfirmQuit stores the chosen way out and requests the logout; the server's notice then opens a
 * countdown, and its confirmation either shuts the client down or asks for the return to character
 * selection. The steps are separate events joined by m_bQuitToDesktop, so that flag must be set
 * before the logout request goes out. The menu itself is usually hidden by then, and the handlers
 * work without it being visible.
 */
#include "DlgSystem.h"

#include <string>

#include "CharData.h"
#include "CharSelRecords.h"
#include "ActivityDAO.h"
#include "ClientInterfaces.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgCharSel.h"
#include "DlgFriendLargess.h"
#include "DlgGuideSystem.h"
#include "DlgLogoutConfirm.h"
#include "GuideManage.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDScreen.h"
#include "HUDStringTable.h"
#include "HUDStyles.h"
#include "HUDSystem.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "KyvTime.h"
#include "LoginScreenFunctions.h"
#include "PanelShortcutFunc.h"
#include "PlayerStatus.h"
#include "RichTextBuilder.h"
#include "RichTextMarkup.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "TKyvMessageBox.h"
#include "iltclient.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kSystemEventClick = 107;
constexpr int32_t kSystemKeyEscape = 27;
constexpr uint32_t kSystemStatusSystemMenu = 1021;
constexpr int32_t kSystemShortcutFuncSystem = 5;
constexpr int32_t kSystemScreenLogin = 1;
constexpr int32_t kSystemTipColourStyle = 10006;
constexpr int32_t kSystemTipFontStyle = 10005;
// The item-lock request: kind 4, two empty 36-byte texts, two unset values.
constexpr uint32_t kSystemItemLockKind = 4;
constexpr int kSystemItemLockTextBytes = 36;

// One list for the constructor and the destructor, so both events are registered and removed
// together. OnPlayerLogin serves both and tells them apart by the event id.
const uint32_t kSystemLoginEvents[] = {INLMSG_S2C_PLAYER_LOGIN, INLMSG_S2C_PLAYER_LOGOUT};

} // namespace

DlgSystem::DlgSystem() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgSystem, this);
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_WORLD_LOGOUT_NOTIFY, NewDatalayerCallback(this, &DlgSystem::OnLogoutNotify));
    events->Register(INLMSG_WORLD_LOGOUT_CONFIRM, NewDatalayerCallback(this, &DlgSystem::OnLogoutConfirm));
    events->Register(INLMSG_CANCEL_LOGOUT_CONFIRM, NewDatalayerCallback(this, &DlgSystem::OnCancelLogoutConfirm));
    events->Register(INLMSG_RETURN_TO_CHARSEL, NewDatalayerCallback(this, &DlgSystem::OnReturnToCharSel));
    for (uint32_t eventId : kSystemLoginEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgSystem::OnPlayerLogin));
    events->Register(INLMSG_QUIT_DLG_RESPONSE, NewDatalayerCallback(this, &DlgSystem::OnQuitDlgResponse));
    events->Register(INLMSG_DISCONNECTED_GAME, NewDatalayerCallback(this, &DlgSystem::OnDisconnected));
}

DlgSystem::~DlgSystem()
{
    if (g_pDlgSystem == this)
        g_pDlgSystem = nullptr;
    if (Datalayer* events = Datalayer::FindInstance()) {
        // Has to match the constructor's registrations, because an event left out would still call
        // into the deleted menu.
        for (uint32_t eventId : {INLMSG_WORLD_LOGOUT_NOTIFY, INLMSG_WORLD_LOGOUT_CONFIRM, INLMSG_CANCEL_LOGOUT_CONFIRM,
                                 INLMSG_RETURN_TO_CHARSEL, INLMSG_QUIT_DLG_RESPONSE, INLMSG_DISCONNECTED_GAME})
            events->Unregister(eventId, this);
        for (uint32_t eventId : kSystemLoginEvents)
            events->Unregister(eventId, this);
    }
    // The timer list holds a plain pointer to the watchdog, so the timer is taken out of the list
    // before it is deleted. It exists only if RequestQuit ever got as far as StartWatchdog.
    if (m_pWatchdog) {
        if (CTimerList* timers = CTimerList::GetInstance())
            timers->Remove(m_pWatchdog);
        delete m_pWatchdog;
    }
}

int DlgSystem::OnInitDialog()
{
    m_pBtnHelp = dynamic_cast<CHUDButton*>(GetChildByName("DlgSystem_BtnHelp"));
    m_pBtnSystemSet = dynamic_cast<CHUDButton*>(GetChildByName("DlgSystem_BtnSystemSet"));
    m_pBtnKeySet = dynamic_cast<CHUDButton*>(GetChildByName("DlgSystem_BtnKeySet"));
    m_pBtnChooseChar = dynamic_cast<CHUDButton*>(GetChildByName("DlgSystem_BtnChooseChar"));
    m_pBtnQuit = dynamic_cast<CHUDButton*>(GetChildByName("DlgSystem_BtnQuit"));
    m_pBtnReturn = dynamic_cast<CHUDButton*>(GetChildByName("DlgSystem_BtnReturn"));
    m_pLblTipActivity = dynamic_cast<CHUDLabel*>(GetChildByName("DlgSystem_LblTipActivity"));
    m_pRbl = dynamic_cast<CHUDRichLabel*>(GetChildByName("DlgSystem_Rbl"));
    m_pBtnItemLock = dynamic_cast<CHUDButton*>(GetChildByName("DlgSystem_Btn"));
    const struct {
        CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {{m_pBtnHelp, "m_ui.m_pBtnHelp", __LINE__},
                 {m_pBtnSystemSet, "m_ui.m_pBtnSystemSet", __LINE__},
                 {m_pBtnKeySet, "m_ui.m_pBtnKeySet", __LINE__},
                 {m_pBtnChooseChar, "m_ui.m_pBtnChooseChar", __LINE__},
                 {m_pBtnQuit, "m_ui.m_pBtnQuit", __LINE__},
                 {m_pBtnReturn, "m_ui.m_pBtnReturn", __LINE__},
                 {m_pLblTipActivity, "m_ui.m_pLblTipActivity", __LINE__},
                 {m_pRbl, "m_ui.m_pRbl", __LINE__},
                 {m_pBtnItemLock, "m_ui.m_pBtnItemLock", __LINE__}};
    // Handlers are attached only after every control is found, so the calls below need no null
    // checks.
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "DlgSystem", bind.line);
            return 0;
        }
    m_pBtnHelp->AddEventHandler(this, kSystemEventClick, [this](CHUDMessage*) { OnHelp(); });
    m_pBtnSystemSet->AddEventHandler(this, kSystemEventClick, [this](CHUDMessage*) {
        ShowWorldDialog("DlgSystOpt", true);
        OnOK();
    });
    m_pBtnKeySet->AddEventHandler(this, kSystemEventClick, [this](CHUDMessage*) { OnOK(); });
    m_pBtnReturn->AddEventHandler(this, kSystemEventClick, [this](CHUDMessage*) { OnOK(); });
    // The two quit buttons differ only in the flag they pass. The menu closes whatever RequestQuit
    // returns, so a refused request also ends with the menu hidden.
    m_pBtnChooseChar->AddEventHandler(this, kSystemEventClick, [this](CHUDMessage*) {
        RequestQuit(false);
        OnOK();
    });
    m_pBtnQuit->AddEventHandler(this, kSystemEventClick, [this](CHUDMessage*) {
        RequestQuit(true);
        OnOK();
    });
    m_pBtnItemLock->AddEventHandler(this, kSystemEventClick, [this](CHUDMessage*) { SendItemLock(); });
    return 1;
}

void DlgSystem::OnKeyDown(CHUDKeyMessage* message)
{
    // Escape is used up here and does not reach the base class; other keys do.
    if (message && message->m_Key == kSystemKeyEscape) {
        OnOK();
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

void DlgSystem::OnShow()
{
    // What is set here, the checked shortcut button and the player status, is undone in OnHide, so
    // a change to one needs its counterpart in the other. The tips are rebuilt on each showing and
    // do not change while the menu stays open.
    CHUDDialog::OnShow();
    RefreshTips();
    if (g_pPanelShortcutFunc)
        g_pPanelShortcutFunc->SetFuncChecked(kSystemShortcutFuncSystem, true);
    AddPlayerStatus(kSystemStatusSystemMenu);
    if (g_pDlgFriendLargess)
        g_pDlgFriendLargess->CloseAllNotices();
}

void DlgSystem::OnHide()
{
    CHUDDialog::OnHide();
    if (g_pPanelShortcutFunc)
        g_pPanelShortcutFunc->SetFuncChecked(kSystemShortcutFuncSystem, false);
    RemovePlayerStatus(kSystemStatusSystemMenu);
}

void DlgSystem::RefreshTips()
{
    if (!m_pRbl)
        return;
    m_pRbl->Clear();
    const HUDColorStyle* style = GetHUDRes() ? GetHUDRes()->GetColorStyle(kSystemTipColourStyle) : nullptr;
    // Falls back to opaque white when the resources or the style are absent.
    const uint32_t colour = style ? style->colors[0][0] : 0xFFFFFFFFu;
    CRichTextBuilder builder;
    std::string paragraphs;
    const CHAR_DATA* record = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    // A missing record counts as 0 seconds, and 0 leaves the line out altogether.
    if (const uint32_t seconds = record ? record->nTalismanSeconds : 0) {
        std::u16string duration, text;
        FormatDurationByFlags(duration, int64_t(seconds), 10);
        FormatW(text, GetHUDString("IDS_DLG_SYSTEM_TIP_TRUMP").c_str(), duration);
        builder.AppendWideString(text, colour, kSystemTipFontStyle);
        // Takes the finished paragraph out of the builder, which is then used again for the
        // activity line.
        paragraphs += builder.TakeParagraph();
    }
    if (const int32_t open = g_pActivityDao ? g_pActivityDao->CountOpenActivities() : 0) {
        std::u16string text;
        FormatW(text, GetHUDString("IDS_DLG_SYSTEM_TIP_ACTIVITY").c_str(), open);
        builder.AppendWideString(text, colour, kSystemTipFontStyle);
        paragraphs += builder.TakeParagraph();
    }
    // The paragraphs share one pair of markup tags. With neither tip present the label stays empty
    // from the Clear above.
    if (!paragraphs.empty())
        m_pRbl->AppendContent(GetRichMarkupOpen(1) + paragraphs + GetRichMarkupClose(1));
}

void DlgSystem::OnHelp()
{
    int32_t topic = 0;
    // Without a HelpID the menu stays open, as there is no page to give way to.
    if (!GetProperties().GetInt("HelpID", topic))
        return;
    ShowGuideBookHelp(topic);
    OnOK();
}

void DlgSystem::SendItemLock()
{
    CShellRequest request(INLMSG_OPT_WORTH_LOCK_PWD_REQ);
    request.U32(kSystemItemLockKind);
    // Writes the two texts as 2 * 36 = 72 zero bytes, one at a time, between the kind and the two
    // values.
    for (int i = 0; i < 2 * kSystemItemLockTextBytes; ++i)
        request.Bits(0, 8);
    request.U32(uint32_t(-1)).U32(uint32_t(-1)).ToServer(0);
}

// Covers the two countdown windows, the desktop one and the tick box. The windows in which the
// player chooses are looked up by name in RequestQuit instead.
bool DlgSystem::IsQuitDialogShown() const
{
    return (m_pLogoutDialog && m_pLogoutDialog->IsVisible()) ||
           (m_TickBox && m_TickBox->IsVisible());
}

// True means that a quit is under way, also when this call did not start it; false means that it
// could not start. The checks run in order, so an open countdown gives true even when no player is
// logged in. Only the last path contacts the server and starts the watchdog, so repeated clicks
// while a quit window is up send nothing more.
bool DlgSystem::RequestQuit(bool toDesktop)
{
    if (!g_pGuideManage)
        return false;
    if (IsQuitDialogShown())
        return true;
    CHUDWindow* first = FindWorldDialog("DlgQuit_First");
    CHUDWindow* common = FindWorldDialog("DlgQuit_Common");
    if (!m_bPlayerLoggedIn || !first || !common)
        return false;
    if (first->IsVisible() || common->IsVisible())
        return true;
    g_pGuideManage->RequestQuitDlgGuide(g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerId() : 0,
                                        uint8_t(toDesktop ? 1 : 0));
    StartWatchdog();
    return true;
}

void DlgSystem::ConfirmQuit(bool toDesktop)
{
    OnOK();
    // Set before the request, because OnLogoutNotify and OnLogoutConfirm pick their branch from
    // it.
    m_bQuitToDesktop = toDesktop;
    CShellRequest(INLMSG_WORLD_REQUEST_LOGOUT).ToServer(0);
}

void DlgSystem::CloseQuitDialogs()
{
    // The tick box is ended through OnOK here, whereas OnLogoutConfirm uses OnCancel; the
    // difference matters because the waiting OnLogoutNotify acts on the box's answer.
    if (m_pLogoutDialog)
        m_pLogoutDialog->Close();
    if (CDlgTickMessageBox* box = m_TickBox.Get())
        box->OnOK();
}

void DlgSystem::StartWatchdog()
{
    // The timer is made and listed once, then started again for each new request.
    if (!m_pWatchdog) {
        m_pWatchdog = new CTimer(NewTimerCallback(this, &DlgSystem::OnWatchdog), kWatchdogMs);
        if (CTimerList* timers = CTimerList::GetInstance())
            timers->FindOrAdd(m_pWatchdog);
    }
    m_pWatchdog->Start(true);
}

void DlgSystem::StopWatchdog()
{
    if (m_pWatchdog)
        m_pWatchdog->Stop();
}

// Runs when 12000 ms pass without a quit response or a disconnect, since both stop the timer. The
// box goes to the active screen, not into the menu, which the buttons have closed by then.
void DlgSystem::OnWatchdog(CTimer*)
{
    CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
    m_pTimeoutBox = ShowMessageBoxOK(
        this,
        [this](CHUDWindow*, TKyvMessageBox*) {
            // The flag is read when the player answers the box, not when the box opens.
            if (m_bQuitToDesktop) {
                if (g_pLTClient)
                    g_pLTClient->Shutdown();
            } else {
                CShellRequest(INLMSG_RETURN_TO_LOGIN).ToServer(0);
            }
        },
        u"", GetHUDString("IDS_DLG_QUIT_WAIT4RESPONE_TIMEOUT"), screen, true);
    // Forgets the box as soon as it closes, so OnDisconnected does not touch one that is already
    // gone.
    if (m_pTimeoutBox)
        m_pTimeoutBox->SetCloseHandler(this, [this](CHUDWindow*, TKyvMessageBox*) { m_pTimeoutBox = nullptr; });
}

uint32_t DlgSystem::OnLogoutNotify(uint32_t, IMessageReader* reader)
{
    // A missing reader gives a countdown of 0 seconds.
    const uint32_t seconds = reader ? uint32_t(reader->ReadBits(32)) : 0;
    if (m_bQuitToDesktop) {
        // The desktop countdown window is loaded once, into the menu's screen, and used again for
        // later logouts. If loading fails the pointer stays null and the next notice tries again.
        if (!m_pLogoutDialog) {
            CHUDScreen* screen = GetScreen();
            DlgLogoutConfirm* dialog = screen ? LoadUi<DlgLogoutConfirm>("DlgQuit.xml", screen) : nullptr;
            if (!dialog) {
                GetHUDSystem()->DebugMsg("attach DlgLogoutConfirm failed");
                return 1;
            }
            m_pLogoutDialog = dialog;
        }
        // The cast holds because m_pLogoutDialog is only ever assigned a DlgLogoutConfirm, just
        // above.
        auto* dialog = static_cast<DlgLogoutConfirm*>(m_pLogoutDialog);
        dialog->SetTexts(GetHUDString("IDS_DLG_QUIT_EXITGAME"), GetHUDString("IDS_DLG_QUIT_TIME_FMT1"),
                         GetHUDString("IDS_DLG_QUIT_TIME_FMT2"));
        dialog->SetCountdown(seconds);
        dialog->Open();
        return 1;
    }
    // The call returns only once the box has an answer. Other handlers run in the meantime, and
    // m_TickBox, filled through the pointer passed here, is how they reach the box.
    const int answer = ShowTickMessageBox(int32_t(seconds), GetHUDString("IDS_DLG_QUIT_CHARSELECT"),
                                          GetHUDString("IDS_DLG_QUIT_TIME"), GetHUDString("IDS_DLG_QUIT_RSUMEGAME"),
                                          &m_TickBox);
    // The server's confirmation and the return to the character selection
    // cancel the box: only the player's resume, before the server
    // confirmed, cancels the logout. Nothing of this window is read: the
    // menu is hidden, and may go, while the countdown runs.
    if (answer == kTickBoxPressed)
        CShellRequest(INLMSG_WORLD_REQUEST_CANCLE_LOGOUT).ToServer(0);
    return 1;
}

uint32_t DlgSystem::OnLogoutConfirm(uint32_t, IMessageReader*)
{
    // The countdown is over: a resume no longer counts.
    if (CDlgTickMessageBox* box = m_TickBox.Get())
        box->OnCancel();
    // The way to character selection only sends a request here; the screens change later, when the
    // event with the same id reaches OnReturnToCharSel. On the way to the desktop the server is
    // told before the client shuts down.
    if (m_bQuitToDesktop) {
        CShellRequest(INLMSG_REQUEST_SERVER_LOGOUT).ToServer(0);
        if (g_pLTClient)
            g_pLTClient->Shutdown();
    } else {
        CShellRequest(INLMSG_RETURN_TO_CHARSEL).ToServer(0);
    }
    return 1;
}

// Changes nothing: m_bQuitToDesktop keeps its value until the next ConfirmQuit or login.
uint32_t DlgSystem::OnCancelLogoutConfirm(uint32_t, IMessageReader*)
{
    return 1;
}

uint32_t DlgSystem::OnReturnToCharSel(uint32_t, IMessageReader*)
{
    CHUDWindowManager* windows = GetWindowManager();
    // Popups, modal dialogs and the active window are cleared while the world screen is still the
    // active one, before the login screen takes its place.
    if (CHUDScreen* screen = windows->GetActiveScreen()) {
        screen->ClosePopups();
        screen->CancelModalDialogs();
        screen->SetActiveWindow(nullptr);
    }
    windows->SetActiveScreen(kSystemScreenLogin);
    // Every login dialog is hidden first, so character selection is the only one brought up.
    HideAllLoginDialogs(nullptr);
    if (DlgCharSel* select = DlgCharSel::Instance()) {
        select->Show(true);
        // The slots are filled before SelectChar, which picks the character that was just played
        // out of them.
        select->FillSlots();
        if (g_pServerObjectMgr)
            select->SelectChar(g_pServerObjectMgr->GetPlayerId(), 0);
    }
    return 1;
}

uint32_t DlgSystem::OnPlayerLogin(uint32_t eventId, IMessageReader*)
{
    // RequestQuit refuses to start while this is false. A logout clears it but leaves
    // m_bQuitToDesktop alone.
    m_bPlayerLoggedIn = eventId == INLMSG_S2C_PLAYER_LOGIN;
    // The way out chosen belongs to the session it was chosen in: a quit to
    // the desktop that the server never confirmed (the line was lost first)
    // does not make a later logout close the game.
    if (m_bPlayerLoggedIn)
        m_bQuitToDesktop = false;
    return 1;
}

uint32_t DlgSystem::OnQuitDlgResponse(uint32_t, IMessageReader*)
{
    // The server has answered in time, so the timeout box will not appear; with no timer made yet
    // this does nothing.
    StopWatchdog();
    return 1;
}

uint32_t DlgSystem::OnDisconnected(uint32_t, IMessageReader*)
{
    StopWatchdog();
    if (m_pTimeoutBox) {
        // Taken down as a button would: its screen deletes it.
        TKyvMessageBox* box = m_pTimeoutBox;
        // The member is cleared first and the local copy used from here on, as the close handler
        // set in OnWatchdog clears the member too.
        m_pTimeoutBox = nullptr;
        box->Close();
        box->SetPendingDelete(true);
    }
    return 1;
}
