/*
 * Shows the conversation window with an NPC and sends the player's answers to the server as text
 * commands. ShowPage takes markup or a reference to a quest, BuildContent lays it out in the
 * scrolled panel, and the accept and complete messages bring up the matching buttons. Link clicks,
 * buttons and the chosen reward come together in SendTalkSelect. The label, the button quest and
 * the chosen reward are shared by the whole file, so they serve one window at a time.
 * m_bChoiceSent connects the answers with OnHide, which sends "close" itself when no answer went
 * out before.
 */
#include "TalkGuiProxy.h"

#include <DataRecords.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <tinyxml.h>

#include "CharData.h"
#include "CharSelRecords.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgGuideSystem.h"
#include "DlgTarget.h"
#include "GuideManage.h"
#include "GuideSystem.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDPanel.h"
#include "HUDRichLabel.h"
#include "HUDScrollBar.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "InlMsg.h"
#include "KyvCodePage.h"
#include "MiscSpec.h"
#include "MissionManage.h"
#include "MouseInput.h"
#include "PlayerStatus.h"
#include "QuestTextBuilder.h"
#include "RichLabelElements.h"
#include "RouteFinder.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "WorldRecords.h"
#include "XmlText.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kTalkEventClick = 107;
constexpr int32_t kTalkEventScroll = 122;
constexpr int32_t kTalkKeyEscape = 27;
constexpr int32_t kTalkScrollStep = 10;
constexpr uint32_t kTalkNoRewardMessage = 3032;
constexpr int32_t kTalkScrollBarWidth = 16;

// One conversation at a time: the page's label (owned by the panel), the
// quest of the last Accept or Complete, and the chosen reward's icon id.
CHUDRichLabel* s_pCurrentLabel = nullptr;
uint32_t s_nButtonQuestId = 0;
// -1 stands for no choice; otherwise it is an icon id, from which the commands subtract
// kChoiceIconBase.
int32_t s_nChosenReward = -1;

const NpcInfoEntry* TalkTargetNpc()
{
    if (!g_pServerObjectMgr || !g_pMiscSpec)
        return nullptr;
    const uint64_t target = g_pMiscSpec->GetSelectedTargetId();
    return target ? g_pServerObjectMgr->GetNpcData(target) : nullptr;
}

// The quest of a "questpage" or "questsummary" document: the root's first
// child names the kind, its "id" the quest.
bool ReadQuestPage(const std::string& text, bool& summary, uint32_t& questId)
{
    TiXmlDocument document;
    ParseXmlText(document, text);
    // Text that does not parse ends here as well, and ShowPage then displays it as ordinary
    // conversation markup.
    if (document.Error())
        return false;
    const TiXmlElement* root = document.RootElement();
    const TiXmlNode* first = root ? root->FirstChild() : nullptr;
    const TiXmlElement* page = first ? first->ToElement() : nullptr;
    if (!page)
        return false;
    const std::string name = page->ValueStr();
    if (name != "questpage" && name != "questsummary")
        return false;
    summary = name == "questsummary";
    int id = 0;
    // A missing or unreadable id leaves the 0 in place.
    page->QueryIntAttribute("id", &id);
    questId = uint32_t(id);
    return true;
}

// Keeps the order of the record, because the position from 0 to 5 is what becomes the icon id and
// the itemid of a command.
void ChoiceRewards(const QuestData& q, uint32_t (&ids)[6])
{
    const uint32_t list[6] = {q.nRewardChoiceItemId1, q.nRewardChoiceItemId2, q.nRewardChoiceItemId3,
                              q.nRewardChoiceItemId4, q.nRewardChoiceItemId5, q.nRewardChoiceItemId6};
    std::copy(std::begin(list), std::end(list), std::begin(ids));
}

// The number after a '&' of a guide query, read from at most 127
// characters.
int32_t ReadQueryNumber(const char* from)
{
    char digits[128] = {};
    size_t n = 0;
    // Stops one short of the buffer, so the zeroed last byte ends the string; text without leading
    // digits gives 0.
    while (n < sizeof(digits) - 1 && from[n] && from[n] != '&') {
        digits[n] = from[n];
        ++n;
    }
    return int32_t(std::atoi(digits));
}

