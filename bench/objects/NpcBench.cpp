// The NPCs: one frame of 1,000 NPC updates (idle variation, movement tick,
// animator, component build, next update, view metrics), a third of them
// walking, the rest standing idle, with the heap allocations of a frame;
// and the same with the clock moving as in play.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "CharData.h"
#include "DataTemplate.h"
#include "KyvEngine.h"
#include "ModuleLoad.h"
#include "MoveCommand.h"
#include "Npc.h"
#include "ServerObjectMgr.h"
#include "WorldRecords.h"
#include "iltserver.h"
#include "kyvwin.h"
#include "ltserverobj.h"

// NpcWorld calls these two in this order: the engine's master database is handed over first, then
// ObjectDLLSetup returns the class list that the engine registers.
extern "C" void SetMasterDatabase(CInterfaceDatabase* database);
extern "C" ClassDef** ObjectDLLSetup(int32_t* count, ILTServer* server, int32_t* value);

namespace {

constexpr uint32_t kTemplate = 7001;
constexpr uint32_t kModel = 90;

// Knows one template and one model, joined by iAttachId, so template 7001 leads to attachment 90.
// Any other id answers null. The pointers handed out point into this object, so it has to outlive
// whoever keeps them.
class NpcData : public CDataTemplate {
public:
    NpcData()
    {
        // Zeroed first, so a field not set below reads as zero.
        std::memset(&m_Template, 0, sizeof(m_Template));
        m_Template.nTemplateId = kTemplate;
        m_Template.iAttachId = int32_t(kModel);
        m_Template.fModelRate = 1.0f;
        std::memset(&m_Model, 0, sizeof(m_Model));
        m_Model.nID = kModel;
        std::strcpy(m_Model.szName, "Guard");
    }
    const NpcTemplate* GetNpcTemplate(uint32_t id) const override { return id == kTemplate ? &m_Template : nullptr; }
    const Attachment* GetAttachment(uint32_t id) const override { return id == kModel ? &m_Model : nullptr; }

    NpcTemplate m_Template;
    Attachment m_Model;
};

// Sets up the module, template data, engine classes and manager in the constructor and undoes them
// in the destructor. g_pDataTemplate is global, so worlds that overlap must end in the reverse
// order of their making, or a stale pointer is put back.
class NpcWorld {
public:
    explicit NpcWorld(uint32_t npcs)
    {
        VarnisModuleLoad();
        // Kept so that the destructor can put back whatever was installed before this world.
        m_pSavedData = g_pDataTemplate;
        g_pDataTemplate = &m_Data;
        SetMasterDatabase(m_Engine.GetMasterDatabase());
        CModelDesc model;
        model.m_Animations = {{"stand", 0}, {"walk", 0}, {"run", 0}, {"standby1", 2000}, {"death", 1500}};
        model.m_Dims = LTVector(10.0f, 20.0f, 10.0f);
        m_Engine.RegisterModel("Models\\default.ltb", model);
        int32_t count = 0, value = 0;
        ClassDef** classes = ObjectDLLSetup(&count, m_Engine.GetServer(), &value);
        m_Engine.RegisterObjectClasses(classes, count);
        m_pMgr = std::make_unique<CServerObjectMgr>();
        CHAR_DATA player{};
        // Word 0 of the record carries the same id, 1, that CreateMainPlayer is given.
        player.SetWordAt(0, 1);
        m_pMgr->CreateMainPlayer(1, player);
        for (uint32_t i = 0; i < npcs; ++i) {
            // Widened to 64 bits before the shift, because shifting a 32-bit value by 32 is
            // undefined. The first id is 0x6F00000000000001.
            const uint64_t id = (uint64_t(0x6F000000) << 32) + 1 + i;
            // Rows of 40, 30 units apart: NPC 85 is column 5 of row 2, at x 150 and z 60.
            const float x = float(i % 40) * 30.0f, z = float(i / 40) * 30.0f;
            // Odd indices get kind 3, even ones kind 0. The cast gives null for a missing or
            // different object, which is then left out of m_Npcs, so the count can be below the
            // number asked for.
            auto* npc = dynamic_cast<CNpc*>(m_pMgr->AddNpc(id, Record(id, i % 2 ? 3 : 0, x, z)));
            if (!npc)
                continue;
            npc->SetState(kNpcStateIdle);
            // Indices 0, 3, 6 and so on walk, 334 of 1,000, and they include both kinds. The
            // target is 100,000 units along x, while the grid itself is only 1,170 wide.
            if (i % 3 == 0) {
                CMoveCommand command;
                command.SetMoveType(kMoveNpc);
                command.m_StartPosition = LTVector(x, 0.0f, z);
                command.m_TargetPosition = LTVector(x + 100000.0f, 0.0f, z);
                npc->StartMove(command);
            }
            m_Npcs.push_back(npc);
        }
    }
    ~NpcWorld()
    {
        // These pointers are not owned here, so they are dropped before the manager goes. The
        // classes are released after the manager and before the module is unloaded.
        m_Npcs.clear();
        m_pMgr.reset();
        m_Engine.ReleaseObjectClasses();
        g_pDataTemplate = m_pSavedData;
        VarnisModuleUnload();
    }
    static NpcInfoEntry Record(uint64_t id, uint8_t kind, float x, float z)
    {
        NpcInfoEntry record{};
        record.nObjectId = id;
        record.nTemplateId = kTemplate;
        record.nHp = 100;
        record.nMaxHp = 100;
        // Copies the float's bit pattern with no numeric conversion: 30.0f arrives as 0x41F00000.
        std::memcpy(&record.fPosX, &x, 4);
        std::memcpy(&record.fPosZ, &z, 4);
        record.byState = 2;
        record.byKind = kind;
        return record;
    }

