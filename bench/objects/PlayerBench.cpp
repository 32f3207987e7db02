// The players: one frame of 300 other players' updates (movement tick,
// animator, caster, body, next update, buff effects and view metrics), also
// with the clock moving as in play, and the same players taking a changed
// move speed field, each with the heap allocations of a frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "CharData.h"
#include "DataTemplate.h"
#include "KyvEngine.h"
#include "ModuleLoad.h"
#include "OtherPlayer.h"
#include "ServerObjectMgr.h"
#include "iltserver.h"
#include "kyvwin.h"
#include "ltserverobj.h"

extern "C" void SetMasterDatabase(CInterfaceDatabase* database);
extern "C" ClassDef** ObjectDLLSetup(int32_t* count, ILTServer* server, int32_t* value);

namespace {

// Builds the players in an engine of their own. The order matters: the template data is installed
// and the classes registered before the manager makes its first object, and the destructor goes
// back the other way.
class PlayerWorld {
public:
    explicit PlayerWorld(uint32_t players)
    {
        VarnisModuleLoad();
        m_pSavedData = g_pDataTemplate;
        // The plain base class serves as template data here, with no lookups overridden. The
        // previous pointer is restored in the destructor.
        g_pDataTemplate = &m_Data;
        SetMasterDatabase(m_Engine.GetMasterDatabase());
        int32_t count = 0, value = 0;
        ClassDef** classes = ObjectDLLSetup(&count, m_Engine.GetServer(), &value);
        m_Engine.RegisterObjectClasses(classes, count);
        m_pMgr = std::make_unique<CServerObjectMgr>();
        m_pMgr->CreateMainPlayer(1, Record(1, 0.0f));
        for (uint32_t i = 0; i < players; ++i) {
            // Ids start at 1000, clear of the main player's id 1.
            const uint32_t id = 1000 + i;
            // Only x varies, over 30 places 20 units apart, so players 0, 30 and 60 share x 0.
            // With 300 players, ten stand at each place. An object that is missing or of another
            // type is skipped and not counted.
            auto* player = dynamic_cast<COtherPlayer*>(m_pMgr->AddOtherPlayer(id, Record(id, float(i % 30) * 20.0f)));
            if (!player)
                continue;
            player->ApplyCharData();
            m_Players.push_back(player);
        }
    }
    ~PlayerWorld()
    {
        // The list holds borrowed pointers, so it is emptied before the manager is destroyed.
        m_Players.clear();
        m_pMgr.reset();
        m_Engine.ReleaseObjectClasses();
        g_pDataTemplate = m_pSavedData;
        VarnisModuleUnload();
    }
    // Makes a zeroed record with three words set: the id in word 0, the x position in word 43 and
    // 300 in word 310, the field that the move speed benchmark changes.
    static CHAR_DATA Record(uint32_t charId, float x)
    {
        CHAR_DATA record{};
        record.SetWordAt(0, charId);
        uint32_t bits;
        // The record is addressed in 32-bit words, so the float goes in as its bit pattern.
        // Passing x straight to SetWordAt could convert it to a whole number instead.
        std::memcpy(&bits, &x, 4);
        record.SetWordAt(43, bits);
        record.SetWordAt(310, 300);
        return record;
    }

    CDataTemplate m_Data;
    CDataTemplate* m_pSavedData = nullptr;
    CKyvEngine m_Engine;
    std::unique_ptr<CServerObjectMgr> m_pMgr;
    std::vector<COtherPlayer*> m_Players;
};

void BM_OtherPlayersUpdateOneFrame(benchmark::State& state)
{
    PlayerWorld world(uint32_t(state.range(0)));
    uint64_t allocations = 0;
    for (auto _ : state) {
        kyvbench::CAllocationScope scope;
        for (COtherPlayer* player : world.m_Players)
            benchmark::DoNotOptimize(player->OnUpdate());
        // The count is read while the scope is open and summed over the frames, then divided by
        // the iterations below.
        allocations += scope.Count();
    }
    state.counters["players"] = double(world.m_Players.size());
    state.counters["allocations/frame"] = benchmark::Counter(double(allocations) / double(state.iterations()));
    // One item is one player's update, so the reported rate is player updates per second, not
    // frames.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(world.m_Players.size()));
}
BENCHMARK(BM_OtherPlayersUpdateOneFrame)->Arg(300)->Unit(benchmark::kMicrosecond);

// The same frames with the clock moving 60 ms a frame, as in play, so that
// what comes due only now and then (body builds, key ends) is counted too.
void BM_OtherPlayersUpdateClockMoving(benchmark::State& state)
{
    // The manual clock is set before the players exist and given up only after the inner block has
    // destroyed them, so no player sees the switch between clocks.
    KyvClockSetManual(1000, 1700000000000ull);
    {
        PlayerWorld world(uint32_t(state.range(0)));
        // Ten frames, 600 ms of clock time, run uncounted, so that work due at the start does not
        // weigh on the average.
        for (int frame = 0; frame < 10; ++frame) {
            KyvClockAdvance(60);
            for (COtherPlayer* player : world.m_Players)
                player->OnUpdate();
        }
        uint64_t allocations = 0;
        for (auto _ : state) {
            // Advancing the clock is part of the timed loop but stays outside the allocation
            // scope.
            KyvClockAdvance(60);
            kyvbench::CAllocationScope scope;
            for (COtherPlayer* player : world.m_Players)
                benchmark::DoNotOptimize(player->OnUpdate());
            allocations += scope.Count();
        }
        state.counters["allocations/frame"] =
            benchmark::Counter(double(allocations) / double(state.iterations()));
        state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(world.m_Players.size()));
    }
    KyvClockSetReal();
}
BENCHMARK(BM_OtherPlayersUpdateClockMoving)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_OtherPlayersMoveSpeedChange(benchmark::State& state)
{
    PlayerWorld world(uint32_t(state.range(0)));
    // The two records are equal except for word 310, which goes from 300 to 450.
    CHAR_DATA before{}, after{};
    before.SetWordAt(310, 300);
    after.SetWordAt(310, 450);
    uint64_t allocations = 0;
    for (auto _ : state) {
        // Each pass hands over the same pair of records, so the players are told of the same
        // change again and again. The loop itself never rewrites a player's own record.
        kyvbench::CAllocationScope scope;
        for (COtherPlayer* player : world.m_Players)
            player->OnCharDataChanged(before, after, 310);
        allocations += scope.Count();
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(allocations) / double(state.iterations()));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(world.m_Players.size()));
}
BENCHMARK(BM_OtherPlayersMoveSpeedChange)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace
