/*
 * Drives the quest log window: a tree of the player's quests by category, a second tree of quests
 * found by search, and a text panel with its own scroll bar for each. Server and client events
 * arrive in OnEvent, which adds, updates or removes rows; m_Rows maps a quest id to its tree item,
 * and the quest records themselves stay in g_pMissionManage. Control handlers set up in
 * OnInitDialog change the selection, the tracking flags and the visible view, or send requests to
 * the server. Tracking state lives in the quest's nClientFlag and is mirrored to the row's check
 * box, the common track box and the tracker window. The constructor registers the events before
 * the controls are bound, so handlers have to cope with controls that are not there yet.
 */
#include "MissionGuiProxy.h"

#include <DataRecords.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CharSelRecords.h"
#include "CharacterProfile.h"
#include "ClientHUDBinding.h"
#include "ClientObjectRegistry.h"
#include "ClientUtilities.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgClosePlayers.h"
#include "DlgGuideSystem.h"
#include "DlgInstanceQueue.h"
#include "GuideSystem.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDFactoryMgr.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDPanel.h"
#include "HUDRadioButton.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDScrollBar.h"
#include "HUDStringTable.h"
#include "HUDTree.h"
#include "HUDTreeItem.h"
#include "HUDTreeView.h"
#include "HUDTreeViewItem.h"
#include "HUDTreeViewWindow.h"
#include "HUDTreeWindow.h"
#include "InlMsg.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "MissionManage.h"
#include "MissionTrackGuiProxy.h"
#include "MissionTimerMgr.h"
#include "PanelMissionItem.h"
#include "PanelShortcutFunc.h"
#include "QuestTextBuilder.h"
#include "QuestWindowService.h"
#include "RichLabelElements.h"
#include "RouteFinder.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemInfoSpec.h"
#include "SystemMessage.h"
#include "TalkGuiProxy.h"
#include "TargetPicking.h"
#include "UserProfile.h"
#include "WorldRecords.h"
#include "iltmessage.h"

namespace {

constexpr int32_t kLogEventClick = 107;
constexpr int32_t kLogEventCheck = 109;
constexpr int32_t kLogEventSelect = 117;
constexpr int32_t kLogEventScroll = 122;
constexpr int32_t kLogKeyEscape = 27;
constexpr int32_t kLogScrollStep = 5;
constexpr int32_t kLogCircleCategory = 5;
constexpr int32_t kLogBusinessCategory = 4;
constexpr uint32_t kLogNoQuestSelected = 3036;
constexpr uint32_t kLogTooManyTracked = 3037;
constexpr uint32_t kLogCannotTrack = 3038;
constexpr int32_t kLogShortcutMission = 2;

// The constructor and the destructor both walk this table. An id added here also needs a case in
// OnEvent, whose default returns 0.
const uint32_t kLogEvents[] = {INLMSG_S2C_PLAYER_LOGIN,    INLMSG_S2C_PLAYER_LOGOUT,  INLMSG_NOTIFY_FIND_PATH,
                               INLMSG_ACCEPTABLE_QUEST_LST, INLMSG_S2C_ADD_QUEST,      INLMSG_S2C_UPDATE_QUEST,
                               INLMSG_S2C_QUEST_CANCEL,     INLMSG_S2C_QUEST_INIT,     INLMSG_S2C_FINISH_INIT,
                               INLMSG_MISSION_AUTOPATH_END};

template <size_t N>
std::string LogField(const char (&text)[N])
{
    // strnlen stops at the array's end, so a field filled to its last byte without a terminator is
    // still read correctly: a four-byte array holding "abcd" gives four characters.
    return std::string(text, strnlen(text, N));
}

std::u16string LogWide(const std::string& utf8)
{
    std::u16string out;
    KyvUtf8ToWide(utf8.data(), utf8.size(), out);
    return out;
}

// The row text of a quest: level, title, circle round, state.
std::u16string QuestRowText(const QuestEntry& quest)
{
    // The caller must have checked pQuestData. For level 12, title "Wolves" and round 3 in the
    // circle category the text becomes "[12]Wolves[3/10]". The state suffix is already wide text,
    // so it is appended after the conversion.
    const QuestData& data = *quest.pQuestData;
    std::string text = "[" + std::to_string(data.iLevel) + "]" + LogField(data.szTitle);
    if (data.iCategory == kLogCircleCategory)
        text += "[" + std::to_string(int32_t(quest.nCircleRound)) + "/10]";
    return LogWide(text) + GetQuestStateSuffix(int32_t(quest.nState));
}

QuestEntry* LogQuest(uint32_t questId) { return g_pMissionManage ? g_pMissionManage->GetQuest(questId) : nullptr; }

uint32_t TrackedCount()
{
    // Without a tracker window the count is 0, so the limit checks in TrackQuest and UpdateQuest
    // pass.
    MissionTrackGuiProxy* tracker = MissionTrackGuiProxy::Instance();
    return tracker ? uint32_t(tracker->GetTrackedCount()) : 0;
}

void TrackerUpdate(const QuestEntry& quest)
{
    if (MissionTrackGuiProxy* tracker = MissionTrackGuiProxy::Instance())
        tracker->UpdateQuest(&quest);
}

// The level of the quest a row of the log stands for.
int32_t RowLevel(uint32_t questId)
{
    // Reads the template data rather than the player's quests, so it serves the search tree too,
    // whose quests need not be in the log. An unknown quest counts as level 0.
    const QuestData* data = g_pDataTemplate ? g_pDataTemplate->GetQuestData(questId) : nullptr;
    return data ? data->iLevel : 0;
}

// Gives other code access to the log without holding a window pointer: each call asks
// MissionGuiProxy::Instance() again, so the service object can outlive the window. With no window,
// GetQuestLogWindow returns null and SetPathTarget does nothing.
class CQuestWindowService final : public IQuestWindowService {
public:
    CHUDWindow* GetQuestLogWindow() override { return MissionGuiProxy::Instance(); }
    void SetPathTarget(uint32_t keyWordId) override
    {
        if (MissionGuiProxy* log = MissionGuiProxy::Instance())
            log->SetPendingPathTarget(keyWordId);
    }
};

CQuestWindowService g_QuestWindowService;

} // namespace

void BindQuestWindows()
{
    SetQuestWindowService(&g_QuestWindowService);
}

void UnbindQuestWindows()
{
    // The service is cleared only while it is still this one, so a service that someone else has
    // set in the meantime stays in place.
    if (GetQuestWindowService() == &g_QuestWindowService)
        SetQuestWindowService(nullptr);
}

// Returns a reference to the stored pointer, which lets the constructor and destructor assign
// through it. The pointer does not own the window.
MissionGuiProxy*& MissionGuiProxy::Instance()
{
    static MissionGuiProxy* window = nullptr;
    return window;
}

MissionGuiProxy::MissionGuiProxy() : CHUDDialog(nullptr, -1, HUD_RECT())
{
    Instance() = this;
    Datalayer* events = Datalayer::GetInstance();
    for (uint32_t eventId : kLogEvents)
        events->Register(eventId, NewDatalayerCallback(this, &MissionGuiProxy::OnEvent));
}

