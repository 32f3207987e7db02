/*
 * Fills an invitation pop-up, shows it and turns the player's click into a reply to the server.
 * SetInvite stores the type and the inviter before it calls the virtual SetContent, which picks
 * the text and the extra buttons by that type; the click handlers bound in OnInitDialog then reach
 * the virtual OnAccept and OnRefuse. Both answers pass through SendAnswer, which reads the same
 * stored type and name. Activity and transport invitations put off the first refusal: a timer
 * brings the pop-up back, and only a refusal after that is sent. The tussle pop-up works apart
 * from this, with a countdown in Render and data layer events that close it.
 */
#include "DlgInvite.h"

#include <DataRecords.h>

#include "CharData.h"
#include "CharSelRecords.h"
#include "ClientInterfaces.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DlgDaylyAssistant.h"
#include "DlgPeaceDuel.h"
#include "DlgPlayerHint.h"
#include "GameActions.h"
#include "DlgSystemPrompt.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDRichLabel.h"
#include "HUDScreen.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "InviteMgr.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "KyvTime.h"
#include "PlayerController.h"
#include "PlayerStatus.h"
#include "QuestTextBuilder.h"
#include "ServerObjectMgr.h"
#include "BuffSpec.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "TeamManage.h"
#include "WorldInfoSpec.h"
#include "iltclient.h"

namespace {

constexpr int32_t kInviteEventClick = 107;
constexpr int32_t kInviteKeyEscape = 27;
// Character data: the combat mark (1 while fighting) and the sex (1 male,
// 2 female).
constexpr uint32_t kInviteFlagDead = 0x400000;
constexpr uint32_t kInviteFlagFlying = 0x800;
// The buff spec's dead state.
constexpr uint32_t kInviteStateDead = 114;
constexpr uint32_t kInviteActionTrade = 119;
constexpr uint32_t kInviteActionTussle = 307;
constexpr int32_t kInviteChatAction = 1617;
constexpr int32_t kInviteChatGap = 5;
// The tussle constructor and destructor both walk this array, so an event added here is registered
// and unregistered alike.
const uint32_t kTussleEvents[] = {INLMSG_TUSSLE_UNFINISHED, INLMSG_TUSSLE_ENTER_NOTIFY, INLMSG_TUSSLE_EXIT_NOTIFY};

std::u16string InviteWide(const std::string& text)
{
    std::u16string wide;
    MultiByteToWide(text.c_str(), wide, true);
    return wide;
}

const CHAR_DATA* InvitePlayerData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

bool InvitePlayerHasFlag(uint32_t mask)
{
    CPlayerController* controller = CPlayerController::GetInstance();
    return controller && controller->HasPlayerFlag(mask);
}

bool InvitePlayerIsDead()
{
    return g_pBuffSpec && g_pBuffSpec->HasBuffState(kInviteStateDead) != 0;
}

// Without an engine client the clock reads 0, so callers get a usable number in place of a null
// access.
float InviteEngineSeconds()
{
    return g_pLTClient ? float(g_pLTClient->GetTime()) : 0.0f;
}

// The name, profession name and level of a team invitation.
std::u16string FormatTeamText(const char* key, const std::u16string& name, uint32_t profession, uint32_t level)
{
    // The arguments go in as name, profession name, level; the HUD string behind the key has to
    // take them in that order.
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), name.c_str(), GetProfessionName(int32_t(profession)).c_str(),
            int32_t(level));
    return text;
}

std::u16string FormatNameText(const char* key, const std::u16string& name)
{
    std::u16string text;
    FormatW(text, GetHUDString(key).c_str(), name.c_str());
    return text;
}

} // namespace

// Replaces one occurrence only and does not scan the inserted value: "%d of %d" with "3" becomes
// "3 of %d". A text without the conversion comes back unchanged. The template serves the narrow
// and the wide overload below.
template <typename Text, typename Char>
static Text ReplaceFirst(const Text& text, const Char* conversion, const Text& value)
{
    Text out = text;
    const size_t at = out.find(conversion);
    if (at != Text::npos)
        out.replace(at, Text(conversion).size(), value);
    return out;
}

