/*
 * Runs the window offered on a character's first quit. The server's quit answer drives it:
 * OnGameEvent checks the kind, stores the waiting reward, clears the rich labels, calls Refresh to
 * fill them and then shows the window. Each offer button first checks the player's state on the
 * client, then either shows a system message or sends one request and greys itself until the next
 * answer. A death message arriving in between brings the rebirth button up to date. Showing and
 * hiding add and remove the same player status and GUI flag, so the two must stay paired.
 */
#include "DlgQuitFirst.h"

#include <DataRecords.h>

#include "BuffHint.h"
#include "BuffSpec.h"
#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgFriendLargess.h"
#include "HUDButton.h"
#include "HUDMessage.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDRichTips.h"
#include "HUDScreen.h"
#include "HUDStringTable.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "KyvClientShell.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "ObjectBankMgr.h"
#include "PlayerController.h"
#include "PlayerStatus.h"
#include "QuestTextBuilder.h"
#include "QuitLabelScroller.h"
#include "RichTextMarkup.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "iltmessage.h"
#include "utlCommon.h"

namespace {

constexpr int32_t kQuitFirstEventClick = 107;
constexpr int32_t kQuitFirstKeyEscape = 27;
constexpr int32_t kQuitFirstTipFrame = 1010;
constexpr int32_t kQuitFirstTipWidth = 200;
constexpr uint32_t kQuitFirstRebirthKind = 4;
constexpr uint32_t kQuitFirstFlagNoTransfer = 2048;
constexpr uint32_t kQuitFirstMessageDeadBuff = 18540;
constexpr uint32_t kQuitFirstMessageAlive = 18541;
constexpr uint32_t kQuitFirstMessageNoTransfer = 18542;
// Having one of these buffs is enough to refuse the transfer in OnTransfer.
const uint32_t kQuitFirstBlockingBuffs[] = {300010, 308100, 308101};

// The constructor registers this list and the destructor unregisters it, so an event added here
// also needs a case in OnGameEvent and nothing else.
const uint32_t kQuitFirstEvents[] = {INLMSG_QUIT_DLG_RESPONSE, INLMSG_S2C_PLAYER_DEAD};

// Stores the child in the slot and returns whether it was found. A child of another type counts as
// missing, because the dynamic_cast gives null, and the log names the member and the source line.
template <typename T>
bool QuitFirstBind(CHUDDialog* dialog, T*& slot, const char* name, const char* member, int line)
{
    slot = dynamic_cast<T*>(dialog->GetChildByName(name));
    if (!slot)
        LogLoadControlFailed(member, "DlgQuitFirst", line);
    return slot != nullptr;
}

// Without a client shell the player counts as alive: the buff request then goes out and the
// rebirth is refused. The flag is passed on to IsPlayerDead; OnBuff and OnTransfer pass true,
// while Refresh, OnRebirth and the death event pass false.
bool QuitFirstDead(bool showMessage)
{
    const CKyvClientShell* shell = CKyvClientShell::GetInstance();
    return shell && shell->IsPlayerDead(showMessage);
}

} // namespace

// Registers for events before any control is bound, so OnGameEvent has to test for controls before
// it touches them.
DlgQuitFirst::DlgQuitFirst() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pDlgQuitFirst, this);
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kQuitFirstEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgQuitFirst::OnGameEvent));
}

DlgQuitFirst::~DlgQuitFirst()
{
    // Clears the global just when it still points here, so another window that has claimed it
    // since keeps its claim.
    if (g_pDlgQuitFirst == this)
        g_pDlgQuitFirst = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kQuitFirstEvents)
            events->Unregister(eventId, this);
}

