/*
 * Runs the tracker window: a record per tracked quest with its text lines, and a tree with a title
 * item per quest and child items for its goals. UpdateQuest adds, rewrites or removes the record,
 * then RefreshQuest makes or refills the tree items and Renumber numbers the titles from 1. The
 * numbers are passed on to the mission map, and the list of ids is written to the character
 * profile when a quest is added or removed. Clicks in the lines arrive at OnLinkClicked and
 * OnMarkButton, which walk to a target, select a quest or send a request. The last path target is
 * kept apart from the quests so that the walk can be taken up again.
 */
#include "MissionTrackGuiProxy.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <DataRecords.h>

#include "CMapMgr.h"
#include "CharSelRecords.h"
#include "CharacterProfile.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgClosePlayers.h"
#include "DlgInstanceQueue.h"
#include "DlgMissionMap.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDFont.h"
#include "HUDMessage.h"
#include "HUDRadioButton.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDSystem.h"
#include "HUDTreeView.h"
#include "HUDTreeViewItem.h"
#include "HUDTreeViewWindow.h"
#include "InlMsg.h"
#include "KyvFormat.h"
#include "MissionGuiProxy.h"
#include "MissionManage.h"
#include "QuestTrackService.h"
#include "RichLabelElements.h"
#include "RouteFinder.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "UserProfile.h"
#include "WorldInfoSpec.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kTrackEventClick = 107;
constexpr int32_t kTrackEventChanged = 109;
constexpr int32_t kTrackEventItemToggled = 4;
constexpr int32_t kTrackLineMargin = 43;
constexpr int32_t kTrackTitleMargin = 3;
constexpr int32_t kTrackGoalTypeKeepOpen = 9;
constexpr int32_t kTrackWorldMap = 998;
// Each half of a goal link's id: a decimal number of at most 14 characters.
constexpr size_t kTrackLinkNumberMax = 14;
constexpr const char* kTrackClickStat = "QTBT_CLOSEPLAYERS";

// The button types of a title line.
enum ETrackMark : int32_t { kMarkSelect = 0, kMarkTeleport = 1, kMarkTeamFinder = 2, kMarkNearby = 3 };

// Passes the shell's calls on to the current tracker; a call made while there is none is dropped.
// The one instance is a global, so the pointer handed to SetQuestTrackService stays valid until it
// is unbound.
class CQuestTrackService final : public IQuestTrackService {
public:
    void SetLastPathKeyWord(uint32_t keyWordId) override
    {
        if (MissionTrackGuiProxy* tracker = MissionTrackGuiProxy::Instance())
            tracker->SetLastPathKeyWord(int32_t(keyWordId));
    }
};

CQuestTrackService g_QuestTrackService;

// Null both without the quest manager and for an id it does not find, so callers test one result
// for both cases.
const QuestEntry* TrackQuest(int32_t questId)
{
    return g_pMissionManage ? g_pMissionManage->GetQuest(uint32_t(questId)) : nullptr;
}

// iCheckPathId1..6 of the quest's goal.
int32_t TrackGoalPathId(const QuestData& quest, int goal)
{
    switch (goal) {
    case 0:
        return quest.iCheckPathId1;
    case 1:
        return quest.iCheckPathId2;
    case 2:
        return quest.iCheckPathId3;
    case 3:
        return quest.iCheckPathId4;
    case 4:
        return quest.iCheckPathId5;
    case 5:
        return quest.iCheckPathId6;
    default:
        // An index outside the six gives 0, which OnLinkClicked also reads as a goal without a
        // path and passes over.
        return 0;
    }
}

// A whole decimal number of at most kTrackLinkNumberMax characters.
bool TrackReadNumber(const std::string& text, int32_t& out)
{
    if (text.empty() || text.size() > kTrackLinkNumberMax)
        return false;
    // errno is cleared because strtoll sets it only on failure and an old value would look like
    // one. The end test requires the whole text to be used: "12" gives 12, "12x" is refused.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size())
        return false;
    out = int32_t(value);
    return true;
}

// The nearby players of the quest, counted as a click of the tracker's
// button.
void ShowNearbyPlayers(int32_t questId)
{
    // The length sent counts the terminating zero, so the 17 characters of the name give 18.
    const uint32_t length = uint32_t(std::char_traits<char>::length(kTrackClickStat)) + 1;
    CShellRequest(INLMSG_SEND_UICLICK_STAT).U32(length).Text(kTrackClickStat).ToServer(0);
    if (auto* nearby = dynamic_cast<DlgClosePlayers*>(FindWorldDialog("DlgClosePlayers")))
        nearby->ShowForQuest(questId);
}

