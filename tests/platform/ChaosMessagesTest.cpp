// The chaos player's draws: the random source is the same on every machine
// for a seed, and the wire layouts the catalogue's tables give (the one
// table of data the host reads) match the message classes: an ordinary
// payload built from each layout is read whole by the class's decoder.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "ChaosMessages.h"
#include "DataUpdateMessages.h"
#include "NetCatalogue.h"
#include "NetWireLayouts.h"
#include "PacketBuffer.h"

namespace {

// The payload as a received message of the id; null when no block is had.
CPacketBuffer* Received(uint16_t id, const std::vector<uint8_t>& payload)
{
    PacketBlock* block = CPacketBuffer::AllocBlock(int32_t(16 + payload.size()));
    if (!block)
        return nullptr;
    std::vector<uint8_t> message(16, 0);
    message[0] = uint8_t((16 + payload.size()) & 0xFF);
    message[1] = uint8_t((16 + payload.size()) >> 8);
    message[2] = uint8_t(id & 0xFF);
    message[3] = uint8_t(id >> 8);
    message.insert(message.end(), payload.begin(), payload.end());
    std::memcpy(block->Data(), message.data(), message.size());
    block->nLength = int32_t(message.size());
    return CPacketBuffer::AttachBlock(block, 0);
}

// The message the decoder makes of the payload, whether it read it whole.
bool DecodesWhole(const NetCatalogueEntry& entry, const std::vector<uint8_t>& payload, bool& valid)
{
    CPacketBuffer* buffer = Received(entry.wId, payload);
    if (!buffer)
        return false;
    PacketBase* decoded = entry.pfnDecode(buffer);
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

// The data updates reach every word of the player's record, and among their
// values are the extremes of integers and floats alike.
TEST(ChaosMessagesTest, DataUpdatesReachEveryWordWithTheExtremesOfIntegersAndFloats)
{
    constexpr size_t kWords = DataUpdateMessage::kFullImageWords;
    CChaosRandom random(7);
    std::set<uint16_t> words;
    std::set<uint32_t> values;
    for (int i = 0; i < 3000; ++i) {
        CPacketBuffer* buffer = Received(1040, BuildChaosDataUpdate(random, 501, 3));
        ASSERT_NE(buffer, nullptr);
        const DataUpdateMessage update(buffer); // takes the buffer
        ASSERT_TRUE(update.IsValid());
        EXPECT_EQ(update.nObjectId, 501u);
        EXPECT_EQ(update.nTarget, 3);
        EXPECT_EQ(update.bFullImage, 0);
        uint32_t record[kWords] = {};
        std::vector<uint16_t> changed;
        EXPECT_EQ(update.Expand(record, kWords, &changed), size_t(update.nValueCount));
        for (uint16_t word : changed) {
            words.insert(word);
            values.insert(record[word]);
        }
    }
    EXPECT_EQ(words.size(), kWords);
    const uint32_t extremes[] = {0x00000000u, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0x7FC00000u, 0xFFC00000u,
                                 0x7F800000u, 0xFF800000u, 0x7F7FFFFFu, 0xFF7FFFFFu, 0x5F000000u, 0x4F000000u};
    for (uint32_t extreme : extremes) {
        EXPECT_EQ(values.count(extreme), 1u) << std::hex << extreme;
    }
}