std::string ReplaceFirstConversion(const std::string& text, const char* conversion, const std::string& value)
{
    return ReplaceFirst(text, conversion, value);
}

std::u16string ReplaceFirstConversion(const std::u16string& text, const char16_t* conversion,
                                      const std::u16string& value)
{
    return ReplaceFirst(text, conversion, value);
}

// --- DlgInvite ----------------------------------------------------------------------------------

DlgInvite::DlgInvite() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    // The timer is created once per pop-up and stays with it; RefuseUntilReminded starts it and
    // ResetReminder stops it.
    m_pReminder = new CTimer(NewTimerCallback(this, &DlgInvite::OnReminder), kReminderMs);
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->FindOrAdd(m_pReminder);
}

DlgInvite::~DlgInvite()
{
    // The timer leaves the list before it is deleted, or the list would keep a dangling pointer
    // whose callback also points at this dialog. The manager is told to forget the pop-up for the
    // same reason.
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->Remove(m_pReminder);
    delete m_pReminder;
    CInviteMgr::GetInstance()->Forget(this);
}

int DlgInvite::OnInitDialog()
{
    const std::string& name = GetWindowName();
    // The window name chooses the control prefix, since two layouts share this class. A window
    // with another name counts as initialised with no control bound, which is why later methods
    // test their control pointers for null.
    const char* prefix = name == "DlgInvite" ? "DlgInvite" : name == "DlgInviteReward" ? "DlgInviteReward" : nullptr;
    if (!prefix)
        return 1;
    const std::string base(prefix);
    m_pBtnOK = dynamic_cast<CHUDButton*>(GetChildByName((base + "_BtnOK").c_str()));
    m_pBtnCancel = dynamic_cast<CHUDButton*>(GetChildByName((base + "_BtnCancel").c_str()));
    m_pLblMessage = dynamic_cast<CHUDLabel*>(GetChildByName((base + "_LblMessage").c_str()));
    m_pBtnObserve = dynamic_cast<CHUDButton*>(GetChildByName((base + "_Btn").c_str()));
    const bool reward = base == "DlgInviteReward";
    if (reward) {
        m_pRblRewardItem = dynamic_cast<CHUDRichLabel*>(GetChildByName("DlgInviteReward_Rbl"));
        m_pLblReward = dynamic_cast<CHUDLabel*>(GetChildByName("DlgInviteReward_Lbl"));
    }
    // Each entry holds the result of one lookup and its own source line for the log. The two
    // reward controls count as bound when the layout is not the reward one, so the plain dialog
    // does not fail for lacking them.
    const struct {
        bool bound;
        const char* member;
        int line;
    } binds[] = {{m_pBtnOK != nullptr, "m_pBtnOK", __LINE__},
                 {m_pBtnCancel != nullptr, "m_pBtnCancel", __LINE__},
                 {m_pLblMessage != nullptr, "m_pLblMessage", __LINE__},
                 {m_pBtnObserve != nullptr, "m_pBtnObserve", __LINE__},
                 {!reward || m_pRblRewardItem, "m_pRblRewardItem", __LINE__},
                 {!reward || m_pLblReward, "m_pLblReward", __LINE__}};
    for (const auto& bind : binds)
        if (!bind.bound) {
            // The first missing control ends the initialisation with 0, before any handler is
            // attached.
            LogLoadControlFailed(bind.member, "DlgInvite", bind.line);
            return 0;
        }
    if (!reward) {
        const HUD_POSITION at = m_pLblMessage->GetPos();
        const HUD_SIZE size = m_pLblMessage->GetSize();
        // The label's layout box is kept because SetContent may move and narrow the label for a
        // chat button; SetMessage puts it back from this copy.
        m_rcMessage = HUD_RECT(at.x, at.y, size.width, size.height);
    }
    // The handlers call virtual methods, so a derived pop-up changes what a click does by
    // overriding OnAccept or OnRefuse, without binding anything itself.
    m_pBtnOK->AddEventHandler(this, kInviteEventClick, [this](CHUDMessage*) { OnAccept(); });
    m_pBtnCancel->AddEventHandler(this, kInviteEventClick, [this](CHUDMessage*) { OnRefuse(); });
    SetButtonTexts();
    return 1;
}