// Gives the labels an index, so that scroller i serves label i and loops can clear them. The
// entries are null until OnInitDialog has bound them, and an index outside 0 to 3 gives null.
CHUDRichLabel* DlgQuitFirst::RichLabel(int32_t index) const
{
    CHUDRichLabel* const labels[kRichLabels] = {m_ui.m_pRblBuff, m_ui.m_pRblMission, m_ui.m_pRblFishReward,
                                                m_ui.m_pRblTodayReward};
    return index >= 0 && index < kRichLabels ? labels[index] : nullptr;
}

int DlgQuitFirst::OnInitDialog()
{
    // The chain stops at the first control that is missing and fails the dialog, so the handlers
    // below are attached to bound buttons.
    if (!QuitFirstBind(this, m_ui.m_pPicBuff, "DlgQuit_First_Pic", "m_ui.m_pPicBuff", __LINE__) ||
        !QuitFirstBind(this, m_ui.m_pBtnResume, "DlgQuit_First_BtnReturn", "m_ui.m_pBtnResume", __LINE__) ||
        !QuitFirstBind(this, m_ui.m_pBtnBuff, "DlgQuit_First_BtnBuff", "m_ui.m_pBtnBuff", __LINE__) ||
        !QuitFirstBind(this, m_ui.m_pBtnRebirth, "DlgQuit_First_Btn", "m_ui.m_pBtnRebirth", __LINE__) ||
        !QuitFirstBind(this, m_ui.m_pBtnTransport, "DlgQuit_First_BtnTransport", "m_ui.m_pBtnTransport", __LINE__) ||
        !QuitFirstBind(this, m_ui.m_pRblBuff, "DlgQuit_First_RblBuff", "m_ui.m_pRblBuff", __LINE__) ||
        !QuitFirstBind(this, m_ui.m_pRblMission, "DlgQuit_First_RblMission", "m_ui.m_pRblMission", __LINE__) ||
        !QuitFirstBind(this, m_ui.m_pRblFishReward, "DlgQuit_First_RblFishReward", "m_ui.m_pRblFishReward",
                       __LINE__) ||
        !QuitFirstBind(this, m_ui.m_pRblTodayReward, "DlgQuit_First_RblTodayReward", "m_ui.m_pRblTodayReward",
                       __LINE__))
        return 0;
    m_ui.m_pBtnResume->AddEventHandler(this, kQuitFirstEventClick, [this](CHUDMessage*) { Show(false); });
    m_ui.m_pBtnBuff->AddEventHandler(this, kQuitFirstEventClick, [this](CHUDMessage*) { OnBuff(); });
    m_ui.m_pBtnRebirth->AddEventHandler(this, kQuitFirstEventClick, [this](CHUDMessage*) { OnRebirth(); });
    m_ui.m_pBtnTransport->AddEventHandler(this, kQuitFirstEventClick, [this](CHUDMessage*) { OnTransfer(); });
    // A scroll bar beside each rich label, shown while its content does not fit.
    for (int32_t i = 0; i < kRichLabels; ++i)
        m_Scrollers[i].Create(this, RichLabel(i));
    Show(false);
    return 1;
}

// The first scroller that accepts the wheel ends the search and the message is marked as handled;
// the base dialog gets it when none of them does.
void DlgQuitFirst::OnMouseWheel(CHUDMouseMessage* message)
{
    for (CQuitLabelScroller& scroller : m_Scrollers)
        if (scroller.OnWheel(message)) {
            message->m_pHandler = this;
            return;
        }
    CHUDDialog::OnMouseWheel(message);
}

