// The object manager: one frame's update with 300 other players, 500 adds
// of other players, and the character record's masked update with a full
// and a sparse mask.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "DataUpdateMessages.h"
#include "KyvEngine.h"
#include "ModuleLoad.h"
#include "PacketBuffer.h"
#include "ServerObjectMgr.h"
#include "UpdateNotifier.h"
#include "iltserver.h"
#include "ltserverobj.h"

extern "C" void SetMasterDatabase(CInterfaceDatabase* database);
extern "C" ClassDef** ObjectDLLSetup(int32_t* count, ILTServer* server, int32_t* value);

namespace {

class ObjectWorld {
public:
    ObjectWorld()
    {
        VarnisModuleLoad();
        SetMasterDatabase(m_Engine.GetMasterDatabase());
        int32_t count = 0, value = 0;
        ClassDef** classes = ObjectDLLSetup(&count, m_Engine.GetServer(), &value);
        m_Engine.RegisterObjectClasses(classes, count);
        m_pMgr = std::make_unique<CServerObjectMgr>();
    }
    ~ObjectWorld()
    {
        m_pMgr.reset();
        m_Engine.ReleaseObjectClasses();
        VarnisModuleUnload();
    }
    static CHAR_DATA Record(uint32_t charId, float x)
    {
        CHAR_DATA record{};
        record.SetWord(0, charId);
        uint32_t bits;
        std::memcpy(&bits, &x, 4);
        record.SetWord(43, bits);
        return record;
    }

    CKyvEngine m_Engine;
    std::unique_ptr<CServerObjectMgr> m_pMgr;
};

// A masked update of the character record: every 'step'-th word set.
std::unique_ptr<DataUpdateMessage> MaskedUpdate(uint32_t step)
{
    std::vector<uint8_t> payload(8, 0);
    const uint16_t bits = 332;
    std::vector<uint8_t> mask(DataUpdateMessage::MaskBytes(bits));
    std::vector<uint32_t> values;
    for (uint32_t word = 0; word < bits; word += step) {
        mask[word / 8] |= uint8_t(1u << (word % 8));
        values.push_back(word * 3);
    }
    payload.push_back(uint8_t(bits));
    payload.push_back(uint8_t(bits >> 8));
    payload.push_back(uint8_t(values.size()));
    payload.push_back(uint8_t(values.size() >> 8));
    payload.insert(payload.end(), mask.begin(), mask.end());
    for (uint32_t value : values)
        for (int i = 0; i < 4; ++i)
            payload.push_back(uint8_t(value >> (8 * i)));
    payload.push_back(0);
    payload.push_back(0);
    PacketBlock* block = CPacketBuffer::AllocBlock(int32_t(16 + payload.size()));
    std::memset(block->Data(), 0, 16);
    const uint16_t length = uint16_t(16 + payload.size());
    block->Data()[0] = uint8_t(length);
    block->Data()[1] = uint8_t(length >> 8);
    block->Data()[2] = uint8_t(DataUpdateMessage::kId);
    block->Data()[3] = uint8_t(DataUpdateMessage::kId >> 8);
    std::memcpy(block->Data() + 16, payload.data(), payload.size());
    block->nLength = int32_t(length);
    return std::make_unique<DataUpdateMessage>(CPacketBuffer::AttachBlock(block, 0));
}

void BM_UpdateWithOtherPlayers(benchmark::State& state)
{
    ObjectWorld world;
    for (uint32_t i = 0; i < 300; ++i)
        world.m_pMgr->AddOtherPlayer(1000 + i, ObjectWorld::Record(1000 + i, float(i)));
    for (auto _ : state)
        world.m_pMgr->Update();
}
BENCHMARK(BM_UpdateWithOtherPlayers);

void BM_AddOtherPlayers(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<ObjectWorld>();
        state.ResumeTiming();
        for (uint32_t i = 0; i < 500; ++i)
            world->m_pMgr->AddOtherPlayer(1000 + i, ObjectWorld::Record(1000 + i, float(i)));
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddOtherPlayers)->Unit(benchmark::kMicrosecond);

void BM_MaskedCharDataUpdate(benchmark::State& state)
{
    const std::unique_ptr<DataUpdateMessage> update = MaskedUpdate(uint32_t(state.range(0)));
    CHAR_DATA record{};
    const uint32_t* fields = GetCharDataFieldTable();
    for (auto _ : state) {
        CharDataUpdateNotifier notifier(
            record, fields, kCharDataFieldCount,
            [](const CHAR_DATA&, const CHAR_DATA&, uint32_t word, void*) { benchmark::DoNotOptimize(word); },
            nullptr);
        benchmark::DoNotOptimize(ApplyMaskedUpdate(*update, &record, CHAR_DATA::kWordCount, &notifier));
    }
}
// Every word, and one word in forty.
BENCHMARK(BM_MaskedCharDataUpdate)->Arg(1)->Arg(40);

} // namespace