MissionGuiProxy::~MissionGuiProxy()
{
    // If a newer window has already taken the slot, destroying this one must not clear it.
    if (Instance() == this)
        Instance() = nullptr;
    if (Datalayer* events = Datalayer::FindInstance())
        for (uint32_t eventId : kLogEvents)
            events->Unregister(eventId, this);
}

bool MissionGuiProxy::BindControls()
{
    // Each entry ties a member to its control name in the layout. The member text and line are
    // there for the log, so a failed load names the exact entry. A new control needs an entry here
    // before the rest of the class may use it.
    const struct {
        CHUDWindow** slot;
        const char* name;
        const char* member;
        int line;
    } binds[] = {
        {reinterpret_cast<CHUDWindow**>(&m_ui.pTree), "DlgMission_Trev", "m_ui.pTree", __LINE__},
        {reinterpret_cast<CHUDWindow**>(&m_ui.pLblTempl), "DlgMission_LblTempl", "m_ui.pLblTempl", __LINE__},
        {reinterpret_cast<CHUDWindow**>(&m_ui.pBtnMap), "DlgMission_BtnMap", "m_ui.pBtnMap", __LINE__},
        {&m_ui.pFrmBtnMapBG, "DlgMission_FrmBtnMapBG", "m_ui.pFrmBtnMapBG", __LINE__},
        {reinterpret_cast<CHUDWindow**>(&m_ui.pChkTrackAll), "DlgMission_ChkTrackAll", "m_ui.pChkTrackAll", __LINE__},
        {reinterpret_cast<CHUDWindow**>(&m_ui.pTreeFind), "DlgMission_Tree1", "m_ui.pTreeFind", __LINE__},
        {reinterpret_cast<CHUDWindow**>(&m_ui.pDynamicPanelDes), "DlgMission_Des", "m_ui.pDynamicPanelDes", __LINE__},
        {reinterpret_cast<CHUDWindow**>(&m_ui.pDynamicPanelFind), "DlgMission_Find", "m_ui.pDynamicPanelFind",
         __LINE__},
        {reinterpret_cast<CHUDWindow**>(&m_ui.pBtnCancel), "DlgMission_Button", "m_ui.pBtnCancel", __LINE__},
        {reinterpret_cast<CHUDWindow**>(&m_ui.pBtnGoTo), "DlgMission_Btn", "m_ui.pBtnGoTo", __LINE__},
        {reinterpret_cast<CHUDWindow**>(&m_ui.pRBtnSearch), "DlgMission_RadioButton", "m_ui.pRBtnSearch", __LINE__},
        {reinterpret_cast<CHUDWindow**>(&m_ui.pRBtnInfo), "DlgMission_RadioButton1", "m_ui.pRBtnInfo", __LINE__},
        {reinterpret_cast<CHUDWindow**>(&m_ui.pChbxTrack), "DlgMission_CheckBox", "m_ui.pChbxTrack", __LINE__},
        {reinterpret_cast<CHUDWindow**>(&m_ui.pMissionLabel), "DlgMission_Label", "m_ui.pMissionLabel", __LINE__},
        {reinterpret_cast<CHUDWindow**>(&m_ui.pSearchLabel), "DlgSearch_Label", "m_ui.pSearchLabel", __LINE__},
        {reinterpret_cast<CHUDWindow**>(&m_ui.pBtnClose), "DlgMission_Button_Close", "m_ui.pBtnClose", __LINE__},
        {reinterpret_cast<CHUDWindow**>(&m_ui.pBtnHelp), "DlgMission_Button_Help", "m_ui.pBtnHelp", __LINE__},
    };
    // The first missing control ends the binding, so a true result means that all the names in the
    // table were found. OnInitDialog relies on this and uses the members without further null
    // checks.
    for (const auto& bind : binds) {
        CHUDWindow* found = FindChildByName(bind.name);
        *bind.slot = found;
        if (!found) {
            LogLoadControlFailed(bind.member, "MissionGuiProxy", bind.line);
            return false;
        }
    }
    // The kinds are checked as well: a control of another kind is missing.
    if (!dynamic_cast<CHUDTreeView*>(FindChildByName("DlgMission_Trev")) ||
        !dynamic_cast<CHUDTree*>(FindChildByName("DlgMission_Tree1")) ||
        !dynamic_cast<CHUDPanel*>(FindChildByName("DlgMission_Des")) ||
        !dynamic_cast<CHUDPanel*>(FindChildByName("DlgMission_Find")) ||
        !dynamic_cast<CHUDCheckBox*>(FindChildByName("DlgMission_CheckBox")) ||
        !dynamic_cast<CHUDCheckBox*>(FindChildByName("DlgMission_ChkTrackAll")) ||
        !dynamic_cast<CHUDRadioButton*>(FindChildByName("DlgMission_RadioButton")) ||
        !dynamic_cast<CHUDRadioButton*>(FindChildByName("DlgMission_RadioButton1"))) {
        LogLoadControlFailed("m_ui", "MissionGuiProxy", __LINE__);
        return false;
    }
    return true;
}