// The no-target point: below the visible screen.
HUD_POSITION TrackNoTarget()
{
    // On a 1024 by 768 screen this is (512, 1536), a point that cannot fall on anything visible.
    const HUD_SIZE screen = GetHUDSystem()->GetScreenSize();
    return HUD_POSITION(screen.width / 2, screen.height * 2);
}

} // namespace

void BindQuestTrackWindows()
{
    SetQuestTrackService(&g_QuestTrackService);
}

void UnbindQuestTrackWindows()
{
    // Only this service is taken out; another one installed in the meantime stays in place.
    if (GetQuestTrackService() == &g_QuestTrackService)
        SetQuestTrackService(nullptr);
}

// Returns a reference to the pointer so that the constructor can set it and the destructor can
// clear it.
MissionTrackGuiProxy*& MissionTrackGuiProxy::Instance()
{
    static MissionTrackGuiProxy* window = nullptr;
    return window;
}

MissionTrackGuiProxy::MissionTrackGuiProxy()
    : CHUDDialog(nullptr, -1, HUD_RECT()), m_Frame(kMinWidth, kMinHeight, kMaxWidth, kMaxHeight),
      m_LastPosition(0.0f, 0.0f, 0.0f)
{
    Instance() = this;
    Datalayer* events = Datalayer::GetInstance();
    events->Register(INLMSG_S2C_PLAYER_LOGIN, NewDatalayerCallback(this, &MissionTrackGuiProxy::OnGameEvent));
    events->Register(INLMSG_S2C_PLAYER_LOGOUT, NewDatalayerCallback(this, &MissionTrackGuiProxy::OnGameEvent));
}

MissionTrackGuiProxy::~MissionTrackGuiProxy()
{
    // The pointer is cleared only while it still names this window, so destroying an older tracker
    // does not unset a newer one.
    if (Instance() == this)
        Instance() = nullptr;
    if (Datalayer* events = Datalayer::FindInstance()) {
        events->Unregister(INLMSG_S2C_PLAYER_LOGIN, this);
        events->Unregister(INLMSG_S2C_PLAYER_LOGOUT, this);
    }
}

int MissionTrackGuiProxy::OnInitDialog()
{
    // Every control is needed; a missing one fails the window with a line.
    m_ui.m_pBtnTop = dynamic_cast<CHUDButton*>(FindChildByName("DlgMissionTrack_Button"));
    if (!m_ui.m_pBtnTop) {
        LogLoadControlFailed("m_ui.m_pBtnTop", "MissionTrackGuiProxy", __LINE__);
        return 0;
    }
    m_ui.m_pChkShow = dynamic_cast<CHUDCheckBox*>(FindChildByName("DlgMissionTrack_ChkShow"));
    if (!m_ui.m_pChkShow) {
        LogLoadControlFailed("m_ui.m_pChkShow", "MissionTrackGuiProxy", __LINE__);
        return 0;
    }
    m_ui.m_pBtnSize = dynamic_cast<CHUDButton*>(FindChildByName("DlgMissionTrack_Size"));
    if (!m_ui.m_pBtnSize) {
        LogLoadControlFailed("m_ui.m_pBtnSize", "MissionTrackGuiProxy", __LINE__);
        return 0;
    }
    m_ui.m_pTrev = dynamic_cast<CHUDTreeView*>(FindChildByName("DlgMissionTrack_Trev"));
    if (!m_ui.m_pTrev) {
        LogLoadControlFailed("m_ui.m_pTrev", "MissionTrackGuiProxy", __LINE__);
        return 0;
    }
    m_ui.m_pBtnMission = dynamic_cast<CHUDButton*>(FindChildByName("DlgMissionTrack_BtnMisson"));
    if (!m_ui.m_pBtnMission) {
        LogLoadControlFailed("m_ui.m_pBtnMission", "MissionTrackGuiProxy", __LINE__);
        return 0;
    }
    m_ui.m_pChkShow0 = dynamic_cast<CHUDCheckBox*>(FindChildByName("DlgMissionTrack_Chkshow0"));
    if (!m_ui.m_pChkShow0) {
        LogLoadControlFailed("m_ui.m_pChkShow0", "MissionTrackGuiProxy", __LINE__);
        return 0;
    }
    m_ui.m_pBtnContinueLastPath = dynamic_cast<CHUDButton*>(FindChildByName("DlgMissionTrack_BtnContinueLastPath"));
    if (!m_ui.m_pBtnContinueLastPath) {
        LogLoadControlFailed("m_ui.m_pBtnContinueLastPath", "MissionTrackGuiProxy", __LINE__);
        return 0;
    }
    // Binding comes after all lookups because the frame is given these controls, and the
    // LayoutTree callback uses the tree and the top button without a further check of the button.
    m_Frame.Bind(this, m_ui.m_pBtnTop, m_ui.m_pChkShow, m_ui.m_pBtnSize, m_ui.m_pTrev, [this] { LayoutTree(); });
    // Folding or opening a single quest by hand can change whether any is open, so the expand-all
    // box is worked out again after each toggle.
    if (CHUDTreeViewWindow* items = m_ui.m_pTrev->GetTreeWindow())
        items->AddEventHandler(this, kTrackEventItemToggled, [this](CHUDMessage*) { SyncExpandAllBox(); });
    m_ui.m_pBtnMission->AddEventHandler(this, kTrackEventClick, [](CHUDMessage*) {
        if (MissionGuiProxy* questLog = MissionGuiProxy::Instance())
            questLog->Show(!questLog->IsVisible());
    });
    m_ui.m_pChkShow0->AddEventHandler(this, kTrackEventChanged, [this](CHUDMessage*) {
        if (m_ui.m_pChkShow0->GetCheck())
            m_ui.m_pTrev->ExpandAll();
        else
            m_ui.m_pTrev->CollapseAll();
    });
    m_ui.m_pBtnContinueLastPath->AddEventHandler(this, kTrackEventClick,
                                                 [this](CHUDMessage*) { OnContinueLastPath(); });
    ToggleList();
    SetSplitStyle(m_Frame.GetIdleSplitStyle());
    return 1;
}

