/*
 * Shows the wait for an arena match and handles leaving it. The server's messages open the dialog
 * with its countdown and close it again, while the hide and quit buttons work from the player's
 * side. Two message boxes hang on it, the quit confirmation and the unfinished-match notice. Their
 * pointers double as the record of which box exists, and the close handlers clear them.
 */
#include "DlgTussleQueue.h"

#include "CharSelRecords.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "HUDButton.h"
#include "HUDScreen.h"
#include "HUDStringTable.h"
#include "HUDTimerLabel.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "ShellMessages.h"
#include "TKyvMessageBox.h"
#include "iltmessage.h"

namespace {

constexpr const char* kTussleQueueSource = "DlgTussleQueue";
constexpr int32_t kTussleQueueEventClick = 107;
constexpr int32_t kTussleQueueWorldScreen = 2;
const uint32_t kTussleQueueEvents[] = {INLMSG_GS2C_INVITE_ME, INLMSG_TUSSLE_QUEUE_START, INLMSG_TUSSLE_UNFINISHED,
                                       INLMSG_S2C_PLAYER_LOGOUT};

// Both boxes are placed on this screen, and logout looks it up again to remove the confirmation.
// It can be null, which the removal checks.
CHUDScreen* TussleQueueScreen()
{
    return GetWindowManager()->FindScreen(kTussleQueueWorldScreen);
}

} // namespace

DlgTussleQueue::DlgTussleQueue() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgTussleQueue, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kTussleQueueEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgTussleQueue::OnEvent));
}

DlgTussleQueue::~DlgTussleQueue()
{
    // Another dialog may have claimed the global in the meantime; that one is left in place.
    if (g_pDlgTussleQueue == this)
        g_pDlgTussleQueue = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kTussleQueueEvents)
            events->Unregister(eventId, this);
}

int DlgTussleQueue::OnInitDialog()
{
    m_pFrm1 = FindChildByName("DlgPVPWait_Frm1");
    m_pFrm = FindChildByName("DlgPVPWait_Frm");
    m_pBtnHide = dynamic_cast<CHUDButton*>(FindChildByName("DlgPVPWait_BtnHide"));
    m_pBtnQuit = dynamic_cast<CHUDButton*>(FindChildByName("DlgPVPWait_BtnQuit"));
    m_pLblTimer = dynamic_cast<CHUDTimerLabel*>(FindChildByName("DlgPVPWait_Lbl"));
    // The rows are checked in this order, so the log names the first missing control, with the
    // line of its row.
    const struct {
        const CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {{m_pFrm1, "m_ui.m_pFrm1", __LINE__},
                 {m_pFrm, "m_ui.m_pFrm", __LINE__},
                 {m_pBtnHide, "m_ui.m_pBtnHide", __LINE__},
                 {m_pBtnQuit, "m_ui.m_pBtnLeave", __LINE__},
                 {m_pLblTimer, "m_ui.m_pLblTimer", __LINE__}};
    for (const auto& bind : binds)
        if (!bind.window) {
            // OnEvent tests this pointer, so the timer is not touched after a failed setup. The
            // return also comes before the click handlers are attached.
            m_pLblTimer = nullptr;
            LogLoadControlFailed(bind.member, kTussleQueueSource, bind.line);
            return 0;
        }
    // Hiding sends nothing to the server; the request to leave goes out from the confirmation in
    // OnQuit.
    m_pBtnHide->AddEventHandler(this, kTussleQueueEventClick, [this](CHUDMessage*) { Show(false); });
    m_pBtnQuit->AddEventHandler(this, kTussleQueueEventClick, [this](CHUDMessage*) { OnQuit(); });
    return 1;
}

void DlgTussleQueue::OnQuit()
{
    // One confirmation at a time: a second click while it is up does nothing.
    if (m_pConfirmBox)
        return;
    m_pConfirmBox = ShowMessageBoxOKCancel(
        this,
        [](CHUDWindow* owner, TKyvMessageBox*) {
            // Runs when the player confirms. The owner is the dialog passed as first argument
            // above, so the lambda needs no capture.
            CShellRequest(INLMSG_QUIT_TUSSLE_QUEUE).ToServer();
            owner->Show(false);
        },
        nullptr, std::u16string(), GetHUDString("IDS_DLGTUSSLEQUEUE_CONFIRM"), TussleQueueScreen());
    if (m_pConfirmBox)
        m_pConfirmBox->SetCloseHandler(this, [this](CHUDWindow*, TKyvMessageBox* box) {
            if (m_pConfirmBox == box)
                m_pConfirmBox = nullptr;
        });
}

void DlgTussleQueue::ShowUnfinishedNotice()
{
    // A box is made just when none is held. If that fails there is nothing to show, and the next
    // call tries again.
    if (!m_pNoticeBox) {
        m_pNoticeBox = ShowMessageBoxOK(this, nullptr, std::u16string(), GetHUDString("IDS_TUSSLE_UNFINISHED_PROMPT"),
                                        TussleQueueScreen(), true);
        if (!m_pNoticeBox)
            return;
        m_pNoticeBox->SetCloseHandler(this, [this](CHUDWindow*, TKyvMessageBox* box) {
            if (m_pNoticeBox == box)
                m_pNoticeBox = nullptr;
        });
    }
    m_pNoticeBox->SetButtonText(kKyvBoxOK, GetHUDString("IDS_CLOSE"));
    // A notice already up is shown anew, not doubled.
    m_pNoticeBox->Close();
    m_pNoticeBox->Open();
}

uint32_t DlgTussleQueue::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_TUSSLE_QUEUE_START: {
        // Without a reader the countdown is set to 0 seconds, and the dialog is shown all the
        // same.
        const uint32_t seconds = reader ? reader->ReadBits(32) : 0;
        if (m_pLblTimer) {
            m_pLblTimer->SetFormatText(GetHUDString("IDS_DLGTUSSLEQUEUE_TIMER_OUT"));
            m_pLblTimer->SetTimeFormat(GetHUDString("IDS_DLGTUSSLEQUEUE_TIMER_FMT"));
            m_pLblTimer->SetTime(seconds);
        }
        Show(true);
        return 1;
    }
    case INLMSG_TUSSLE_UNFINISHED: {
        const uint32_t reason = reader ? reader->ReadBits(32) : 0;
        Show(false);
        // The dialog closes for any reason, but reasons 4, 5 and 6 do so without the notice. Other
        // values bring it up, including the 0 that stands in when there is no reader.
        if (reason < 4 || reason > 6)
            ShowUnfinishedNotice();
        return 1;
    }
    case INLMSG_GS2C_INVITE_ME:
        // The invitation to the arena match ends the wait. Invitations of other types leave the
        // dialog as it is.
        if (reader && reader->ReadBits(32) == kArenaInvitation)
            Show(false);
        return 1;
    case INLMSG_S2C_PLAYER_LOGOUT:
        // The confirmation goes with the session; the notice is kept for
        // its next showing.
        if (m_pConfirmBox) {
            TKyvMessageBox* box = m_pConfirmBox;
            // Cleared before the removal, so a close handler that runs during it finds no match
            // and leaves the member alone.
            m_pConfirmBox = nullptr;
            if (CHUDScreen* screen = TussleQueueScreen())
                screen->RemoveWindow(box, true);
        }
        if (m_pNoticeBox)
            m_pNoticeBox->Close();
        Show(false);
        return 1;
    default:
        return 0;
    }
}