// Returns 1 once the window is ready and 0 on failure. The order matters: controls are bound
// first, then the category nodes are made, handlers attached and scroll bars created, since each
// later step uses the members filled by the earlier ones.
int MissionGuiProxy::OnInitDialog()
{
    if (!BindControls())
        return 0;
    // The category nodes: labels shaped by the template label.
    const HUD_RECT& templ = m_ui.pLblTempl->GetRect();
    // Nodes are appended in category order and kept in m_pCategoryNodes, so a quest's iCategory is
    // directly the index of its node. String keys count from 1: category 0 uses
    // IDS_DLG_MISSION_TITLE_1.
    for (int32_t category = 0; category < kCategoryNodes; ++category) {
        auto* node = new CHUDLabel(m_ui.pTree->GetTreeWindow(), -1, HUD_RECT(0, 0, templ.width, templ.height));
        node->SetColorStyle(m_ui.pLblTempl->GetColorStyle());
        char key[32];
        std::snprintf(key, sizeof(key), "IDS_DLG_MISSION_TITLE_%d", int(category + 1));
        node->SetCaption(GetHUDString(key));
        // The width comes from the caption, so it can be measured only after SetCaption; the
        // height stays that of the template label.
        const HUD_SIZE extent = node->GetTextExtent();
        node->SetSize(HUD_SIZE(extent.width, templ.height));
        m_pCategoryNodes[category] = m_ui.pTree->InsertItem(node, m_ui.pTree->GetItemCount());
    }
    m_ui.pTree->AddEventHandler(this, kLogEventSelect, [this](CHUDMessage*) { OnQuestTreeSelect(); });
    m_ui.pTreeFind->AddEventHandler(this, kLogEventSelect, [this](CHUDMessage*) { OnSearchTreeSelect(); });
    m_ui.pBtnMap->AddEventHandler(this, kLogEventClick, [this](CHUDMessage*) { OnMapButton(); });
    m_ui.pChkTrackAll->AddEventHandler(this, kLogEventCheck, [this](CHUDMessage*) { OnTrackAll(); });
    m_ui.pBtnCancel->AddEventHandler(this, kLogEventClick, [this](CHUDMessage*) { OnGiveUp(); });
    m_ui.pBtnGoTo->AddEventHandler(this, kLogEventClick, [this](CHUDMessage*) { OnGoTo(); });
    // Both radio buttons act only when they end up checked, so a check event from the button being
    // released does not switch the view back.
    m_ui.pRBtnSearch->AddEventHandler(this, kLogEventCheck, [this](CHUDMessage*) {
        if (m_ui.pRBtnSearch->GetCheck())
            ShowSearchView();
    });
    m_ui.pRBtnInfo->AddEventHandler(this, kLogEventCheck, [this](CHUDMessage*) {
        if (m_ui.pRBtnInfo->GetCheck())
            ShowInfoView();
    });
    // The box has already changed when its event arrives. TrackQuest with false as the second
    // argument reads the player's wish from this box.
    m_ui.pChbxTrack->AddEventHandler(this, kLogEventCheck,
                                     [this](CHUDMessage*) { TrackQuest(m_nSelectedQuest, false); });
    m_ui.pBtnClose->AddEventHandler(this, kLogEventClick, [this](CHUDMessage*) { Show(false); });
    m_ui.pBtnHelp->AddEventHandler(this, kLogEventClick, [this](CHUDMessage*) { OnHelp(); });
    m_ui.pBtnCancel->Enable(false);
    m_ui.pBtnGoTo->Enable(false);

    m_pScrollBarPanelDesV = CreatePanelScrollBar(m_ui.pDynamicPanelDes, 16);
    // The second bar copies the width that the first one really has, so the two look alike; 16 is
    // the fallback when the first bar could not be made, and the test below then fails the dialog.
    m_pScrollBarPanelFindV =
        CreatePanelScrollBar(m_ui.pDynamicPanelFind, m_pScrollBarPanelDesV ? m_pScrollBarPanelDesV->GetRect().width : 16);
    if (!m_pScrollBarPanelDesV || !m_pScrollBarPanelFindV) {
        LogLoadControlFailed(m_pScrollBarPanelDesV ? "m_pScrollBarPanelFindV" : "m_pScrollBarPanelDesV",
                             "MissionGuiProxy", __LINE__);
        return 0;
    }
    m_pTimers = std::make_unique<CMissionTimerMgr>();
    return 1;
}

// Puts a vertical bar directly at the right edge of the panel: a panel at x 20 with width 300 gets
// its bar at x 320. The bar belongs to the dialog, not to the panel, so clearing the panel's
// children leaves it alone. Returns null when the dialog did not accept it.
CHUDScrollBar* MissionGuiProxy::CreatePanelScrollBar(CHUDPanel* panel, int32_t width)
{
    const HUD_RECT& area = panel->GetRect();
    auto* bar = new CHUDScrollBar(this, -1, HUD_RECT(area.x + area.width, area.y, width, area.height), true);
    // The constructor made it a child; one the dialog refused is not ours.
    if (!HasChild(bar))
        return nullptr;
    bar->SetSize(HUD_SIZE(width, area.height));
    // Hidden until UpdatePanelScrollBar finds content that is taller than the panel.
    bar->Show(false);
    // Scrolling down moves the content up, hence the negated value: position 40 gives a client
    // offset of -40. The horizontal offset is kept.
    bar->AddEventHandler(this, kLogEventScroll, [panel](CHUDMessage* message) {
        panel->SetClientOffset(HUD_POSITION(panel->GetClientOffset().x,
                                            -int32_t(static_cast<CHUDNotifyMessage*>(message)->GetWord(0))));
    });
    return bar;
}

void MissionGuiProxy::OnShow()
{
    CHUDDialog::OnShow();
    if (g_pPanelShortcutFunc)
        g_pPanelShortcutFunc->SetFuncChecked(PanelShortcutFunc::ST_MISSION, true);
}

void MissionGuiProxy::OnHide()
{
    CHUDDialog::OnHide();
    if (g_pPanelShortcutFunc)
        g_pPanelShortcutFunc->SetFuncChecked(PanelShortcutFunc::ST_MISSION, false);
}

int MissionGuiProxy::Render(CHUDRenderMessage* message)
{
    return IsVisible() ? CHUDDialog::Render(message) : 0;
}

void MissionGuiProxy::OnKeyDown(CHUDKeyMessage* message)
{
    if (message && message->m_Key == kLogKeyEscape) {
        Show(false);
        // Naming this window as the handler marks the key as used, and the return keeps it from
        // the base class.
        message->m_pHandler = this;
        return;
    }
    CHUDDialog::OnKeyDown(message);
}

// Finds the panel under the pointer and scrolls it. A panel whose bar is hidden is skipped, since
// its content fits or its view is not the one shown.
void MissionGuiProxy::OnMouseWheel(CHUDMouseMessage* message)
{
    if (!message)
        return;
    // The message gives a position relative to its origin; the sum is in screen coordinates like
    // GetScreenPos below.
    const HUD_POSITION point(message->m_Origin.x + message->m_Pos.x, message->m_Origin.y + message->m_Pos.y);
    for (auto [panel, bar] : {std::pair{m_ui.pDynamicPanelDes, m_pScrollBarPanelDesV},
                              std::pair{m_ui.pDynamicPanelFind, m_pScrollBarPanelFindV}}) {
        if (!panel || !bar || !bar->IsVisible())
            continue;
        const HUD_POSITION at = panel->GetScreenPos();
        const HUD_RECT& area = panel->GetRect();
        // The right and bottom edges are exclusive: a panel at x 100 with width 200 takes 100 to
        // 299.
        if (point.x < at.x || point.y < at.y || point.x >= at.x + area.width || point.y >= at.y + area.height)
            continue;
        bar->SetScrollPos(bar->GetScrollPos() - message->m_WheelDelta);
        // The position is read back from the bar instead of being computed again, so the panel
        // follows whatever position the bar accepted.
        panel->SetClientOffset(HUD_POSITION(panel->GetClientOffset().x, -bar->GetScrollPos()));
        return;
    }
}