void DlgInvite::Show(bool show)
{
    if (show) {
        // An invitation that may not be shown on this map is refused instead of displayed. The
        // nested Show(false) takes the hiding path below, so the recursion ends after one step.
        if (IsAutoRefused()) {
            SendRefuse();
            Show(false);
            return;
        }
        CHUDDialog::Show(true);
        BringToTop();
        return;
    }
    // Hiding a pop-up the player is not working in leaves the focus where
    // it is.
    const bool focused = m_pScreen && m_pScreen->GetFocusWindow() == this;
    // The previous through-over setting is saved and restored, because the change is wanted only
    // while the base class hides the window.
    const bool through = IsThroughOver();
    if (!focused)
        SetThroughOver(true);
    CHUDDialog::Show(false);
    SetThroughOver(through);
}

void DlgInvite::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kInviteKeyEscape && m_pBtnCancel) {
        // Escape goes through the Cancel button, so it follows the same refusal rule as a click,
        // including the postponed refusal of the activity and transport kinds. Setting m_pHandler
        // marks the key as taken by this dialog.
        m_pBtnCancel->Click();
        message->m_pHandler = this;
        return;
    }
    CHUDContainer::OnKeyDown(message);
}

void DlgInvite::OnAccept()
{
    if (!CanAccept())
        return;
    // For a peace duel the opponent's id is looked up by name and handed to the duel dialog before
    // the acceptance goes out.
    if (m_nType == 81 && g_pDlgPeaceDuel && g_pServerObjectMgr)
        g_pDlgPeaceDuel->m_nOpponentId =
            uint32_t(g_pServerObjectMgr->FindOtherPlayerIdByName(m_strInviter.c_str()));
    SendAccept();
}

void DlgInvite::OnRefuse()
{
    // The answer is sent first and the window hidden afterwards; the kinds that postpone a refusal
    // override this method.
    SendRefuse();
    Show(false);
}

void DlgInvite::SetButtonTexts()
{
    if (m_pBtnOK)
        m_pBtnOK->SetCaption(GetHUDString("IDS_OK"));
    if (m_pBtnCancel)
        m_pBtnCancel->SetCaption(GetHUDString("IDS_CANCEL"));
}

void DlgInvite::SetMessage(const std::u16string& text)
{
    if (!m_pLblMessage)
        return;
    // Position and size are restored on each call, so a shift made for an earlier invitation's
    // chat button does not carry over to the next text.
    m_pLblMessage->SetPos(HUD_POSITION(m_rcMessage.x, m_rcMessage.y));
    m_pLblMessage->SetSize(HUD_SIZE(m_rcMessage.width, m_rcMessage.height));
    m_pLblMessage->SetCaption(text);
}

