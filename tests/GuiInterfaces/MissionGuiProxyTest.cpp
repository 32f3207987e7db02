// The quest log on its layout: rows by category and level, the count, the
// countdowns of timed quests, tracking and its limits, the completed quest
// leaving the log, the search list, and the quest countdown windows.
#include "MissionTestSupport.h"
#include "GuideTestSupport.h"

#include <algorithm>

#include "CameraMgr.h"
#include "CharacterProfile.h"
#include "ClientObjectRegistry.h"
#include "DlgMissionTimer.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDLabel.h"
#include "HUDRadioButton.h"
#include "HUDRichLabel.h"
#include "HUDSystem.h"
#include "HUDTreeViewItem.h"
#include "KyvTime.h"
#include "MissionGuiProxy.h"
#include "MissionTrackGuiProxy.h"
#include "PanelMissionItem.h"
#include "PlayerController.h"
#include "MissionTimerMgr.h"
#include "QuestWindowService.h"
#include "ShellTestSupport.h"
#include "SystemInfoSpec.h"
#include "UserProfile.h"

namespace {

using questtest::MissionTest;

// The list row is written out here as a small literal, while the other layouts SetUp writes are
// copied from the source files. Tests read a row's caption and tick box through GetLabel and
// GetCheckBox.
const char kMissionTestRowLayout[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<HUDPanel id="-1" name="DlgMissionItem">
  <Rect x="0" y="0" width="200" height="20"/>
  <Style color="10000" background="10000" split="10000" font="10000"/>
  <Children>
    <HUDCheckBox id="1" name="Pnl_Chk"><Rect x="0" y="2" width="16" height="16"/>
      <Style color="10000" background="10000" split="10000" font="10000"/></HUDCheckBox>
    <HUDLabel id="2" name="Pnl_Lbl"><Rect x="18" y="0" width="140" height="20"/>
      <Style color="10000" background="10000" split="10000" font="10000"/></HUDLabel>
    <HUDButton id="3" name="Pnl_BtnJoinRecruit"><Rect x="160" y="0" width="40" height="20"/>
      <Style color="10000" background="10000" split="10000" font="10000"/></HUDButton>
  </Children>
</HUDPanel>
)";

// Server time stands still at whatever a test puts into m_nNow, so a countdown can be checked to
// the exact second. The value counts milliseconds, while the quest records and time limits used
// below count seconds.
class CMissionTestClock final : public CSystemInfoSpec {
public:
    uint64_t m_nNow = 0;
    uint64_t GetServerTime() override { return m_nNow; }
};

class MissionGuiProxyTest : public MissionTest {
protected:
    // Order matters: the layout files must be on the bed before LoadWorld reads them, and the
    // clock is in place before any window is made. The tracker is loaded and the quest windows are
    // bound before the log. The last ClearSent drops whatever the loading sent, so a test sees
    // only its own messages.
    void SetUp() override
    {
        MissionTest::SetUp();
        m_pBed->WriteFile("HUD/DlgMission.xml", logintest::ReadSourceFile("DlgMission.xml"));
        m_pBed->WriteFile("HUD/DlgMissionTimer.xml", logintest::ReadSourceFile("DlgMissionTimer.xml"));
        m_pBed->WriteFile("HUD/DlgMissionItem.xml", kMissionTestRowLayout);
        m_pBed->WriteFile("HUD/DlgMissionTrack.xml", logintest::ReadSourceFile("DlgMissionTrack.xml"));
        const std::string profile = m_pBed->GameFolder() + "/MissionLogTest.xml";
        ASSERT_EQ(GetCharacterProfile().Create(profile.c_str()), 1);
        g_pSystemInfoSpec = &m_Clock;
        m_pTracker = LoadWorld<MissionTrackGuiProxy>("DlgMissionTrack.xml");
        ASSERT_NE(m_pTracker, nullptr);
        BindQuestWindows();
        m_pLog = LoadWorld<MissionGuiProxy>("DlgMission.xml");
        ASSERT_NE(m_pLog, nullptr);
        ClearSent();
    }
    void TearDown() override
    {
        UnbindQuestWindows();
        MissionTest::TearDown();
    }
    // A quest of the data tables with goals (type 2, five kills) and its
    // record in the quest list.
    QuestEntry& Give(uint32_t id, int32_t level, int32_t category = 1, uint32_t state = 0)
    {
        // The defaults make a quest that can be tracked. A test that wants no goals or a time
        // limit changes the data record after Give and before Add.
        QuestData& data = m_Quests.AddQuest(id, "Quest " + std::to_string(id));
        data.iLevel = level;
        data.iCategory = category;
        data.iCheckType1 = 2;
        data.iCheckCount1 = 5;
        data.iCheckPathId1 = 77;
        questtest::SetText(data.szCheckDesc1, "Wolves");
        // Tests hold on to the returned reference while they give further quests. With room for 16
        // reserved, push_back does not move the entries; a test that gives more than 16 would
        // leave its earlier references dangling.
        m_Missions.m_List.reserve(16);
        m_Missions.m_List.push_back(questtest::MakeQuestEntry(&data, state, {{0, 0}}));
        return m_Missions.m_List.back();
    }
    // The message holds nothing but the id, so the quest's data and its list entry must already be
    // in place from Give.
    void Add(uint32_t id)
    {
        Notify(INLMSG_S2C_ADD_QUEST, [id](IMessageWriter& w) { w.WriteBits(id, 32); });
    }
    void Update(uint32_t id)
    {
        // The quest must already be in the list, since its record is copied from there. The
        // message is the id, a block of zeros and then the record as it now stands, with both
        // block sizes given in bits. A test therefore changes the entry first and calls Update
        // afterwards.
        QuestEntry* quest = m_Missions.GetQuest(id);
        Notify(INLMSG_S2C_UPDATE_QUEST, [quest, id](IMessageWriter& w) {
            w.WriteBits(id, 32);
            uint8_t block[QuestEntry::kRecordSize] = {};
            w.WriteData(block, QuestEntry::kRecordSize * 8);
            std::memcpy(block, quest, QuestEntry::kRecordSize);
            w.WriteData(block, QuestEntry::kRecordSize * 8);
        });
    }
    std::u16string CountText() const { return m_pLog->GetControls().pMissionLabel->GetCaption(); }

