// The mission map on its layout: its controls and the world panel, the
// window sized to the shown picture, the region buttons fitted to the world
// picture, the points of the tracked quests, their selection, numbers and
// goal tooltips, and the walks a click starts: on the player's map, or by
// route across maps with the tracker recording the target.
#include "WorldWindowTestSupport.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "CMapMgr.h"
#include "DlgMissionMap.h"
#include "MapWindowTestSupport.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDMap.h"
#include "HUDPanel.h"
#include "HUDText.h"
#include "MapWindowService.h"
#include "MissionManage.h"
#include "MissionTrackGuiProxy.h"
#include "PlayerController.h"
#include "RouteFinder.h"
#include "SpecPointers.h"
#include "TipLineTestSupport.h"
#include "WorldInfoSpec.h"
#include "iltclient.h"

namespace {

constexpr uint32_t kMissionMapTestMeadow = 3;
constexpr uint32_t kMissionMapTestHills = 4;
constexpr int kMissionMapTestWordLine = CHAR_DATA::WordOf(offsetof(CHAR_DATA, nServerLine));

class CMissionMapTestData final : public maptest::CMapTestTables {
public:
    std::vector<TransportTemplate> m_Rows;

    const RecordList<TransportTemplate>& GetTransportTemplateList() const override
    {
        m_List.clear();
        for (const TransportTemplate& row : m_Rows)
            m_List.push_back(&row);
        return m_List;
    }

private:
    mutable RecordList<TransportTemplate> m_List;
};

// The player's map as the world information has it: the hills.
class CMissionMapTestWorld final : public CWorldInfoSpec {
public:
    uint32_t GetMapTemplateId() override { return kMissionMapTestHills; }
};

class DlgMissionMapTest : public worldtest::WorldWindowTest {
protected:
    CHudTestBed::Options BedOptions() const override
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
    // The pictures of the meadow (200 x 100), the hills (300 x 300) and the
    // world (400 x 200), and the points' pictures.
    void WriteBootFiles() override
    {
        const std::string white = "HUD\\Textures\\white.png";
        std::string extra = HudFixtures::BGStyle(6001, white, 200, 100, true) +
                            HudFixtures::BGStyle(6002, white, 300, 300, true) +
                            HudFixtures::BGStyle(6003, white, 400, 200, true);
        for (int32_t id : {2000, 2001, DlgMissionMap::kPointStyle, DlgMissionMap::kPointDoneStyle,
                           DlgMissionMap::kPointCompleteStyle})
            extra += HudFixtures::BGStyle(id, white, 16, 16);
        ASSERT_TRUE(m_pBed->AppendToSheet("HUD/BGStyle.xml", extra));
    }
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        for (const char* layout :
             {"DlgMissionMap.xml", "DlgBigMap_World.xml", "DlgBigMap_World.lua", "DlgMissionTrack.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        m_Data.AddMap(kMissionMapTestMeadow, "", 6001, 1000.0f, 1000.0f);
        m_Data.AddMap(kMissionMapTestHills, "", 6002, 3000.0f, 3000.0f);
        m_Data.AddMap(kWorldMapRecord, "", 6003, 1.0f, 1.0f);
        g_pDataTemplate = &m_Data;
        g_pMissionManage = &m_Missions;
        g_pWorldInfoSpec = &m_WorldInfo;
        m_Objects.m_bHasPlayer = true;
        m_Objects.m_Player = logintest::MakeChar(7, "Own", 1, 30);
        m_Objects.m_Player.SetWordAt(kMissionMapTestWordLine, 1);
        m_Objects.m_Player.SetWordAt(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nMapId)), kMissionMapTestHills);
        m_hSelf = m_pBed->Engine().CreateTestObject("self");
        const LTVector at(1500.0f, 0.0f, 1500.0f);
        g_pLTClient->SetObjectPos(m_hSelf, &at);
        CPlayerController::GetInstance()->BindObject(m_hSelf);
        BindMapWindows();
        m_pTrack = LoadWorld<MissionTrackGuiProxy>("DlgMissionTrack.xml");
        ASSERT_NE(m_pTrack, nullptr);
        m_pDlg = LoadWorld<DlgMissionMap>("DlgMissionMap.xml");
        ASSERT_NE(m_pDlg, nullptr);
        ClearSent();
    }
    void TearDown() override
    {
        CRouteFinder::DestroyInstance();
        CMapMgr::DestroyInstance();
        UnbindMapWindows();
        CPlayerController::GetInstance()->BindObject(nullptr);
        g_pMissionManage = nullptr;
        g_pWorldInfoSpec = nullptr;
        WorldWindowTest::TearDown();
    }

