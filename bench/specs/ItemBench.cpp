// The item spec's per-frame countdown over full containers (every item
// time-limited, a second gathered on every frame so the lifetime pass runs
// each time), and the handling of a full container content as the server
// sends it on entering the world.
#include "ItemBlockMessages.h"
#include "ItemDAO.h"
#include "MessageCodec.h"
#include "PacketBuffer.h"
#include "SpecDispatcher.h"
#include "WorldRecords.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Slots 0 to 254, which still fit the 8-bit bySlot of an item.
constexpr uint16_t kBagSlots = 255;
constexpr uint32_t kCooldownGroups = 64;

// The content of a container with every slot filled.
CPacketBuffer* FullInventory(uint16_t container, uint16_t slots)
{
    auto* buffer = new CPacketBuffer();
    // The 8 bytes past the header are the four 16-bit fields written first: container, slots
    // twice, and a zero.
    buffer->InitForSend(PACKET_HEADER_SIZE + 8 + int32_t(slots * sizeof(ItemBlock)), CharInventoryInfoMessage::kId, 0);
    Codec::PutFields(*buffer, container, slots, slots, uint16_t(0));
    for (uint16_t slot = 0; slot < slots; ++slot) {
        ItemBlock item{};
        item.nTemplateId = 100000 + slot;
        item.byContainer = uint8_t(container);
        item.bySlot = uint8_t(slot);
        item.nStackCount = 1;
        item.nLifetime = 1 << 30;
        Codec::PutFields(*buffer, item);
    }
    // Stored after the last item, when the length is final; the read position then moves past the
    // header to the container field.
    StoreLE16(buffer->GetData() + PACKET_HDR_SIZE, uint16_t(buffer->GetLength()));
    buffer->Rewind();
    buffer->Skip(PACKET_HEADER_SIZE);
    return buffer;
}

void Deliver(CItemDAO& items, CPacketBuffer* buffer)
{
    // A refused buffer is still ours to free; an accepted one must not be touched again.
    if (!items.OnRawPacket(CharInventoryInfoMessage::kId, buffer))
        CPacketBuffer::Free(buffer);
}

void BM_TickTimersOverFullContainers(benchmark::State& state)
{
    {
        CItemDAO items;
        // Four containers of 255 items each put 1,020 time-limited items under the countdown.
        for (uint16_t container : {1, 2, 4, 24})
            Deliver(items, FullInventory(container, kBagSlots));
        for (uint32_t group = 1; group <= kCooldownGroups; ++group) {
            CoolInfoEntry record{};
            record.nValue = group;
            // Times of 2^40 are meant to outlast the run, so the number of cool-downs walked stays
            // the same on every tick.
            record.nTimes = {0, uint64_t(1) << 40, uint64_t(1) << 40};
            items.SetItemCooldown(record);
        }
        for (auto _ : state)
            items.TickTimers(1.0f);
        // A group that had expired and been dropped would make later ticks cheaper, so a changed
        // count voids the result.
        if (items.GetCooldowns().size() != kCooldownGroups)
            state.SkipWithError("a cool-down ran out");
        state.SetItemsProcessed(int64_t(state.iterations()) * (4 * kBagSlots + 24));
    }
    DestroySpecDispatcher();
}
BENCHMARK(BM_TickTimersOverFullContainers)->Unit(benchmark::kMicrosecond);

void BM_FullInventoryHandled(benchmark::State& state)
{
    {
        // One spec serves every iteration: the first delivery fills an empty container, later ones
        // bring the same 255 slots to a full one.
        CItemDAO items;
        for (auto _ : state) {
            state.PauseTiming();
            CPacketBuffer* buffer = FullInventory(2, kBagSlots);
            state.ResumeTiming();
            Deliver(items, buffer);
        }
        // Slot 254 is the last one written, so finding it shows that the content was read to its
        // end.
        if (!items.GetItem(2, kBagSlots - 1))
            state.SkipWithError("the bag was not filled");
        state.SetItemsProcessed(int64_t(state.iterations()) * kBagSlots);
    }
    DestroySpecDispatcher();
}
BENCHMARK(BM_FullInventoryHandled)->Unit(benchmark::kMicrosecond);

} // namespace
