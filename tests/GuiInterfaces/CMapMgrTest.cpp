// The map manager on the world windows' bed, with a big map and a mini map
// whose map controls it fills: the current map on map updates, the big map's
// screen and map, map keys of lines and instances, the player's marker and
// the automatic path, and the markers of teammates, NPC quest states,
// acceptable and own quests and PvP contest points.
#include "PlayerPanelTestSupport.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

#include <DataRecords.h>

#include "CMapMgr.h"
#include "ClientChaosHand.h"
#include "DialogFactory.h"
#include "HUDDialog.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDScreen.h"
#include "HUDTimerLabel.h"
#include "HUDWindowManager.h"
#include "HUDPicture.h"
#include "HUDRichTips.h"
#include "HUDText.h"
#include "MapWindowService.h"
#include "MapWindowTestSupport.h"
#include "MiscSpec.h"
#include "MissionManage.h"
#include "PVPContestDAO.h"
#include "PanelPVPContestInfo.h"
#include "PlayerController.h"
#include "PvpContestWireSupport.h"
#include "RichLabelElements.h"
#include "TeamManage.h"
#include "TipLineTestSupport.h"
#include "iltclient.h"

namespace {

using maptest::MarkersOf;

constexpr uint32_t kMapTestMeadow = 3;
constexpr uint32_t kMapTestHills = 4;
constexpr int32_t kMapTestMeadowPicture = 5001;
constexpr int32_t kMapTestHillsPicture = 5002;
constexpr int32_t kMapTestWorldPicture = 5003;
// Line 1 of the meadow.
constexpr uint32_t kMapTestMeadowKey = 1000000 + kMapTestMeadow;
constexpr int kMapTestWordLine = CHAR_DATA::WordOf(offsetof(CHAR_DATA, nServerLine));

class CMapTestData final : public maptest::CMapTestTables {
public:
    std::vector<MapNpcTemplate> m_MapNpcs;
    ModelTemplate m_Model{};

    const MapNpcTemplate* FindNextMapNpc(uint32_t mapId, int32_t* cursor) const override
    {
        for (size_t i = size_t(*cursor + 1); i < m_MapNpcs.size(); ++i)
            if (m_MapNpcs[i].nMapID == mapId) {
                *cursor = int32_t(i);
                return &m_MapNpcs[i];
            }
        return nullptr;
    }
    const ModelTemplate* GetModelTemplate(uint32_t id) const override
    {
        return id == m_Model.nTemplateId ? &m_Model : nullptr;
    }
};

class CMapTestTeam final : public CTeamManage {
public:
    std::vector<TEAM_MEMBER> m_Members;
    const std::vector<TEAM_MEMBER>& GetMembers() override { return m_Members; }
    const TEAM_MEMBER* FindMember(uint32_t id) override
    {
        for (const TEAM_MEMBER& member : m_Members)
            if (member.nCharId == id)
                return &member;
        return nullptr;
    }
};

class CMapTestMisc final : public CMiscSpec {
public:
    std::vector<LTVector> m_Path;
    SpousePosition m_Spouse;
    const std::vector<LTVector>& GetPlayerPath() override { return m_Path; }
    const SpousePosition* GetSpousePosition() override { return &m_Spouse; }
};

class CMapTestContests final : public CPVPContestDAO {
public:
    ContestMap m_Points;
    bool m_bHasTable = true;
    const ContestMap* GetCurrentMapScores() override { return m_bHasTable ? &m_Points : nullptr; }
};

// The contest spec as the server's messages fill it, the meadow its current
// map.
class CMapWireContests final : public CPVPContestDAO {
public:
    const ContestMap* GetCurrentMapScores() override { return GetMapContestInfo(kMapTestMeadow); }
};

class MapMgrTest : public paneltest::PlayerPanelTest {
protected:
    CHudTestBed::Options BedOptions() const override
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
    // The three map pictures (item backgrounds) and the marker pictures.
    void WriteBootFiles() override
    {
        const std::string white = "HUD\\Textures\\white.png";
        std::string extra = HudFixtures::BGStyle(kMapTestMeadowPicture, white, 200, 100, true) +
                            HudFixtures::BGStyle(kMapTestHillsPicture, white, 300, 300, true) +
                            HudFixtures::BGStyle(kMapTestWorldPicture, white, 400, 200, true);
        for (int32_t id : {2000, 2001, 2002, 2060, 2061, 2062, 2063, 2064, 2065, 2066, 2067, 2068, 2069, 2070, 2071,
                           2072, 2076, 2077, 2078, 2085, 2114, 2115, 2118, 2119, 2146, 2147, 2150, 2151})
            extra += HudFixtures::BGStyle(id, white, 8, 8);
        ASSERT_TRUE(m_pBed->AppendToSheet("HUD/BGStyle.xml", extra));
    }
    void SetUp() override
    {
        PlayerPanelTest::SetUp();
        m_Data.AddMap(kMapTestMeadow, "Meadow", kMapTestMeadowPicture, 1000.0f, 500.0f);
        m_Data.AddMap(kMapTestHills, "Hills", kMapTestHillsPicture, 3000.0f, 3000.0f);
        m_Data.AddMap(kWorldMapRecord, "World", kMapTestWorldPicture, 1.0f, 1.0f);
        m_Data.AddMap(kNoMapRecord, "Nowhere", 0, 1.0f, 1.0f);
        g_pDataTemplate = &m_Data;
        g_pTeamManage = &m_Team;
        g_pMissionManage = &m_Missions;
        g_pMiscSpec = &m_MapMisc;
        g_pPVPContestDao = &m_Contests;
        SetPlayer(1, kMapTestMeadow);
        m_hSelf = m_pBed->Engine().CreateTestObject("self");
        MovePlayer(LTVector(500.0f, 0.0f, 250.0f));
        CPlayerController::GetInstance()->BindObject(m_hSelf);
        m_pBig = maptest::AddTestBigMap(*m_pBed);
        m_pMini = maptest::AddTestMiniMap(*m_pBed);
        ASSERT_NE(m_pBig, nullptr);
        ASSERT_NE(m_pMini, nullptr);
        GetWindowManager()->SetActiveScreen(kScreenWorld);
        CMapMgr::GetInstance()->Subscribe();
        ClearSent();
    }
    void TearDown() override
    {
        CMapMgr::DestroyInstance();
        CPlayerController::GetInstance()->BindObject(nullptr);
        g_pTeamManage = nullptr;
        g_pMissionManage = nullptr;
        g_pPVPContestDao = nullptr;
        PlayerPanelTest::TearDown();
    }