    // Declared ahead of the engine and the manager, so it is destroyed after them.
    NpcData m_Data;
    CDataTemplate* m_pSavedData = nullptr;
    CKyvEngine m_Engine;
    std::unique_ptr<CServerObjectMgr> m_pMgr;
    std::vector<CNpc*> m_Npcs;
};

void BM_NpcsUpdateOneFrame(benchmark::State& state)
{
    // Built before the loop, so the set-up is not timed.
    NpcWorld world(uint32_t(state.range(0)));
    uint64_t allocations = 0;
    for (auto _ : state) {
        kyvbench::CAllocationScope scope;
        for (CNpc* npc : world.m_Npcs)
            benchmark::DoNotOptimize(npc->OnUpdate());
        allocations += scope.Count();
    }
    state.counters["npcs"] = double(world.m_Npcs.size());
    // Already divided by the frames, so the counter needs no averaging flag: 600 allocations over
    // 200 frames show as 3.
    state.counters["allocations/frame"] = benchmark::Counter(double(allocations) / double(state.iterations()));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(world.m_Npcs.size()));
}
BENCHMARK(BM_NpcsUpdateOneFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same frames with the clock moving 60 ms a frame, as in play: idle
// variations come due, keys end and the walkers move on, so the paths that
// only run now and then are counted too.
void BM_NpcsUpdateClockMoving(benchmark::State& state)
{
    // Set before the world is built, so that its objects start on the manual clock.
    KyvClockSetManual(1000, 1700000000000ull);
    {
        NpcWorld world(uint32_t(state.range(0)));
        // The first idle variations and key builds come due at once.
        for (int frame = 0; frame < 10; ++frame) {
            KyvClockAdvance(60);
            for (CNpc* npc : world.m_Npcs)
                npc->OnUpdate();
        }
        uint64_t allocations = 0;
        for (auto _ : state) {
            // Moved before the scope opens, so only the NPC updates fall within the count.
            KyvClockAdvance(60);
            kyvbench::CAllocationScope scope;
            for (CNpc* npc : world.m_Npcs)
                benchmark::DoNotOptimize(npc->OnUpdate());
            allocations += scope.Count();
        }
        state.counters["allocations/frame"] =
            benchmark::Counter(double(allocations) / double(state.iterations()));
        state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(world.m_Npcs.size()));
    }
    // Comes after the inner block, so the world is torn down while the clock is still manual.
    KyvClockSetReal();
}
BENCHMARK(BM_NpcsUpdateClockMoving)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