void MissionTrackGuiProxy::OnMouseEnter(CHUDMouseMessage* message)
{
    CHUDDialog::OnMouseEnter(message);
    m_Frame.OnPointerEnter(!m_Tracked.empty());
}

void MissionTrackGuiProxy::OnMouseLeave()
{
    CHUDDialog::OnMouseLeave();
    m_Frame.OnPointerLeave();
}

int MissionTrackGuiProxy::LoadPosition()
{
    const int loaded = CHUDDialog::LoadPosition();
    m_Frame.LoadExtra();
    return loaded;
}

// The frame's extra values are saved only when the base class has saved the position. LoadPosition
// differs: it reads them whatever the base class returns.
int MissionTrackGuiProxy::SavePosition()
{
    const int saved = CHUDDialog::SavePosition();
    if (saved)
        m_Frame.SaveExtra();
    return saved;
}

// The result points into the vector, so adding or removing a tracked quest invalidates it. Look it
// up again after either.
MissionTrackGuiProxy::TrackedQuest* MissionTrackGuiProxy::FindEntry(int32_t questId)
{
    for (TrackedQuest& entry : m_Tracked)
        if (entry.questId == questId)
            return &entry;
    return nullptr;
}

const MissionTrackGuiProxy::TrackedQuest* MissionTrackGuiProxy::FindTrackedQuest(int32_t questId) const
{
    for (const TrackedQuest& entry : m_Tracked)
        if (entry.questId == questId)
            return &entry;
    return nullptr;
}

CHUDRichLabel* MissionTrackGuiProxy::FindTitleLabel(int32_t questId) const
{
    const TrackedQuest* entry = FindTrackedQuest(questId);
    return entry && entry->item ? dynamic_cast<CHUDRichLabel*>(entry->item->GetContentWindow()) : nullptr;
}

