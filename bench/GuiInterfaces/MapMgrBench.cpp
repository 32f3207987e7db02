// The map manager switching maps: the player's map (the mini map) and the
// big map's map go back and forth between two maps of 300 fixed NPCs each,
// every switch removing the old markers and placing the new ones on both
// map controls. And the player's frame: the self marker, the centre and the
// automatic path of 1,000 points trimmed on both maps while the player
// walks.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "AllocationCounter.h"
#include "CMapMgr.h"
#include "DataTemplate.h"
#include "DialogFactory.h"
#include "DlgBigMap.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"
#include "InlMsg.h"
#include "MapBenchSupport.h"
#include "MiscSpec.h"
#include "PlayerController.h"
#include "SpecPointers.h"
#include "DlgMiniMap.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltmessage.h"

namespace {

// Drives the CMapMgr singleton against two loaded map windows and an in-memory data table,
// counting heap allocations inside the timed passes. CMapBenchScene boots the bed, fills the
// table, publishes it through g_pDataTemplate and loads the windows; each benchmark then feeds the
// manager map switches, or an automatic path followed by self updates. The order matters: styles
// and layouts are written before the boot, and the table is published before the windows load.
constexpr int32_t kMapBenchNpcs = 300;
constexpr int32_t kMapBenchPictureA = 5101;
constexpr int32_t kMapBenchPictureB = 5102;
constexpr int32_t kMapBenchIcon = 2062;

class CMapBenchData final : public CDataTemplate {
public:
    MapData m_Maps[2]{};
    std::vector<MapNpcTemplate> m_Npcs;

    // Once the scene has filled the array the ids are 10 and 11; an id that matches neither gives
    // null.
    const MapData* GetMapData(uint32_t id) const override
    {
        for (const MapData& map : m_Maps)
            if (map.nMapId == id)
                return &map;
        return nullptr;
    }
    // The cursor holds the index of the last match and the search starts one past it, so -1 begins
    // at entry 0. Map 10 owns entries 0 to 299 and map 11 owns 300 to 599: a search for 11 from -1
    // returns entry 300 and leaves the cursor at 300. When nothing is left the result is null and
    // the cursor keeps its value. The pointer refers into m_Npcs, so the vector must not grow
    // while a caller holds one.
    const MapNpcTemplate* FindNextMapNpc(uint32_t mapId, int32_t* cursor) const override
    {
        for (size_t i = size_t(*cursor + 1); i < m_Npcs.size(); ++i)
            if (m_Npcs[i].nMapID == mapId) {
                *cursor = int32_t(i);
                return &m_Npcs[i];
            }
        return nullptr;
    }
};

// The automatic path the server walks the player along.
class CMapBenchMisc final : public CMiscSpec {
public:
    std::vector<LTVector> m_Path;
    const std::vector<LTVector>& GetPlayerPath() override { return m_Path; }
};

class CMapBenchScene {
public:
    CMapBenchScene() : m_Bed(mapbench::NoBoot())
    {
        const std::string white = "HUD\\Textures\\white.png";
        // These ids are the ones the maps' image_id and the NPCs' nFlagImage refer to below, so
        // the styles have to be in the sheet before BootMapBed boots the bed.
        m_Bed.AppendToSheet("HUD/BGStyle.xml", HudFixtures::BGStyle(kMapBenchPictureA, white, 512, 512, true) +
                                                   HudFixtures::BGStyle(kMapBenchPictureB, white, 512, 512, true) +
                                                   HudFixtures::BGStyle(kMapBenchIcon, white, 8, 8));
        mapbench::CopyHudDataFiles(m_Bed,
                                   {"DlgBigMap.xml", "DlgBigMap_Set.xml", "DlgBigMap_PVPInfo.xml", "DlgBigMap.lua"});
        mapbench::CopyHudDataFiles(m_Bed, mapbench::kMiniMapFiles);
        CHUDScreen* world = mapbench::BootMapBed(m_Bed);
        for (int32_t i = 0; i < 2; ++i) {
            MapData& map = m_Data.m_Maps[i];
            map.nMapId = uint32_t(10 + i);
            std::strcpy(map.szName, i ? "East" : "West");
            map.fRealAxisX = 5000.0f;
            map.fRealAxisY = 5000.0f;
            map.image_id = i ? kMapBenchPictureB : kMapBenchPictureA;
            for (int32_t n = 0; n < kMapBenchNpcs; ++n) {
                MapNpcTemplate npc{};
                npc.nMapID = map.nMapId;
                npc.nType = MMT_FUNNPC;
                npc.nFlagImage = kMapBenchIcon;
                // Both coordinates stay inside the 5000 by 5000 axes. X reaches 4784 at n = 299
                // without wrapping, while Z wraps: n = 136 gives 5032, which becomes 32.
                npc.fPosX = float(n * 16 % 5000);
                npc.fPosZ = float(n * 37 % 5000);
                std::strcpy(npc.szName, "Vendor");
                std::strcpy(npc.szTitle, "Provisions");
                m_Data.m_Npcs.push_back(npc);
            }
        }
        g_pDataTemplate = &m_Data;
        auto* big = new CHUDScreen(kScreenBigMap, "ScreenBigMap");
        GetWindowManager()->AddScreen(big);
        m_pBig = LoadUi<DlgBigMap>("DlgBigMap.xml", big);
        m_pMini = LoadUi<DlgMiniMap>("DlgMiniMap.xml", world);
    }
    ~CMapBenchScene()
    {
        // The manager goes first, while the windows it works on still exist. The data pointer is
        // cleared last, so the table can still be reached during the shutdown.
        CMapMgr::DestroyInstance();
        mapbench::ShutdownMapBed();
        g_pDataTemplate = nullptr;
    }
    // The benchmarks ask this before they touch a window; the window pointers are tested first so
    // that GetMap is not called on null.
    bool Loaded() const { return m_pBig && m_pMini && m_pBig->GetMap() && m_pMini->GetMap(); }

