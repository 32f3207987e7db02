// The object manager: one frame's update with 1,000 NPCs and 300 other
// players (with the heap allocations it makes), 500 adds of other players
// among 1,000 NPCs, and the character record's masked update with a full and
// a sparse mask.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "DataRecords.h"
#include "DataTemplate.h"
#include "DataUpdateMessages.h"
#include "KyvEngine.h"
#include "ModuleLoad.h"
#include "PacketBuffer.h"
#include "ServerObjectMgr.h"
#include "UpdateNotifier.h"
#include "WorldRecords.h"
#include "iltserver.h"
#include "ltserverobj.h"

// The object module's entry points, called from the ObjectWorld constructor: the database first,
// then the class list.
extern "C" void SetMasterDatabase(CInterfaceDatabase* database);
extern "C" ClassDef** ObjectDLLSetup(int32_t* count, ILTServer* server, int32_t* value);

namespace {

// One NPC template and its model.
class BenchData : public CDataTemplate {
public:
    // The attachment id in the template has to match the attachment's own id, 90, or the lookup
    // from NPC to model ends in null. The other fields stay zero from their initializers.
    BenchData()
    {
        m_Npc.nTemplateId = 7001;
        m_Npc.iAttachId = 90;
        m_Npc.fModelRate = 1.0f;
        m_Attachment.nID = 90;
    }
    const NpcTemplate* GetNpcTemplate(uint32_t id) const override { return id == 7001 ? &m_Npc : nullptr; }
    const Attachment* GetAttachment(uint32_t id) const override { return id == 90 ? &m_Attachment : nullptr; }

private:
    NpcTemplate m_Npc{};
    Attachment m_Attachment{};
};

// An engine, a manager and template data with no objects in it yet. Each benchmark adds its own,
// so adding can be timed apart from the set-up.
class ObjectWorld {
public:
    ObjectWorld()
    {
        VarnisModuleLoad();
        // The global pointer is borrowed for the life of this world and put back by the
        // destructor.
        m_pSavedData = g_pDataTemplate;
        g_pDataTemplate = &m_Data;
        SetMasterDatabase(m_Engine.GetMasterDatabase());
        int32_t count = 0, value = 0;
        ClassDef** classes = ObjectDLLSetup(&count, m_Engine.GetServer(), &value);
        m_Engine.RegisterObjectClasses(classes, count);
        m_pMgr = std::make_unique<CServerObjectMgr>();
    }
    ~ObjectWorld()
    {
        // The manager goes first, while the engine's classes and the template data are still in
        // place.
        m_pMgr.reset();
        m_Engine.ReleaseObjectClasses();
        g_pDataTemplate = m_pSavedData;
        VarnisModuleUnload();
    }
    // The main player at the origin and 1,000 NPCs around it, one in four a
    // monster, their appearances completed.
    void AddNpcs()
    {
        m_pMgr->CreateMainPlayer(1, Record(1, 0.0f));
        for (uint32_t i = 0; i < 1000; ++i) {
            NpcInfoEntry npc{};
            // The index fills the low half of the id: NPC 5 is 0x6F00000000000005.
            const uint64_t id = 0x6F00000000000000ull + i;
            npc.nObjectId = id;
            npc.nTemplateId = 7001;
            // Rows of 40, 10 units apart: NPC 85 stands at x 50, z 20, and 1,000 of them fill 25
            // rows.
            const float x = float(i % 40) * 10.0f, z = float(i / 40) * 10.0f;
            std::memcpy(&npc.fPosX, &x, 4);
            std::memcpy(&npc.fPosZ, &z, 4);
            npc.byKind = uint8_t(i % 4 == 0 ? 3 : 0);
            m_pMgr->AddNpc(id, npc);
            // Completed straight away, so that this work is not left for the frames that are
            // measured.
            m_pMgr->CompletePendingNpc(id);
        }
    }
    // Only the id in word 0 and the bits of x in word 43 are set; the remaining words are zero.
    static CHAR_DATA Record(uint32_t charId, float x)
    {
        CHAR_DATA record{};
        record.SetWordAt(0, charId);
        uint32_t bits;
        std::memcpy(&bits, &x, 4);
        record.SetWordAt(43, bits);
        return record;
    }