// Brings one quest's record, tree items and map points in line with its entry. The client flag and
// the existing record choose the case: rewrite, remove, add, or nothing. A quest without data or
// goals is left out before that, so it never gets a record here.
void MissionTrackGuiProxy::UpdateQuest(const QuestEntry* quest)
{
    if (!quest || !quest->pQuestData || !HasQuestGoals(*quest->pQuestData))
        return;
    const int32_t questId = int32_t(quest->nQuestId);
    // Only the low byte of the flag counts: 0x0101 is tracked, 0x0100 is not.
    const bool tracked = (quest->nClientFlag & 0xFF) != 0;
    DlgMissionMap* map = DlgMissionMap::Instance();
    if (TrackedQuest* entry = FindEntry(questId)) {
        if (tracked) {
            std::vector<TrackTextEntry> lines;
            AddTrackQuestEntries(*quest, lines);
            entry->lines = std::move(lines);
            if (map)
                map->UpdateQuestPoints(questId);
        } else {
            if (map)
                map->RemoveQuestPoints(questId);
            RemoveTrackedQuest(questId);
        }
    } else if (tracked) {
        TrackedQuest added;
        added.questId = questId;
        // The new quest takes the next number, the third one getting 3, and the map receives it at
        // once. Renumber corrects it later if the place in the tree says otherwise.
        added.order = int32_t(m_Tracked.size()) + 1;
        AddTrackQuestEntries(*quest, added.lines);
        m_Tracked.push_back(std::move(added));
        SaveTrackList();
        if (map)
            map->AddQuestPoints(questId, m_Tracked.back().order);
    }
    // This is needed after a removal too: no record matches then, but the Renumber at its end
    // closes the gap in the numbers.
    RefreshQuest(questId);
    CollapseFinished(*quest);
    SyncExpandAllBox();
}

// Drops the quest from the tracker and the map but leaves its client flag alone. If the flag is
// still set at the next UpdateQuest, the quest is added again, so whoever stops the tracking must
// clear the flag as well.
void MissionTrackGuiProxy::UntrackQuest(int32_t questId)
{
    RemoveTrackedQuest(questId);
    if (DlgMissionMap* map = DlgMissionMap::Instance())
        map->RemoveQuestPoints(questId);
    RefreshQuest(questId);
}

void MissionTrackGuiProxy::RemoveTrackedQuest(int32_t questId)
{
    if (m_nCurrentQuest == questId)
        m_nCurrentQuest = 0;
    // There is at most one record per id, since UpdateQuest adds one only when none is found. The
    // tree item is deleted before the record that holds its pointer, and the loop has to end after
    // erase because the iterator is no longer valid.
    for (auto it = m_Tracked.begin(); it != m_Tracked.end(); ++it) {
        if (it->questId != questId)
            continue;
        if (it->item && m_ui.m_pTrev)
            m_ui.m_pTrev->DeleteItem(it->item);
        m_Tracked.erase(it);
        break;
    }
    SaveTrackList();
}

void MissionTrackGuiProxy::RefreshQuest(int32_t questId)
{
    if (m_ui.m_pTrev) {
        for (TrackedQuest& entry : m_Tracked) {
            if ((questId != 0 && entry.questId != questId) || entry.lines.empty())
                continue;
            if (entry.item) {
                UpdateQuestItems(entry);
                HUD_POSITION at;
                // The item's x is its indent in the tree, and the widths of the title and of its
                // goal lines are both reduced by it.
                m_ui.m_pTrev->GetTreeWindow()->GetItemPos(at, entry.item);
                FitTitleWidth(dynamic_cast<CHUDRichLabel*>(entry.item->GetContentWindow()), at.x);
                FitLineWidths(entry.item, at.x);
            } else {
                CreateQuestItems(entry);
                LayoutTree();
            }
        }
    }
    Renumber();
}

// Makes a label inside the tree's window and wires its links and marks to the tracker. Titles are
// given the quest id as window id and goal lines -1; the select case of OnMarkButton takes the
// sender's id for the quest, so it depends on this.
CHUDRichLabel* MissionTrackGuiProxy::MakeLineLabel(int32_t windowId)
{
    CHUDTreeViewWindow* items = m_ui.m_pTrev->GetTreeWindow();
    const HUD_SIZE tree = m_ui.m_pTrev->GetSize();
    auto* label = new CHUDRichLabel(items, windowId, HUD_RECT(0, 0, tree.width, tree.height));
    label->AddEventHandler(this, kRichEventLinkClick, [this](CHUDMessage* message) {
        const auto* link = static_cast<CHUDStringMessage*>(message);
        OnLinkClicked(link->m_Text, link->m_Value);
    });
    label->AddEventHandler(this, kRichEventCheck, [this](CHUDMessage* message) {
        const auto* mark = static_cast<CHUDTripleMessage*>(message);
        OnMarkButton(mark->GetSenderID(), mark->m_Words[1], mark->m_Words[2]);
    });
    return label;
}

