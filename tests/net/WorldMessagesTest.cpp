// World entry, server line and heartbeat messages, and the character records.
#include "WorldMessages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the bytes from offset 16, where the header ends, up to the buffer's length. The copy
// matters because callers pass temporary messages that are gone before the bytes are compared.
Bytes Payload(const PacketBase& m)
{
    const CPacketBuffer* b = m.GetBuffer();
    return Bytes(b->GetData() + 16, b->GetData() + b->GetLength());
}

// Lays out a packet as it arrives: total length at offset 0, message id at offset 2, both
// little-endian, and the payload from offset 16. A 4-byte payload gives a length of 20.
CPacketBuffer* Received(uint16_t id, const Bytes& payload)
{
    PacketBlock* block = CPacketBuffer::AllocBlock(int32_t(16 + payload.size()));
    // Only four header bytes are written below, so bytes 4 to 15 need a defined value first.
    std::memset(block->Data(), 0, 16);
    StoreLE16(block->Data(), uint16_t(16 + payload.size()));
    StoreLE16(block->Data() + 2, id);
    // An empty vector may return a null data pointer, which memcpy must not be given.
    if (!payload.empty())
        std::memcpy(block->Data() + 16, payload.data(), payload.size());
    block->nLength = int32_t(16 + payload.size());
    return CPacketBuffer::AttachBlock(block, 0);
}

} // namespace