// Expects m_nType and the inviter's name to be set already, as SetInvite does. The derived kinds
// that call this version replace its text afterwards, so for them it mainly resets the buttons and
// the label.
void DlgInvite::SetContent(const InviteRecord& record)
{
    // The view and chat buttons are reused between invitations, so both are hidden first and only
    // the cases that need them show them again.
    if (m_pBtnView)
        m_pBtnView->Show(false);
    if (m_pBtnChat)
        m_pBtnChat->Show(false);
    // The message label goes back to its place before a chat button moves it.
    SetMessage(std::u16string());
    const bool leader = g_pTeamManage && g_pTeamManage->IsPlayerLeader();
    std::u16string text;
    switch (m_nType) {
    case 1:
        text = FormatNameText("IDS_DLG_SOCIALITY_INVITE_TRADE", m_wstrInviter);
        break;
    case 2:
        // The same type covers two situations: a team leader sees a request to join, anyone else
        // sees an invitation. value1 is the profession and value2 the level.
        text = FormatTeamText(leader ? "IDS_TEAM_TEAMLEADER_JOIN_CONFIRM" : "IDS_TEAM_INVITE_CONFIRM", m_wstrInviter,
                              record.value1, record.value2);
        ShowViewButton(m_strInviter);
        break;
    case 3:
        // A player already in a gang reads this as someone's application and gets buttons to view
        // and chat with the applicant; a player without one reads it as an invitation.
        if (IsInGang()) {
            text = FormatNameText("IDS_DLG_SOCIALITY_APPLY_GANG", m_wstrInviter);
            ShowViewButton(m_strInviter);
            ShowChatButton(m_strInviter);
        } else {
            text = FormatNameText("IDS_DLG_SOCIALITY_INVITE_GANG", m_wstrInviter);
        }
        break;
    case 5:
        text = FormatNameText("IDS_DLG_SOCIALITY_INVITE_FRIEND", m_wstrInviter);
        break;
    case 7:
        text = FormatNameText("IDS_DLG_SOCIALITY_INVITE_CLAN", m_wstrInviter);
        break;
    case 8:
        text = FormatNameText("IDS_DLG_SOCIALITY_INVITE_MARRY", m_wstrInviter);
        break;
    case 9:
        text = FormatNameText("IDS_DLG_SOCIALITY_INVITE_UNMARRY", m_wstrInviter);
        break;
    case 11:
        text = FormatNameText("IDS_DLG_SOCIALITY_INVITE_SUMMON_TEAM", m_wstrInviter);
        break;
    case 12:
        text = FormatNameText("IDS_DLG_SOCIALITY_INVITE_SUMMON_GANG", m_wstrInviter);
        break;
    case 14:
        text = FormatNameText("IDS_DLG_SOCIALITY_INVITE_SUMMON_CLAN", m_wstrInviter);
        break;
    case 15:
        text = GetHUDString("IDS_DLG_GANGBATTLE_INVITE");
        break;
    case 16:
        // The text names the inviter's role from the player's own sex: 1 gives the wife text,
        // another value the husband text. Without player data the text stays empty.
        if (const CHAR_DATA* own = InvitePlayerData())
            text = FormatNameText(own->nSex == 1 ? "IDS_INVITE_WIFE_TRANSPORT"
                                                                    : "IDS_INVITE_HUSBAND_TRANSPORT",
                                  m_wstrInviter);
        break;
    case 34:
    case 35:
        // The record's own text is shown as it came and is not used as a format.
        text = InviteWide(record.text2);
        break;
    case 61:
        // Here the person shown and viewed is the one in text1, not the inviter, whose name still
        // goes into the reply.
        text = FormatTeamText("IDS_TEAM_INVITE_CONFIRM", InviteWide(record.text1), record.value1, record.value2);
        ShowViewButton(record.text1);
        break;
    case 71:
    case 101:
        text = FormatTeamText("IDS_TEAM_TEAMLEADER_JOIN_CONFIRM", InviteWide(record.text1), record.value1,
                              record.value2);
        ShowViewButton(record.text1);
        break;
    case 81: {
        const uint64_t id =
            g_pServerObjectMgr ? g_pServerObjectMgr->FindOtherPlayerIdByName(m_strInviter.c_str()) : 0;
        // The duel text needs the inviter's profession and level, which come from that player's
        // character data. If the player is not found, the profession stays empty and the level 0.
        const CHAR_DATA* other = id && g_pServerObjectMgr ? g_pServerObjectMgr->GetOtherPlayerCharData(id) : nullptr;
        std::u16string profession;
        int32_t level = 0;
        if (other) {
            profession = GetProfessionName(int32_t(other->nRace));
            level = int32_t(other->nLevel);
        }
        FormatW(text, GetHUDString("IDS_DLG_SOCIALITY_INVITE_PEACE_DUEL").c_str(), m_wstrInviter.c_str(),
                profession.c_str(), level);
        ShowViewButton(m_strInviter);
        break;
    }
    default:
        break;
    }
    // The caption is set directly here, since SetMessage would undo the shift. With a template
    // button 60 wide the shift is 65, so a label at x 10 and width 200 moves to x 75 and width
    // 135. A visible chat button implies that m_pBtnObserve exists, because it is copied from it.
    if (m_pBtnChat && m_pBtnChat->IsVisible() && m_pLblMessage) {
        // The chat button stands left of the text, which makes room for it.
        const int32_t shift = m_pBtnObserve->GetSize().width + kInviteChatGap;
        m_pLblMessage->SetCaption(text);
        m_pLblMessage->SetPos(HUD_POSITION(m_rcMessage.x + shift, m_rcMessage.y));
        m_pLblMessage->SetSize(HUD_SIZE(m_rcMessage.width - shift, m_rcMessage.height));
        return;
    }
    SetMessage(text);
}