void MissionTrackGuiProxy::CreateQuestItems(TrackedQuest& entry)
{
    CHUDRichLabel* title = MakeLineLabel(entry.questId);
    CHUDTreeViewItem* item = m_ui.m_pTrev->InsertItem(title, m_ui.m_pTrev->GetItemCount());
    // The label was created as a child of the tree window, so it has to be deleted there when the
    // insertion fails. The record's item stays null, and the next RefreshQuest tries again.
    if (!item) {
        m_ui.m_pTrev->GetTreeWindow()->DeleteChild(title);
        return;
    }
    std::string name;
    FormatA(name, "Quest%d", entry.questId);
    title->SetWindowName(name.c_str());
    m_ui.m_pTrev->ExpandItem(item);
    entry.item = item;
    SetTitleContent(title, entry.lines[0].strText);
    for (size_t i = 1; i < entry.lines.size(); ++i) {
        CHUDRichLabel* line = MakeLineLabel(-1);
        if (!m_ui.m_pTrev->InsertChildItem(item, line, int32_t(i - 1))) {
            m_ui.m_pTrev->GetTreeWindow()->DeleteChild(line);
            continue;
        }
        line->SetSize(m_ui.m_pTrev->GetSize());
        SetLineContent(line, entry.lines[i].strText, entry.questId, int32_t(i - 1));
    }
}

// Needs an existing item and at least one line, which RefreshQuest has checked. Child k shows line
// k + 1: with three children and three lines, children 0 and 1 are rewritten and child 2 is left
// as it was.
void MissionTrackGuiProxy::UpdateQuestItems(TrackedQuest& entry)
{
    SetTitleContent(dynamic_cast<CHUDRichLabel*>(entry.item->GetContentWindow()), entry.lines[0].strText);
    // Children beyond the lines keep their text; lines beyond the children
    // wait until the items are made anew.
    for (int32_t k = 0; k < entry.item->GetChildCount() && size_t(k) + 1 < entry.lines.size(); ++k)
        SetLineContent(dynamic_cast<CHUDRichLabel*>(entry.item->GetChild(k)->GetContentWindow()),
                       entry.lines[size_t(k) + 1].strText, entry.questId, k);
}

void MissionTrackGuiProxy::SetTitleContent(CHUDRichLabel* label, const std::string& markup)
{
    if (!label)
        return;
    const HUD_SIZE tree = m_ui.m_pTrev->GetSize();
    // AppendContent adds to what the label holds, so without the Clear each update would repeat
    // the title.
    label->Clear();
    label->SetSize(tree);
    label->AppendContent(markup);
    label->SetSize(label->MeasureContent(tree.width));
}

void MissionTrackGuiProxy::SetLineContent(CHUDRichLabel* label, const std::string& markup, int32_t questId,
                                          int32_t goal)
{
    if (!label)
        return;
    label->Clear();
    label->AppendContent(markup);
    // The name carries the quest and the zero-based goal: quest 120, goal 2 becomes
    // "Quest120CheckIdx2". It is set on every refill, so a label's name always fits the line it
    // shows.
    std::string name;
    FormatA(name, "Quest%dCheckIdx%d", questId, goal);
    label->SetWindowName(name.c_str());
    label->SetSize(label->MeasureContent(m_ui.m_pTrev->GetSize().width));
}

void MissionTrackGuiProxy::FitTitleWidth(CHUDRichLabel* title, int32_t itemX)
{
    if (!title)
        return;
    const HUDFontStyle* font = GetHUDRes()->GetFontStyle(kTitleFontStyle);
    const int32_t fontSize = font && font->font ? font->font->GetSize() : 0;
    // Leaves room for the indent, one font size and the margin: a window 260 wide with the item at
    // 20 and a font of 14 gives 260 - 20 - 14 - 3 = 223. Without the font its size counts as 0.
    title->SetSize(title->MeasureContent(GetSize().width - itemX - fontSize - kTrackTitleMargin));
}

// The x passed in is that of the quest's title item, not of the child, so the margin is larger
// than a title's: 260 - 20 - 43 = 197.
void MissionTrackGuiProxy::FitLineWidths(CHUDTreeViewItem* item, int32_t itemX)
{
    for (CHUDTreeViewItem* child : item->GetChildren())
        if (auto* line = dynamic_cast<CHUDRichLabel*>(child->GetContentWindow()))
            line->SetSize(line->MeasureContent(GetSize().width - itemX - kTrackLineMargin));
}