    // A tracked quest with goals at the places, handed in at 'handIn'.
    QuestEntry& Track(uint32_t id, std::vector<int32_t> goals, int32_t handIn, uint32_t state)
    {
        QuestData& data = m_Data.m_Quests[id];
        std::memset(static_cast<void*>(&data), 0, sizeof(data));
        data.nQuestId = id;
        std::strcpy(data.szTitle, "Quest");
        int32_t* paths[] = {&data.iCheckPathId1, &data.iCheckPathId2, &data.iCheckPathId3};
        int32_t* types[] = {&data.iCheckType1, &data.iCheckType2, &data.iCheckType3};
        for (size_t i = 0; i < goals.size() && i < 3; ++i) {
            *paths[i] = goals[i];
            *types[i] = 1;
        }
        data.iCompleteQuestPathId = handIn;
        QuestEntry& quest = m_Missions.m_List.emplace_back();
        quest.nQuestId = id;
        quest.nState = state;
        quest.pQuestData = &data;
        quest.nClientFlag = 1;
        m_pTrack->UpdateQuest(&quest);
        return quest;
    }
    std::vector<const MissionMapPoint*> PointsOf(int32_t questId) const
    {
        std::vector<const MissionMapPoint*> found;
        for (const MissionMapPoint& point : m_pDlg->GetPoints())
            if (point.nQuestId == questId)
                found.push_back(&point);
        return found;
    }

    CMissionMapTestData m_Data;
    maptest::CMapTestQuests m_Missions;
    CMissionMapTestWorld m_WorldInfo;
    HOBJECT m_hSelf = nullptr;
    MissionTrackGuiProxy* m_pTrack = nullptr;
    DlgMissionMap* m_pDlg = nullptr;
};

TEST_F(DlgMissionMapTest, TheWindowNeedsItsMapItsCloseButtonAndTheWorldPanel)
{
    EXPECT_EQ(DlgMissionMap::Instance(), m_pDlg);
    EXPECT_EQ(m_pDlg->GetShownMapId(), kWorldMapRecord);
    for (const char* control : {"DlgMissionMap_Map", "DlgMissionMap_BtnClose"}) {
        SCOPED_TRACE(control);
        m_pBed->Engine().ClearConsoleLines();
        m_pBed->WriteFile("HUD/DlgMissionMapCut.xml", LayoutWithout("DlgMissionMap.xml", control));
        EXPECT_EQ(LoadWorld<DlgMissionMap>("DlgMissionMapCut.xml"), nullptr);
        // The window says nothing of the control it missed.
        for (const std::string& line : m_pBed->Engine().GetConsoleLines())
            EXPECT_EQ(line.find("Load Control Failed"), std::string::npos) << line;
    }
    m_pBed->WriteFile("HUD/DlgBigMap_World.xml", "<HUDPanel");
    EXPECT_EQ(LoadWorld<DlgMissionMap>("DlgMissionMap.xml"), nullptr);
}

TEST_F(DlgMissionMapTest, TheWorldMapFitsTheRegionButtonsToItsPicture)
{
    // The world picture (400 x 200) fills the map control at zoom 1; the
    // layout drew the buttons over a 400 x 300 picture.
    CHUDPanel* world = m_pDlg->GetWorldPanel();
    ASSERT_NE(world, nullptr);
    EXPECT_TRUE(world->IsVisible());
    EXPECT_EQ(m_pDlg->GetRect().width, 420);
    EXPECT_EQ(m_pDlg->GetRect().height, 240);
    CHUDWindow* meadow = world->FindChildByName("DlgBigMap_World_BtnMeadow");
    ASSERT_NE(meadow, nullptr);
    EXPECT_EQ(meadow->GetRect().x, 180);
    EXPECT_EQ(meadow->GetRect().y, 87);
    EXPECT_EQ(meadow->GetRect().width, 40);
    EXPECT_EQ(meadow->GetRect().height, 26);
}

TEST_F(DlgMissionMapTest, TheWindowTakesTheSizeOfThePicture)
{
    const struct {
        uint32_t map;
        int32_t width, height, closeX;
        bool worldPanel;
    } cases[] = {
        {kMissionMapTestMeadow, 420, 240, 394, false}, // 200 x 100 at zoom 2
        {kMissionMapTestHills, 320, 340, 294, false},  // 300 x 300 at zoom 1
        {kWorldMapRecord, 420, 240, 394, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map);
        m_pDlg->ShowMap(c.map);
        EXPECT_TRUE(m_pDlg->IsVisible());
        EXPECT_EQ(m_pDlg->GetShownMapId(), c.map);
        EXPECT_EQ(m_pDlg->GetRect().width, c.width);
        EXPECT_EQ(m_pDlg->GetRect().height, c.height);
        EXPECT_EQ(m_pDlg->GetCloseButton()->GetRect().x, c.closeX);
        EXPECT_EQ(m_pDlg->GetMap()->GetRect().width, c.width - 20);
        EXPECT_EQ(m_pDlg->GetMap()->GetRect().height, c.height - 40);
        EXPECT_EQ(m_pDlg->GetWorldPanel()->IsVisible(), c.worldPanel);
    }
    // A map without a record leaves the window as it is.
    m_pDlg->ShowMap(77);
    EXPECT_EQ(m_pDlg->GetShownMapId(), kWorldMapRecord);
    // The close button hides it.
    m_pDlg->GetCloseButton()->Click();
    EXPECT_FALSE(m_pDlg->IsVisible());
}

TEST_F(DlgMissionMapTest, TrackedQuestsPutTheirGoalsOnTheShownMap)
{
    m_Data.AddPlace(11, "Place", kMissionMapTestMeadow, 100.0f, 100.0f);
    m_Data.AddPlace(12, "Place", kMissionMapTestHills, 100.0f, 100.0f); // another map
    m_Data.AddPlace(21, "Place", kMissionMapTestMeadow, 900.0f, 900.0f);
    Track(101, {11, 12}, 21, 1); // completable
    Track(102, {11}, 0, 0);
    m_pDlg->ShowMap(kMissionMapTestMeadow);

    const std::vector<const MissionMapPoint*> first = PointsOf(101);
    ASSERT_EQ(first.size(), 2u); // goal 0 and the completion; goal 1 lies elsewhere
    EXPECT_EQ(first[0]->nGoal, 0);
    EXPECT_EQ(first[1]->nGoal, DlgMissionMap::kCompletionGoal);
    EXPECT_EQ(first[0]->pCheck->GetParent(), m_pDlg->GetMap());
    ASSERT_EQ(PointsOf(102).size(), 1u);
    const int32_t order = m_pTrack->FindTrackedQuest(101)->order;
    const std::string number = std::to_string(order);
    EXPECT_EQ(first[0]->pCheck->GetCaption(), std::u16string(number.begin(), number.end()));
    // The completion point's picture and text.
    EXPECT_EQ(first[1]->pCheck->GetBGStyle()->id, DlgMissionMap::kPointCompleteStyle);

    // The tracker's selection checks the boxes of one quest only.
    m_pDlg->SelectQuest(102);
    EXPECT_EQ(PointsOf(102)[0]->pCheck->GetCheck(), 1);
    EXPECT_EQ(PointsOf(101)[0]->pCheck->GetCheck(), 0);
    m_pDlg->SetQuestNumber(102, 7);
    EXPECT_EQ(PointsOf(102)[0]->pCheck->GetCaption(), u"7");

    m_pDlg->RemoveQuestPoints(101);
    EXPECT_TRUE(PointsOf(101).empty());
    EXPECT_EQ(PointsOf(102).size(), 1u);

    // The tracker keeps the shown map in step: a quest tracked now gets its
    // points with its number, and untracking it takes them away.
    Track(103, {11}, 0, 0);
    const std::vector<const MissionMapPoint*> added = PointsOf(103);
    ASSERT_EQ(added.size(), 1u);
    const std::string addedNumber = std::to_string(m_pTrack->FindTrackedQuest(103)->order);
    EXPECT_EQ(added[0]->pCheck->GetCaption(), std::u16string(addedNumber.begin(), addedNumber.end()));
    m_pTrack->UntrackQuest(103);
    EXPECT_TRUE(PointsOf(103).empty());

    // The world map shows no points.
    m_pDlg->ShowMap(kWorldMapRecord);
    EXPECT_TRUE(m_pDlg->GetPoints().empty());
    EXPECT_EQ(m_pDlg->GetSelfMarker(), nullptr);
    // Hidden, the window takes no points.
    m_pDlg->Show(false);
    EXPECT_EQ(m_pDlg->AddQuestPoints(102, 1), 0);
}