// T and L of "...&T&L"; false without two '&'.
bool ReadGuideQuery(const char* text, int32_t& npcTemplate, int32_t& id)
{
    if (!text)
        return false;
    const char* first = std::strchr(text, '&');
    const char* second = first ? std::strchr(first + 1, '&') : nullptr;
    if (!second)
        return false;
    npcTemplate = ReadQueryNumber(first + 1);
    // "talk&1200&35" gives 1200 and 35; a third '&', as in "talk&1200&35&1", makes the id 0.
    id = std::strchr(second + 1, '&') ? 0 : ReadQueryNumber(second + 1);
    return true;
}

HUD_POSITION NoTargetPoint()
{
    // Twice the screen height lies below the visible area: a screen of 1024 x 768 gives (512,
    // 1536).
    const HUD_SIZE& screen = GetHUDSystem()->GetScreenSize();
    return HUD_POSITION(screen.width / 2, screen.height * 2);
}

// Non-zero marks a match. Link ids are compared as numbers, so one that does not start with digits
// counts as 0; data must point to an int32_t.
int LinkWithId(CHUDRichLabelElement* element, void* data)
{
    if (element->GetKind() != kRichLink)
        return 0;
    return std::atoi(static_cast<CHUDRichLabelLink*>(element)->GetId().c_str()) == *static_cast<int32_t*>(data);
}

int IconWithId(CHUDRichLabelElement* element, void* data)
{
    if (element->GetKind() != kRichIcon)
        return 0;
    CHUDSlot* slot = static_cast<CHUDRichLabelIcon*>(element)->GetSlot();
    return slot && slot->GetID() == *static_cast<int32_t*>(data);
}

} // namespace

// Sorts clicks by the link's customdata. Auto paths and query choices work without the
// conversation window; the rest becomes a talk command, and is dropped when no TalkGuiProxy
// exists.
void OnQuestTextLink(CHUDMessage* message)
{
    auto* link = dynamic_cast<CHUDStringMessage*>(message);
    if (!link)
        return;
    if (link->m_Value == kQuestLinkAutoPath) {
        TrackFunctionNpc(uint32_t(std::strtoul(link->m_Text.c_str(), nullptr, 10)));
    } else if (link->m_Value == kQuestLinkQuery) {
        CShellRequest(INLMSG_C2D_QUEST_QUERY_SELECT).Text(link->m_Text.c_str()).ToServer(1);
    } else if (g_pTalkGuiProxy) {
        g_pTalkGuiProxy->SelectLink(link->m_Text);
    }
}

TalkGuiProxy::TalkGuiProxy() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    ClaimWindowGlobal(g_pTalkGuiProxy, this);
    // The file-wide state is not tied to one object's life, so a new window starts it afresh.
    s_pCurrentLabel = nullptr;
    s_nButtonQuestId = 0;
    s_nChosenReward = -1;
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_C2C_QUEST_ACCEPT, NewDatalayerCallback(this, &TalkGuiProxy::OnQuestAccept));
    events->Register(INLMSG_C2C_QUEST_COMPLETE, NewDatalayerCallback(this, &TalkGuiProxy::OnQuestComplete));
}

TalkGuiProxy::~TalkGuiProxy()
{
    // Clears the global only while it still names this window, so that a later window keeps its
    // claim.
    if (g_pTalkGuiProxy == this)
        g_pTalkGuiProxy = nullptr;
    s_pCurrentLabel = nullptr;
    s_nButtonQuestId = 0;
    s_nChosenReward = -1;
    // The registered callbacks are bound to this object and have to go before it does.
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : {uint32_t(INLMSG_C2C_QUEST_ACCEPT), uint32_t(INLMSG_C2C_QUEST_COMPLETE)})
            events->Unregister(eventId, this);
}