// Fits the labels to the window's present width, then gives the tree the space under the top
// button: a window 300 high with a button of 24 leaves 276. It runs as the frame's layout callback
// and after new items are made.
void MissionTrackGuiProxy::LayoutTree()
{
    if (!m_ui.m_pTrev)
        return;
    CHUDTreeViewWindow* items = m_ui.m_pTrev->GetTreeWindow();
    for (int32_t i = 0; i < m_ui.m_pTrev->GetItemCount(); ++i) {
        CHUDTreeViewItem* item = m_ui.m_pTrev->GetItem(i);
        if (!item)
            continue;
        HUD_POSITION at;
        items->GetItemPos(at, item);
        FitTitleWidth(dynamic_cast<CHUDRichLabel*>(item->GetContentWindow()), at.x);
        FitLineWidths(item, at.x);
    }
    const HUD_SIZE window = GetSize();
    m_ui.m_pTrev->SetSize(HUD_SIZE(window.width, window.height - m_ui.m_pBtnTop->GetSize().height));
}

// Numbers the select marks in tree order and passes each number on to the quest's record. A title
// without such a mark uses up no number, so the sequence has no gaps.
void MissionTrackGuiProxy::Renumber()
{
    if (!m_ui.m_pTrev)
        return;
    int32_t number = 1;
    for (int32_t i = 0; i < m_ui.m_pTrev->GetItemCount(); ++i) {
        CHUDTreeViewItem* item = m_ui.m_pTrev->GetItem(i);
        auto* title = item ? dynamic_cast<CHUDRichLabel*>(item->GetContentWindow()) : nullptr;
        if (!title)
            continue;
        for (CHUDRichLabelParagraph* paragraph : title->GetParagraphs())
            for (CHUDRichLabelElement* element : paragraph->GetElements()) {
                auto* radio = dynamic_cast<CHUDRichLabelRadioBtn*>(element);
                if (!radio || radio->GetType() != kMarkSelect || !radio->GetButton())
                    continue;
                std::u16string caption;
                FormatW(caption, u"%d", number);
                radio->SetCaption(caption);
                // Each select mark sits in a label of its own, so the single choice among them is
                // enforced here: only the current quest's button is checked. A current quest of 0
                // leaves them all unchecked.
                radio->GetButton()->SetCheck(m_nCurrentQuest >= 1 && radio->GetId() == m_nCurrentQuest ? 1 : 0);
                SetQuestNumber(radio->GetId(), number);
                ++number;
            }
    }
}

void MissionTrackGuiProxy::SetQuestNumber(int32_t questId, int32_t number)
{
    TrackedQuest* entry = FindEntry(questId);
    // Renumber runs after every refresh, so the map is told only when a number really changes.
    if (!entry || entry->order == number)
        return;
    entry->order = number;
    if (DlgMissionMap* map = DlgMissionMap::Instance())
        map->SetQuestNumber(questId, number);
}

// Makes a quest the current one and shows its target on the map, provided its route leads to a
// known KeyWord and it has a goal path.
void MissionTrackGuiProxy::SelectQuest(int32_t questId)
{
    const QuestEntry* quest = TrackQuest(questId);
    const KeyWord* place =
        quest && g_pDataTemplate ? g_pDataTemplate->GetKeyWord(uint32_t(GetQuestRoutePathId(*quest))) : nullptr;
    if (place && HasGoalPath(*quest)) {
        // Must be set before Renumber, which reads it to place the check.
        m_nCurrentQuest = questId;
        Renumber();
        if (DlgMissionMap* map = DlgMissionMap::Instance()) {
            map->SelectQuest(questId);
            map->ShowMap(GetNpcMapForPlayer(*place));
        }
        return;
    }
    // A refused selection keeps the old current quest, and renumbering puts the check back on it
    // after the click.
    Renumber();
}

// Folds the items of a quest whose state is not 0; an entry with quest id 0 applies to all tracked
// quests.
void MissionTrackGuiProxy::CollapseFinished(const QuestEntry& quest)
{
    if (!m_ui.m_pTrev)
        return;
    for (TrackedQuest& entry : m_Tracked) {
        if (quest.nQuestId != 0 && entry.questId != int32_t(quest.nQuestId))
            continue;
        if (quest.nState == 0)
            continue;
        // A goal of type 9 keeps the quest open and ends the walk.
        for (int goal = 0; goal < int(QuestEntry::kCheckCount); ++goal)
            if (int32_t(quest.stChecks[goal].nGoalType) == kTrackGoalTypeKeepOpen)
                return;
        if (entry.item)
            m_ui.m_pTrev->CollapseItem(entry.item);
    }
}