void DlgInvite::SetInvite(int32_t type, const char* name, const InviteRecord& record)
{
    // Type and both forms of the name are stored before SetContent reads them. A null name becomes
    // an empty string.
    m_nType = type;
    m_strInviter = name ? name : "";
    m_wstrInviter = InviteWide(m_strInviter);
    SetContent(record);
}

void DlgInvite::StampNow()
{
    // timeGetTime counts milliseconds in 32 bits and wraps after about 49.7 days, so stamps should
    // be compared by unsigned difference.
    m_dwStamp = timeGetTime();
}

void DlgInvite::ResetReminder()
{
    // Clearing the mark and stopping the timer gives the pop-up a fresh round: the next refusal of
    // an activity or transport invitation is postponed again.
    m_bReminded = 0;
    if (m_pReminder)
        m_pReminder->Stop();
}

bool DlgInvite::IsAutoRefused() const
{
    // Only an invitation with an activity and a nonzero transport limit can be refused by itself.
    // Missing world or template data yields false, so the pop-up is then shown. SetActivityReward
    // must have run before Show for this test to see the activity.
    if (!InstanceTransportEnable() || !m_pActivity || m_pActivity->iTransportLimitID == 0 || !g_pWorldInfoSpec ||
        !g_pDataTemplate)
        return false;
    const MapData* map = g_pDataTemplate->GetMapData(g_pWorldInfoSpec->GetMapTemplateId());
    return map && (map->map_type == 100 || map->map_type == 101 || map->map_type == 110);
}

bool DlgInvite::CanAccept() const
{
    const CHAR_DATA* own = InvitePlayerData();
    if (!own || own->GetFightingState() != 1u)
        return true;
    // Fighting blocks only these types: in combat type 2 can be accepted, while type 14 shows the
    // system message and sends nothing, leaving the invitation open.
    const bool summons =
        (m_nType >= 11 && m_nType <= 16) || m_nType == 41 || (m_nType >= 51 && m_nType <= 53);
    if (!summons)
        return true;
    CSystemMessage::GetInstance()->ShowById(19560);
    return false;
}

void DlgInvite::SendAnswer(uint8_t answer) const
{
    // The reply carries the answer, the type and the inviter's name in this order. The type is cut
    // to 8 bits, so it has to stay within 0 to 255 to arrive unchanged.
    CShellRequest(INLMSG_C2D_RESPONSE_INVITE)
        .Bits(answer, 8)
        .Bits(uint32_t(m_nType) & 0xFF, 8)
        .Text(m_strInviter.c_str())
        .ToServer(0);
}

void DlgInvite::SendAccept() const
{
    SendAnswer(kAnswerAccept);
}

void DlgInvite::SendRefuse() const
{
    SendAnswer(kAnswerRefuse);
}

CHUDButton* DlgInvite::GetViewButton() const
{
    // A hidden button belongs to an earlier invitation, so it is reported as null.
    return m_pBtnView && m_pBtnView->IsVisible() ? m_pBtnView : nullptr;
}

CHUDButton* DlgInvite::GetChatButton() const
{
    return m_pBtnChat && m_pBtnChat->IsVisible() ? m_pBtnChat : nullptr;
}