// All or nothing: a control that is absent or of another class turns null in its cast, is logged
// by member name, and makes OnInitDialog give up before it uses any of them.
bool TalkGuiProxy::BindControls()
{
    m_BaseCtrl.pButtonHelp = dynamic_cast<CHUDButton*>(FindChildByName("DlgNPCconverse_Button_Help"));
    m_BaseCtrl.pButtonClose = dynamic_cast<CHUDButton*>(FindChildByName("DlgNPCconverse_Button_Close"));
    m_BaseCtrl.pButtonCancel = dynamic_cast<CHUDButton*>(FindChildByName("DlgNPCconverse_Button_Right"));
    m_BaseCtrl.pButtonAccept = dynamic_cast<CHUDButton*>(FindChildByName("DlgNPCconverse_Button_Left"));
    m_BaseCtrl.pDynamicPanel = dynamic_cast<CHUDPanel*>(FindChildByName("DlgNPCconverse_Panel"));
    m_BaseCtrl.pNpcLabel = dynamic_cast<CHUDLabel*>(FindChildByName("DlgNPCconverse_LblNPC_Title"));
    const struct {
        CHUDWindow* window;
        const char* member;
        int line;
    } binds[] = {{m_BaseCtrl.pButtonHelp, "m_BaseCtrl.pButtonHelp", __LINE__},
                 {m_BaseCtrl.pButtonClose, "m_BaseCtrl.pButtonClose", __LINE__},
                 {m_BaseCtrl.pButtonCancel, "m_BaseCtrl.pButtonCancel", __LINE__},
                 {m_BaseCtrl.pButtonAccept, "m_BaseCtrl.pButtonAccept", __LINE__},
                 {m_BaseCtrl.pDynamicPanel, "m_BaseCtrl.pDynamicPanel", __LINE__},
                 {m_BaseCtrl.pNpcLabel, "m_BaseCtrl.pNpcLabel", __LINE__}};
    for (const auto& bind : binds)
        if (!bind.window) {
            LogLoadControlFailed(bind.member, "TalkGuiProxy", bind.line);
            return false;
        }
    return true;
}

int TalkGuiProxy::OnInitDialog()
{
    if (!BindControls())
        return 0;
    m_BaseCtrl.pButtonHelp->AddEventHandler(this, kTalkEventClick, [this](CHUDMessage*) {
        int32_t topic = 0;
        if (m_BaseCtrl.pButtonHelp->GetProperties().GetInt("HelpID", topic) && g_pDlgGuideSystem)
            g_pDlgGuideSystem->ShowHelp(topic);
    });
    // Close and Cancel keep this handler from here on, whatever caption Cancel gets later; the
    // accept button receives its handler together with its quest.
    for (CHUDButton* button : {m_BaseCtrl.pButtonClose, m_BaseCtrl.pButtonCancel})
        button->AddEventHandler(this, kTalkEventClick, [this](CHUDMessage*) { OnClose(); });
    m_BaseCtrl.pButtonAccept->Show(false);
    m_BaseCtrl.pButtonCancel->Show(false);

    const HUD_RECT& panel = m_BaseCtrl.pDynamicPanel->GetRect();
    // The bar stands directly to the right of the panel and has the same height.
    auto* bar = new CHUDScrollBar(this, -1, HUD_RECT(panel.x + panel.width, panel.y, kTalkScrollBarWidth, panel.height),
                                  true);
    // The constructor made it a child; one the dialog refused is not ours.
    if (!HasChild(bar)) {
        LogLoadControlFailed("m_BaseCtrl.m_pScrollBarV", "TalkGuiProxy", __LINE__);
        return 0;
    }
    m_BaseCtrl.m_pScrollBarV = bar;
    bar->SetSize(HUD_SIZE(kTalkScrollBarWidth, panel.height));
    bar->AddEventHandler(this, kTalkEventScroll, [this](CHUDMessage* message) {
        ScrollTo(int32_t(static_cast<CHUDNotifyMessage*>(message)->GetWord(0)));
    });
    Show(false);
    UpdateScrollBar();
    return 1;
}

void TalkGuiProxy::Show(bool show)
{
    CHUDDialog::Show(show);
    RefreshHover();
}

void TalkGuiProxy::OnShow()
{
    CHUDDialog::OnShow();
    AddPlayerStatus(kPlayerStatus);
}

// The flag is used up here, so one sent answer spares one hide its "close" command.
void TalkGuiProxy::OnHide()
{
    // The player closed the window himself: the server hears "close".
    if (m_bChoiceSent)
        m_bChoiceSent = false;
    else
        SendTalkSelect("close");
    CHUDDialog::OnHide();
    RemovePlayerStatus(kPlayerStatus);
}