TEST_F(DlgMissionMapTest, APointShowsTheTooltipOfItsGoal)
{
    m_Data.AddPlace(11, "Place", kMissionMapTestMeadow, 100.0f, 100.0f);
    QuestEntry& quest = Track(101, {11, 11}, 0, 0);
    QuestData& data = m_Data.m_Quests[101];
    std::strcpy(data.szCheckDesc1, "Hunt");
    data.iCheckCount1 = 5;
    // Goal 0 counted, goal 1 without content.
    quest.stChecks[0] = {2, 0, 3, 0};
    m_pDlg->ShowMap(kMissionMapTestMeadow);
    const std::vector<const MissionMapPoint*> points = PointsOf(101);
    ASSERT_EQ(points.size(), 2u);
    auto* tips = dynamic_cast<CHUDRichTips*>(points[0]->pCheck->GetTips());
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->GetRefCount(), 1) << "the point holds its tooltip";
    EXPECT_EQ(tiplines::TipTexts(tips), (std::vector<std::string>{"Quest", "Hunt(3/5)"}));
    EXPECT_EQ(points[1]->pCheck->GetTips(), nullptr);

    // The tracker's update gives the point the goal's new state.
    quest.stChecks[0] = {2, 0, 5, 1};
    m_pDlg->UpdateQuestPoints(101);
    tips = dynamic_cast<CHUDRichTips*>(PointsOf(101)[0]->pCheck->GetTips());
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tiplines::TipTexts(tips), (std::vector<std::string>{"Quest", "Hunt(5/5)[done]"}));
    // A goal that lost its content keeps no tooltip of its old state.
    quest.stChecks[0] = {0, 0, 0, 0};
    m_pDlg->UpdateQuestPoints(101);
    EXPECT_EQ(PointsOf(101)[0]->pCheck->GetTips(), nullptr);
}

TEST_F(DlgMissionMapTest, AClickWalksOnThePlayersMapOrPlansARouteAcrossMaps)
{
    // The player on the hills (index 1), the meadow (index 2) one hop away.
    TransportTemplate out{};
    out.nIndex = 1;
    out.nMap = kMissionMapTestHills;
    out.fTransportX = 2900.0f;
    out.nObjectIndex = 2;
    out.nWeight = 1;
    TransportTemplate in = out;
    in.nIndex = 2;
    in.nMap = kMissionMapTestMeadow;
    in.nObjectIndex = 2;
    m_Data.m_Rows = {out, in};
    CMapMgr::GetInstance()->SetCurrentMap(*m_Data.GetMapData(kMissionMapTestHills), 1000004);

    // On the player's map: the player is marked, and a click walks there.
    m_pDlg->ShowMap(kMissionMapTestHills);
    ASSERT_NE(m_pDlg->GetSelfMarker(), nullptr);
    EXPECT_EQ(m_pDlg->GetSelfMarker()->Pos.x, 150);
    m_pDlg->WalkTo(HUD_POSITION(30, 270));
    ASSERT_EQ(Sent(EMessageRoute::ToServer, CPlayerController::kMoveGroup).size(), 1u);
    EXPECT_EQ(m_pTrack->GetLastPathMap(), int32_t(kMissionMapTestHills));

    // On another zone: a route to the meadow, its first hop started, and the
    // tracker keeps the target.
    ClearSent();
    m_pDlg->ShowMap(kMissionMapTestMeadow);
    EXPECT_EQ(m_pDlg->GetSelfMarker(), nullptr);
    m_pDlg->WalkTo(HUD_POSITION(100, 50));
    EXPECT_EQ(CRouteFinder::GetInstance()->GetRoute(), (std::vector<int32_t>{}));
    const std::vector<CRecordedMessage> moves = Sent(EMessageRoute::ToServer, CPlayerController::kMoveGroup);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(m_pTrack->GetLastPathMap(), int32_t(kMissionMapTestMeadow));

    // On the world map a click does nothing.
    ClearSent();
    m_pDlg->ShowMap(kWorldMapRecord);
    m_pDlg->WalkTo(HUD_POSITION(100, 50));
    EXPECT_TRUE(Sent(EMessageRoute::ToServer, CPlayerController::kMoveGroup).empty());
}

TEST_F(DlgMissionMapTest, EscapeAndTheLogoutHideTheWindow)
{
    m_pDlg->ShowMap(kMissionMapTestMeadow);
    ASSERT_TRUE(m_pDlg->IsVisible());
    CHUDKeyMessage escape(27, 0);
    m_pDlg->OnKeyDown(&escape);
    EXPECT_FALSE(m_pDlg->IsVisible());
    m_pDlg->ShowMap(kMissionMapTestMeadow);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_FALSE(m_pDlg->IsVisible());
}

} // namespace