// Routes an event to the method that does the work. Handled events end with a refresh of the quest
// count and return 1; unknown ones return 0 without touching the window. A missing reader is
// tolerated in each case that reads data.
uint32_t MissionGuiProxy::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_S2C_PLAYER_LOGIN:
        Show(false);
        // A login event may come before OnInitDialog has bound the controls; this one pointer
        // stands for the whole set.
        if (m_ui.pRBtnInfo) {
            m_ui.pRBtnInfo->SetCheck(1);
            m_ui.pRBtnSearch->SetCheck(0);
            ShowInfoView();
            m_ui.pTree->CollapseAll();
        }
        break;
    case INLMSG_S2C_PLAYER_LOGOUT:
        m_nSelectedQuest = 0;
        m_nSelectedSearch = 0;
        break;
    case INLMSG_NOTIFY_FIND_PATH:
        TrackFunctionNpc(reader ? reader->ReadBits(32) : 0);
        break;
    case INLMSG_ACCEPTABLE_QUEST_LST: {
        std::vector<uint32_t> ids;
        if (reader) {
            const uint32_t count = reader->ReadBits(32);
            // The count is bounded by what the notification carries.
            for (uint32_t i = 0; i < count && reader->Size() - reader->Tell() >= 32; ++i)
                ids.push_back(reader->ReadBits(32));
        }
        FillSearchList(ids);
        break;
    }
    case INLMSG_S2C_ADD_QUEST:
        AddQuest(reader ? reader->ReadBits(32) : 0);
        // Inserting a row rebuilds parts of the view, so the earlier selection is applied again.
        // If the selected id has no row, SelectQuest does nothing.
        SelectQuest(m_nSelectedQuest);
        break;
    case INLMSG_S2C_UPDATE_QUEST: {
        if (!reader)
            break;
        // The payload holds the id, then the old record, then the new one. ReadData takes its
        // length in bits, hence the factor 8. UpdateQuest expects the new record before the old
        // one, so the arguments are deliberately in the other order from the reads.
        const uint32_t id = reader->ReadBits(32);
        uint8_t previous[QuestEntry::kRecordSize] = {};
        uint8_t next[QuestEntry::kRecordSize] = {};
        reader->ReadData(previous, QuestEntry::kRecordSize * 8);
        reader->ReadData(next, QuestEntry::kRecordSize * 8);
        UpdateQuest(id, next, previous);
        break;
    }
    case INLMSG_S2C_QUEST_CANCEL:
        RemoveQuest(reader ? reader->ReadBits(32) : 0);
        break;
    case INLMSG_S2C_QUEST_INIT:
        ClearQuests();
        break;
    case INLMSG_S2C_FINISH_INIT:
        RestoreTracking();
        break;
    case INLMSG_MISSION_AUTOPATH_END:
        InteractAtPathEnd();
        break;
    default:
        return 0;
    }
    ShowQuestCount();
    return 1;
}

void MissionGuiProxy::ShowQuestCount()
{
    const uint32_t count = g_pMissionManage ? g_pMissionManage->GetQuestCount() : 0;
    if (m_ui.pMissionLabel) {
        std::u16string text;
        FormatW(text, u"%d/%d", int32_t(count), int32_t(kMaxQuests));
        m_ui.pMissionLabel->SetCaption(text);
    }
    // AddQuest shows the shortcut sprite; it is hidden here as soon as the count falls to 0.
    if (count < 1 && g_pPanelShortcutFunc)
        g_pPanelShortcutFunc->ShowFuncSprite(kLogShortcutMission, false);
}

// Builds the row window of one quest as a child of the tree window and returns null if it cannot
// be loaded. The caller must already know that the quest exists and has its data, because both are
// used unchecked here; AddQuest tests them first. The row is not yet in the tree: AddQuest inserts
// it or deletes it.
PanelMissionItem* MissionGuiProxy::MakeRow(uint32_t questId, const std::u16string& text)
{
    PanelMissionItem* row = LoadPanelMissionItem(m_ui.pTree->GetTreeWindow());
    if (!row)
        return nullptr;
    row->SetText(text);
    const QuestData* data = LogQuest(questId)->pQuestData;
    CHUDButton* button = row->GetJoinRecruitButton();
    button->Show(true);
    button->GetProperties().SetBool("LGS", 1);
    // The team intent decides what the button does: 1 lists close players for the quest, another
    // non-zero value signs up for the matching instance, and 0 hides the button.
    if (data->nTeamIntentId == 1) {
        button->SetCaption(GetHUDString("IDS_CLOSE_PLAYER_LIST_QUEST"));
        button->SetWindowData(questId);
        button->SetWindowName("QUEST_CLOSE_PLAYER");
        button->AddEventHandler(this, kLogEventClick, [questId](CHUDMessage*) {
            if (auto* players = dynamic_cast<DlgClosePlayers*>(FindWorldDialog("DlgClosePlayers")))
                players->ShowForQuest(int32_t(questId));
        });
    } else if (data->nTeamIntentId != 0) {
        const uint32_t intent = data->nTeamIntentId;
        button->SetCaption(GetHUDString("IDS_DAILY_ASSIST_TEAM"));
        button->SetWindowData(intent);
        const InstanceHelpTemplate* help =
            g_pDataTemplate ? g_pDataTemplate->GetInstanceHelpByTeamIntent(intent) : nullptr;
        if (help)
            button->SetWindowName(("Quest_" + LogField(help->szName)).c_str());
        button->AddEventHandler(this, kLogEventClick, [intent](CHUDMessage*) {
            // Looked up again at the click rather than captured from above, so the handler holds
            // just the intent number and no pointer into the template data.
            const InstanceHelpTemplate* record =
                g_pDataTemplate ? g_pDataTemplate->GetInstanceHelpByTeamIntent(intent) : nullptr;
            if (record && g_pDlgInstanceQueue)
                g_pDlgInstanceQueue->RequestSignUp(record->nHelpId);
        });
    } else {
        button->Show(false);
    }
    // The handler captures the id and finds the check box through m_Rows when it runs. A row that
    // has left the map gives null and the click is ignored.
    row->GetCheckBox()->AddEventHandler(this, kLogEventCheck, [this, questId](CHUDMessage*) {
        if (CHUDCheckBox* box = RowCheckBox(questId))
            OnRowTrackBox(questId, box->GetCheck());
    });
    return row;
}

// Adds a quest's row under its category, starts its timer and may begin tracking it. Quests that
// are unknown, of type 4, without a category node or already listed are left out, so a repeated
// add is harmless.
void MissionGuiProxy::AddQuest(uint32_t questId)
{
    QuestEntry* quest = LogQuest(questId);
    if (!m_ui.pTree || !quest || !quest->pQuestData)
        return;
    const QuestData& data = *quest->pQuestData;
    // Categories 7 to 9 have no node: their quests get no row either.
    if (data.iType == 4 || data.iCategory < 0 || data.iCategory >= kCategoryNodes)
        return;
    if (m_Rows.count(questId))
        return;
    const std::u16string text = QuestRowText(*quest);
    PanelMissionItem* row = MakeRow(questId, text);
    if (!row)
        return;

    // By level: after the last row whose quest is not above the new one.
    CHUDTreeViewItem* node = m_pCategoryNodes[data.iCategory];
    int32_t at = 0;
    // The scan runs from the end and stops at the first row of the same or a lower level. With
    // levels 10, 20, 20, 30 a new level 20 quest is placed at index 3, after its equals; if all
    // rows are higher it goes to index 0.
    for (int32_t i = node->GetChildCount() - 1; i >= 0; --i)
        if (RowLevel(node->GetChild(i)->GetData()) <= data.iLevel) {
            at = i + 1;
            break;
        }
    CHUDTreeViewItem* item = m_ui.pTree->InsertChildItem(node, row, at);
    if (!item) {
        // MakeRow has already made the row a child of the tree window, so a row that found no
        // place in the tree must be deleted or it would stay there without an item.
        m_ui.pTree->GetTreeWindow()->DeleteChild(row);
        return;
    }
    // The item carries the quest id; selection, level sorting and GetCategoryQuests all read it
    // back from there.
    item->SetData(questId);
    row->GetCheckBox()->Show(HasQuestGoals(data));

    if (data.iTime > 0 && quest->nState != 3 && m_pTimers) {
        const int64_t now = g_pSystemInfoSpec ? int64_t(g_pSystemInfoSpec->GetServerTime() / 1000) : 0;
        // Seconds left: iTime plus nValueB less the server time, which is divided by 1000 first.
        // With iTime 600, nValueB 1000 and a server time of 1200 seconds, 400 remain. The sum is
        // done in 64 bits and clamped on the way to int32_t, so extreme values do not wrap round.
        const int64_t left = int64_t(data.iTime) + int64_t(quest->nValueB) - now;
        std::string utf8;
        KyvWideToUtf8(text.data(), text.size(), utf8);
        m_pTimers->AddTimer(int32_t(questId), utf8,
                            int32_t(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX)), true);
    }
    // The row must be in the map before TrackQuest is called, since TrackQuest finds the check box
    // through it and would otherwise return without doing anything.
    m_Rows[questId] = {questId, data.iCategory, item};
    if (g_pPanelShortcutFunc)
        g_pPanelShortcutFunc->ShowFuncSprite(kLogShortcutMission, true);
    // LogQuest found the quest above, so g_pMissionManage is known to be set. While its flag is 0
    // a new quest is tracked at once, as far as TrackQuest allows it.
    if (g_pMissionManage->GetQuestFlag() == 0)
        TrackQuest(questId, true);
    RefreshView();
}