// The box is checked as soon as one quest is open and unchecked only when all are folded. With no
// quests in the tree it keeps its state.
void MissionTrackGuiProxy::SyncExpandAllBox()
{
    if (!m_ui.m_pTrev || !m_ui.m_pChkShow0)
        return;
    const int32_t count = m_ui.m_pTrev->GetItemCount();
    for (int32_t i = 0; i < count; ++i)
        if (m_ui.m_pTrev->IsExpanded(m_ui.m_pTrev->GetItem(i))) {
            m_ui.m_pChkShow0->SetCheck(1);
            return;
        }
    if (count > 0)
        m_ui.m_pChkShow0->SetCheck(0);
}

// Rewrites the whole list in the order of the records. An empty list is written too, so taking out
// the last quest also lasts.
void MissionTrackGuiProxy::SaveTrackList()
{
    std::vector<std::string> ids;
    for (const TrackedQuest& entry : m_Tracked) {
        std::string id;
        FormatA(id, "%d", entry.questId);
        ids.push_back(id);
    }
    UserProfile& profile = GetCharacterProfile();
    profile.SetStringList(kProfileList, ids);
    profile.Save();
}

HUD_POSITION MissionTrackGuiProxy::GetMarkScreenPos(const char* text) const
{
    int32_t type = -1;
    int32_t id = -1;
    // The text names a mark by type and id: "T1I1203" is type 1, id 1203. One number is enough to
    // pass, but the id then stays -1 and only a mark with that id matches.
    if (!text || std::sscanf(text, "T%dI%d", &type, &id) < 1)
        return TrackNoTarget();
    HUD_RECT bounds = const_cast<MissionTrackGuiProxy*>(this)->GetScreenRect();
    for (const TrackedQuest& entry : m_Tracked) {
        CHUDRichLabel* title = FindTitleLabel(entry.questId);
        if (!title)
            continue;
        for (CHUDRichLabelParagraph* paragraph : title->GetParagraphs())
            for (CHUDRichLabelElement* element : paragraph->GetElements()) {
                auto* radio = dynamic_cast<CHUDRichLabelRadioBtn*>(element);
                if (!radio || radio->GetType() != type || radio->GetId() != id)
                    continue;
                const HUD_POSITION screen = title->GetScreenPos();
                const HUD_POSITION local = title->GetElementPos(element);
                const HUD_POSITION at(screen.x + local.x - title->GetPos().x, screen.y + local.y - title->GetPos().y);
                // The first matching mark decides. If it is scrolled out of the tracker's
                // rectangle, the no-target point is returned, because the position would lie where
                // the mark is not shown.
                if (at.x >= bounds.x && at.x <= bounds.x + bounds.width && at.y >= bounds.y &&
                    at.y <= bounds.y + bounds.height)
                    return at;
                return TrackNoTarget();
            }
    }
    return TrackNoTarget();
}

void MissionTrackGuiProxy::SetLastPath(int32_t mapId, const LTVector& position)
{
    m_nLastMap = mapId;
    m_LastPosition = position;
    // A KeyWord takes precedence in OnContinueLastPath, so it is reset to -1 here; otherwise the
    // older KeyWord would win over this position.
    m_nLastKeyWord = -1;
}

// Takes up the last walk again: to the KeyWord if there is one, else to the stored map and
// position. With both at -1 there is no target, and a system message says so.
void MissionTrackGuiProxy::OnContinueLastPath()
{
    if (m_nLastKeyWord != -1) {
        TrackFunctionNpc(uint32_t(m_nLastKeyWord));
        return;
    }
    if (m_nLastMap == -1) {
        CSystemMessage::GetInstance()->ShowById(kNoPathMessage);
        return;
    }
    if (!g_pWorldInfoSpec)
        return;
    const int32_t current = int32_t(g_pWorldInfoSpec->GetMapTemplateId());
    // On the target's own map the walk starts directly. From another map the route finder has to
    // plan the way, and the route continues only if it could be started.
    if (current == m_nLastMap) {
        CMapMgr::GetInstance()->AutoPathTo(m_nLastMap, m_LastPosition, 1);
        return;
    }
    if (current == kTrackWorldMap)
        return;
    CRouteFinder* finder = CRouteFinder::GetInstance();
    if (finder->StartRoute(uint32_t(current), uint32_t(m_nLastMap), m_LastPosition))
        finder->ContinueRoute();
}