    CMissionTestClock m_Clock;
    MissionTrackGuiProxy* m_pTracker = nullptr;
    MissionGuiProxy* m_pLog = nullptr;
};

TEST_F(MissionGuiProxyTest, AMissingControlFailsTheWindow)
{
    EXPECT_EQ(MissionGuiProxy::Instance(), m_pLog);
    EXPECT_EQ(GetQuestWindowService()->GetQuestLogWindow(), m_pLog);
    // Just one control is left out, so the failed load can be tied to pTreeFind. The expected
    // console text stops before the line number, which may then change without breaking the test.
    m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgMission.xml", "DlgMission_Tree1"));
    EXPECT_EQ(LoadWorld<MissionGuiProxy>("Broken.xml"), nullptr);
    EXPECT_TRUE(ConsoleHas("Load Control Failed m_ui.pTreeFind, File MissionGuiProxy, Line "));
}

TEST_F(MissionGuiProxyTest, RowsGoByCategoryAndLevelAndTheCountFollows)
{
    // Each of the seven category nodes carries its title from the strings.
    for (int32_t category = 0; category < 7; ++category) {
        // Both casts give null for a wrong type, so the one ASSERT below covers a missing node as
        // well as a node whose content is not a label.
        auto* item = dynamic_cast<CHUDTreeViewItem*>(m_pLog->GetCategoryNode(category));
        auto* node = item ? dynamic_cast<CHUDLabel*>(item->GetContentWindow()) : nullptr;
        ASSERT_NE(node, nullptr) << category;
        EXPECT_FALSE(node->GetCaption().empty()) << category;
    }
    auto* events = dynamic_cast<CHUDTreeViewItem*>(m_pLog->GetCategoryNode(6));
    EXPECT_EQ(dynamic_cast<CHUDLabel*>(events->GetContentWindow())->GetCaption(), u"Event quest");
    Notify(INLMSG_S2C_QUEST_INIT);
    EXPECT_EQ(CountText(), u"0/50");
    Give(1, 20);
    Give(2, 10);
    Give(3, 20);
    Give(4, 5, 8); // a category without node: no row
    for (uint32_t id : {1u, 2u, 3u, 4u})
        Add(id);
    // Lower levels come first and equal levels keep the order they were added in: levels 20, 10,
    // 20 for quests 1, 2, 3 give 2, 1, 3. Quest 4 has no row but still counts towards the 4/50
    // below.
    EXPECT_EQ(m_pLog->GetCategoryQuests(1), (std::vector<uint32_t>{2, 1, 3}));
    EXPECT_EQ(m_pLog->GetRow(4), nullptr);
    EXPECT_EQ(CountText(), u"4/50");
    ASSERT_NE(m_pLog->GetRow(1), nullptr);
    EXPECT_EQ(m_pLog->GetRow(1)->GetLabel()->GetCaption(), u"[20]Quest 1");
    EXPECT_TRUE(m_pLog->GetRow(1)->GetCheckBox()->IsVisible());
    // A full list tracks nothing by itself.
    EXPECT_EQ(m_pTracker->GetTrackedCount(), 0);
}

TEST_F(MissionGuiProxyTest, ATimedQuestCountsDownFromItsStart)
{
    // This is 1,000,000 seconds in milliseconds. The quest starts at 999,900 seconds and may last
    // 600, so 600 - 100 = 500 seconds remain.
    m_Clock.m_nNow = 1000000ull * 1000;
    QuestEntry& quest = Give(9, 10);
    // The limit and the start time must be set before Add, because the countdown is expected as
    // soon as that message has been handled.
    m_Quests.m_Quests[9].iTime = 600;
    quest.nValueB = 1000000 - 100; // accepted 100 seconds ago
    Add(9);
    ASSERT_TRUE(m_pLog->GetTimers()->HasTimer(9));
    EXPECT_EQ(m_pLog->GetTimers()->GetRemaining(9), 500);
    EXPECT_TRUE(m_pLog->GetTimers()->GetWindow(0)->IsVisible());

    // Failing stops the countdown; the row stays.
    quest.nState = 3;
    Update(9);
    EXPECT_FALSE(m_pLog->GetTimers()->HasTimer(9));
    ASSERT_NE(m_pLog->GetRow(9), nullptr);
    // The suffix is looked up in the string table, not spelled out, so the check holds when the
    // wording changes.
    EXPECT_EQ(m_pLog->GetRow(9)->GetLabel()->GetCaption(), u"[10]Quest 9(" + Text("IDS_DLG_MISSION_FAILED") + u")");
}

TEST_F(MissionGuiProxyTest, ACompletedQuestLeavesRowTrackerAndCountdown)
{
    m_Missions.m_nFlag = 0; // an update list: new quests are tracked at once
    QuestEntry& quest = Give(5, 10);
    m_Quests.m_Quests[5].iTime = 60;
    Add(5);
    ASSERT_NE(m_pLog->GetRow(5), nullptr);
    EXPECT_EQ(m_pTracker->GetTrackedCount(), 1);
    EXPECT_TRUE(m_pLog->GetRow(5)->GetCheckBox()->GetCheck());
    // Row, tracker entry and countdown are all shown to exist first; otherwise the checks that
    // they are gone would pass without proving anything.
    ASSERT_TRUE(m_pLog->GetTimers()->HasTimer(5));

    guidetest::CGuideEventProbes guides;
    // The probe has to be watching before the update that completes the quest, or it would miss
    // the event.
    guides.Watch(1, 44, 5);
    quest.nState = 2;
    // This update takes the entry out of the mission list, so the reference quest must not be used
    // after it.
    Update(5);
    EXPECT_EQ(m_pLog->GetRow(5), nullptr);
    EXPECT_FALSE(m_pLog->GetTimers()->HasTimer(5));
    EXPECT_EQ(m_pTracker->GetTrackedCount(), 0);
    EXPECT_EQ(m_Missions.GetQuest(5), nullptr);
    EXPECT_EQ(guides.Heard(), std::vector<int32_t>{1});
    EXPECT_EQ(CountText(), u"0/50");
}

TEST_F(MissionGuiProxyTest, TrackingAndItsLimits)
{
    Give(1, 10);
    QuestEntry& plain = Give(2, 10);
    // Cleared before Add, so that the row is built for a quest without goals and its tick box
    // stays hidden.
    m_Quests.m_Quests[2].iCheckType1 = 0; // no goals
    (void)plain;
    Add(1);
    Add(2);
    EXPECT_FALSE(m_pLog->GetRow(2)->GetCheckBox()->IsVisible());

    // No selection: 3036, nothing tracked.
    m_pLog->TrackQuest(0, false);
    EXPECT_EQ(m_pTracker->GetTrackedCount(), 0);

    m_pLog->SelectQuest(1);
    // The selection handler is called by hand after the row is chosen; the selected quest is read
    // only after both steps.
    m_pLog->OnQuestTreeSelect();
    EXPECT_EQ(m_pLog->GetSelectedQuest(), 1u);
    // TrackQuest takes the wanted state from this box: ticked means track, unticked means stop
    // tracking. Each call below therefore sets the box first, also because a refusal unticks it
    // again.
    m_pLog->GetControls().pChbxTrack->SetCheck(1);
    m_pLog->TrackQuest(1, false);
    EXPECT_EQ(m_pTracker->GetTrackedCount(), 1);
    EXPECT_TRUE(m_pLog->GetRow(1)->GetCheckBox()->GetCheck());

    // Without goals it cannot be tracked.
    m_pLog->GetControls().pChbxTrack->SetCheck(1);
    m_pLog->TrackQuest(2, false);
    EXPECT_EQ(m_pTracker->GetTrackedCount(), 1);
    EXPECT_FALSE(m_pLog->GetRow(2)->GetCheckBox()->GetCheck());
    EXPECT_FALSE(m_pLog->GetControls().pChbxTrack->GetCheck());

    // A full tracker refuses another quest; unticking always works. The
    // tracker itself takes any number.
    for (uint32_t id = 100; id < 159; ++id) {
        // The fillers borrow quest 1's data, so each needs its own id. They go straight to the
        // tracker and pass by the log's limit: ids 100 to 158 are 59 quests, and with quest 1 that
        // makes 60.
        QuestEntry extra = questtest::MakeQuestEntry(&m_Quests.m_Quests[1], 0, {{0, 0}});
        extra.nQuestId = id;
        extra.nClientFlag = 1;
        m_pTracker->UpdateQuest(&extra);
    }
    ASSERT_EQ(m_pTracker->GetTrackedCount(), 60);
    Give(3, 10);
    Add(3);
    m_pLog->GetControls().pChbxTrack->SetCheck(1);
    m_pLog->TrackQuest(3, false);
    EXPECT_FALSE(m_pLog->GetRow(3)->GetCheckBox()->GetCheck());
    // A refusal must leave the entry unmarked too, not just the tick box, or the list and the
    // tracker would disagree.
    EXPECT_EQ(m_Missions.GetQuest(3)->nClientFlag, 0u);
    m_pLog->GetControls().pChbxTrack->SetCheck(0);
    m_pLog->TrackQuest(1, false);
    EXPECT_FALSE(m_pLog->GetRow(1)->GetCheckBox()->GetCheck());
    EXPECT_EQ(m_pTracker->FindTrackedQuest(1), nullptr);
    EXPECT_EQ(m_pTracker->GetTrackedCount(), 59);
}

TEST_F(MissionGuiProxyTest, TheSearchListAndItsQuery)
{
    // These quests exist only in the data tables; the player does not have them, and so Give is
    // not used.
    QuestData& a = m_Quests.AddQuest(30, "Herbs");
    a.iLevel = 20;
    questtest::SetText(a.szQuery, "Village");
    QuestData& b = m_Quests.AddQuest(31, "Ore");
    b.iLevel = 10;
    questtest::SetText(b.szQuery, "Village");
    // Quest 31 gets a place to walk to, which quest 30 lacks; the go-to button is checked for 31.
    b.iAcceptQuestPathId = 44;
    Notify(INLMSG_ACCEPTABLE_QUEST_LST, [](IMessageWriter& w) {
        w.WriteBits(3, 32);
        w.WriteBits(30, 32);
        w.WriteBits(31, 32);
        // No data exists for id 999, yet it is counted: the label shows 3.
        w.WriteBits(999, 32);
    });
    EXPECT_EQ(m_pLog->GetControls().pSearchLabel->GetCaption(), u"3");
    EXPECT_EQ(m_pLog->GetSelectedSearchQuest(), 0u);
    m_pLog->ShowSearchDescription(31);
    EXPECT_TRUE(m_pLog->GetControls().pBtnGoTo->IsEnable());

    // A count beyond the payload reads what is there.
    Notify(INLMSG_ACCEPTABLE_QUEST_LST, [](IMessageWriter& w) {
        w.WriteBits(1000000, 32);
        w.WriteBits(30, 32);
    });
    // One id fits in the payload, so the count is 1 despite the million announced. It is not 4
    // either: a new list replaces the old one.
    EXPECT_EQ(m_pLog->GetControls().pSearchLabel->GetCaption(), u"1");

    // Showing the search view asks the server for the list.
    m_pLog->Show(true);
    // Cleared after Show, so that the last request found below comes from ShowSearchView.
    ClearSent();
    m_pLog->ShowSearchView();
    auto requests = Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().words, (std::vector<uint32_t>{6, INLMSG_C2D_QUEST_QUERY, 0}));
    EXPECT_TRUE(m_pLog->GetControls().pDynamicPanelFind->IsVisible());
    EXPECT_FALSE(m_pLog->GetControls().pDynamicPanelDes->IsVisible());
}