CHUDButton* DlgInvite::MakeTemplateCopy(CHUDButton*& button)
{
    if (!m_pBtnObserve)
        return nullptr;
    // The parameter is a reference to the member pointer, so the first call stores the new button
    // there and later calls only show it again. The template's styles, size and position are
    // copied once, at creation.
    if (!button) {
        CHUDContainer* parent = m_pBtnObserve->GetParent() ? m_pBtnObserve->GetParent() : this;
        button = new CHUDButton(parent, -1, HUD_RECT());
        button->SetBGStyle(m_pBtnObserve->GetBGStyle());
        button->SetColorStyle(m_pBtnObserve->GetColorStyle());
        button->SetSplitStyle(m_pBtnObserve->GetSplitStyle());
        button->SetFontStyle(m_pBtnObserve->GetFontStyle());
        button->SetSize(m_pBtnObserve->GetSize());
        button->SetPos(m_pBtnObserve->GetPos());
    }
    button->Show(true);
    return button;
}

void DlgInvite::ShowViewButton(const std::string& name)
{
    // This has to be read before MakeTemplateCopy fills the member. It keeps the click handler
    // from being added a second time, which would send several requests for one click.
    const bool fresh = m_pBtnView == nullptr;
    CHUDButton* button = MakeTemplateCopy(m_pBtnView);
    if (!button)
        return;
    std::u16string caption;
    FormatW(caption, u"%s", GetHUDString("IDS_DLG_RANK_OBSERVER").c_str());
    button->SetCaption(caption);
    // The window name carries the target player. The handler reads it at the click, so one handler
    // serves each later invitation with its current name.
    button->SetWindowName(name.c_str());
    if (fresh)
        button->AddEventHandler(this, kInviteEventClick, [button](CHUDMessage*) {
            const std::string target = button->GetWindowName();
            if (!target.empty())
                RequestViewPlayer(target.c_str());
        });
}

void DlgInvite::ShowChatButton(const std::string& name)
{
    const bool fresh = m_pBtnChat == nullptr;
    CHUDButton* button = MakeTemplateCopy(m_pBtnChat);
    if (!button)
        return;
    const HUD_POSITION at = m_pBtnObserve->GetPos();
    // The chat button stands one gap to the right of the template's place, where the view button
    // sits: a template at x 20 and 60 wide puts it at x 85.
    button->SetPos(HUD_POSITION(at.x + m_pBtnObserve->GetSize().width + kInviteChatGap, at.y));
    button->SetCaption(GetHUDString("IDS_DLGINVITE_CHAT_BTN"));
    button->SetWindowName(name.c_str());
    if (fresh)
        button->AddEventHandler(this, kInviteEventClick, [button](CHUDMessage*) {
            const std::string target = button->GetWindowName();
            if (!target.empty())
                SendSocietyAction(kInviteChatAction, target.c_str(), 0, "");
        });
}

void DlgInvite::SetActivityReward(uint32_t infoId, uint32_t typeId)
{
    // The activity is stored before the label check, because IsAutoRefused needs it even in a
    // layout without reward controls.
    m_pActivity = g_pDataTemplate ? g_pDataTemplate->GetActivityType(infoId, typeId) : nullptr;
    if (!m_pActivity || !m_pRblRewardItem || !m_pLblReward)
        return;
    m_pRblRewardItem->Clear();
    const std::string markup = MakeActivityRewardIcons(*m_pActivity);
    if (!markup.empty())
        m_pRblRewardItem->AppendContent(markup);
    // An activity without reward icons hides the label, and one with icons shows it again after
    // such a case.
    m_pRblRewardItem->Show(!markup.empty());
}

void DlgInvite::RefuseUntilReminded()
{
    // Nothing is sent here, so the invitation stays unanswered until the pop-up returns after
    // kReminderMs, 120000 ms or two minutes.
    if (m_pReminder)
        m_pReminder->Start(true);
    Show(false);
}

void DlgInvite::OnReminder(CTimer*)
{
    Show(true);
    // From now on a refusal is final and is sent. The new stamp makes the pop-up count from its
    // return and not from its first showing.
    m_bReminded = 1;
    StampNow();
}

// --- the kinds ----------------------------------------------------------------------------------