void DlgQuitFirst::OnKeyDown(CHUDKeyMessage* message)
{
    // Escape does the same as the resume button: it hides the window. The key is marked as handled
    // and is not passed to the base dialog.
    if (message && message->m_Key == kQuitFirstKeyEscape) {
        Show(false);
        message->m_pHandler = this;
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

uint32_t DlgQuitFirst::OnGameEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_QUIT_DLG_RESPONSE: {
        // Sizes are in bits. A null reader counts as empty, and the size test comes first in the
        // condition below, so nothing is read from a null or short message.
        const uint32_t left = reader ? reader->Size() - reader->Tell() : 0;
        if (left < 8 || reader->ReadBits(8) != 0 || !m_ui.m_pRblBuff)
            return 1;
        // The size was measured before the kind was read, so 40 stands for the 8 bits of the kind
        // plus the 32 of the reward. A message of 8 to 39 bits still opens the window, with no
        // reward.
        m_nLeftReward = left >= 40 ? int32_t(reader->ReadBits(32)) : 0;
        // Refresh appends to the labels, so without this a second quit answer would repeat the
        // text of the first.
        for (int32_t i = 0; i < kRichLabels; ++i)
            RichLabel(i)->Clear();
        // Undoes the greying that OnBuff, OnRebirth and OnTransfer do after sending, so each offer
        // can be asked for again with a new quit answer.
        for (CHUDButton* button : {m_ui.m_pBtnBuff, m_ui.m_pBtnRebirth, m_ui.m_pBtnTransport})
            button->Enable(true);
        Refresh();
        if (CHUDScreen* screen = GetWindowManager()->GetActiveScreen())
            screen->CancelModalDialogs();
        Show(true);
        return 1;
    }
    case INLMSG_S2C_PLAYER_DEAD:
        // The event can come before the controls are bound. It changes button visibility and
        // leaves the texts and the window's own visibility as they are.
        if (m_ui.m_pBtnBuff) {
            m_ui.m_pBtnBuff->Show(true);
            m_ui.m_pBtnRebirth->Show(QuitFirstDead(false));
        }
        return 1;
    default:
        return 0;
    }
}

// Fills the window from the buff template, the stored reward and the guide templates. It appends
// content, so the caller must have cleared the rich labels. A part whose data is missing is
// skipped and its label stays empty.
void DlgQuitFirst::Refresh()
{
    m_ui.m_pBtnBuff->Show(true);
    m_ui.m_pBtnRebirth->Show(QuitFirstDead(false));
    // 1. The offered buff: its icon, tip and description.
    if (const BuffTemplate* buff = g_pDataTemplate ? g_pDataTemplate->GetBuffTemplate(m_nBuffId) : nullptr) {
        if (buff->nIconPath != 0)
            if (const HUDBGStyle* icon = GetHUDRes()->GetBGStyle(int32_t(buff->nIconPath)))
                m_ui.m_pPicBuff->SetBGStyle(icon);
        const std::string document = GetRichMarkupOpen(1) + CBuffDescriptionHint(buff) + GetRichMarkupClose(1);
        if (CHUDRichTips* tips = CObjectBankMgr::GetInstance()->CreateRichTips()) {
            // This reference is paired with the Release after SetTips, so the method keeps no hold
            // on the tips once the picture has them.
            tips->AddRef();
            tips->Init(kQuitFirstTipWidth);
            tips->SetFrameStyle(GetHUDRes()->GetSplitStyle(kQuitFirstTipFrame));
            tips->SetContent(document);
            m_ui.m_pPicBuff->SetTips(tips, true);
            tips->Release();
        }
        m_ui.m_pRblBuff->AppendContent(document);
    }
    // 2. The reward still waiting.
    if (m_nLeftReward != 0) {
        std::u16string wide;
        FormatW(wide, GetHUDString("IDS_FIRST_QUIT_LEFT_REWARD").c_str(), m_nLeftReward);
        // The text is escaped after formatting and before the markup is put around it, so
        // characters in the string table's text are not taken for tags.
        EscapeRichText(wide);
        std::string utf8, element;
        KyvWideToUtf8(wide.data(), wide.size(), utf8);
        WriteRichString(element, 0, utf8.c_str(), 0xffffffff, 10000);
        m_ui.m_pRblFishReward->AppendContent(GetRichMarkupOpen(3) + element + GetRichMarkupClose(3));
    }
    // 3. The rewards of the day for the player's race.
    if (g_pDataTemplate) {
        const CHAR_DATA* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
        // Race 0 stands for no player data and matches no guide below.
        const uint32_t race = player ? player->nRace : 0;
        std::string awards;
        for (const GuideTemplate* guide : g_pDataTemplate->GetGuideTemplateList()) {
            const int8_t races[6] = {guide->isRace1, guide->isRace2, guide->isRace3,
                                     guide->isRace4, guide->isRace5, guide->isRace6};
            // Races count from 1 and the array from 0: race 3 looks at races[2], which is isRace3.
            // The range test comes before the lookup and keeps it inside the six entries.
            if (guide->iType == 4 && race >= 1 && race <= 6 && races[race - 1] == 1)
                WriteFirstQuitAwards(awards, *guide);
        }
        // The awards of all matching guides share one markup pair; with no match nothing is
        // appended.
        if (!awards.empty())
            m_ui.m_pRblTodayReward->AppendContent(GetRichMarkupOpen(1) + awards + GetRichMarkupClose(1));
    }
    // Comes last, because whether a label needs its scroll bar depends on the content just added.
    for (CQuitLabelScroller& scroller : m_Scrollers)
        scroller.Fit();
}