// What the path's end meets: NPCs and scene models where the test puts
// them, found by name as the server object manager finds them.
class CPathEndObjects final : public shelltest::CFakeServerObjectMgr {
public:
    // Returns the first match in the order of m_Npcs, whatever its distance, so picking the
    // nearest is left to the caller. The result lives in the single m_Found, and the next
    // successful search overwrites it.
    NpcEntry* FindNpcByName(const char* name) override
    {
        for (auto& [id, npc] : m_Npcs)
            if (std::strncmp(npc.szName, name, sizeof(npc.szName)) == 0) {
                m_Found = NpcEntry{nullptr, &npc};
                return &m_Found;
            }
        return nullptr;
    }
    // An id without a record gives null. A found model is handed out through the one m_FoundModel,
    // so the pointer is good only until the next hit.
    ActiveModelEntry* FindActiveModelEntry(uint64_t id) override
    {
        auto it = m_ActiveModels.find(id);
        if (it == m_ActiveModels.end())
            return nullptr;
        m_FoundModel = ActiveModelEntry{&m_ActiveModelObject, &it->second};
        return &m_FoundModel;
    }
    NpcEntry m_Found;
    ActiveModelEntry m_FoundModel;
};

// The auto path the log started ends: the log talks to the NPC of the
// place's name, the nearest of its kind when several share the name, or
// else to the nearest scene model of that name.
TEST_F(MissionGuiProxyTest, ThePathsEndTalksToTheNearestOfTheName)
{
    CPathEndObjects objects;
    objects.m_bHasPlayer = true;
    g_pServerObjectMgr = &objects;
    CClientObjectRegistry registry;
    CCameraMgr::GetInstance()->CreateMainCamera();
    HOBJECT camera = CCameraMgr::GetInstance()->GetCameraObject();
    ASSERT_NE(camera, nullptr);
    HOBJECT player = m_pBed->Engine().CreateTestObject("player");
    CPlayerController::GetInstance()->BindObject(player);
    std::map<uint64_t, HOBJECT> placed;
    // The position is set before the object is announced. The handle is kept under its id so that
    // talkedTo can turn the engine's object number back into the id the test uses.
    auto place = [&](uint64_t id, uint32_t kinds, const LTVector& at) {
        HOBJECT object = m_pBed->Engine().CreateTestObject("placed");
        g_pLTClient->SetObjectPos(object, &at);
        Notify(INLMSG_WORLD_OBJECT_ADD, [&](IMessageWriter& w) {
            w.WriteBits64(id, 64);
            w.WriteObject(object);
            w.WriteBits(kinds, 32);
        });
        placed[id] = object;
    };
    // The record gets its id and name before place announces the object, so it is complete by
    // then.
    auto npc = [&](uint64_t id, const char* name, int8_t kind, float z) {
        NpcInfoEntry& record = objects.m_Npcs[id] = shelltest::NpcRecord(kind, 100, 0);
        record.nObjectId = id;
        questtest::SetText(record.szName, name);
        place(id, CClientObjectRegistry::kNpc, LTVector(0, 0, z));
    };
    auto placeName = [&](uint32_t keyWord, const char* name) {
        KeyWord& record = m_Quests.m_Places[keyWord];
        std::memset(static_cast<void*>(&record), 0, sizeof(record));
        questtest::SetText(record.szName, name);
    };
    // Who hears the talk interaction {8, object, 2}.
    auto talkedTo = [&]() -> uint64_t {
        // Exactly one talk message counts; none or several give 0, as does an unknown object. The
        // sent list is cleared in either case, so the next check starts empty.
        const std::vector<CRecordedMessage> sent = Sent(EMessageRoute::ToServer, 8);
        ClearSent();
        if (sent.size() != 1)
            return 0;
        logintest::CFields read(sent[0]);
        read.U32();
        const uint32_t object = read.U32();
        EXPECT_EQ(read.U32(), 2u);
        for (const auto& [id, at] : placed)
            if (m_pBed->Engine().GetObjectId(at) == object)
                return id;
        return 0;
    };
    // Plays a whole trip: the request makes the place the pending target, and the end message
    // follows. What the request itself sent is cleared in between, leaving only messages caused by
    // the arrival.
    auto walk = [&](uint32_t keyWord) {
        Notify(INLMSG_NOTIFY_FIND_PATH, [keyWord](IMessageWriter& w) { w.WriteBits(keyWord, 32); });
        EXPECT_EQ(m_pLog->GetPendingPathTarget(), keyWord);
        ClearSent();
        Notify(INLMSG_MISSION_AUTOPATH_END);
    };

    npc(0x300000001ull, "Guard", 3, 1900.0f);  // first of the name, far
    npc(0x300000002ull, "Guard", 3, 300.0f);   // the nearest guard
    npc(0x300000003ull, "Keeper", 4, 100.0f);  // nearer, another kind
    npc(0x300000004ull, "Elder", 2, 2500.0f);  // a kind without the rule
    placeName(501, "Guard");
    placeName(502, "Elder");
    placeName(503, "Well");
    placeName(504, "Nobody");
    walk(501);
    // The search by name yields the guard at 1900 first; among kind 3 the one at 300 is nearer and
    // has the same name, so it is chosen. The keeper at 100 is of kind 4 and does not count.
    EXPECT_EQ(talkedTo(), 0x300000002ull);
    // Now the keeper at 100 is the nearest of kind 3, but its name is wrong. The log does not go
    // on to the guard at 300; it falls back to the one the name search found, at 1900.
    objects.m_Npcs[0x300000003ull].byKind = 3;
    walk(501);
    EXPECT_EQ(talkedTo(), 0x300000001ull) << "the nearest of the kind bears another name";
    walk(502);
    // For this kind the NPC found by name is taken as it is, even at 2500.
    EXPECT_EQ(talkedTo(), 0x300000004ull);
    // No NPC of the name: the nearest usable scene model within 500.
    m_Quests.m_Models[9] = ModelTemplate{};
    for (const auto& [id, z] : {std::pair<uint64_t, float>{0x500000001ull, 450.0f}, {0x500000002ull, 600.0f}}) {
        ModelInfoEntry& record = objects.m_ActiveModels[id] = ModelInfoEntry{};
        questtest::SetText(record.szText1, "Well");
        record.nValue3 = 9;
        place(id, CClientObjectRegistry::kInteractiveModel, LTVector(0, 0, z));
    }
    walk(503);
    EXPECT_EQ(talkedTo(), 0x500000001ull);
    // Only the record is removed; the placed object stays. The model at 600 is then the only one
    // left with that name.
    objects.m_ActiveModels.erase(0x500000001ull);
    walk(503);
    EXPECT_EQ(talkedTo(), 0u) << "600 units is too far";
    walk(504);
    EXPECT_EQ(talkedTo(), 0u);
    // The end of a path the log did not start talks to nobody.
    Notify(INLMSG_MISSION_AUTOPATH_END);
    // The walk before has used up the pending target, so a second end message finds nothing to act
    // on.
    EXPECT_EQ(talkedTo(), 0u);

    // The player and cameras are released first, then the global pointer goes back to the
    // fixture's objects, because the local ones end with this test and TearDown still runs after
    // it.
    CPlayerController::GetInstance()->BindObject(nullptr);
    CCameraMgr::GetInstance()->DestroyCameras();
    g_pServerObjectMgr = &m_Objects;
}