void DlgInviteTrade::OnAccept()
{
    if (!CanAccept())
        return;
    // A blocked trade is answered with a refusal, so the request does not stay open, and the
    // player is told why in the system prompt.
    if (IsActionBlocked(kInviteActionTrade, true)) {
        SendRefuse();
        if (g_pDlgSystemPrompt)
            g_pDlgSystemPrompt->AddText(GetHUDString("IDS_DLG_P2PTRADE_LIMITED"), 0xFFFFFFFFu);
        return;
    }
    SendAccept();
}

void DlgInviteInstance::OnAccept()
{
    if (!CanAccept())
        return;
    // Both state checks leave without an answer, so the player can accept the same invitation once
    // the state has passed.
    if (InvitePlayerHasFlag(kInviteFlagDead)) {
        CSystemMessage::GetInstance()->ShowById(16550);
        return;
    }
    if (InvitePlayerHasFlag(kInviteFlagFlying)) {
        CSystemMessage::GetInstance()->ShowById(16551);
        return;
    }
    SendAccept();
}

void DlgInviteInstance::SetContent(const InviteRecord& record)
{
    DlgInvite::SetContent(record);
    // The server's text is no format: its first "%d" alone takes value2.
    std::u16string activity = InviteWide(record.text1);
    // A value2 of 0xFFFFFFFF reads as -1 and means there is no number to insert. Otherwise "Stage
    // %d" with value2 3 becomes "Stage 3", which then goes as an argument into the HUD string.
    if (int32_t(record.value2) != -1)
        activity = ReplaceFirstConversion(activity, u"%d", InviteWide(std::to_string(int32_t(record.value2))));
    SetMessage(FormatNameText("IDS_DLG_SOCIALITY_INVITE_INSTANCE", activity));
    SetActivityReward(record.activityInfoId, record.activityTypeId);
}

void DlgInviteActivity::OnAccept()
{
    if (!CanAccept())
        return;
    if (InvitePlayerIsDead()) {
        CSystemMessage::GetInstance()->ShowById(9559);
        return;
    }
    // The base method sends the acceptance. The window is hidden here only when it had come back
    // through the reminder.
    DlgInvite::OnAccept();
    if (m_bReminded)
        Show(false);
}

void DlgInviteActivity::OnRefuse()
{
    // The first refusal only hides the pop-up and starts the reminder; after the return the same
    // click sends the refusal.
    if (!m_bReminded) {
        RefuseUntilReminded();
        return;
    }
    SendRefuse();
    Show(false);
}

void DlgInviteActivity::SetButtonTexts()
{
    if (m_pBtnOK)
        m_pBtnOK->SetCaption(GetHUDString("IDS_OK"));
    // The caption says hide and not cancel, because the first click sends no refusal.
    if (m_pBtnCancel)
        m_pBtnCancel->SetCaption(GetHUDString("IDS_HIDE"));
}

void DlgInviteActivity::SetContent(const InviteRecord& record)
{
    DlgInvite::SetContent(record);
    std::u16string cost;
    // A price above zero is formatted as money with value4 passed along; zero or less shows the
    // free text. The result is then put into the server's text.
    if (record.value3 > 0)
        FormatW(cost, GetHUDString("IDS_DLG_SOCIALITY_INVITE_COST").c_str(),
                FormatMoney(record.value3, false, int32_t(record.value4)).c_str());
    else
        cost = GetHUDString("IDS_DLG_SOCIALITY_INVITE_FREE");
    // The server's text is no format: its first "%s" alone takes the cost.
    SetMessage(ReplaceFirstConversion(InviteWide(record.text2), u"%s", cost));
    SetActivityReward(record.activityInfoId, record.activityTypeId);
}

void DlgInviteTransport::OnAccept()
{
    if (!CanAccept())
        return;
    if (InvitePlayerIsDead()) {
        CSystemMessage::GetInstance()->ShowById(2721);
        return;
    }
    SendAccept();
    // Unlike the activity kind, an acceptance closes this pop-up whether or not the reminder has
    // run.
    Show(false);
}

void DlgInviteTransport::OnRefuse()
{
    if (!m_bReminded) {
        RefuseUntilReminded();
        return;
    }
    SendRefuse();
    Show(false);
}