    void SetPlayer(uint32_t line, uint32_t map)
    {
        m_World.m_Player.SetWordAt(kMapTestWordLine, line);
        m_World.m_Player.SetWordAt(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nMapId)), map);
    }
    void MovePlayer(const LTVector& at)
    {
        g_pLTClient->SetObjectPos(m_hSelf, &at);
    }
    void EnterMap(uint32_t key)
    {
        Notify(INLMSG_MAP_UPDATE_MAPID, [key](IMessageWriter& w) { w.WriteBits(key, 32); });
    }
    // The point of a world position on the meadow's picture (200 x 100 for
    // 1000 x 500 units).
    static HUD_POSITION MeadowPoint(float x, float z)
    {
        return HUD_POSITION(int32_t(x / 5.0f + 0.5f), 100 - int32_t(z / 5.0f + 0.5f));
    }
    void AddMember(uint32_t id, const char* name, uint32_t location, float x, float z, uint8_t offline = 0)
    {
        TEAM_MEMBER member;
        member.nCharId = id;
        member.strName = name;
        member.nLocation = location;
        member.fPosX = x;
        member.fPosZ = z;
        member.byOffline = offline;
        m_Team.m_Members.push_back(member);
    }
    void UpdateMember(uint32_t id)
    {
        Notify(INLMSG_MAP_UPDATE_TEAMPLAYER, [id](IMessageWriter& w) { w.WriteBits(id, 32); });
    }
    void NpcState(uint64_t id, uint32_t state, float x, float z)
    {
        Notify(INLMSG_NPC_QUEST_STATE_UPDATE, [=](IMessageWriter& w) {
            w.WriteBits64(id, 64);
            w.WriteBits(state, 32);
            w.WriteBits(std::bit_cast<uint32_t>(x), 32);
            w.WriteBits(std::bit_cast<uint32_t>(0.0f), 32);
            w.WriteBits(std::bit_cast<uint32_t>(z), 32);
        });
    }
    QuestEntry& AddOwnQuest(uint32_t id, uint32_t state)
    {
        QuestEntry& quest = m_Missions.m_List.emplace_back();
        quest.nQuestId = id;
        quest.nState = state;
        quest.pQuestData = m_Data.GetQuestData(id);
        return quest;
    }

    CMapTestData m_Data;
    CMapTestTeam m_Team;
    maptest::CMapTestQuests m_Missions;
    CMapTestMisc m_MapMisc;
    CMapTestContests m_Contests;
    HOBJECT m_hSelf = nullptr;
    CHUDMap* m_pBig = nullptr;
    CHUDMap* m_pMini = nullptr;
};

TEST_F(MapMgrTest, AMapUpdateSwitchesTheMiniMapOnceForEachKey)
{
    CMapMgr* maps = CMapMgr::GetInstance();
    EnterMap(kMapTestMeadowKey);
    EXPECT_EQ(maps->GetSavedMapRecord()->nMapId, kMapTestMeadow);
    EXPECT_EQ(maps->GetCurrentMapKey(), kMapTestMeadowKey);
    ASSERT_NE(m_pMini->GetMap(), nullptr);
    EXPECT_EQ(m_pMini->GetMap()->id, kMapTestMeadowPicture);
    EXPECT_EQ(m_pMini->GetPictureSize().width, 200);
    const MapMarker* self = m_pMini->GetSelfMarker();
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->Pos.x, MeadowPoint(500.0f, 250.0f).x);
    EXPECT_EQ(self->Pos.y, MeadowPoint(500.0f, 250.0f).y);

    // The same key again rebuilds nothing: the marker stays the same one.
    EnterMap(kMapTestMeadowKey);
    EXPECT_EQ(m_pMini->GetSelfMarker(), self);
    EXPECT_EQ(m_pMini->GetMarkers().size(), 1u);

    // A key whose map has no record is not handled.
    EnterMap(1000077);
    EXPECT_EQ(maps->GetCurrentMapKey(), kMapTestMeadowKey);

    // Back at the character selection the map is none, with key 0: the
    // next entry into the same map applies in full.
    Notify(INLMSG_RETURN_TO_CHARSEL);
    EXPECT_EQ(maps->GetSavedMapRecord()->nMapId, kNoMapRecord);
    EXPECT_EQ(maps->GetCurrentMapKey(), 0u);
    EnterMap(kMapTestMeadowKey);
    EXPECT_EQ(maps->GetSavedMapRecord()->nMapId, kMapTestMeadow);
    EXPECT_EQ(m_pMini->GetMap()->id, kMapTestMeadowPicture);
}