void TalkGuiProxy::OnKeyDown(CHUDKeyMessage* message)
{
    // Escape hides the window and names it as the handler of the message; the base class gets only
    // the other keys.
    if (message && message->m_Key == kTalkKeyEscape) {
        Show(false);
        message->m_pHandler = this;
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

void TalkGuiProxy::OnMouseWheel(CHUDMouseMessage* message)
{
    CHUDScrollBar* bar = m_BaseCtrl.m_pScrollBarV;
    if (!message || !bar)
        return;
    bar->SetScrollPos(bar->GetScrollPos() - message->m_WheelDelta);
    // Reads the position back from the bar, so the panel follows the value the bar really holds.
    ScrollTo(bar->GetScrollPos());
}

void TalkGuiProxy::ScrollTo(int32_t position)
{
    // Scrolling down moves the content up, hence the sign: position 30 gives a y offset of -30,
    // while x is kept.
    if (m_BaseCtrl.pDynamicPanel)
        m_BaseCtrl.pDynamicPanel->SetClientOffset(
            HUD_POSITION(m_BaseCtrl.pDynamicPanel->GetClientOffset().x, -position));
}

CHUDRichLabel* TalkGuiProxy::GetCurrentLabel() const { return s_pCurrentLabel; }

int32_t TalkGuiProxy::GetChosenReward() const { return s_nChosenReward; }

// The command goes to the server whatever the target is. Guide event 29 follows with the same text
// only when the target dialog holds an NPC.
void TalkGuiProxy::SendTalkSelect(const std::string& command)
{
    CShellRequest(INLMSG_NPC_TALK_SELECT).TextHandle(command.c_str()).ToServer(0);
    if (!g_pDlgTarget || !g_pServerObjectMgr)
        return;
    const uint64_t target = g_pDlgTarget->GetTargetId();
    if (const NpcInfoEntry* npc = target ? g_pServerObjectMgr->GetNpcData(target) : nullptr)
        CGuideSystem::GetInstance()->FireEvent(29, npc->nTemplateId, command.c_str());
}

void TalkGuiProxy::ClosePage()
{
    m_nPageQuestId = -1;
    if (m_BaseCtrl.pDynamicPanel)
        m_BaseCtrl.pDynamicPanel->DeleteAllChildren();
    // The label goes with the panel's children, so its pointer has to be cleared too;
    // HighlightChoiceReward and the position queries would otherwise walk a deleted label.
    s_pCurrentLabel = nullptr;
    Show(false);
}

void TalkGuiProxy::ShowPage(uint32_t kind, const std::string& text)
{
    if (!m_BaseCtrl.pDynamicPanel)
        return;
    // Both buttons start hidden on each page: a quest page leaves them to the accept or complete
    // message, while other text gets the farewell button at once.
    m_BaseCtrl.pButtonAccept->Show(false);
    m_BaseCtrl.pButtonCancel->Show(false);
    m_nPageQuestId = -1;

    bool summary = false;
    uint32_t questId = 0;
    std::string document;
    const bool questPage = ReadQuestPage(text, summary, questId);
    if (questPage) {
        WriteTalkQuestPage(document, questId, summary);
        const QuestEntry* quest = g_pMissionManage ? g_pMissionManage->GetQuest(questId) : nullptr;
        // A summary fires trigger 105 only while its quest is in state 1; a quest page fires 104
        // without a look at the record.
        if (g_pGuideManage && (!summary || (quest && quest->nState == 1)))
            g_pGuideManage->FireTriggerPoints(summary ? 105 : 104, questId, 0);
        m_nPageQuestId = int32_t(questId);
    } else {
        document = text;
        ShowFarewellButton();
        if (const NpcInfoEntry* npc = TalkTargetNpc()) {
            if (g_pGuideManage)
                g_pGuideManage->FireTriggerPoints(103, npc->nTemplateId, 0);
            CGuideSystem::GetInstance()->FireEvent(27, npc->nTemplateId, nullptr);
        }
    }
    BuildContent(document);
    std::u16string name;
    // Kinds other than 0 leave the name empty. The length is bounded by the array, so a name that
    // fills it is read no further than its end.
    if (kind == 0)
        if (const NpcInfoEntry* npc = TalkTargetNpc())
            KyvUtf8ToWide(npc->szName, strnlen(npc->szName, sizeof(npc->szName)), name);
    m_BaseCtrl.pNpcLabel->SetCaption(name);
    Show(true);
}

void TalkGuiProxy::ShowFarewellButton()
{
    m_BaseCtrl.pButtonCancel->Show(true);
    m_BaseCtrl.pButtonCancel->SetCaption(GetHUDString("IDS_DLG_MISSION_CONGE"));
}

void TalkGuiProxy::ShowAcceptButtons(uint32_t questId)
{
    if (!m_BaseCtrl.pButtonAccept)
        return;
    // Kept for the click, which comes later and carries no quest id of its own.
    s_nButtonQuestId = questId;
    m_BaseCtrl.pButtonAccept->Show(true);
    m_BaseCtrl.pButtonCancel->Show(true);
    m_BaseCtrl.pButtonAccept->SetCaption(GetHUDString("IDS_DLG_MISSION_ACCEPT"));
    m_BaseCtrl.pButtonCancel->SetCaption(GetHUDString("IDS_DLG_MISSION_GIVEUP"));
    // The same button also completes quests, so the old handler is removed first; otherwise a
    // click could send an earlier page's command as well.
    m_BaseCtrl.pButtonAccept->RemoveEventHandler(kTalkEventClick);
    m_BaseCtrl.pButtonAccept->AddEventHandler(this, kTalkEventClick, [this](CHUDMessage*) { OnAccept(); });
}

// Works like ShowAcceptButtons, but the click leads to OnComplete, which may add a reward. Cancel
// still runs OnClose.
void TalkGuiProxy::ShowCompleteButtons(uint32_t questId)
{
    if (!m_BaseCtrl.pButtonAccept)
        return;
    s_nButtonQuestId = questId;
    m_BaseCtrl.pButtonAccept->Show(true);
    m_BaseCtrl.pButtonCancel->Show(true);
    m_BaseCtrl.pButtonAccept->SetCaption(GetHUDString("IDS_DLG_MISSION_COMPLETE"));
    m_BaseCtrl.pButtonCancel->SetCaption(GetHUDString("IDS_DLG_MISSION_GIVEUP"));
    m_BaseCtrl.pButtonAccept->RemoveEventHandler(kTalkEventClick);
    m_BaseCtrl.pButtonAccept->AddEventHandler(this, kTalkEventClick, [this](CHUDMessage*) { OnComplete(); });
}

uint32_t TalkGuiProxy::OnQuestAccept(uint32_t, IMessageReader* reader)
{
    // A message without a reader counts as quest 0.
    ShowAcceptButtons(reader ? reader->ReadBits(32) : 0);
    return 1;
}

uint32_t TalkGuiProxy::OnQuestComplete(uint32_t, IMessageReader* reader)
{
    ShowCompleteButtons(reader ? reader->ReadBits(32) : 0);
    // Needs the page to be built already: the quest is looked up through m_nPageQuestId and the
    // choice is marked in s_pCurrentLabel. While either is unset, its step does nothing.
    ChooseFittingReward();
    return 1;
}

void TalkGuiProxy::SelectLink(const std::string& id)
{
    std::string command = id;
    // itemid is the position of the reward, not the id of an item: the third choice has icon id
    // kChoiceIconBase + 2 and adds "&itemid=2".
    if (s_nChosenReward != -1)
        command += "&itemid=" + std::to_string(s_nChosenReward - kChoiceIconBase);
    // Set before sending, so that a hide caused by this answer does not add a "close".
    m_bChoiceSent = true;
    SendTalkSelect(command);
    // The choice is spent with the command, so it cannot slip into the answer to a later page.
    s_nChosenReward = -1;
}

void TalkGuiProxy::OnAccept()
{
    m_bChoiceSent = true;
    // The id is written as a signed number, so 4294967295 would go out as -1.
    SendTalkSelect("quest-accept?id=" + std::to_string(int32_t(s_nButtonQuestId)));
}

void TalkGuiProxy::OnComplete()
{
    // Returns before anything is sent: a quest with choice rewards cannot be completed until one
    // is chosen.
    if (HasChoiceReward(s_nButtonQuestId) && s_nChosenReward == -1) {
        CSystemMessage::GetInstance()->ShowById(kTalkNoRewardMessage);
        return;
    }
    // Quest 1200 with its first choice gives "quest-complete?id=1200&itemid=0"; without choice
    // rewards the command normally ends after the id.
    std::string command = "quest-complete?id=" + std::to_string(int32_t(s_nButtonQuestId));
    if (s_nChosenReward != -1)
        command += "&itemid=" + std::to_string(s_nChosenReward - kChoiceIconBase);
    m_bChoiceSent = true;
    SendTalkSelect(command);
    s_nChosenReward = -1;
}

// Only tells the server and does not hide the window here. The flag keeps the next OnHide from
// sending "close" a second time.
void TalkGuiProxy::OnClose()
{
    m_bChoiceSent = true;
    SendTalkSelect("close");
}

// Chooses for the player when exactly one of the rewards suits his profession. With none or
// several, the current choice stays as it was.
void TalkGuiProxy::ChooseFittingReward()
{
    const QuestData* quest =
        g_pDataTemplate && m_nPageQuestId >= 0 ? g_pDataTemplate->GetQuestData(uint32_t(m_nPageQuestId)) : nullptr;
    const CHAR_DATA* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (!quest || !player)
        return;
    // The remainder keeps the shift below within the 32 bits of the mask.
    const uint32_t race = GetCharProfession(*player) % 32;
    uint32_t ids[6];
    ChoiceRewards(*quest, ids);
    int32_t fitting = -1;
    int fits = 0;
    for (int i = 0; i < 6; ++i) {
        if (ids[i] == 0)
            continue;
        const QuestRewardInfo* reward = g_pDataTemplate->GetQuestRewardInfo(ids[i]);
        const ItemTemplate* item = reward ? g_pDataTemplate->GetItemTemplate(reward->nItemId) : nullptr;
        // A requirement of 1 suits everyone; other values are masks with one bit per profession.
        // For race 3, a mask of 8 fits, since 8 >> 3 is 1, while 4 does not, and 0 fits nobody.
        if (item && (item->iReqRace == 1 || ((uint32_t(item->iReqRace) >> race) & 1u))) {
            fitting = i + kChoiceIconBase;
            ++fits;
        }
    }
    if (fits != 1)
        return;
    s_nChosenReward = fitting;
    HighlightChoiceReward();
}

void TalkGuiProxy::ChooseReward(int32_t iconId, int32_t iconType)
{
    // Only icons of type 1 can be chosen. The id is stored with its base, since the highlight
    // compares it with the slot ids directly.
    if (iconType != 1)
        return;
    s_nChosenReward = iconId;
    HighlightChoiceReward();
}

void TalkGuiProxy::HighlightChoiceReward()
{
    if (!s_pCurrentLabel || m_nPageQuestId < 0 || !g_pMissionManage)
        return;
    const QuestEntry* quest = g_pMissionManage->GetQuest(uint32_t(m_nPageQuestId));
    if (!quest || quest->nState != 1 || !quest->pQuestData)
        return;
    uint32_t ids[6];
    ChoiceRewards(*quest->pQuestData, ids);
    // A single choice is not marked, though it remains the chosen reward.
    if (std::count_if(std::begin(ids), std::end(ids), [](uint32_t id) { return id != 0; }) <= 1)
        return;
    // Visits each icon of the label, not just the chosen one, so that the mark of an earlier
    // choice is taken away.
    for (CHUDRichLabelParagraph* paragraph : s_pCurrentLabel->GetParagraphs())
        for (CHUDRichLabelElement* element : paragraph->GetElements())
            if (element->GetKind() == kRichIcon)
                if (CHUDSlot* slot = static_cast<CHUDRichLabelIcon*>(element)->GetSlot())
                    slot->SetSelected(slot->GetID() == s_nChosenReward);
}

// Adds a new label to the panel, then places all children anew. Emptying the panel is left to
// ClosePage.
void TalkGuiProxy::BuildContent(const std::string& document)
{
    CHUDPanel* panel = m_BaseCtrl.pDynamicPanel;
    const HUD_RECT& area = panel->GetRect();
    auto* label = new CHUDRichLabel(panel, -1, HUD_RECT(0, 0, area.width, area.height));
    s_pCurrentLabel = label;
    label->AppendContent(document);
    // The height follows from the laid-out text, so the label can be sized only after
    // AppendContent.
    label->SetSize(HUD_SIZE(area.width, label->GetContentSize()->height));
    label->AddEventHandler(this, kRichEventLinkClick, [](CHUDMessage* message) { OnQuestTextLink(message); });
    label->AddEventHandler(this, kRichEventIconClick, [this](CHUDMessage* message) {
        if (auto* icon = dynamic_cast<CHUDTripleMessage*>(message))
            ChooseReward(icon->m_Words[0], icon->m_Words[1]);
    });

    // Labels stack from the top; slots sit in a row under the label above.
    int32_t y = 0;
    int32_t x = 0;
    int32_t rowHeight = 0;
    // A label 40 high, then slots 30 and 32 high, puts both slots at y 40, side by side; the next
    // label starts at 40 + 32 = 72, below the tallest slot.
    for (CHUDWindow* child : panel->GetChildren()) {
        if (dynamic_cast<CHUDRichLabel*>(child)) {
            y += rowHeight;
            x = 0;
            rowHeight = 0;
            child->SetPos(HUD_POSITION(0, y));
            y += child->GetRect().height;
        } else if (dynamic_cast<CHUDSlot*>(child)) {
            child->SetPos(HUD_POSITION(x, y));
            x += child->GetRect().width;
            rowHeight = std::max(rowHeight, child->GetRect().height);
        }
    }
    UpdateScrollBar();
}

void TalkGuiProxy::UpdateScrollBar()
{
    CHUDScrollBar* bar = m_BaseCtrl.m_pScrollBarV;
    CHUDPanel* panel = m_BaseCtrl.pDynamicPanel;
    if (!bar || !panel)
        return;
    int32_t content = 0;
    for (CHUDWindow* child : panel->GetChildren()) {
        auto* label = dynamic_cast<CHUDRichLabel*>(child);
        content += label ? label->GetContentSize()->height : child->GetRect().height;
    }
    const int32_t height = panel->GetRect().height;
    bar->SetScrollRange(0, content, height, kTalkScrollStep);
    // The bar appears only when something is cut off: a panel of 300 shows it for content of 450,
    // but not for exactly 300.
    bar->Show(height < content);
    // New content starts at the top, so the bar and the panel offset go back together.
    bar->SetScrollPos(0);
    panel->SetClientOffset(HUD_POSITION(0, 0));
}

// Answers only while the window is visible and the targeted NPC has the template named in the
// query, so a hint for one NPC does not point into another's page. Each failed test gives the
// point below the screen.
HUD_POSITION TalkGuiProxy::GetLinkPosition(const char* text)
{
    int32_t npcTemplate = 0;
    int32_t id = 0;
    if (!IsVisible() || !ReadGuideQuery(text, npcTemplate, id) || !g_pDlgTarget || !g_pServerObjectMgr)
        return NoTargetPoint();
    const NpcEntry* npc = g_pServerObjectMgr->FindNpcEntry(g_pDlgTarget->GetTargetId());
    if (!npc || !npc->pData || int32_t(npc->pData->nTemplateId) != npcTemplate || !s_pCurrentLabel ||
        s_pCurrentLabel->GetParagraphs().empty())
        return NoTargetPoint();
    CHUDRichLabelElement* link = s_pCurrentLabel->FindElement(&LinkWithId, &id);
    if (!link)
        return NoTargetPoint();
    const HUD_POSITION at = s_pCurrentLabel->GetElementPos(link);
    const HUD_POSITION panel = m_BaseCtrl.pDynamicPanel->GetPos();
    const HUD_POSITION window = GetPos();
    // The positions are nested, so they add up: 10 in the label, 20 for the panel and 300 for the
    // window give x 330.
    return HUD_POSITION(at.x + panel.x + window.x, at.y + panel.y + window.y);
}

// Follows the same tests as GetLinkPosition, but searches by slot id and needs an icon that has a
// slot.
HUD_POSITION TalkGuiProxy::GetIconPosition(const char* text)
{
    int32_t npcTemplate = 0;
    int32_t id = 0;
    if (!IsVisible() || !ReadGuideQuery(text, npcTemplate, id) || !g_pDlgTarget || !g_pServerObjectMgr)
        return NoTargetPoint();
    const NpcEntry* npc = g_pServerObjectMgr->FindNpcEntry(g_pDlgTarget->GetTargetId());
    if (!npc || !npc->pData || int32_t(npc->pData->nTemplateId) != npcTemplate || !s_pCurrentLabel)
        return NoTargetPoint();
    CHUDRichLabelElement* icon = s_pCurrentLabel->FindElement(&IconWithId, &id);
    CHUDSlot* slot = icon ? static_cast<CHUDRichLabelIcon*>(icon)->GetSlot() : nullptr;
    if (!slot)
        return NoTargetPoint();
    const HUD_POSITION at = s_pCurrentLabel->GetElementPos(icon);
    const HUD_POSITION panel = m_BaseCtrl.pDynamicPanel->GetPos();
    const HUD_POSITION window = GetPos();
    // Aims at the middle of the slot's top edge: with a sum of 330 and a slot 40 wide, x becomes
    // 350.
    return HUD_POSITION(at.x + panel.x + window.x + slot->GetRect().width / 2, at.y + panel.y + window.y);
}