// Takes a quest out of the row map, the tree, the tracker, g_pMissionManage and the timers.
// Anything that later keeps data per quest has to be cleaned up here too.
void MissionGuiProxy::RemoveQuest(uint32_t questId)
{
    auto found = m_Rows.find(questId);
    if (found == m_Rows.end())
        return;
    // The item pointer is copied first because the erase makes the iterator invalid.
    CHUDTreeViewItem* item = found->second.pItem;
    m_Rows.erase(found);
    m_ui.pTree->DeleteItem(item);
    m_ui.pDynamicPanelDes->DeleteAllChildren();
    if (MissionTrackGuiProxy* tracker = MissionTrackGuiProxy::Instance())
        tracker->UntrackQuest(int32_t(questId));
    if (g_pMissionManage)
        g_pMissionManage->RemoveQuest(questId);
    if (m_pTimers)
        m_pTimers->RemoveTimer(int32_t(questId));
    m_ui.pChbxTrack->SetCheck(0);
    if (m_nSelectedQuest == questId) {
        m_nSelectedQuest = 0;
        m_ui.pBtnCancel->Enable(false);
    }
    RefreshView();
}

// Brings the row, details, tracker and check box in line with the quest's current record, which is
// read from g_pMissionManage. The two raw records passed in serve just to work out which goal
// progress to announce.
void MissionGuiProxy::UpdateQuest(uint32_t questId, const uint8_t* newBlock, const uint8_t* previousBlock)
{
    QuestEntry* quest = LogQuest(questId);
    if (!m_ui.pTree || !quest || !quest->pQuestData)
        return;
    const QuestData& data = *quest->pQuestData;
    // State 2 takes the quest out of the log. Past RemoveQuest only the id is used, because the
    // quest has been removed from g_pMissionManage as well.
    if (quest->nState == 2) {
        RemoveQuest(questId);
        CGuideSystem::GetInstance()->FireEvent(44, questId, nullptr);
        return;
    }
    // Matches AddQuest, which starts no timer for a quest in state 3.
    if (quest->nState == 3 && m_pTimers)
        m_pTimers->RemoveTimer(int32_t(questId));
    if (PanelMissionItem* row = GetRow(questId)) {
        row->SetText(QuestRowText(*quest));
        row->GetCheckBox()->Show(HasQuestGoals(data));
    } else {
        AddQuest(questId);
    }
    // Announced progress puts the quest under tracking if the tracker has room. The flag is set
    // before the calls below, since ShowQuestInfo and the row's check box copy it.
    if (AnnounceGoalProgress(*quest, newBlock, previousBlock) && TrackedCount() < kMaxTrackEntries)
        quest->nClientFlag = 1;
    if (m_nSelectedQuest == questId)
        ShowQuestInfo(questId);
    TrackerUpdate(*quest);
    if (CHUDCheckBox* box = RowCheckBox(questId))
        box->SetCheck(quest->nClientFlag ? 1 : 0);
}

// Empties both trees and both panels for a fresh quest list. The maps are cleared together with
// the tree items, because they hold pointers to them.
void MissionGuiProxy::ClearQuests()
{
    // Quest rows are deleted one at a time so that the category nodes made in OnInitDialog stay in
    // the tree; AddQuest still needs them.
    for (auto& [id, row] : m_Rows) {
        (void)id;
        m_ui.pTree->DeleteItem(row.pItem);
    }
    m_Rows.clear();
    if (m_ui.pTreeFind)
        m_ui.pTreeFind->DeleteAllItems();
    m_SearchGroups.clear();
    m_SearchRows.clear();
    if (m_ui.pDynamicPanelDes) {
        m_ui.pDynamicPanelDes->DeleteAllChildren();
        m_ui.pDynamicPanelFind->DeleteAllChildren();
    }
    if (m_ui.pSearchLabel)
        m_ui.pSearchLabel->SetCaption(u"0");
}

PanelMissionItem* MissionGuiProxy::GetRow(uint32_t questId) const
{
    auto found = m_Rows.find(questId);
    if (found == m_Rows.end())
        return nullptr;
    // The content window is the panel that AddQuest inserted; the cast gives null should it be of
    // another kind.
    return dynamic_cast<PanelMissionItem*>(found->second.pItem->GetContentWindow());
}

CHUDCheckBox* MissionGuiProxy::RowCheckBox(uint32_t questId) const
{
    PanelMissionItem* row = GetRow(questId);
    return row ? row->GetCheckBox() : nullptr;
}

CHUDItem* MissionGuiProxy::GetCategoryNode(int32_t category) const
{
    return category >= 0 && category < kCategoryNodes ? m_pCategoryNodes[category] : nullptr;
}

// The ids come in the order of the tree, which AddQuest keeps by rising level. A category out of
// range gives an empty list.
std::vector<uint32_t> MissionGuiProxy::GetCategoryQuests(int32_t category)
{
    std::vector<uint32_t> ids;
    if (category < 0 || category >= kCategoryNodes || !m_pCategoryNodes[category])
        return ids;
    for (CHUDTreeViewItem* item : m_pCategoryNodes[category]->GetChildren())
        ids.push_back(item->GetData());
    return ids;
}

void MissionGuiProxy::UncheckTrack()
{
    if (m_ui.pChbxTrack)
        m_ui.pChbxTrack->SetCheck(0);
}

