// The movement spec's per-frame update over 1,000 moving objects with ten
// queued moves each: once with every move due and played, once with every
// object refusing its next move (the walk over the table alone).
#include "GameObjectBase.h"
#include "MessageCodec.h"
#include "MovementMessages.h"
#include "MovementSpec.h"
#include "PacketBuffer.h"
#include "ServerObjectMgr.h"
#include "SpecDispatcher.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr uint32_t kObjects = 1000;
constexpr uint32_t kMovesEach = 10;

struct Mover : CGameObjectBase {
    // The answer decides whether a queued move goes ahead: 1 lets it start, 0 refuses it.
    int32_t OnObjectMessageId(uint32_t, HOBJECT, IMessageReader*) override { return answer; }
    int32_t StartMove(const CMoveCommand& command) override
    {
        // Keeps the compiler from dropping the command, which nothing else here uses.
        benchmark::DoNotOptimize(&command);
        return 1;
    }
    int32_t answer = 1;
};

struct Movers : CServerObjectMgr {
    Movers() : objects(kObjects) {}
    CGameObjectBase* FindGameObject(uint64_t id) override
    {
        // Ids count from 1, matching Fill: id 1000 gives objects[999], and 0 gives null.
        return id >= 1 && id <= kObjects ? &objects[id - 1] : nullptr;
    }
    std::vector<Mover> objects;
};

// Another player's move forward, due at once.
void Report(CMovementSpec& movement, uint64_t id)
{
    auto* buffer = new CPacketBuffer();
    buffer->InitForSend(PACKET_HEADER_SIZE + 64, NotifyMoveForward::kId, 0);
    // The fields take 40 bytes (a 64-bit id, six floats and a 64-bit zero), within the 64
    // reserved.
    Codec::PutFields(*buffer, id, 0.0f, 0.0f, 0.0f, 3.0f, 0.0f, 4.0f, uint64_t(0));
    buffer->Rewind();
    buffer->Skip(PACKET_HEADER_SIZE);
    movement.OnRawPacket(NotifyMoveForward::kId, buffer);
}

void Fill(CMovementSpec& movement)
{
    // One move for every object per pass, so the reports of different objects interleave and each
    // queue grows evenly to ten, 10,000 moves in all.
    for (uint32_t move = 0; move < kMovesEach; ++move)
        for (uint64_t id = 1; id <= kObjects; ++id)
            Report(movement, id);
}

void BM_UpdatePlaysEveryQueuedMove(benchmark::State& state)
{
    Movers movers;
    {
        CMovementSpec movement;
        for (auto _ : state) {
            state.PauseTiming();
            // Playing the moves empties the queues, so they are refilled before each update with
            // the clock stopped.
            Fill(movement);
            state.ResumeTiming();
            movement.Update();
        }
        state.SetItemsProcessed(int64_t(state.iterations()) * kObjects * kMovesEach);
    }
    DestroySpecDispatcher();
}
BENCHMARK(BM_UpdatePlaysEveryQueuedMove)->Unit(benchmark::kMicrosecond);

void BM_UpdateWhileEveryObjectRefuses(benchmark::State& state)
{
    Movers movers;
    // Set before any move is reported, so no object accepts one at any point.
    for (Mover& mover : movers.objects)
        mover.answer = 0;
    {
        CMovementSpec movement;
        // Filled once only: refused moves stay queued, so each update meets the same table.
        Fill(movement);
        for (auto _ : state)
            movement.Update();
        // Counts objects, not moves, since each one stops at its first refused move.
        state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
    }
    DestroySpecDispatcher();
}
BENCHMARK(BM_UpdateWhileEveryObjectRefuses)->Unit(benchmark::kMicrosecond);

} // namespace
