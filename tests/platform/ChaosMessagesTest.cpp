// The chaos player's draws: the random source is the same on every machine
// for a seed, and the wire layouts the catalogue's tables give (the one
// table of data the host reads) match the message classes: an ordinary
// payload built from each layout is read whole by the class's decoder.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "ChaosMessages.h"
#include "NetCatalogue.h"
#include "NetWireLayouts.h"
#include "PacketBuffer.h"

namespace {

// The message the decoder makes of the payload, whether it read it whole.
bool DecodesWhole(const NetCatalogueEntry& entry, const std::vector<uint8_t>& payload, bool& valid)
{
    PacketBlock* block = CPacketBuffer::AllocBlock(int32_t(16 + payload.size()));
    if (!block)
        return false;
    std::vector<uint8_t> message(16, 0);
    message[0] = uint8_t((16 + payload.size()) & 0xFF);
    message[1] = uint8_t((16 + payload.size()) >> 8);
    message[2] = uint8_t(entry.wId & 0xFF);
    message[3] = uint8_t(entry.wId >> 8);
    message.insert(message.end(), payload.begin(), payload.end());
    std::memcpy(block->Data(), message.data(), message.size());
    block->nLength = int32_t(message.size());
    PacketBase* decoded = entry.pfnDecode(CPacketBuffer::AttachBlock(block, 0));
    if (!decoded)
        return false;
    valid = decoded->IsValid();
    delete decoded;
    return true;
}

} // namespace

TEST(ChaosMessagesTest, ASeedGivesOneSequenceEverywhere)
{
    // splitmix64's first outputs for the seed 0.
    CChaosRandom random(0);
    EXPECT_EQ(random.Next(), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(random.Next(), 0x6E789E6AA1B965F4ull);
    CChaosRandom again(1234), same(1234);
    for (int i = 0; i < 100; ++i) {
        const CChaosMessage first = DrawChaosMessage(again);
        const CChaosMessage second = DrawChaosMessage(same);
        EXPECT_EQ(first.wId, second.wId);
        EXPECT_EQ(first.payload, second.payload);
    }
}

TEST(ChaosMessagesTest, EveryLayoutMatchesItsMessageClass)
{
    size_t count = 0;
    const NetWireLayout* layouts = ChaosLayouts(count);
    std::set<uint16_t> listed;
    for (size_t i = 0; i < count; ++i) {
        listed.insert(layouts[i].wId);
        if (i > 0) {
            EXPECT_LT(layouts[i - 1].wId, layouts[i].wId);
        }
    }
    // Every class the server sends has its layout, and only those.
    size_t received = 0;
    for (const NetCatalogueEntry& entry : NetCatalogue()) {
        if (!entry.pfnDecode)
            continue;
        ++received;
        SCOPED_TRACE(entry.szClass);
        const NetWireLayout* layout = FindChaosLayout(entry.wId);
        ASSERT_NE(layout, nullptr);
        EXPECT_STREQ(layout->szClass, entry.szClass);
        if (std::strchr(layout->szLayout, '?'))
            continue; // written by hand: the layout does not say
        for (uint64_t seed = 0; seed < 8; ++seed) {
            CChaosRandom random(seed);
            bool valid = false;
            ASSERT_TRUE(DecodesWhole(entry, BuildChaosPayload(layout->szLayout, random, true), valid));
            EXPECT_TRUE(valid) << layout->szLayout << " seed " << seed;
        }
    }
    EXPECT_EQ(received, count);
}

TEST(ChaosMessagesTest, HostileDrawsStayWithinAFrame)
{
    CChaosRandom random(99);
    size_t longest = 0;
    for (int i = 0; i < 2000; ++i)
        longest = std::max(longest, DrawChaosMessage(random).payload.size());
    EXPECT_LE(longest, 12u * 1024u);
    EXPECT_GT(longest, 1000u);
}