TEST(WorldMessages, SentMessagesOnTheWire)
{
    struct Case {
        const char* name;
        uint16_t id;
        Bytes payload;
        Bytes expected;
    };
    // The payloads are built while the table is filled, so the loop below only compares byte
    // lists. Numbers are little-endian: 4711 is 0x1267 and travels as 67 12 00 00, 5001 is 0x1389
    // and travels as 89 13 00 00. The account has a u16 count of 3 and no terminator.
    const Case cases[] = {
        {"WorldEnterMessage", 29,
         Payload(WorldEnterMessage(0, 0x11, 0x2233, 0xA1B2C3D4, "acc", 0, 0, 0, 0, 0)),
         // u16 0, three u32 0, u16 0 after the account.
         {0x11, 0, 0, 0, 0x33, 0x22, 0, 0, 0xD4, 0xC3, 0xB2, 0xA1, 3, 0, 'a', 'c', 'c',
          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"WorldLogoutMessage", 30, Payload(WorldLogoutMessage(0, 5, 5001)), {5, 0, 0, 0, 0x89, 0x13, 0, 0}},
        {"SystemHeartBeat", 32, Payload(SystemHeartBeat(0, 0, 0x0102030405060708ull)),
         {0, 0, 0, 0, 0, 0, 0, 0, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"ServerLineSelect", 149, Payload(ServerLineSelect(0, 3)), {3, 0, 0, 0}},
        {"ServerLineUpdateRequest", 235, Payload(ServerLineUpdateRequest(0, 4711)), {0x67, 0x12, 0, 0}},
        // From a request {mode 1, line 7, character 4711}: character, line, mode.
        {"ServerLineSwitchRequest", 236, Payload(ServerLineSwitchRequest(0, 4711, 7, 1)),
         {0x67, 0x12, 0, 0, 7, 0, 0, 0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.payload, c.expected) << c.name;
    EXPECT_EQ(WorldEnterMessage(0, 1, 2, 3, "a", 0, 0, 0, 0, 0).GetMessageId(), 29);
}

TEST(WorldMessages, ClientStampIsASetting)
{
    EXPECT_EQ(WorldEnterMessage::GetClientStamp(), WorldEnterMessage::kDefaultClientStamp);
    WorldEnterMessage::SetClientStamp(0x5EED);
    EXPECT_EQ(WorldEnterMessage::GetClientStamp(), 0x5EEDu);
    // The stamp is static and outlives this test, so the default is put back for whatever runs
    // next in the process.
    WorldEnterMessage::SetClientStamp(WorldEnterMessage::kDefaultClientStamp);
}

TEST(WorldMessages, ReceivedMessagesReadTheirFields)
{
    // The text has a count of 3 but ends at its first zero byte, so "b", 0, "x" reads as "b".
    const ServerKickOut kick(Received(1138, {4, 3, 2, 1, 0, 0, 0, 0, 9, 0, 0, 0, 3, 0, 'b', 0, 'x'}));
    EXPECT_EQ(kick.nObjectId, 0x01020304ull);
    EXPECT_EQ(kick.nReason, 9u);
    EXPECT_EQ(kick.strReason, "b");

    const ServerLineList lines(Received(ServerLineList::kIdUpdate, {0, 0, 0, 0, 2, 0, 1, 0, 0, 0, 2, 0, 0, 0, 7, 0,
                                                                     0, 0, 3, 0, 0, 0}));
    ASSERT_EQ(lines.vLines.size(), 2u);
    EXPECT_EQ(lines.vLines[1].nLineId, 7u);
    EXPECT_EQ(lines.vLines[1].nLineStatus, 3u);
    EXPECT_EQ(lines.GetMessageId(), 1416);

    // A count of zero is a complete message: the list is empty and the packet still valid.
    const ServerLineList empty(Received(1240, {0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(empty.vLines.empty());
    EXPECT_TRUE(empty.IsValid());

    const SystemHeartBeat answer(Received(32, {1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(answer.nServerTime, 1u);
    EXPECT_EQ(answer.nClientTime, 2u);

    // Fields ahead of the cut keep their values, so IsValid() has to be asked before the message
    // is relied on.
    const NotifyWorldLevel level(Received(1421, {60, 0, 0, 0}));
    EXPECT_EQ(level.nWorldLevel, 60u);
    EXPECT_FALSE(level.IsValid()); // the flag byte is missing
}

TEST(WorldMessages, MapTemplateOfInstanceMaps)
{
    // The cases fit id / 1000 % 1000 for ids above 1000: 3005001 gives 3005, then 5. An id of 1000
    // or less is returned as it is.
    EXPECT_EQ(WorldEnterConfirm::MapTemplateId(5001), 5u);
    EXPECT_EQ(WorldEnterConfirm::MapTemplateId(5002), 5u);
    EXPECT_EQ(WorldEnterConfirm::MapTemplateId(12), 12u);
    EXPECT_EQ(WorldEnterConfirm::MapTemplateId(999), 999u);
    EXPECT_EQ(WorldEnterConfirm::MapTemplateId(1000), 1000u);
    EXPECT_EQ(WorldEnterConfirm::MapTemplateId(3005001), 5u);
}

TEST(CharRecords, CharDataRoundTripAndWireSize)
{
    CHAR_DATA sent{};
    sent.nCharId = 4711;
    sent.nMapId = 5001;
    std::strcpy(sent.szName, "Hero");
    std::strcpy(sent.szUnplaced181, "motto");
    sent.nPvpRule = 0xCAFEBABE;

    CPacketBuffer buffer;
    buffer.InitForSend(0, 1, 0);
    Put(buffer, sent);
    // The record and the u16 counts of its seven character arrays.
    EXPECT_EQ(buffer.GetLength(), 16 + 1328 + 7 * 2);
    buffer.Skip(16);
    CHAR_DATA read;
    // The 0xEE fill makes a field that Get leaves untouched show up in the memcmp.
    std::memset(&read, 0xEE, sizeof(read));
    Get(buffer, read);
    EXPECT_TRUE(buffer.IsValid());
    EXPECT_EQ(std::memcmp(&read, &sent, sizeof(read)), 0);
    EXPECT_EQ(read.GetCharId(), 4711u);
    EXPECT_EQ(read.GetMapId(), 5001u);
    EXPECT_EQ(read.GetWordAt(1000), 0u);
}

TEST(CharRecords, OverlongCharacterCountSpillsIntoNextFields)
{
    // The first block with a count of 70 for its char[64]: 64 bytes land in
    // the name, the 6 surplus bytes are read as the first following words.
    CPacketBuffer buffer;
    buffer.InitForSend(0, 1, 0);
    for (uint32_t i = 0; i < 4; ++i)
        buffer.AppendU32(i + 1);
    buffer.AppendU16(70);
    for (int i = 0; i < 70; ++i)
        buffer.AppendU8(uint8_t(i < 64 ? 'n' : 0xA0 + i - 64));
    // 1600 zero bytes are more than the rest of the record needs, so the read does not run dry,
    // and the later arrays get a count of zero.
    for (int i = 0; i < 400; ++i)
        buffer.AppendU32(0);
    buffer.Skip(16);
    CHAR_DATA record{};
    Get(buffer, record);
    EXPECT_EQ(record.nCharId, 1u);
    EXPECT_EQ(record.szName[63], 'n');
    // The reader stops at 64 characters and goes on from there: A0 A1 A2 A3 form this word, A4 A5
    // and two of the zero bytes the next.
    EXPECT_EQ(record.nRace, 0xA3A2A1A0u);
    EXPECT_EQ(record.nSex, 0x0000A5A4u);
}

TEST(CharRecords, WrittenRecordsSendWholeCharacterArrays)
{
    CPacketBuffer buffer;
    buffer.InitForSend(0, 1, 0);
    ServerLineCharCreateEntry entry;
    entry.dwValues = {1, 2, 3, 4, 5};
    entry.byValues = {6, 7, 8, 9};
    std::strcpy(entry.szName, "Neo");
    Put(buffer, entry);
    // After the header come five words, four bytes, the u16 count and all 36 characters, although
    // "Neo" fills only three.
    ASSERT_EQ(buffer.GetLength(), 16 + 20 + 4 + 2 + 36);
    const uint8_t* p = buffer.GetData() + 16;
    EXPECT_EQ(p[20], 6);
    EXPECT_EQ(LoadLE16(p + 24), 36);
    EXPECT_EQ(p[26], 'N');
    EXPECT_EQ(p[29], 0);

    CPacketBuffer setting;
    setting.InitForSend(0, 1, 0);
    Put(setting, CharSettingEntry{});
    // Even an empty text is sent with its full 256 bytes.
    EXPECT_EQ(setting.GetLength(), 16 + 4 + 1 + 2 + 256);
}