TEST_F(MissionGuiProxyTest, TheCountdownWindowsShowTheNewestThree)
{
    CMissionTimerMgr* timers = m_pLog->GetTimers();
    timers->AddTimer(1, "a", 100, true);
    timers->AddTimer(1, "again", 5, true);
    EXPECT_EQ(timers->GetRemaining(1), 100) << "a running key keeps its countdown";
    for (int32_t key : {2, 3, 4})
        timers->AddTimer(key, "t", 100, true);
    // Window 0 shows the newest countdown. Keys 1 to 4 compete for three windows, so 4, 3 and 2
    // are shown while 1 keeps running without a window.
    EXPECT_EQ(timers->GetWindow(0)->GetKey(), 4);
    EXPECT_EQ(timers->GetWindow(2)->GetKey(), 2);
    timers->RemoveTimer(3);
    EXPECT_EQ(timers->GetWindow(0)->GetKey(), 4);
    EXPECT_EQ(timers->GetWindow(1)->GetKey(), 2);
    EXPECT_EQ(timers->GetWindow(2)->GetKey(), 1) << "the oldest comes back";

    // One that runs out removes itself at its next draw.
    timers->AddTimer(5, "over", 0, true);
    // A countdown of zero seconds is still added and takes the front window; it goes only when
    // that window is drawn.
    EXPECT_EQ(timers->GetWindow(0)->GetKey(), 5);
    CHUDRenderMessage frame(HUD_POSITION(0, 0), HUD_RECT(0, 0, 800, 600), 0);
    timers->GetWindow(0)->Render(&frame);
    EXPECT_FALSE(timers->HasTimer(5));
    EXPECT_EQ(timers->GetWindow(0)->GetKey(), 4);

    // Logging out drops the remaining countdowns 4, 2 and 1 together and hides their windows.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_EQ(timers->GetTimerCount(), 0u);
    for (int i = 0; i < CMissionTimerMgr::kWindows; ++i)
        EXPECT_FALSE(timers->GetWindow(i)->IsVisible());
}

} // namespace