    // Declared first, so the bed is built before the data and destroyed after it, once the
    // destructor's body has shut the library down.
    CHudTestBed m_Bed;
    CMapBenchData m_Data;
    DlgBigMap* m_pBig = nullptr;
    DlgMiniMap* m_pMini = nullptr;
};

void BM_MapSwitchWith300NpcsOnBothMaps(benchmark::State& state)
{
    CMapBenchScene scene;
    if (!scene.Loaded()) {
        state.SkipWithError("a map window did not load");
        return;
    }
    CMapMgr* maps = CMapMgr::GetInstance();
    // Both maps once, so that every NPC has its entry.
    for (const MapData& map : scene.m_Data.m_Maps) {
        // The second argument differs per map as well: 1000010 for map 10 and 1000011 for map 11.
        maps->SetCurrentMap(map, 1000000 + map.nMapId);
        maps->ShowMap(&map);
    }
    uint64_t allocations = 0;
    // The warm-up above ends on m_Maps[1], so starting at 0 makes the first timed pass a real
    // change of map too.
    int32_t which = 0;
    for (auto _ : state) {
        const MapData& map = scene.m_Data.m_Maps[which];
        which ^= 1;
        // Opened after the map is picked, so the count covers just the two manager calls.
        kyvbench::CAllocationScope scope;
        maps->SetCurrentMap(map, 1000000 + map.nMapId);
        maps->ShowMap(&map);
        allocations += scope.Count();
    }
    state.counters["markers"] = double(scene.m_pMini->GetMap()->GetMarkers().size() +
                                       scene.m_pBig->GetMap()->GetMarkers().size());
    state.counters["allocations/switch"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}
BENCHMARK(BM_MapSwitchWith300NpcsOnBothMaps)->Unit(benchmark::kMillisecond);

void BM_MapSelfUpdateAlongA1000PointPath(benchmark::State& state)
{
    CMapBenchScene scene;
    if (!scene.Loaded()) {
        state.SkipWithError("a map window did not load");
        return;
    }
    CMapBenchMisc misc;
    // X runs from 100 to 4096. Z climbs by 7 a point and wraps below 4900: i = 685 gives 4895 and
    // i = 686 gives 102.
    for (int32_t i = 0; i < 1000; ++i)
        misc.m_Path.emplace_back(float(100 + i * 4), 0.0f, float(100 + (i * 7) % 4800));
    // Set before the response is sent, because the message carries a single bit and none of the
    // path's points.
    g_pMiscSpec = &misc;
    HOBJECT self = scene.m_Bed.Engine().CreateTestObject("self");
    CPlayerController::GetInstance()->BindObject(self);
    CMapMgr* maps = CMapMgr::GetInstance();
    const MapData& map = scene.m_Data.m_Maps[0];
    maps->SetCurrentMap(map, 1000000 + map.nMapId);
    maps->ShowMap(&map);
    IMessageWriter* writer = nullptr;
    scene.m_Bed.Engine().GetCommon()->CreateMessage(&writer);
    // The references taken on the writer and the reader are given back right after OnEvent, so the
    // loop holds no message.
    writer->AddRef();
    writer->WriteBits(1, 1);
    IMessageReader* reader = writer->CreateReader();
    reader->AddRef();
    maps->OnEvent(INLMSG_AUTOPATH_RESPONSE, reader);
    reader->Release();
    writer->Release();
    // Without an active path the loop would time an update with no route to trim, so the run is
    // reported as an error instead.
    if (!maps->IsAutoPathActive()) {
        state.SkipWithError("the automatic path did not start");
        return;
    }
    // A step of 50 units moves the self marker every frame.
    const LTVector steps[2] = {LTVector(1000.0f, 0.0f, 1000.0f), LTVector(1050.0f, 0.0f, 1000.0f)};
    int32_t which = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        // The move is inside the timed region but ahead of the scope, so its allocations are not
        // counted.
        g_pLTClient->SetObjectPos(self, &steps[which]);
        which ^= 1;
        kyvbench::CAllocationScope scope;
        maps->UpdateSelf();
        allocations += scope.Count();
    }
    state.counters["route"] = double(scene.m_pMini->GetMap()->GetRoute().size());
    state.counters["allocations/frame"] = benchmark::Counter(double(allocations) / double(state.iterations()));
    // misc is a local declared after scene and dies before it, so the global must let go of it
    // before the scene's destructor takes the manager down.
    CPlayerController::GetInstance()->BindObject(nullptr);
    g_pMiscSpec = nullptr;
}
BENCHMARK(BM_MapSelfUpdateAlongA1000PointPath);

} // namespace