    BenchData m_Data;
    CDataTemplate* m_pSavedData = nullptr;
    CKyvEngine m_Engine;
    std::unique_ptr<CServerObjectMgr> m_pMgr;
};

// A masked update of the character record: every 'step'-th word set.
std::unique_ptr<DataUpdateMessage> MaskedUpdate(uint32_t step)
{
    // The payload is built in the order it is read: eight zero bytes, the number of mask bits, the
    // number of values, the mask, the values and two closing zero bytes.
    std::vector<uint8_t> payload(8, 0);
    const uint16_t bits = 332;
    std::vector<uint8_t> mask(DataUpdateMessage::MaskBytes(bits));
    std::vector<uint32_t> values;
    // The step must be at least 1, since 0 would never leave this loop. Step 1 sets 332 words;
    // step 40 sets 9, from word 0 to word 320.
    for (uint32_t word = 0; word < bits; word += step) {
        // Bits count up from the lowest in each byte: word 13 is bit 5 of byte 1. The values are
        // pushed in the same rising order, which is what ties each one to its bit.
        mask[word / 8] |= uint8_t(1u << (word % 8));
        values.push_back(word * 3);
    }
    // Numbers go low byte first: 332 is 0x014C, sent as 4C 01.
    payload.push_back(uint8_t(bits));
    payload.push_back(uint8_t(bits >> 8));
    payload.push_back(uint8_t(values.size()));
    payload.push_back(uint8_t(values.size() >> 8));
    payload.insert(payload.end(), mask.begin(), mask.end());
    // Four bytes for each value, lowest first. Word 331 carries 993, or 0x3E1, sent as E1 03 00
    // 00.
    for (uint32_t value : values)
        for (int i = 0; i < 4; ++i)
            payload.push_back(uint8_t(value >> (8 * i)));
    payload.push_back(0);
    payload.push_back(0);
    // Room for a 16-byte header and the payload behind it.
    PacketBlock* block = CPacketBuffer::AllocBlock(int32_t(16 + payload.size()));
    std::memset(block->Data(), 0, 16);
    // The length counts the header too, and has to fit in 16 bits. It is written to bytes 0 and 1,
    // the message id to bytes 2 and 3, and the rest of the header stays zero.
    const uint16_t length = uint16_t(16 + payload.size());
    block->Data()[0] = uint8_t(length);
    block->Data()[1] = uint8_t(length >> 8);
    block->Data()[2] = uint8_t(DataUpdateMessage::kId);
    block->Data()[3] = uint8_t(DataUpdateMessage::kId >> 8);
    std::memcpy(block->Data() + 16, payload.data(), payload.size());
    block->nLength = int32_t(length);
    // The block is not released here; it is passed on to AttachBlock, and the message is built
    // from the result.
    return std::make_unique<DataUpdateMessage>(CPacketBuffer::AttachBlock(block, 0));
}

void BM_UpdateWithNpcsAndOtherPlayers(benchmark::State& state)
{
    ObjectWorld world;
    world.AddNpcs();
    // Their appearances completed too, so that the frames measured are the
    // steady state rather than the paced completion of new arrivals.
    for (uint32_t i = 0; i < 300; ++i) {
        // Ids from 1000 up, clear of the main player's id 1, each player one unit further along x.
        world.m_pMgr->AddOtherPlayer(1000 + i, ObjectWorld::Record(1000 + i, float(i)));
        world.m_pMgr->CompletePendingOtherPlayer(1000 + i);
    }
    // The first frame sizes the manager's scratch lists.
    uint64_t firstFrame = 0;
    {
        // Counted apart from the loop, so that its one-off allocations do not raise the average
        // per frame.
        kyvbench::CAllocationScope scope;
        world.m_pMgr->Update();
        firstFrame = scope.Count();
    }
    uint64_t allocations = 0;
    for (auto _ : state) {
        kyvbench::CAllocationScope scope;
        world.m_pMgr->Update();
        allocations += scope.Count();
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(allocations) / double(state.iterations()));
    state.counters["npcs"] = double(world.m_pMgr->GetNpcTable().size());
    state.counters["players"] = double(world.m_pMgr->GetOtherPlayerCount());
    state.counters["first frame allocations"] = double(firstFrame);
    // Pending objects of both sorts added together. Anything above zero means that completions
    // were still outstanding when the frames ended.
    state.counters["pending"] = double(world.m_pMgr->GetPendingCount(true) + world.m_pMgr->GetPendingCount(false));
}
BENCHMARK(BM_UpdateWithNpcsAndOtherPlayers);

void BM_AddOtherPlayersAmongNpcs(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // A new world for each pass, because the same 500 ids are added every time. It is held by
        // pointer so that it can be destroyed while the timer is paused; a local would be torn
        // down after the timer had resumed.
        auto world = std::make_unique<ObjectWorld>();
        world->AddNpcs();
        state.ResumeTiming();
        for (uint32_t i = 0; i < 500; ++i)
            world->m_pMgr->AddOtherPlayer(1000 + i, ObjectWorld::Record(1000 + i, float(i)));
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddOtherPlayersAmongNpcs)->Unit(benchmark::kMicrosecond);

void BM_MaskedCharDataUpdate(benchmark::State& state)
{
    // Built once and applied on each pass, so the cost of making the message is not measured.
    const std::unique_ptr<DataUpdateMessage> update = MaskedUpdate(uint32_t(state.range(0)));
    // Shared by the passes and not cleared between them, so from the second pass on the same
    // values arrive again.
    CHAR_DATA record{};
    const uint32_t* fields = GetCharDataFieldTable();
    for (auto _ : state) {
        // Made anew on each pass, so its construction is part of the measured cost. The callback
        // does no more than keep the word number from being optimized away.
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