void DlgQuitFirst::OnBuff()
{
    if (QuitFirstDead(true)) {
        CSystemMessage::GetInstance()->ShowById(kQuitFirstMessageDeadBuff);
        return;
    }
    CShellRequest(INLMSG_CLIENT_QUIT_DLG_GIVE_BUFF_REQUEST).U32(m_nBuffId).ToServer(0);
    // Greyed as soon as the request is sent, so a second click cannot send it again before the
    // next quit answer.
    m_ui.m_pBtnBuff->Enable(false);
}

// The reverse of OnBuff: this offer is for a dead player, so a living one gets a message. The
// state is asked again here because it may have changed since the button was shown.
void DlgQuitFirst::OnRebirth()
{
    if (!QuitFirstDead(false)) {
        CSystemMessage::GetInstance()->ShowById(kQuitFirstMessageAlive);
        return;
    }
    CShellRequest(INLMSG_C2D_REQUEST_REBIRTH).Bits(kQuitFirstRebirthKind, 8).ToServer(0);
    m_ui.m_pBtnRebirth->Enable(false);
}

// Death, the no-transfer flag and the blocking buffs are gathered into one refusal, so the player
// sees a single message whichever of them applies. A missing controller or buff table does not
// refuse by itself.
void DlgQuitFirst::OnTransfer()
{
    const uint32_t playerId = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerId() : 0;
    bool refused = QuitFirstDead(true);
    const CPlayerController* controller = CPlayerController::GetInstance();
    refused = refused || (controller && controller->HasPlayerFlag(kQuitFirstFlagNoTransfer));
    for (uint32_t buff : kQuitFirstBlockingBuffs)
        refused = refused || (g_pBuffSpec && g_pBuffSpec->FindBuff(playerId, buff));
    if (refused) {
        CSystemMessage::GetInstance()->ShowById(kQuitFirstMessageNoTransfer);
        return;
    }
    CShellRequest(INLMSG_CLIENT_QUIT_DLG_TRANSFER_REQUEST).U32(playerId).ToServer(0);
    m_ui.m_pBtnTransport->Enable(false);
}

void DlgQuitFirst::OnShow()
{
    CHUDDialog::OnShow();
    // OnHide takes this status away again and sends the matching GUI control for the same flag.
    AddPlayerStatus(kPlayerStatus);
    if (g_pDlgFriendLargess)
        g_pDlgFriendLargess->CloseAllNotices();
    SendGUIControl(1, kGuiFlag);
}

void DlgQuitFirst::OnHide()
{
    CHUDDialog::OnHide();
    RemovePlayerStatus(kPlayerStatus);
    SendGUIControl(2, kGuiFlag);
}
