// The overhead name plates' costs: one frame of plates over 300 players,
// 500 NPCs and 200 dropped items in front of the camera, with the heap
// allocations a frame makes; and 1,000 chat lines through AddBubble.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>

#include <DataRecords.h>
#include <ItemRecords.h>
#include <WorldRecords.h>

#include "AllocationCounter.h"
#include "CameraMgr.h"
#include "CharData.h"
#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
#include "ClientObjectRegistry.h"
#include "DataTemplate.h"
#include "HUDDrawBatcher.h"
#include "HUDLibrary.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HeadGUIMgr.h"
#include "HudTestBed.h"
#include "InlMsg.h"
#include "ModuleBinding.h"
#include "ProductStyles.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltmessage.h"

namespace {

// Measures the name plates of a large crowd and the intake of chat bubbles. CPlateScene boots the
// bed, publishes m_Crowd and m_Data through the global pointers, sets up the world screen and
// camera, and starts HeadGUIMgr. Populate creates the objects, announces them to m_Registry and
// stores their records here under the same ids, which is how a plate finds its name. Lookups of
// unknown ids return null, and the local player is absent. Only the plate benchmark populates the
// scene.
class CCrowd final : public CServerObjectMgr {
public:
    std::map<uint64_t, CHAR_DATA> m_Players;
    std::map<uint64_t, NpcInfoEntry> m_Npcs;
    std::map<uint64_t, ItemEntry> m_Items;
    const CHAR_DATA* GetPlayerCharData() override { return nullptr; }
    const CHAR_DATA* GetOtherPlayerCharData(uint64_t id) override
    {
        auto it = m_Players.find(id);
        return it == m_Players.end() ? nullptr : &it->second;
    }
    const CHAR_DATA* GetCharData(uint64_t id) override { return GetOtherPlayerCharData(id); }
    const NpcInfoEntry* GetNpcData(uint64_t id) override
    {
        auto it = m_Npcs.find(id);
        return it == m_Npcs.end() ? nullptr : &it->second;
    }
    const ItemEntry* GetSceneItemData(uint64_t id) override
    {
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : &it->second;
    }
};

// Knows a single template, id 1, which the dropped items share; other ids give null.
class CCrowdData final : public CDataTemplate {
public:
    ItemTemplate m_Item{};
    const ItemTemplate* GetItemTemplate(uint32_t id) const override { return id == 1 ? &m_Item : nullptr; }
};

// The bed with the product's styles and strings, the module bound to its
// engine, a camera at the origin looking down +z and the world screen.
class CPlateScene {
public:
    CPlateScene() : m_Bed(NoBoot())
    {
        m_bReady = guibench::BootOnProductStyles(m_Bed);
        m_Bed.Engine().SetDrawRecording(false);
        QuenloModuleLoad();
        BindMasterDatabase(m_Bed.Engine().GetMasterDatabase());
        CheckEngineInterfaces();
        g_pServerObjectMgr = &m_Crowd;
        g_pDataTemplate = &m_Data;
        std::strcpy(m_Data.m_Item.szName, "Iron ore");
        auto* world = new CHUDScreen(kScreenWorld, "ScreenWorld");
        GetWindowManager()->AddScreen(world);
        GetWindowManager()->SetActiveScreen(kScreenWorld);
        CCameraMgr::GetInstance()->CreateMainCamera();
        HOBJECT camera = CCameraMgr::GetInstance()->GetCameraObject();
        const LTVector origin(0, 0, 0);
        g_pLTClient->SetObjectPos(camera, &origin);
        // Pi / 2 for both angles, a view 90 degrees wide and 90 high.
        g_pLTClient->SetCameraFOV(camera, 1.5707964f, 1.5707964f);
        HeadGUIMgr::GetInstance()->Init();
        // Set after Init, so these values hold whatever Init leaves in the two switches.
        HeadGUIMgr::GetInstance()->m_bShowNpcHP = false;
        HeadGUIMgr::GetInstance()->m_bShowPlayerHP = 0;
    }
    // The plates and cameras are ended and the registry is emptied while the engine module is
    // still loaded. The data pointers are cleared last, with the records still alive.
    ~CPlateScene()
    {
        HeadGUIMgr::GetInstance()->Term();
        CCameraMgr::GetInstance()->DestroyCameras();
        m_Registry.Clear();
        ShutdownHUDLibrary();
        QuenloModuleUnload();
        g_pServerObjectMgr = nullptr;
        g_pDataTemplate = nullptr;
    }