// Handles two kinds of link. A non-zero custom value is a quest id, and the target is worked out
// from the quest's state and goals; otherwise the link text itself carries the quest and the
// target.
void MissionTrackGuiProxy::OnLinkClicked(const std::string& linkId, int32_t customData)
{
    if (customData != 0) {
        const QuestEntry* quest = TrackQuest(customData);
        if (!quest || !quest->pQuestData || quest->nState == 2)
            return;
        // In state 1 the goals no longer matter and the walk goes to where the quest is completed;
        // state 2 has been turned away above.
        if (quest->nState == 1) {
            TrackFunctionNpc(uint32_t(quest->pQuestData->iCompleteQuestPathId));
            return;
        }
        for (int goal = 0; goal < int(QuestEntry::kCheckCount); ++goal) {
            const int32_t path = TrackGoalPathId(*quest->pQuestData, goal);
            // The first goal that is neither done nor without a path wins, so goals are walked to
            // in order: with goal 0 done and goal 1 lacking a path, goal 2 is taken.
            if (quest->stChecks[goal].nGoalState != QuestCheckProgress::kGoalDone && path != 0) {
                TrackFunctionNpc(uint32_t(path));
                return;
            }
        }
        return;
    }
    // The text is split at its first dash: "120-4501" gives quest 120 and KeyWord 4501. If either
    // half is empty or not a number, the click does nothing.
    const size_t dash = linkId.find('-');
    if (dash == std::string::npos)
        return;
    int32_t questId = 0;
    int32_t keyWordId = 0;
    if (!TrackReadNumber(linkId.substr(0, dash), questId) || !TrackReadNumber(linkId.substr(dash + 1), keyWordId))
        return;
    // Only a quest in state 1 overrides the link's own KeyWord. For an id that finds no quest the
    // link still leads to its KeyWord.
    const QuestEntry* quest = TrackQuest(questId);
    if (quest && quest->pQuestData && quest->nState == 1)
        TrackFunctionNpc(uint32_t(quest->pQuestData->iCompleteQuestPathId));
    else
        TrackFunctionNpc(uint32_t(keyWordId));
}

// Acts on a mark by its type. Selecting uses the sender's id, which is the title's quest; the
// other types use the id of the mark itself.
void MissionTrackGuiProxy::OnMarkButton(int32_t senderId, int32_t elementId, int32_t type)
{
    switch (type) {
    case kMarkSelect:
        SelectQuest(senderId);
        return;
    case kMarkTeleport:
        CShellRequest(INLMSG_USE_BEE_FOR_QUEST).U32(uint32_t(elementId)).ToServer(0);
        return;
    case kMarkNearby:
        ShowNearbyPlayers(elementId);
        // The nearby mark goes on into the team finder's case, so a single click can list the
        // players and also ask for a sign-up.
        [[fallthrough]];
    case kMarkTeamFinder: {
        const InstanceHelpTemplate* help =
            g_pDataTemplate ? g_pDataTemplate->GetInstanceHelpByTeamIntent(uint32_t(elementId)) : nullptr;
        // The click is counted and the sign-up requested only when an instance help entry belongs
        // to the id and the queue window exists.
        if (help && g_pDlgInstanceQueue) {
            DlgInstanceQueue::SendUIClickStat("QuestTrack", help->szName);
            g_pDlgInstanceQueue->RequestSignUp(help->nHelpId);
        }
        return;
    }
    default:
        return;
    }
}

uint32_t MissionTrackGuiProxy::OnGameEvent(uint32_t eventId, IMessageReader*)
{
    if (eventId == INLMSG_S2C_PLAYER_LOGOUT) {
        // The profile's list stays: the next login restores it.
        if (m_ui.m_pTrev)
            m_ui.m_pTrev->DeleteAllItems();
        // The records hold pointers to the items just deleted, so they must go before
        // RefreshQuest, which would use them. With no records left it only renumbers.
        m_Tracked.clear();
        m_nCurrentQuest = 0;
        RefreshQuest(0);
        // Both last-path targets return to -1, so the next character cannot continue a walk of the
        // previous one.
        m_nLastKeyWord = -1;
        m_nLastMap = -1;
    }
    return 1;
}