void DlgInviteTransport::SetButtonTexts()
{
    if (m_pBtnOK)
        m_pBtnOK->SetCaption(GetHUDString("IDS_OK"));
    if (m_pBtnCancel)
        m_pBtnCancel->SetCaption(GetHUDString("IDS_HIDE"));
}

void DlgInviteTransport::SetContent(const InviteRecord& record)
{
    DlgInvite::SetContent(record);
    // This replaces the text the base version chose, so the base call has to come first.
    SetMessage(InviteWide(record.text1));
    SetActivityReward(record.activityInfoId, record.activityTypeId);
}

DlgInviteTussle::DlgInviteTussle()
{
    Datalayer* events = Datalayer::GetInstance();
    // Each callback is bound to this object, so the destructor has to take all of them back before
    // the object goes.
    for (uint32_t eventId : kTussleEvents)
        events->Register(eventId, NewDatalayerCallback(this, &DlgInviteTussle::OnTussleEvent));
}

DlgInviteTussle::~DlgInviteTussle()
{
    // FindInstance may give null, and then there is nothing left to unregister from.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kTussleEvents)
            events->Unregister(eventId, this);
}

int DlgInviteTussle::OnInitDialog()
{
    if (!DlgInvite::OnInitDialog())
        return 0;
    // This property and the hidden Cancel button, together with the key handling below, leave the
    // player no refusal in this pop-up.
    GetProperties().SetBool("CanClose", 0);
    return 1;
}

int DlgInviteTussle::Render(CHUDRenderMessage* message)
{
    // The countdown rewrites the label on each frame, so it has to stop once m_bWaiting is set, or
    // the waiting text would be overwritten at once. Started at 100.0 s and drawn at 104.5 s, it
    // has 10.5 s left and passes 10 on. At zero it stays at zero; nothing is sent or closed from
    // here.
    if (m_bVisible && !m_bWaiting && m_pLblMessage) {
        float left = kCountdownSeconds - (InviteEngineSeconds() - m_fStartTime);
        if (left < 0.0f)
            left = 0.0f;
        std::u16string duration, text;
        FormatDuration(duration, int64_t(left), 3);
        FormatW(text, GetHUDString("IDS_TUSSLE_INVITE_TIME_FMT").c_str(), duration.c_str());
        m_pLblMessage->SetCaption(text);
    }
    return DlgInvite::Render(message);
}

void DlgInviteTussle::OnKeyDown(CHUDKeyMessage* message)
{
    // Goes past the base dialog's Escape branch, so the key does not click the hidden Cancel
    // button and send a refusal.
    CHUDContainer::OnKeyDown(message);
}

void DlgInviteTussle::OnAccept()
{
    if (!CanAccept() || IsActionBlocked(kInviteActionTussle, true))
        return;
    // OK is disabled before sending, so a second click cannot send another acceptance. The pop-up
    // stays open until a tussle event arrives.
    if (m_pBtnOK)
        m_pBtnOK->Enable(false);
    SendAccept();
    m_bWaiting = 1;
    if (m_pLblMessage)
        m_pLblMessage->SetCaption(GetHUDString("IDS_TUSSLE_INVITE_WAIT4OTHER"));
}

void DlgInviteTussle::SetButtonTexts()
{
    if (m_pBtnOK)
        m_pBtnOK->SetCaption(GetHUDString("IDS_OK"));
    if (m_pBtnCancel)
        m_pBtnCancel->Show(false);
}

void DlgInviteTussle::SetContent(const InviteRecord&)
{
    // The base version is not called, since Render writes the text. Enabling OK, restarting the
    // clock and clearing the waiting mark undo what an earlier acceptance left behind.
    if (m_pBtnOK)
        m_pBtnOK->Enable(true);
    m_fStartTime = InviteEngineSeconds();
    m_bWaiting = 0;
}

uint32_t DlgInviteTussle::OnTussleEvent(uint32_t, IMessageReader*)
{
    // The three registered events are treated alike and their data is not read: the tussle has
    // moved on, so the pop-up closes without an answer.
    Show(false);
    return 1;
}