    // Objects spread over a field 200 to 3,000 units ahead.
    void Populate(int players, int npcs, int items)
    {
        // Shared by the three loops below, so ids run on across the kinds: with 300, 500 and 200
        // objects, players get 1 to 300, NPCs 301 to 800 and items 801 to 1000.
        uint64_t id = 1;
        auto place = [&](uint32_t kinds, int index) {
            // Spreads objects by remainders: x from -1200 to 1140, y from 0 to 60, z from 200 to
            // 2888. Index 45 gives x -900, y 30, z 1460. Each kind counts from 0 again, so player
            // 0, NPC 0 and item 0 stand on the same spot.
            const LTVector at(float((index % 40) - 20) * 60.0f, float(index % 7) * 10.0f,
                              200.0f + float(index % 97) * 28.0f);
            HOBJECT object = m_Bed.Engine().CreateTestObject("crowd");
            g_pLTClient->SetObjectPos(object, &at);
            uint32_t flags = 0;
            // The present flags are read first and bit 0 is added to them, so the other bits are
            // passed back as they were.
            g_pLTCommon->GetObjectFlags(object, 0, &flags);
            g_pLTCommon->SetObjectFlags(object, 0, flags | 1, 1);
            Announce(id, object, kinds);
            // Gives the caller the id just announced, then moves on; the loops use it as the key
            // of the new record.
            return id++;
        };
        for (int i = 0; i < players; ++i) {
            CHAR_DATA& data = m_Crowd.m_Players[place(CClientObjectRegistry::kOtherPlayer, i)];
            // Name and guild are written at byte offsets 16 and 252 of the record, with room for
            // 64 and 36 bytes. These numbers depend on the layout of CHAR_DATA and have to change
            // with it.
            std::snprintf(reinterpret_cast<char*>(&data) + 16, 64, "Player%d", i);
            // Twelve guild names shared in turn, so 300 players make 25 to a guild.
            std::snprintf(reinterpret_cast<char*>(&data) + 252, 36, "Guild%d", i % 12);
        }
        for (int i = 0; i < npcs; ++i) {
            NpcInfoEntry& npc = m_Crowd.m_Npcs[place(CClientObjectRegistry::kNpc, i)];
            std::snprintf(npc.szName, sizeof(npc.szName), "Wolf%d", i);
            npc.byKind = 3;
        }
        for (int i = 0; i < items; ++i) {
            ItemEntry& item = m_Crowd.m_Items[place(CClientObjectRegistry::kDroppedItem, i)];
            item.nTemplateId = 1;
            // Stack sizes go 1, 2, 3 and round again, so both single items and stacks are drawn.
            item.nStackCount = uint32_t(1 + i % 3);
        }
    }

    // The product's styles loaded: the plates' fonts and colours.
    bool Ready(benchmark::State& state) const
    {
        if (!m_bReady)
            state.SkipWithError("the product's styles did not load");
        return m_bReady;
    }

    bool m_bReady = false;
    CHudTestBed m_Bed;
    CCrowd m_Crowd;
    CCrowdData m_Data;
    CClientObjectRegistry m_Registry;

private:
    static CHudTestBed::Options NoBoot()
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
    // Tells the registry about an object through the same add event the world uses, with id,
    // object and kind bits in that order. Reader and writer are each referenced once and released
    // once here.
    void Announce(uint64_t id, HOBJECT object, uint32_t kinds)
    {
        IMessageWriter* writer = nullptr;
        m_Bed.Engine().GetCommon()->CreateMessage(&writer);
        writer->AddRef();
        writer->WriteBits64(id, 64);
        writer->WriteObject(object);
        writer->WriteBits(kinds, 32);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        m_Registry.OnEvent(INLMSG_WORLD_OBJECT_ADD, reader);
        reader->Release();
        writer->Release();
    }
};

void BM_DrawPlates(benchmark::State& state)
{
    CPlateScene scene;
    if (!scene.Ready(state))
        return;
    scene.Populate(300, 500, 200);
    HeadGUIMgr* plates = HeadGUIMgr::GetInstance();
    plates->Draw(); // the reused lists grow once
    GetDrawBatcher()->Flush();
    uint64_t allocations = 0;
    for (auto _ : state) {
        // A new scope for each frame, read after the flush, so the count covers both drawing the
        // plates and sending the batches.
        kyvbench::CAllocationScope scope;
        plates->Draw();
        GetDrawBatcher()->Flush();
        allocations += scope.Count();
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}
BENCHMARK(BM_DrawPlates)->Unit(benchmark::kMillisecond);

void BM_AddBubbles(benchmark::State& state)
{
    CPlateScene scene;
    if (!scene.Ready(state))
        return;
    HeadGUIMgr* plates = HeadGUIMgr::GetInstance();
    // Built before the loop, so joining the strings is not part of the measured time.
    std::vector<std::string> lines;
    for (int i = 0; i < 1000; ++i)
        lines.push_back("<Content><Paragraph><String>Line " + std::to_string(i) +
                        " of the market chatter</String></Paragraph></Content>");
    for (auto _ : state) {
        // Spreads the lines over ids 0 to 99, ten for each, so the later lines of a pass meet an
        // id that already had one.
        for (int i = 0; i < 1000; ++i)
            plates->AddBubble(uint64_t(i % 100), 0x2, lines[size_t(i)].c_str());
        // Clearing is timed too, and lets the next pass begin without bubbles from this one.
        plates->ClearBubbles();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_AddBubbles)->Unit(benchmark::kMillisecond);

} // namespace