// Sets or clears tracking for one quest. With fromProfile the wish is always to track; otherwise
// it is taken from the common track box, so callers set that box first. A refused wish ends with
// the flag at 0 and both boxes unchecked.
void MissionGuiProxy::TrackQuest(uint32_t questId, bool fromProfile)
{
    if (questId == 0) {
        UncheckTrack();
        CSystemMessage::GetInstance()->ShowById(kLogNoQuestSelected);
        return;
    }
    QuestEntry* quest = LogQuest(questId);
    CHUDCheckBox* box = RowCheckBox(questId);
    if (!quest || !box)
        return;
    const bool wish = fromProfile || (m_ui.pChbxTrack && m_ui.pChbxTrack->GetCheck() != 0);
    quest->nClientFlag = wish ? 1 : 0;
    if (quest->pQuestData && HasQuestGoals(*quest->pQuestData)) {
        // Untracking needs no room, so the limit is tested only when the wish is to track.
        if (!wish || TrackedCount() < kMaxTrackEntries) {
            box->SetCheck(wish ? 1 : 0);
            TrackerUpdate(*quest);
            return;
        }
        quest->nClientFlag = 0;
        UncheckTrack();
        CSystemMessage::GetInstance()->ShowById(kLogTooManyTracked);
    } else {
        // A quest without goals cannot be tracked. The message appears only if tracking was asked
        // for, not when the box was being cleared.
        if (wish)
            CSystemMessage::GetInstance()->ShowById(kLogCannotTrack);
        quest->nClientFlag = 0;
        UncheckTrack();
    }
    box->SetCheck(0);
}

void MissionGuiProxy::OnRowTrackBox(uint32_t questId, int32_t state)
{
    (void)questId;
    m_ui.pChbxTrack->SetCheck(state);
    TrackQuest(m_nSelectedQuest, false);
}

void MissionGuiProxy::OnTrackAll()
{
    const int32_t state = m_ui.pChkTrackAll->GetCheck();
    // The ids are collected first so that the map is not being walked while TrackQuest calls out
    // to other windows.
    std::vector<uint32_t> ids;
    for (const auto& [id, row] : m_Rows) {
        (void)row;
        ids.push_back(id);
    }
    for (uint32_t id : ids) {
        CHUDCheckBox* box = RowCheckBox(id);
        if (!box || box->GetCheck() == state)
            continue;
        // TrackQuest reads the wish from the common box, so the state of the track-all box is
        // copied there for each quest. Rows that already match were skipped above.
        m_ui.pChbxTrack->SetCheck(state);
        TrackQuest(id, false);
    }
}

// Applies the tracking choice saved in the character profile once the quests have been received. A
// saved list is followed exactly; without one, tracking is tried for all rows, and TrackQuest
// turns down those that have no goals or exceed the limit.
void MissionGuiProxy::RestoreTracking()
{
    RefreshView();
    std::vector<std::string> list;
    if (GetCharacterProfile().GetStringList("MissionTrack", list)) {
        for (const std::string& value : list) {
            const uint32_t id = uint32_t(std::strtoul(value.c_str(), nullptr, 10));
            // A saved quest may have left the log since then, so ids without a row are skipped.
            if (m_Rows.count(id))
                TrackQuest(id, true);
        }
        return;
    }
    std::vector<uint32_t> ids;
    for (const auto& [id, row] : m_Rows) {
        (void)row;
        ids.push_back(id);
    }
    for (uint32_t id : ids)
        TrackQuest(id, true);
}

void MissionGuiProxy::SelectQuest(uint32_t questId)
{
    auto found = m_Rows.find(questId);
    if (found == m_Rows.end())
        return;
    m_ui.pTree->SelectItem(found->second.pItem);
    m_ui.pBtnCancel->Enable(questId != 0);
    ShowQuestInfo(questId);
}

// Rebuilds the search tree from the received ids, grouped by the quests' szQuery text and sorted
// by level within a group. The earlier search selection is kept if its quest is still listed;
// otherwise it is reset to 0.
void MissionGuiProxy::FillSearchList(const std::vector<uint32_t>& questIds)
{
    if (!m_ui.pTreeFind)
        return;
    m_ui.pTreeFind->DeleteAllItems();
    // Both maps point at items that have just been deleted, so they must be emptied before the new
    // items go in.
    m_SearchGroups.clear();
    m_SearchRows.clear();
    std::u16string count;
    FormatW(count, u"%d", int32_t(questIds.size()));
    m_ui.pSearchLabel->SetCaption(count);
    bool selectedListed = false;
    for (uint32_t id : questIds) {
        const QuestData* data = g_pDataTemplate ? g_pDataTemplate->GetQuestData(id) : nullptr;
        if (!data)
            continue;
        const std::string groupName = LogField(data->szQuery);
        // A reference to the map slot, so the insert below also records the group. If the insert
        // fails, the slot stays null and the next quest of that group tries again.
        CHUDItem*& group = m_SearchGroups[groupName];
        if (!group)
            group = m_ui.pTreeFind->InsertItem(LogWide(groupName), m_ui.pTreeFind->GetItemCount());
        if (!group)
            continue;
        // The same rule as in AddQuest: a quest goes after the last one of the same or a lower
        // level, or to the front if there is none.
        int32_t at = 0;
        for (int32_t i = m_ui.pTreeFind->GetChildCount(group) - 1; i >= 0; --i)
            if (RowLevel(m_ui.pTreeFind->GetChildItem(group, i)->GetData()) <= data->iLevel) {
                at = i + 1;
                break;
            }
        CHUDItem* item = m_ui.pTreeFind->InsertChildItem(
            group, LogWide("[" + std::to_string(data->iLevel) + "]" + LogField(data->szTitle)), at);
        if (!item)
            continue;
        item->SetData(id);
        m_SearchRows[id] = {id, data->iType, item};
        selectedListed = selectedListed || id == m_nSelectedSearch;
    }
    if (!selectedListed)
        m_nSelectedSearch = 0;
    ShowSearchDescription(m_nSelectedSearch);
    auto found = m_SearchRows.find(m_nSelectedSearch);
    if (found != m_SearchRows.end())
        m_ui.pTreeFind->SelectItem(found->second.pItem);
}

// Replaces a panel's content with one rich text label as wide as the panel. An empty text returns
// early and leaves the old content in place, so a caller that wants a blank panel has to clear it
// itself.
void MissionGuiProxy::BuildPanelContent(CHUDPanel* panel, const std::string& text)
{
    if (text.empty() || !panel)
        return;
    panel->DeleteAllChildren();
    const HUD_RECT& area = panel->GetRect();
    auto* label = new CHUDRichLabel(panel, -1, HUD_RECT(0, 0, area.width, area.height));
    label->AppendContent(text);
    // The height is known only after the text has been added. Making the label as tall as its
    // content lets the panel scroll over the whole text.
    label->SetSize(HUD_SIZE(area.width, label->GetContentSize()->height));
    label->AddEventHandler(this, kRichEventLinkClick, [](CHUDMessage* message) { OnQuestTextLink(message); });
    // Stacks the panel's children from the top, each starting where the one before it ends.
    int32_t y = 0;
    for (CHUDWindow* child : panel->GetChildren()) {
        child->SetPos(HUD_POSITION(0, y));
        y += child->GetRect().height;
    }
}

// Fits the bar to the panel's content and shows it only when the content is taller: 500 in a panel
// of 300 shows it, exactly 300 does not. A hidden panel is skipped, so the panel has to be shown
// before this is called.
void MissionGuiProxy::UpdatePanelScrollBar(CHUDPanel* panel, CHUDScrollBar* bar)
{
    if (!panel || !bar || !panel->IsVisible())
        return;
    int32_t content = 0;
    for (CHUDWindow* child : panel->GetChildren()) {
        auto* label = dynamic_cast<CHUDRichLabel*>(child);
        content += label ? label->GetContentSize()->height : child->GetRect().height;
    }
    const int32_t height = panel->GetRect().height;
    bar->SetScrollRange(0, content, height, kLogScrollStep);
    bar->Show(height < content);
}