TEST_F(MapMgrTest, AKeyLiesOnAMapOfThePlayersLineOrIsThePlayersInstance)
{
    CMapMgr* maps = CMapMgr::GetInstance();
    MapData map123{};
    map123.nMapId = 123;
    struct Case {
        uint32_t playerLine, playerMap, key;
        bool belongs, lies;
    };
    const Case cases[] = {
        {2, 123, 2000123, true, true},
        {1, 123, 2000123, false, false}, // another line
        {2, 5, 2000124, true, false},    // the line, another map
        {2, 123123, 123123, true, true}, // the player's own instance
        {2, 1124123, 123123, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        SetPlayer(c.playerLine, c.playerMap);
        EXPECT_EQ(maps->KeyBelongsToPlayerLine(c.key), c.belongs);
        EXPECT_EQ(maps->KeyLiesOnMap(c.key, map123), c.lies);
    }
}

TEST_F(MapMgrTest, TheBigMapTakesItsScreenAndShowsTheChosenMap)
{
    CMapMgr* maps = CMapMgr::GetInstance();
    EnterMap(kMapTestMeadowKey);
    maps->ShowBigMap(1, nullptr);
    EXPECT_TRUE(maps->IsBigMapShown());
    EXPECT_EQ(maps->GetShownMapRecord()->nMapId, kMapTestMeadow);
    EXPECT_EQ(m_pBig->GetMap()->id, kMapTestMeadowPicture);
    ASSERT_NE(m_pBig->GetSelfMarker(), nullptr); // the player's own map
    ASSERT_NE(g_pDlgBigMap->GetCaption(), nullptr);
    EXPECT_EQ(g_pDlgBigMap->GetCaption()->GetText(), u"Meadow");

    // A marked target stays until the big map closes.
    maps->ShowTrackTarget(LTVector(100.0f, 0.0f, 100.0f), u"Smith");
    ASSERT_NE(maps->GetTrackTargetMarker(), nullptr);
    EXPECT_EQ(maptest::MapMarkerTipText(*maps->GetTrackTargetMarker()), u"Smith");
    maps->ShowBigMap(0, nullptr);
    EXPECT_FALSE(maps->IsBigMapShown());
    EXPECT_EQ(maps->GetTrackTargetMarker(), nullptr);
    EXPECT_TRUE(MarkersOf(m_pBig, MMT_TRACK_TARGET).empty());

    // Another map: no self marker there, and the coordinates of its points.
    maps->ShowBigMap(1, m_Data.GetMapData(kMapTestHills));
    EXPECT_EQ(m_pBig->GetMap()->id, kMapTestHillsPicture);
    EXPECT_EQ(m_pBig->GetSelfMarker(), nullptr);
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLG_BIGMAP_FMT_COORDINATE").c_str(), 500, 500);
    EXPECT_EQ(maps->GetCoordinateText(HUD_POSITION(150, 150)), text);
    maps->ShowBigMap(0, nullptr);
}

TEST_F(MapMgrTest, TheAutoPathIsDrawnTrimmedAndStopped)
{
    CMapMgr* maps = CMapMgr::GetInstance();
    EnterMap(kMapTestMeadowKey);
    m_MapMisc.m_Path = {LTVector(600.0f, 0.0f, 250.0f), LTVector(800.0f, 0.0f, 100.0f)};
    Notify(INLMSG_AUTOPATH_RESPONSE, [](IMessageWriter& w) { w.WriteBits(1, 1); });
    EXPECT_TRUE(maps->IsAutoPathActive());
    const std::vector<HUD_POSITION>& route = m_pMini->GetRoute();
    ASSERT_EQ(route.size(), 3u);
    EXPECT_EQ(route[0].x, MeadowPoint(500.0f, 250.0f).x); // the player first
    EXPECT_EQ(route[2].x, MeadowPoint(800.0f, 100.0f).x);
    EXPECT_EQ(route[2].y, MeadowPoint(800.0f, 100.0f).y);

    // The player walks on: the mini map follows and trims the route.
    m_MapMisc.m_Path = {LTVector(800.0f, 0.0f, 100.0f)};
    MovePlayer(LTVector(600.0f, 0.0f, 250.0f));
    maps->UpdateSelf();
    EXPECT_EQ(m_pMini->GetSelfMarker()->Pos.x, MeadowPoint(600.0f, 250.0f).x);
    EXPECT_EQ(m_pMini->GetCenter().x, MeadowPoint(600.0f, 250.0f).x);
    EXPECT_EQ(m_pMini->GetRoute().size(), 2u);

    Notify(INLMSG_AUTOPATH_RESPONSE, [](IMessageWriter& w) { w.WriteBits(0, 1); });
    EXPECT_FALSE(maps->IsAutoPathActive());
    EXPECT_TRUE(m_pMini->GetRoute().empty());
}

// A path the server leads to the far ends of the world (or to no number at
// all), and a teammate there: the route's trail stays bounded, the markers
// and the player's position stay on the map's integers, and the pointer
// passes over the maps.
TEST_F(MapMgrTest, APathAndATeammateAtTheEndsOfTheWorld)
{
    CMapMgr* maps = CMapMgr::GetInstance();
    EnterMap(kMapTestMeadowKey);
    maps->ShowBigMap(1, nullptr);
    const float far = 2.0e9f, nan = std::nanf("");
    const struct {
        LTVector goal;
        LTVector player;
    } cases[] = {
        {LTVector(far, 0.0f, far), LTVector(500.0f, 0.0f, 250.0f)},
        {LTVector(-far, 0.0f, far), LTVector(far, 0.0f, -far)},
        {LTVector(3.0e38f, 0.0f, -3.0e38f), LTVector(-3.0e38f, 0.0f, 3.0e38f)},
        {LTVector(nan, 0.0f, nan), LTVector(500.0f, 0.0f, 250.0f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.goal.x);
        MovePlayer(c.player);
        m_MapMisc.m_Path = {LTVector(600.0f, 0.0f, 250.0f), c.goal};
        Notify(INLMSG_AUTOPATH_RESPONSE, [](IMessageWriter& w) { w.WriteBits(1, 1); });
        ASSERT_EQ(m_pMini->GetRoute().size(), 3u);
        EXPECT_GE(m_pMini->GetRouteDots().size(), 1u);
        EXPECT_LE(m_pMini->GetRouteDots().size(), CHUDMap::kMaxRouteDots);
        m_Team.m_Members.clear();
        AddMember(21, "Ann", kMapTestMeadowKey, c.goal.x, c.goal.z);
        UpdateMember(21);
        EXPECT_EQ(MarkersOf(m_pMini, MMT_TEAMMATE).size(), 1u);
        maps->UpdateSelf();
        // The big map shown again places its markers with their sprites.
        maps->ShowBigMap(0, nullptr);
        maps->ShowBigMap(1, nullptr);
        ASSERT_NE(m_pBig->GetSelfMarker(), nullptr);
        EXPECT_NE(m_pBig->GetSelfMarker()->pIcon->GetSprite(), nullptr);
        for (CHUDMap* map : {m_pMini, m_pBig}) {
            const HUD_RECT rect = map->GetScreenRect();
            for (int32_t step = 0; step <= 4; ++step)
                m_pBed->MouseMove(rect.x + rect.width * step / 4, rect.y + rect.height * step / 4);
        }
        m_pBed->Frame();
        // The chaos player's hand points into every control shown, the far
        // markers among them, at their far corner, and drags from there.
        CClientChaosHand::Create();
        for (uint32_t control = 0; control < 400; ++control) {
            const std::string at = std::to_string(control) + " 1000 1000 ";
            m_pBed->Engine().RunConsoleCommand(("ChaosHand move " + at + "0").c_str());
            m_pBed->Engine().RunConsoleCommand(("ChaosHand press " + at + "4095").c_str());
            m_pBed->Engine().RunConsoleCommand("ChaosHand release 0 0 0 0");
        }
        CClientChaosHand::Destroy();
        Notify(INLMSG_AUTOPATH_RESPONSE, [](IMessageWriter& w) { w.WriteBits(0, 1); });
        Notify(INLMSG_MAP_CLEAR_TEAMPLAYER);
    }
    maps->ShowBigMap(0, nullptr);
}

TEST_F(MapMgrTest, TeammatesAreMarkedOnlyOnTheirLineAndMap)
{
    CMapMgr* maps = CMapMgr::GetInstance();
    EnterMap(kMapTestMeadowKey);
    maps->ShowBigMap(1, nullptr);
    AddMember(21, "Ann", kMapTestMeadowKey, 100.0f, 100.0f);
    AddMember(22, "Bob", 2000000 + kMapTestMeadow, 100.0f, 100.0f); // line 2, same map id
    AddMember(23, "Cid", 1000000 + kMapTestHills, 100.0f, 100.0f);
    for (uint32_t id : {21u, 22u, 23u, 99u})
        UpdateMember(id);

    ASSERT_EQ(MarkersOf(m_pMini, MMT_TEAMMATE).size(), 1u);
    ASSERT_EQ(MarkersOf(m_pBig, MMT_TEAMMATE).size(), 1u);
    const MapMarker* ann = MarkersOf(m_pMini, MMT_TEAMMATE)[0];
    EXPECT_EQ(ann->Pos.x, MeadowPoint(100.0f, 100.0f).x);
    std::u16string tip;
    FormatW(tip, GetHUDString("IDS_DLG_BIGMAP_FMT_TEAM").c_str(), 100, 100, u"Ann");
    EXPECT_EQ(maptest::MapMarkerTipText(*ann), tip);
    // Teammates get their edge arrow on the mini map.
    EXPECT_NE(ann->dwFlags & MapMarker::kFlagEdgeArrow, 0u);

    // Moving to another line takes the marker away.
    m_Team.m_Members[0].nLocation = 2000000 + kMapTestMeadow;
    UpdateMember(21);
    EXPECT_TRUE(MarkersOf(m_pMini, MMT_TEAMMATE).empty());
    EXPECT_TRUE(MarkersOf(m_pBig, MMT_TEAMMATE).empty());

    m_Team.m_Members[0].nLocation = kMapTestMeadowKey;
    UpdateMember(21);
    EXPECT_EQ(MarkersOf(m_pMini, MMT_TEAMMATE).size(), 1u);
    Notify(INLMSG_MAP_REMOVE_TEAMPLAYER, [](IMessageWriter& w) { w.WriteBits64(21, 64); });
    EXPECT_TRUE(MarkersOf(m_pMini, MMT_TEAMMATE).empty());
    // Cid's entry stays, without markers; Bob, on another line, never got one.
    ASSERT_EQ(maps->GetTeamEntries().size(), 1u);
    EXPECT_EQ(maps->GetTeamEntries()[0].nKey[0], 23u);
    EXPECT_EQ(maps->GetTeamEntries()[0].pMini, nullptr);
    EXPECT_EQ(maps->GetTeamEntries()[0].pBig, nullptr);
    Notify(INLMSG_MAP_CLEAR_TEAMPLAYER);
    EXPECT_TRUE(maps->GetTeamEntries().empty());
    maps->ShowBigMap(0, nullptr);
}

// The spouse (the name in words 72 to 87, the character id in word 88) is
// marked on both maps where the server places it, and only as the spouse
// when in the team too; the notice that the spouse went offline takes both
// markers away.
TEST_F(MapMgrTest, TheSpouseIsMarkedUntilTheSpouseGoesOffline)
{
    std::strcpy(m_World.m_Player.szSpouseName, "Mia");
    m_World.m_Player.nSpouseId = 31;
    EnterMap(kMapTestMeadowKey);
    CMapMgr::GetInstance()->ShowBigMap(1, nullptr);
    m_MapMisc.m_Spouse = {kMapTestMeadowKey, 100.0f, 0.0f, 100.0f};
    Notify(INLMSG_SYNC_SPOUSE_POS);
    ASSERT_EQ(MarkersOf(m_pMini, MMT_SPOUSE).size(), 1u);
    ASSERT_EQ(MarkersOf(m_pBig, MMT_SPOUSE).size(), 1u);
    AddMember(31, "Mia", kMapTestMeadowKey, 100.0f, 100.0f);
    UpdateMember(31);
    EXPECT_TRUE(MarkersOf(m_pMini, MMT_TEAMMATE).empty());

    const auto status = [this](uint64_t id, uint32_t kind, uint32_t value) {
        Notify(INLMSG_NOTIFY_CHAR_STATUS, [=](IMessageWriter& w) {
            w.WriteBits64(id, 64);
            w.WriteBits(kind, 32);
            w.WriteBits(value, 1);
        });
    };
    // Another character, another kind of status, or the spouse online: the
    // markers stay.
    status(32, 1, 0);
    status(31, 2, 0);
    status(31, 1, 1);
    status(uint64_t(1) << 32 | 31, 1, 0);
    EXPECT_EQ(MarkersOf(m_pMini, MMT_SPOUSE).size(), 1u);
    EXPECT_EQ(MarkersOf(m_pBig, MMT_SPOUSE).size(), 1u);
    status(31, 1, 0);
    EXPECT_TRUE(MarkersOf(m_pMini, MMT_SPOUSE).empty());
    EXPECT_TRUE(MarkersOf(m_pBig, MMT_SPOUSE).empty());
    CMapMgr::GetInstance()->ShowBigMap(0, nullptr);
}

TEST_F(MapMgrTest, NpcQuestStatesShowOnlyTheirMarkedKindsUntilTheMapChanges)
{
    CMapMgr* maps = CMapMgr::GetInstance();
    EnterMap(kMapTestMeadowKey);
    NpcInfoEntry npc{};
    std::strncpy(npc.szName, "Elder", sizeof(npc.szName) - 1);
    m_World.m_Npcs[501] = npc;
    m_World.m_Npcs[502] = npc;
    m_World.m_Npcs[503] = npc;
    struct Case {
        uint64_t id;
        uint32_t state;
        uint32_t kind; // 0: no marker
    };
    const Case cases[] = {{501, 1, 0}, {502, 2, 0}, {503, 3, MMT_MISSION_BLUE}};
    for (const Case& c : cases)
        NpcState(c.id, c.state, 200.0f, 200.0f);
    EXPECT_EQ(maps->GetNpcQuestStates().size(), 3u);
    EXPECT_TRUE(MarkersOf(m_pMini, MMT_MISSION_SILVER_ACCEPT).empty());
    EXPECT_TRUE(MarkersOf(m_pMini, MMT_MISSION_SILVER_COMPLETE).empty());
    ASSERT_EQ(MarkersOf(m_pMini, MMT_MISSION_BLUE).size(), 1u);
    std::u16string tip;
    FormatW(tip, GetHUDString("IDS_DLG_BIGMAP_FMT_MISSION_BLUE").c_str(), 200, 200, u"Elder");
    EXPECT_EQ(maptest::MapMarkerTipText(*MarkersOf(m_pMini, MMT_MISSION_BLUE)[0]), tip);

    // An NPC without data keeps its state but gets no marker.
    NpcState(504, 4, 10.0f, 10.0f);
    EXPECT_EQ(maps->GetNpcQuestStates().size(), 4u);
    EXPECT_TRUE(MarkersOf(m_pMini, MMT_MISSION_GOLDEN_ACCEPT).empty());

    // Removal, then a map switch that drops every stored state.
    Notify(INLMSG_NPC_QUEST_STATE_REMOVE, [](IMessageWriter& w) { w.WriteBits64(501, 64); });
    EXPECT_EQ(maps->GetNpcQuestStates().size(), 3u);
    EnterMap(1000000 + kMapTestHills);
    EXPECT_TRUE(maps->GetNpcQuestStates().empty());
    EnterMap(kMapTestMeadowKey);
    EXPECT_TRUE(MarkersOf(m_pMini, MMT_MISSION_BLUE).empty());
}

TEST_F(MapMgrTest, AnOwnQuestInProgressIsMarkedOnTheMiniMapOnly)
{
    CMapMgr* maps = CMapMgr::GetInstance();
    m_Data.AddPlace(70, "Smith", kMapTestMeadow, 300.0f, 300.0f);
    m_Data.AddQuest(800, 1, 0, 70);
    AddOwnQuest(800, 0);
    EnterMap(kMapTestMeadowKey);
    maps->ShowBigMap(1, nullptr);
    Notify(INLMSG_S2C_ADD_QUEST, [](IMessageWriter& w) { w.WriteBits(800, 32); });
    ASSERT_EQ(MarkersOf(m_pMini, MMT_MISSION_SILVER_COMPLETE).size(), 1u);
    EXPECT_TRUE(MarkersOf(m_pBig, MMT_MISSION_SILVER_COMPLETE).empty());
    std::u16string tip;
    FormatW(tip, GetHUDString("IDS_DLG_BIGMAP_FMT_MISSION_SILVER_COMPLETE").c_str(), 300, 300, u"Smith");
    EXPECT_EQ(maptest::MapMarkerTipText(*MarkersOf(m_pMini, MMT_MISSION_SILVER_COMPLETE)[0]), tip);

    // Completable: to be handed in, on both maps.
    m_Missions.m_List[0].nState = 1;
    Notify(INLMSG_S2C_UPDATE_QUEST);
    EXPECT_TRUE(MarkersOf(m_pMini, MMT_MISSION_SILVER_COMPLETE).empty());
    EXPECT_EQ(MarkersOf(m_pMini, MMT_MISSION_GOLDEN_COMPLETE).size(), 1u);
    EXPECT_EQ(MarkersOf(m_pBig, MMT_MISSION_GOLDEN_COMPLETE).size(), 1u);

    // Any other state takes the markers away.
    m_Missions.m_List[0].nState = 2;
    Notify(INLMSG_QUEST_REMOVE, [](IMessageWriter& w) { w.WriteBits(800, 32); });
    EXPECT_TRUE(MarkersOf(m_pMini, MMT_MISSION_GOLDEN_COMPLETE).empty());
    EXPECT_TRUE(MarkersOf(m_pBig, MMT_MISSION_GOLDEN_COMPLETE).empty());
    maps->ShowBigMap(0, nullptr);
}

TEST_F(MapMgrTest, AcceptableQuestsTakeNoMoreIdsThanTheMessageCarries)
{
    CMapMgr* maps = CMapMgr::GetInstance();
    EnterMap(kMapTestMeadowKey);
    m_Data.AddPlace(71, "Elder", kMapTestMeadow, 100.0f, 400.0f);
    m_Data.AddPlace(72, "Far", kMapTestHills, 100.0f, 400.0f);
    m_Data.AddQuest(901, 2, 71, 0); // a repeatable type
    m_Data.AddQuest(902, 1, 71, 0);
    m_Data.AddQuest(903, 1, 72, 0); // accepted on another map
    // The count says 1000; three ids follow.
    Notify(INLMSG_ACCEPTABLE_QUEST_LST, [](IMessageWriter& w) {
        w.WriteBits(1000, 32);
        for (uint32_t id : {901u, 902u, 903u})
            w.WriteBits(id, 32);
    });
    EXPECT_EQ(maps->GetAcceptableQuests().size(), 3u);
    EXPECT_EQ(MarkersOf(m_pMini, MMT_MISSION_BLUE).size(), 1u);
    EXPECT_EQ(MarkersOf(m_pMini, MMT_MISSION_GOLDEN_ACCEPT).size(), 1u);
    // A new list replaces the old one.
    Notify(INLMSG_ACCEPTABLE_QUEST_LST, [](IMessageWriter& w) { w.WriteBits(0, 32); });
    EXPECT_TRUE(maps->GetAcceptableQuests().empty());
    EXPECT_TRUE(MarkersOf(m_pMini, MMT_MISSION_BLUE).empty());
}

TEST_F(MapMgrTest, PvpPointsTakeTheIconOfTheirKindAndState)
{
    EnterMap(kMapTestMeadowKey);
    auto point = [](uint32_t id, uint32_t kind, uint32_t state, uint32_t key) {
        PvpContestEntry entry{};
        entry.nKey = id;
        std::strncpy(entry.szText, "Tower", sizeof(entry.szText) - 1);
        entry.nMode = kind;
        entry.nState = state;
        entry.nEndTime = 1000; // ends at 1000 s
        entry.nMapKey = key;
        entry.fPosition[0] = 500.0f;
        entry.fPosition[2] = 250.0f;
        return entry;
    };
    m_Contests.m_Points[1] = point(1, 1, 3, kMapTestMeadowKey);
    m_Contests.m_Points[2] = point(2, 2, 4, kMapTestMeadowKey);
    m_Contests.m_Points[3] = point(3, 0, 2, kMapTestMeadowKey);
    m_Contests.m_Points[4] = point(4, 1, 1, 1000000 + kMapTestHills); // another map
    m_SystemInfo.m_ServerMs = 400000;

    // A notification for another map changes nothing.
    Notify(INLMSG_MAP_PVP_POINT_UPDATE, [](IMessageWriter& w) { w.WriteBits(1000000 + kMapTestHills, 32); });
    EXPECT_TRUE(MarkersOf(m_pMini, MMT_PVP).empty());

    Notify(INLMSG_MAP_PVP_POINT_UPDATE, [](IMessageWriter& w) { w.WriteBits(kMapTestMeadowKey, 32); });
    const std::vector<const MapMarker*> markers = MarkersOf(m_pMini, MMT_PVP);
    ASSERT_EQ(markers.size(), 3u);
    std::multiset<int32_t> icons;
    for (const MapMarker* marker : markers) {
        icons.insert(marker->pIcon->GetBGStyle()->id);
        // Each point carries its rich tooltip.
        EXPECT_NE(dynamic_cast<const CHUDRichTips*>(marker->pIcon->GetTips()), nullptr);
        EXPECT_EQ(marker->Pos.x, MeadowPoint(500.0f, 250.0f).x);
    }
    EXPECT_EQ(icons, (std::multiset<int32_t>{2060, 2118, 2151}));

    // Without a score table for the map nothing is placed.
    m_Contests.m_bHasTable = false;
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_TRUE(MarkersOf(m_pMini, MMT_PVP).empty());
    Notify(INLMSG_MAP_PVP_POINT_UPDATE, [](IMessageWriter& w) { w.WriteBits(kMapTestMeadowKey, 32); });
    EXPECT_TRUE(MarkersOf(m_pMini, MMT_PVP).empty());
}

TEST_F(MapMgrTest, MapNpcsAreMarkedWithTheirPictureAndText)
{
    MapNpcTemplate smith{};
    smith.nMapID = kMapTestMeadow;
    smith.nType = MMT_FUNNPC;
    smith.nFlagImage = 2062;
    smith.fPosX = 250.0f;
    smith.fPosZ = 250.0f;
    std::strncpy(smith.szName, "Smith", sizeof(smith.szName) - 1);
    std::strncpy(smith.szDesc, "Repairs", sizeof(smith.szDesc) - 1);
    MapNpcTemplate gate = smith;
    gate.nType = 0x8000; // big map only
    MapNpcTemplate lost = smith;
    lost.nFlagImage = 777; // no picture of that id
    m_Data.m_MapNpcs = {smith, gate, lost};
    EnterMap(kMapTestMeadowKey);
    const std::vector<const MapMarker*> mini = MarkersOf(m_pMini, MMT_FUNNPC);
    ASSERT_EQ(mini.size(), 1u);
    EXPECT_TRUE(MarkersOf(m_pMini, 0x8000).empty());
    std::u16string tip;
    FormatW(tip, GetHUDString("IDS_DLG_BIGMAP_FMT_FUNCNPC").c_str(), 250, 250);
    tip += u"\nSmith\nRepairs";
    EXPECT_EQ(maptest::MapMarkerTipText(*mini[0]), tip);

    CMapMgr::GetInstance()->ShowBigMap(1, nullptr);
    EXPECT_EQ(MarkersOf(m_pBig, MMT_FUNNPC).size(), 1u);
    EXPECT_EQ(MarkersOf(m_pBig, 0x8000).size(), 1u);
    CMapMgr::GetInstance()->ShowBigMap(0, nullptr);
}

// A map switch gives the old map's markers back and takes the new map's:
// a marker given back comes back for the new map's NPC with that NPC's
// place, picture and tip, shown; nothing of the old NPC stays on the map.
TEST_F(MapMgrTest, AMarkerGivenBackOnAMapSwitchShowsTheNewMapsNpc)
{
    MapNpcTemplate smith{};
    smith.nMapID = kMapTestMeadow;
    smith.nType = MMT_FUNNPC;
    smith.nFlagImage = 2062;
    smith.fPosX = 250.0f;
    smith.fPosZ = 250.0f;
    std::strncpy(smith.szName, "Smith", sizeof(smith.szName) - 1);
    std::strncpy(smith.szDesc, "Repairs", sizeof(smith.szDesc) - 1);
    MapNpcTemplate ferry{};
    ferry.nMapID = kMapTestHills;
    ferry.nType = MMT_FUNNPC;
    ferry.nFlagImage = 2062;
    ferry.fPosX = 1000.0f;
    ferry.fPosZ = 1000.0f;
    std::strncpy(ferry.szName, "Ferryman", sizeof(ferry.szName) - 1);
    m_Data.m_MapNpcs = {smith, ferry};
    const auto shownIcons = [](CHUDMap* map) {
        size_t shown = 0;
        for (CHUDWindow* child : map->GetChildren())
            shown += child->IsVisible() ? 1 : 0;
        return shown;
    };

    EnterMap(kMapTestMeadowKey);
    ASSERT_EQ(MarkersOf(m_pMini, MMT_FUNNPC).size(), 1u);
    const size_t meadowShown = shownIcons(m_pMini);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EnterMap(1000000 + kMapTestHills);
        const std::vector<const MapMarker*> hills = MarkersOf(m_pMini, MMT_FUNNPC);
        ASSERT_EQ(hills.size(), 1u);
        EXPECT_EQ(hills[0]->Pos.x, 100);
        EXPECT_EQ(hills[0]->Pos.y, 200);
        ASSERT_NE(hills[0]->pIcon, nullptr);
        EXPECT_TRUE(hills[0]->pIcon->IsVisible());
        ASSERT_NE(hills[0]->pIcon->GetBGStyle(), nullptr);
        EXPECT_EQ(hills[0]->pIcon->GetBGStyle()->id, 2062);
        // The ferryman's tip, with nothing of the smith's.
        const std::u16string hillsTip = maptest::MapMarkerTipText(*hills[0]);
        EXPECT_TRUE(hillsTip.ends_with(u")\nFerryman")) << std::string(hillsTip.begin(), hillsTip.end());
        EXPECT_EQ(hillsTip.find(u"Smith"), std::u16string::npos);
        ASSERT_NE(hills[0]->pIcon->GetTips(), nullptr);
        EXPECT_TRUE(hills[0]->pIcon->GetTips()->IsEnabled());
        // As many icons are shown as on the meadow: the smith's went.
        EXPECT_EQ(shownIcons(m_pMini), meadowShown);

        EnterMap(kMapTestMeadowKey);
        const std::vector<const MapMarker*> meadow = MarkersOf(m_pMini, MMT_FUNNPC);
        ASSERT_EQ(meadow.size(), 1u);
        EXPECT_EQ(meadow[0]->Pos.x, MeadowPoint(250.0f, 250.0f).x);
        std::u16string tip;
        FormatW(tip, GetHUDString("IDS_DLG_BIGMAP_FMT_FUNCNPC").c_str(), 250, 250);
        tip += u"\nSmith\nRepairs";
        EXPECT_EQ(maptest::MapMarkerTipText(*meadow[0]), tip);
        EXPECT_EQ(shownIcons(m_pMini), meadowShown);
    }
}

// The self markers take the player's heading on the frame the player turns,
// also back to a heading shown before, while the player stands still.
TEST_F(MapMgrTest, TheSelfMarkersTurnOnTheFrameThePlayerTurns)
{
    BindMapWindows();
    IMapWindowService* service = GetMapWindowService();
    ASSERT_NE(service, nullptr);
    CMapMgr* maps = CMapMgr::GetInstance();
    EnterMap(kMapTestMeadowKey);
    maps->ShowBigMap(1, nullptr);
    const auto turnTo = [this](float degrees) {
        const float half = degrees * 0.5f * 3.14159265f / 180.0f;
        const LTRotation rotation(0.0f, std::sin(half), 0.0f, std::cos(half));
        g_pLTClient->SetObjectRotation(m_hSelf, &rotation);
        return (GetHeadingDegrees(rotation) + 5) / 10 % 36;
    };
    // Frames of the world as the client shell runs them: each asks the map
    // service to follow the player.
    for (float degrees : {200.0f, 200.0f, 45.0f, 90.0f, 90.0f, 200.0f, 315.0f}) {
        SCOPED_TRACE(degrees);
        const int32_t index = turnTo(degrees);
        service->UpdateSelf();
        ASSERT_NE(maps->GetSelfMarker(false), nullptr);
        ASSERT_NE(maps->GetSelfMarker(true), nullptr);
        EXPECT_EQ(maps->GetSelfMarker(false)->nDirIndex, index);
        EXPECT_EQ(maps->GetSelfMarker(true)->nDirIndex, index);
    }
    maps->ShowBigMap(0, nullptr);
    UnbindMapWindows();
}

TEST_F(MapMgrTest, TheModuleLoadInstallsTheShellsMapService)
{
    // The load step's installer, as ModuleExports runs it.
    BindMapWindows();
    IMapWindowService* service = GetMapWindowService();
    ASSERT_NE(service, nullptr);
    EnterMap(kMapTestMeadowKey);
    EXPECT_EQ(service->GetCurrentMap()->nMapId, kMapTestMeadow);
    service->ShowBigMap(1, nullptr);
    EXPECT_TRUE(service->IsBigMapShown());
    EXPECT_EQ(service->GetShownMap()->nMapId, kMapTestMeadow);
    service->ShowBigMap(0, nullptr);
    UnbindMapWindows();
    EXPECT_EQ(GetMapWindowService(), nullptr);
}

// One contest point as the server sends it, on the mini map's marker and its
// tooltip and in the contest page's point list: one place, one name, one
// occupant and one time left.
TEST_F(MapMgrTest, AContestPointShowsOnePlaceAndEndOnTheMapAndTheContestPage)
{
    WriteLayouts({"DlgSocial_PVPInfo.xml"});
    CMapWireContests contests;
    g_pPVPContestDao = &contests;
    EnterMap(kMapTestMeadowKey);
    constexpr uint32_t kNow = 1700000000;
    m_SystemInfo.m_ServerMs = uint64_t(kNow) * 1000;

    // Point 7 of the meadow, contested from 300 s ago until 90 s from now, at
    // (600, 150); the word no window reads holds another time.
    pvpwire::ContestPoint point;
    point.key = 7;
    point.name = "Watchtower";
    point.mode = 1;
    point.state = PvpContestEntry::kStateContesting;
    point.unread = kNow + 40;
    point.start = kNow - 300;
    point.end = kNow + 90;
    point.mapKey = kMapTestMeadowKey;
    point.x = 600.0f;
    point.z = 150.0f;
    point.occupant = "Red camp";
    pvpwire::SendContestInfo(contests, kMapTestMeadow, point);
    ASSERT_NE(contests.GetCurrentMapScore(7), nullptr);

    Notify(INLMSG_MAP_PVP_POINT_UPDATE, [](IMessageWriter& w) { w.WriteBits(kMapTestMeadowKey, 32); });
    const std::vector<const MapMarker*> markers = MarkersOf(m_pMini, MMT_PVP);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0]->Pos.x, MeadowPoint(600.0f, 150.0f).x);
    EXPECT_EQ(markers[0]->Pos.y, MeadowPoint(600.0f, 150.0f).y);
    auto* tips = dynamic_cast<CHUDRichTips*>(markers[0]->pIcon->GetTips());
    ASSERT_NE(tips, nullptr);
    const std::vector<std::string> lines = tiplines::TipTexts(tips);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Watchtower"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Red camp"), lines.end());
    std::vector<int32_t> timers;
    for (CHUDRichLabelParagraph* paragraph : tips->GetLabel()->GetParagraphs())
        for (CHUDRichLabelElement* element : paragraph->GetElements())
            if (auto* timer = dynamic_cast<CHUDRichLabelTimer*>(element))
                timers.push_back(timer->GetRemaining());
    EXPECT_EQ(timers, std::vector<int32_t>{90});

    auto* host = new CHUDDialog(nullptr, -1, HUD_RECT(0, 0, 600, 460));
    host->SetWindowName("SocialHost");
    ASSERT_TRUE(GetWindowManager()->FindScreen(kScreenWorld)->AddWindow(host));
    host->Show(true);
    auto* page = LoadPanelUi<PanelPVPContestInfo>("DlgSocial_PVPInfo.xml", host);
    ASSERT_NE(page, nullptr);
    page->SelectArea(int32_t(kMapTestMeadow));
    CHUDListView* list = page->GetPointList();
    ASSERT_EQ(list->GetRowCount(), 1);
    const auto cell = [list](int32_t column) {
        auto* label = dynamic_cast<CHUDLabel*>(list->GetItemAt(0, column)->GetWindow());
        return label ? label->GetCaption() : u"<none>";
    };
    EXPECT_EQ(cell(0), u"Watchtower");
    EXPECT_EQ(cell(2), u"Red camp");
    auto* reference = new CHUDTimerLabel(host, -1, HUD_RECT(0, 0, 40, 34));
    reference->SetFormatText(GetHUDString("IDS_NONE"));
    reference->SetTime(90);
    EXPECT_EQ(cell(3), reference->GetCaption());
    g_pPVPContestDao = &m_Contests;
}

} // namespace
