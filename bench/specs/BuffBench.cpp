// The buff spec taking the full buff lists of 500 objects with 20 entries
// each, as the server sends them on entering a crowded area: once into an
// empty table (every list made), once as a refresh of the same buffs.
#include "BuffSpec.h"
#include "CharRecords.h"
#include "DataTemplate.h"
#include "DataUpdateMessages.h"
#include "GameObjectBase.h"
#include "InlMsg.h"
#include "MessageCodec.h"
#include "PacketBuffer.h"
#include "ServerObjectMgr.h"
#include "SpecDispatcher.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint64_t kObjects = 500;
constexpr uint32_t kEntriesEach = 20;

// With 500 objects the ids run from 0x1001 to 0x11F4.
constexpr uint64_t kFirstId = 0x1001;

// The objects the lists belong to.
struct Objects : CServerObjectMgr {
    // The vector gets its full size here and is not resized, so the pointers FindGameObject hands
    // out stay valid as long as this object lives.
    Objects() : objects(kObjects) {}
    CGameObjectBase* FindGameObject(uint64_t id) override
    {
        return id >= kFirstId && id < kFirstId + kObjects ? &objects[id - kFirstId] : nullptr;
    }
    std::vector<CGameObjectBase> objects;
};

// The buffs' templates, without effects or models.
struct Buffs : CDataTemplate {
    Buffs()
    {
        for (BuffTemplate& buff : templates) {
            // The clearing has to come first, as it would wipe the -1 given to iModelId.
            std::memset(static_cast<void*>(&buff), 0, sizeof(buff));
            buff.iModelId = -1;
        }
    }
    const BuffTemplate* GetBuffTemplate(uint32_t id) const override
    {
        // Buff ids count from 1: id 20 gives templates[19], while 0 and 21 give null.
        return id >= 1 && id <= kEntriesEach ? &templates[id - 1] : nullptr;
    }
    BuffTemplate templates[kEntriesEach];
};

// Builds one object's list as if just received: 12 bytes for the 64-bit id and the 32-bit count,
// then 20 entries with buff ids 1 to 20. The caller owns the buffer.
CPacketBuffer* CharBuffs(uint64_t id)
{
    auto* buffer = new CPacketBuffer();
    buffer->InitForSend(PACKET_HEADER_SIZE + 12 + int32_t(kEntriesEach * sizeof(BuffStateEntry)), CharBuffMessage::kId,
                        0);
    Codec::PutFields(*buffer, id, int32_t(kEntriesEach));
    for (uint32_t buff = 1; buff <= kEntriesEach; ++buff) {
        BuffStateEntry entry;
        entry.byValue = 1;
        entry.dwValues[0] = buff;
        entry.dwValues[1] = 60000;
        Codec::PutFields(*buffer, entry);
    }
    // The length goes into the header only after the last field is written. The buffer is then
    // rewound and moved past the header, so the handler reads the object id first.
    StoreLE16(buffer->GetData() + PACKET_HDR_SIZE, uint16_t(buffer->GetLength()));
    buffer->Rewind();
    buffer->Skip(PACKET_HEADER_SIZE);
    return buffer;
}

std::vector<CPacketBuffer*> Messages()
{
    std::vector<CPacketBuffer*> messages;
    for (uint64_t id = 1; id <= kObjects; ++id)
        messages.push_back(CharBuffs(kFirstId - 1 + id));
    return messages;
}

void Deliver(CBuffSpec& buffs, std::vector<CPacketBuffer*>& messages)
{
    // A handler that takes a message owns its buffer from then on.
    for (CPacketBuffer* buffer : messages)
        if (!buffs.OnPacket(INLMSG_CHAR_BUFFS, buffer))
            CPacketBuffer::Free(buffer);
    // Each pointer has by now been taken over by the spec or freed, so none may be used again.
    messages.clear();
}

void BM_CharBuffsIntoAnEmptyTable(benchmark::State& state)
{
    Objects objects;
    Buffs tables;
    g_pDataTemplate = &tables;
    {
        // Lives in an inner scope so that the spec is destroyed before the dispatcher is torn down
        // and the template pointer cleared.
        CBuffSpec buffs;
        for (auto _ : state) {
            state.PauseTiming();
            // Emptying the table and building the 500 messages happen with the clock stopped; only
            // the delivery is timed.
            buffs.Reset();
            std::vector<CPacketBuffer*> messages = Messages();
            state.ResumeTiming();
            Deliver(buffs, messages);
        }
        // Checks the first object's list after the last pass, so a run whose messages were turned
        // down reports an error instead of a speed.
        if (!buffs.GetObjectBuffs(kFirstId) || buffs.GetObjectBuffs(kFirstId)->size() != kEntriesEach)
            state.SkipWithError("the lists were not made");
        state.SetItemsProcessed(int64_t(state.iterations()) * kObjects * kEntriesEach);
    }
    DestroySpecDispatcher();
    g_pDataTemplate = nullptr;
}
BENCHMARK(BM_CharBuffsIntoAnEmptyTable)->Unit(benchmark::kMicrosecond);

void BM_CharBuffsRefreshingEveryBuff(benchmark::State& state)
{
    Objects objects;
    Buffs tables;
    g_pDataTemplate = &tables;
    {
        CBuffSpec buffs;
        std::vector<CPacketBuffer*> first = Messages();
        // Fills the table untimed, so every timed delivery meets buffs it already holds: the same
        // objects and the same ids 1 to 20.
        Deliver(buffs, first);
        for (auto _ : state) {
            state.PauseTiming();
            std::vector<CPacketBuffer*> messages = Messages();
            state.ResumeTiming();
            Deliver(buffs, messages);
        }
        // One item is one buff entry, 500 * 20 = 10,000 per iteration.
        state.SetItemsProcessed(int64_t(state.iterations()) * kObjects * kEntriesEach);
    }
    DestroySpecDispatcher();
    g_pDataTemplate = nullptr;
}
BENCHMARK(BM_CharBuffsRefreshingEveryBuff)->Unit(benchmark::kMicrosecond);

} // namespace