void MissionGuiProxy::ShowQuestInfo(uint32_t questId)
{
    // Hidden first so that no bar is left over when one of the returns below ends the method
    // without new text.
    m_pScrollBarPanelDesV->Show(false);
    QuestEntry* quest = LogQuest(questId);
    if (!quest)
        return;
    m_ui.pChbxTrack->SetCheck(quest->nClientFlag ? 1 : 0);
    if (!quest->pQuestData)
        return;
    std::string text;
    WriteQuestInfoText(text, quest);
    BuildPanelContent(m_ui.pDynamicPanelDes, text);
    UpdatePanelScrollBar(m_ui.pDynamicPanelDes, m_pScrollBarPanelDesV);
    // A newly shown quest starts at the top; bar and panel offset are reset together, otherwise
    // the text would appear scrolled by the earlier amount.
    m_pScrollBarPanelDesV->SetScrollPos(0);
    m_ui.pDynamicPanelDes->SetClientOffset(HUD_POSITION(0, 0));
}

// Shows the text of a found quest and prepares the go-to button. An id without template data
// clears the panel and disables the button.
void MissionGuiProxy::ShowSearchDescription(uint32_t questId)
{
    const QuestData* data = g_pDataTemplate ? g_pDataTemplate->GetQuestData(questId) : nullptr;
    if (!data) {
        m_ui.pDynamicPanelFind->DeleteAllChildren();
        m_ui.pBtnGoTo->Enable(false);
        return;
    }
    std::string text;
    WriteQuestSearchText(text, *data);
    BuildPanelContent(m_ui.pDynamicPanelFind, text);
    UpdatePanelScrollBar(m_ui.pDynamicPanelFind, m_pScrollBarPanelFindV);
    m_pScrollBarPanelFindV->SetScrollPos(0);
    m_ui.pDynamicPanelFind->SetClientOffset(HUD_POSITION(0, 0));
    // The path id is stored on the button itself, where OnGoTo reads it at the click. A quest with
    // path 0 has nowhere to go, so its button is disabled.
    m_ui.pBtnGoTo->SetWindowData(uint32_t(data->iAcceptQuestPathId));
    m_ui.pBtnGoTo->Enable(data->iAcceptQuestPathId != 0);
}

void MissionGuiProxy::ShowSearchText(const std::string& text)
{
    if (text.empty() || !m_ui.pDynamicPanelFind)
        return;
    // The panels are switched only while the search view is chosen. In the info view the text is
    // still put in the search panel, ready for when that view is opened.
    if (m_ui.pRBtnSearch->GetCheck()) {
        m_ui.pDynamicPanelDes->Show(false);
        m_pScrollBarPanelDesV->Show(false);
        m_ui.pDynamicPanelFind->Show(true);
    }
    BuildPanelContent(m_ui.pDynamicPanelFind, text);
    UpdatePanelScrollBar(m_ui.pDynamicPanelFind, m_pScrollBarPanelFindV);
    m_pScrollBarPanelFindV->SetScrollPos(0);
    m_ui.pDynamicPanelFind->SetClientOffset(HUD_POSITION(0, 0));
}

// Shows the controls of the player's own quests and hides those of the search. A control that
// belongs to one view must be listed in both this method and ShowSearchView, or it stays visible
// after a switch.
void MissionGuiProxy::ShowInfoView()
{
    if (!m_ui.pDynamicPanelDes)
        return;
    for (CHUDWindow* shown : {static_cast<CHUDWindow*>(m_ui.pDynamicPanelDes), static_cast<CHUDWindow*>(m_ui.pTree),
                              static_cast<CHUDWindow*>(m_ui.pMissionLabel), static_cast<CHUDWindow*>(m_ui.pBtnCancel),
                              static_cast<CHUDWindow*>(m_ui.pChbxTrack), static_cast<CHUDWindow*>(m_ui.pChkTrackAll),
                              static_cast<CHUDWindow*>(m_ui.pBtnMap), m_ui.pFrmBtnMapBG})
        shown->Show(true);
    for (CHUDWindow* hidden : {static_cast<CHUDWindow*>(m_ui.pDynamicPanelFind),
                               static_cast<CHUDWindow*>(m_pScrollBarPanelFindV),
                               static_cast<CHUDWindow*>(m_ui.pTreeFind), static_cast<CHUDWindow*>(m_ui.pBtnGoTo),
                               static_cast<CHUDWindow*>(m_ui.pSearchLabel)})
        hidden->Show(false);
    m_ui.pTreeFind->CollapseAll();
    // Comes after the panel has been shown, since UpdatePanelScrollBar ignores a hidden one. The
    // bar is missing from the list above because its visibility depends on the content.
    UpdatePanelScrollBar(m_ui.pDynamicPanelDes, m_pScrollBarPanelDesV);
}

void MissionGuiProxy::ShowSearchView()
{
    if (!m_ui.pDynamicPanelDes)
        return;
    for (CHUDWindow* hidden : {static_cast<CHUDWindow*>(m_ui.pDynamicPanelDes), static_cast<CHUDWindow*>(m_ui.pTree),
                               static_cast<CHUDWindow*>(m_ui.pMissionLabel), static_cast<CHUDWindow*>(m_ui.pBtnCancel),
                               static_cast<CHUDWindow*>(m_ui.pChbxTrack), static_cast<CHUDWindow*>(m_ui.pChkTrackAll),
                               static_cast<CHUDWindow*>(m_ui.pBtnMap), m_ui.pFrmBtnMapBG,
                               static_cast<CHUDWindow*>(m_pScrollBarPanelDesV)})
        hidden->Show(false);
    for (CHUDWindow* shown : {static_cast<CHUDWindow*>(m_ui.pDynamicPanelFind), static_cast<CHUDWindow*>(m_ui.pTreeFind),
                              static_cast<CHUDWindow*>(m_ui.pBtnGoTo), static_cast<CHUDWindow*>(m_ui.pSearchLabel)})
        shown->Show(true);
    UpdatePanelScrollBar(m_ui.pDynamicPanelFind, m_pScrollBarPanelFindV);
    // The server is queried only while the log itself is visible, so a view refresh behind a
    // closed window sends nothing.
    if (IsVisible())
        CShellRequest(INLMSG_C2D_QUEST_QUERY).U32(m_nSelectedQuest).ToServer(0);
}

void MissionGuiProxy::RefreshView()
{
    if (!m_ui.pRBtnInfo)
        return;
    if (m_ui.pRBtnInfo->GetCheck())
        ShowInfoView();
    else
        ShowSearchView();
}

// Takes the selected row's quest as the current one and updates the buttons and details. The panel
// is cleared and the map button disabled first, so that without a selected item nothing of the
// earlier quest stays usable there.
void MissionGuiProxy::OnQuestTreeSelect()
{
    m_ui.pDynamicPanelDes->DeleteAllChildren();
    m_ui.pBtnMap->Enable(false);
    CHUDTreeViewItem* item = m_ui.pTree->GetSelectedItem();
    if (!item)
        return;
    m_nSelectedQuest = item->GetData();
    const bool any = m_nSelectedQuest != 0;
    m_ui.pBtnCancel->Enable(any);
    m_ui.pChbxTrack->Enable(any);
    if (any) {
        CHUDCheckBox* box = RowCheckBox(m_nSelectedQuest);
        const QuestEntry* quest = LogQuest(m_nSelectedQuest);
        // The map button needs a row whose track box is visible, which AddQuest and UpdateQuest
        // allow just for quests with goals, and a goal that has a path.
        m_ui.pBtnMap->Enable(box && box->IsVisible() && quest && HasGoalPath(*quest));
    }
    // Choosing a quest while the search view is set turns the window to the details, with the
    // radio buttons set to match.
    if (m_ui.pRBtnSearch->GetCheck()) {
        m_ui.pDynamicPanelFind->Show(false);
        m_pScrollBarPanelFindV->Show(false);
        m_ui.pDynamicPanelDes->Show(true);
        m_ui.pRBtnInfo->SetCheck(1);
        m_ui.pRBtnSearch->SetCheck(0);
    }
    ShowQuestInfo(m_nSelectedQuest);
}

void MissionGuiProxy::OnSearchTreeSelect()
{
    CHUDTreeItem* item = m_ui.pTreeFind->GetTreeWindow()->GetSelectedItem();
    if (!item)
        return;
    m_nSelectedSearch = item->GetData();
    ShowSearchDescription(m_nSelectedSearch);
}

// Asks the player to confirm giving up the selected quest and then sends the request. Nothing is
// removed here; the row goes when the server's INLMSG_S2C_QUEST_CANCEL reaches OnEvent.
void MissionGuiProxy::OnGiveUp()
{
    const QuestEntry* quest = LogQuest(m_nSelectedQuest);
    if (!quest || !quest->pQuestData)
        return;
    std::u16string text =
        GetHUDString(quest->pQuestData->iCategory == kLogBusinessCategory ? "IDS_DLG_MISSION_BUSINESS_CANCEL"
                                                                          : "IDS_DLG_MISSION_CANCEL");
    const CircleQuestData* circle =
        quest->nCircleQuestId && g_pDataTemplate ? g_pDataTemplate->GetCircleQuestData(quest->nCircleQuestId) : nullptr;
    if (circle) {
        const struct {
            int32_t value;
            const char* key;
            bool replaces;
        } losses[] = {{circle->iDropCampCont, "IDS_DLG_MISSION_DROPCAMPCONT", true},
                      {circle->iDropGuildCont, "IDS_DLG_MISSION_DROPGUILDCONT", false},
                      {circle->iDropClanCont, "IDS_DLG_MISSION_DROPCLANCONT", false}};
        // Losses of 0 are skipped. The camp line replaces the question and the others are added to
        // it: with camp 5 and guild 3 the text is the camp line followed by the guild line, and
        // with guild 3 alone it is the question followed by the guild line. The camp entry must
        // stay first, or it would wipe out the lines before it.
        for (const auto& loss : losses) {
            if (loss.value == 0)
                continue;
            std::u16string line;
            FormatW(line, GetHUDString(loss.key).c_str(), loss.value);
            line += u"\n";
            text = loss.replaces ? line : text + line;
        }
    }
    // Copied before the box opens, so the request names the quest the player was asked about even
    // if the selection changes meanwhile.
    const uint32_t questId = m_nSelectedQuest;
    if (CHUDMessageBox::Show(text, std::u16string(), kHUDMessageBoxYes | kHUDMessageBoxNo) == kHUDMessageBoxYes)
        CShellRequest(INLMSG_C2D_QUEST_CANCEL).U32(questId).ToServer(0);
}

void MissionGuiProxy::OnGoTo()
{
    TrackFunctionNpc(m_ui.pBtnGoTo->GetWindowData());
}

// Selects the current quest in the tracker window, tracking it first if needed. It does nothing
// for a quest whose track box is hidden.
void MissionGuiProxy::OnMapButton()
{
    CHUDTreeViewItem* item = m_ui.pTree->GetSelectedItem();
    CHUDCheckBox* box = RowCheckBox(m_nSelectedQuest);
    if (!item || m_nSelectedQuest == 0 || !box || !box->IsVisible())
        return;
    if (!box->GetCheck()) {
        m_ui.pChbxTrack->SetCheck(1);
        TrackQuest(m_nSelectedQuest, false);
    }
    // The box is read again because TrackQuest may have refused, for instance when the tracker is
    // full; the tracker is then not asked to select the quest.
    if (box->GetCheck())
        if (MissionTrackGuiProxy* tracker = MissionTrackGuiProxy::Instance())
            tracker->SelectQuest(int32_t(m_nSelectedQuest));
}

void MissionGuiProxy::OnHelp()
{
    // The topic comes from the button's HelpID property; without that property no help is opened.
    int32_t topic = 0;
    if (m_ui.pBtnHelp->GetProperties().GetInt("HelpID", topic) && g_pDlgGuideSystem)
        g_pDlgGuideSystem->ShowHelp(topic);
}

// When automatic walking ends, starts an interaction with the object whose name the pending path
// target carries. Without a pending target it returns at once.
void MissionGuiProxy::InteractAtPathEnd()
{
    if (m_nPendingPath == 0)
        return;
    const uint32_t target = m_nPendingPath;
    // Cleared before the lookups, so a target that cannot be found is dropped and a later path end
    // does not try it again.
    m_nPendingPath = 0;
    const KeyWord* place = g_pDataTemplate ? g_pDataTemplate->GetKeyWord(target) : nullptr;
    if (!place || !g_pServerObjectMgr || !g_pClientObjectRegistry)
        return;
    const std::string name = LogField(place->szName);
    if (name.empty())
        return;
    uint64_t talkTo = 0;
    const NpcEntry* npc = g_pServerObjectMgr->FindNpcByName(name.c_str());
    if (npc && npc->pData) {
        talkTo = npc->pData->nObjectId;
        // Of several NPCs of one name (guards, monsters) the one at hand.
        const uint32_t kind = GetNpcKind(npc->pData);
        // For kinds 1 and 3 to 5 the nearby NPC of that kind is preferred, but only if its name
        // matches too; otherwise the object found by name is kept.
        if (kind == 1 || (kind >= 3 && kind <= 5)) {
            const uint64_t nearest = FindNearbyNpcByKind(kind);
            const NpcInfoEntry* near = nearest ? g_pServerObjectMgr->GetNpcData(nearest) : nullptr;
            if (near && LogField(near->szName) == name)
                talkTo = nearest;
        }
    } else {
        // A name that belongs to no known NPC may still be that of an active model close by.
        talkTo = FindNearbyActiveModelByName(name.c_str());
    }
    // An id of 0 means that nothing was found, and an object the client does not have at the
    // moment gives null; in both cases no interaction is sent.
    if (HOBJECT object = talkTo ? g_pClientObjectRegistry->GetObject(talkTo) : nullptr)
        SendObjectInteraction(object, 2);
}
