// The buff spec: the two buff messages, the lists and the player copy with
// its state mask, the countdowns, the cancel request and the console
// commands.
#include "FightSpecTestSupport.h"

#include "BuffSpec.h"
#include "CharNoticeMessages.h"
#include "DataUpdateMessages.h"
#include "ServerClock.h"
#include "ServerCommands.h"
#include "SpecPointers.h"

#include <bit>

namespace {

// Sends buff messages to g_pBuffSpec and checks three results together: the notices, the calls
// logged by the affected object, and the lists the spec holds. CharBuffs delivers a whole list and
// BuffState a single entry, both with a send time that can be set back to imitate waiting. One
// object under this id stands for anybody but the player, whose buffs also feed a state mask.
// Later tests turn to the cancel request, the console commands and the field layout.
constexpr uint64_t kOtherId = 0x300;

// Operation 1 adds a buff, 2 updates it and 3 removes it; 0 and 4 change nothing in these tests.
// The remaining time is in milliseconds and value4 ends up as the stack count.
BuffStateEntry Entry(uint8_t operation, uint32_t buffId, int32_t remaining = 0, uint32_t value4 = 0)
{
    BuffStateEntry entry;
    entry.byValue = operation;
    entry.dwValues[0] = buffId;
    entry.dwValues[1] = uint32_t(remaining);
    entry.dwValues[2] = value4;
    return entry;
}

class BuffSpecTest : public FightSpecTest {
protected:
    // The second object is registered under its id because buffs are recorded for objects in the
    // world; an unregistered id such as 0x999 gets a notice and an empty list.
    void SetUp() override
    {
        FightSpecTest::SetUp();
        m_Other.SetObjectId(kOtherId);
        Objects().m_Objects[kOtherId] = &m_Other;
    }
    // Builds the packet by hand: MakeMessage writes the id and the count, then the entries are
    // appended and the header is brought up to date before delivery.
    void CharBuffs(uint64_t id, const std::vector<BuffStateEntry>& entries, uint64_t waitedMs = 0)
    {
        // The entries follow the count, with no count of their own.
        CPacketBuffer* buffer = MakeMessage(CharBuffMessage::kId, 0, id, int32_t(entries.size()));
        // The 12 bytes skipped after the header are the 8-byte id and the 4-byte count, so writing
        // continues right behind them.
        buffer->Rewind();
        buffer->Skip(PACKET_HEADER_SIZE + 12);
        for (const BuffStateEntry& entry : entries)
            Codec::PutFields(*buffer, entry);
        // The appended entries made the packet longer, so the length in the header has to be
        // stored again.
        StoreLE16(buffer->GetData() + PACKET_HDR_SIZE, uint16_t(buffer->GetLength()));
        // Puts the cursor back to the start of the body, since delivery would otherwise begin
        // reading behind the last entry.
        buffer->Rewind();
        buffer->Skip(PACKET_HEADER_SIZE);
        // Dating the packet waitedMs into the past makes it look as if it had been queued that
        // long, which is taken off the buff's remaining time.
        StoreLE64(buffer->GetData() + PACKET_HDR_TIME, CServerClock::GetLocalTimeMs() - waitedMs);
        Deliver(buffer);
    }
    // The entry is part of MakeMessage's arguments here, so only the time needs to be patched.
    void BuffState(uint64_t id, const BuffStateEntry& entry, uint64_t waitedMs = 0)
    {
        CPacketBuffer* buffer = MakeMessage(BuffStateMessage::kId, 0, id, entry);
        StoreLE64(buffer->GetData() + PACKET_HDR_TIME, CServerClock::GetLocalTimeMs() - waitedMs);
        Deliver(buffer);
    }
    // Returns the ids in held order. An object without a list and one with an empty list both give
    // an empty result, so tests that must tell them apart call GetObjectBuffs.
    std::vector<uint32_t> Ids(uint64_t id)
    {
        std::vector<uint32_t> ids;
        if (const BuffList* list = g_pBuffSpec->GetObjectBuffs(id))
            for (const CBuffInfo& buff : *list)
                ids.push_back(buff.nBuffId);
        return ids;
    }
    TurningPlayer m_Other{kObjectKindOtherPlayer};
};

TEST_F(BuffSpecTest, ThreeAddsThenTheListNotice)
{
    CharBuffs(kOtherId, {Entry(1, 11), Entry(2, 12), Entry(1, 13)});
    const auto notices = Notices();
    // One 340 for each entry, and a single 339 once the whole list has been handled.
    ASSERT_EQ(NoticeEvents(), (std::vector<uint32_t>{340, 340, 340, 339}));
    for (const Notice& notice : notices) {
        EXPECT_EQ(notice.nFlags, 0u);
        EXPECT_EQ(notice.Payload().Bits(64), kOtherId);
    }
    EXPECT_EQ(m_Other.m_Battle, (std::vector<std::string>{"add 11", "add 12", "add 13"}));
    EXPECT_EQ(Ids(kOtherId), (std::vector<uint32_t>{11, 12, 13}));

    ClearNotices();
    // An empty list raises nothing, not even the closing 339, and it does not clear: the three
    // buffs are still held.
    CharBuffs(kOtherId, {});
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(Ids(kOtherId).size(), 3u);
}

TEST_F(BuffSpecTest, KnownBuffRefreshesAndRemovalsComeFirstToTheObject)
{
    CharBuffs(kOtherId, {Entry(1, 11, 5000, 1)});
    // The update rewrites the held buff in place, time 5000 to 9000 and stack 1 to 2, so the list
    // still has one entry.
    BuffState(kOtherId, Entry(2, 11, 9000, 2));
    EXPECT_EQ(m_Other.m_Battle, (std::vector<std::string>{"add 11", "update 11"}));
    ASSERT_EQ(Ids(kOtherId), std::vector<uint32_t>{11});
    EXPECT_EQ(g_pBuffSpec->FindBuff(kOtherId, 11)->nRemainTime, 9000);
    EXPECT_EQ(g_pBuffSpec->FindBuff(kOtherId, 11)->nStackCount, 2);

    ClearNotices();
    BuffState(kOtherId, Entry(3, 99)); // not there: notified only
    BuffState(kOtherId, Entry(0, 11)); // no change
    BuffState(kOtherId, Entry(4, 11));
    // A notice goes out for each entry even though none of the three changed the list.
    EXPECT_EQ(NoticeEvents(), (std::vector<uint32_t>{340, 340, 340}));
    EXPECT_EQ(Ids(kOtherId), std::vector<uint32_t>{11});
    BuffState(kOtherId, Entry(3, 11));
    EXPECT_EQ(m_Other.m_Battle.back(), "remove 11");
    EXPECT_TRUE(Ids(kOtherId).empty());
    EXPECT_NE(g_pBuffSpec->GetObjectBuffs(kOtherId), nullptr) << "the entry stays, empty";

    // An object that is not in the world is notified but records nothing.
    ClearNotices();
    BuffState(0x999, Entry(1, 11));
    EXPECT_EQ(NoticeEvents(), std::vector<uint32_t>{340});
    ASSERT_NE(g_pBuffSpec->GetObjectBuffs(0x999), nullptr);
    EXPECT_TRUE(g_pBuffSpec->GetObjectBuffs(0x999)->empty());
}

TEST_F(BuffSpecTest, RemainingTimeCountsDownFromTheWire)
{
    BuffState(kOtherId, Entry(1, 11, 10000), 300);
    EXPECT_EQ(g_pBuffSpec->FindBuff(kOtherId, 11)->nRemainTime, 9700) << "300 ms in the queue";
    BuffState(kOtherId, Entry(1, 12, 10000));
    const CBuffInfo* buff = g_pBuffSpec->FindBuff(kOtherId, 12);
    // GetRemainingTime counts in seconds while nRemainTime is in milliseconds. 10000 reads as 10,
    // then as 4 after 6000 ms, and as -1 after 11000 ms in all, so callers must expect negative
    // values for a buff that is still held.
    EXPECT_EQ(buff->GetRemainingTime(), 10);
    KyvClockAdvance(6000);
    EXPECT_EQ(buff->GetRemainingTime(), 4);
    KyvClockAdvance(5000);
    EXPECT_EQ(buff->GetRemainingTime(), -1) << "nothing removes it locally";

    // Whether a buff is timed follows from its table row: both entries arrive with a remaining
    // time of 0, yet -1 gives an untimed buff and 30 a timed one.
    m_Tables.Buff(13).iPersistTime = -1;
    m_Tables.Buff(14).iPersistTime = 30;
    BuffState(kOtherId, Entry(1, 13));
    BuffState(kOtherId, Entry(1, 14));
    EXPECT_EQ(g_pBuffSpec->FindBuff(kOtherId, 13)->IsTimed(), 0);
    EXPECT_EQ(g_pBuffSpec->FindBuff(kOtherId, 14)->IsTimed(), 1);
}

TEST_F(BuffSpecTest, PlayerCopyAndStateMask)
{
    // The second argument is the effect type. Buffs 23 and 24 share type 9 so that counting can
    // find two, and 24 alone has a model whose present row exists.
    m_Tables.Buff(21, 114);
    m_Tables.Buff(22, 55);
    m_Tables.Buff(23, 9);
    m_Tables.Buff(24, 9).iModelId = 7;
    m_Tables.Present(7);
    BuffState(kPlayerId, Entry(1, 21));
    EXPECT_EQ(g_pBuffSpec->HasBuffState(114), 1);
    EXPECT_EQ(g_pBuffSpec->HasBuffState(55), 0);
    // Type 114 is held as bit 8, and no other bit is set yet.
    EXPECT_EQ(g_pBuffSpec->GetStateMask(), 1u << 8);
    BuffState(kPlayerId, Entry(1, 22));
    // Bit 0 is set from here on, which is why type 3, with no bit of its own, also reads as
    // present below.
    EXPECT_EQ(g_pBuffSpec->HasBuffState(55), 1);
    EXPECT_EQ(g_pBuffSpec->HasBuffState(3), 1) << "any unmapped type reads bit 0";
    BuffState(kPlayerId, Entry(1, 23));
    BuffState(kPlayerId, Entry(1, 24));
    BuffState(kPlayerId, Entry(1, 25)); // no template
    EXPECT_EQ(g_pBuffSpec->CountBuffEffect(kPlayerId, 9), 2);
    EXPECT_EQ(g_pBuffSpec->HasBuffEffect(kPlayerId, 9), 1);
    EXPECT_EQ(g_pBuffSpec->HasBuffEffect(kPlayerId, 10), 0);
    EXPECT_NE(g_pBuffSpec->FindBuff(kPlayerId, 24)->GetBuffPresent(), nullptr);
    EXPECT_EQ(g_pBuffSpec->FindBuff(kPlayerId, 23)->GetBuffPresent(), nullptr);
    // A buff without a template is still held and found by its id.
    EXPECT_EQ(g_pBuffSpec->PlayerHasBuff(25), 1);
    // Compares pointers: the player's list is the very one stored under the player's id.
    EXPECT_EQ(g_pBuffSpec->GetPlayerBuffs(), g_pBuffSpec->GetObjectBuffs(kPlayerId));

    // Buffs of others never reach the player's state.
    BuffState(kOtherId, Entry(1, 21));
    // The other object still holds buff 21 at this point, so the cleared state shows that the mask
    // follows the player's buffs alone.
    BuffState(kPlayerId, Entry(3, 21));
    EXPECT_EQ(g_pBuffSpec->HasBuffState(114), 0);
    EXPECT_EQ(g_pBuffSpec->PlayerHasBuff(21), 0);
    EXPECT_EQ(g_pBuffSpec->HasBuffEffect(kOtherId, 114), 1);

    // Dropping the player's list keeps the mask; a reset clears everything.
    EXPECT_EQ(g_pBuffSpec->RemoveObjectBuffs(kPlayerId), 1);
    // The first call took the list away, so the second finds none and answers 0.
    EXPECT_EQ(g_pBuffSpec->RemoveObjectBuffs(kPlayerId), 0);
    EXPECT_EQ(g_pBuffSpec->HasBuffState(55), 1);
    EXPECT_EQ(Request(INLMSG_CLEAR_BUFF), 1);
    EXPECT_EQ(g_pBuffSpec->HasBuffState(55), 0);
    EXPECT_TRUE(g_pBuffSpec->GetBuffMap().empty());
    EXPECT_EQ(g_pBuffSpec->GetPlayerBuffs(), nullptr);
    EXPECT_EQ(g_pBuffSpec->FindBuff(kOtherId, 21), nullptr);
}

TEST_F(BuffSpecTest, CancelRequestAndConsoleCommands)
{
    // The id is written as 32 bits and leaves in little-endian order: 0x1234 becomes 34 12 00 00.
    auto cancel = [&] { return Request(INLMSG_CANCEL_BUFF, [](IMessageWriter& w) { w.WriteBits(0x1234, 32); }); };
    EXPECT_EQ(cancel(), 1);
    auto sent = TakePayloads();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, CancelBuffRequest::kId);
    EXPECT_EQ(sent[0].second, (std::vector<uint8_t>{0x34, 0x12, 0, 0}));
    m_pDispatcher->DisconnectGame();
    // With the connection closed the request answers 0, so here the result does tell whether it
    // was sent.
    EXPECT_EQ(cancel(), 0);

    // Called for its effect: the instance has to exist before the two commands run, and it is
    // deleted at the end so that it does not outlive the test.
    CServerCommands::GetInstance();
    EXPECT_TRUE(m_Engine.RunConsoleCommand("addbuff 7"));
    // The command adds the buff to the player with no server message involved, and the player
    // object is told as well.
    EXPECT_EQ(Ids(kPlayerId), std::vector<uint32_t>{7});
    EXPECT_EQ(m_Player.m_Battle, std::vector<std::string>{"add 7"});
    EXPECT_TRUE(m_Engine.RunConsoleCommand("rmbuff 7"));
    EXPECT_TRUE(Ids(kPlayerId).empty());
    EXPECT_EQ(m_Player.m_Battle.back(), "remove 7");
    CServerCommands::DeleteInstance();
}

TEST_F(BuffSpecTest, ShortMessagesRecordNothingBuiltFromZeroes)
{
    // The packet ends after the operation and the buff id. The entry is dropped as a whole instead
    // of being held with zeroes for the values that did not arrive.
    Receive(BuffStateMessage::kId, 0, kOtherId, uint8_t(1), uint32_t(11));
    EXPECT_EQ(g_pBuffSpec->FindBuff(kOtherId, 11), nullptr);
}

} // namespace

// A buff as the server sends it, every value its own, read back through the
// held buff's names.
TEST_F(BuffSpecTest, HeldBuffReadsEveryFieldOfTheServersRecordByName)
{
    BuffStateEntry wire;
    wire.byValue = 1;
    const float effects[5] = {12.5f, -1.0f, 0.25f, 300.0f, 7.75f};
    // All nine words differ, so two swapped fields would show. bit_cast keeps each float's bit
    // pattern, which is how it travels in an integer word.
    const uint32_t words[9] = {11, 30000, 3, 0xB5, std::bit_cast<uint32_t>(effects[0]),
                               std::bit_cast<uint32_t>(effects[1]), std::bit_cast<uint32_t>(effects[2]),
                               std::bit_cast<uint32_t>(effects[3]), std::bit_cast<uint32_t>(effects[4])};
    for (size_t i = 0; i < 9; ++i)
        wire.dwValues[i] = words[i];
    BuffState(kOtherId, wire);
    const BuffList* list = g_pBuffSpec->GetObjectBuffs(kOtherId);
    // Guards the front() call below, which needs a list with an element in it.
    ASSERT_TRUE(list && list->size() == 1);
    const CBuffInfo& buff = list->front();
    EXPECT_EQ(buff.byOperation, 1);
    EXPECT_EQ(buff.nBuffId, 11u);
    // The packet did not wait, so nothing is taken off the 30000.
    EXPECT_EQ(buff.nRemainTime, 30000);
    EXPECT_EQ(buff.nStackCount, 3);
    EXPECT_EQ(buff.dwUnplaced5, 0xB5u);
    EXPECT_EQ(buff.fEffectValue, 12.5f);
    EXPECT_EQ(buff.fEffectA, -1.0f);
    EXPECT_EQ(buff.fEffectB, 0.25f);
    EXPECT_EQ(buff.fEffectC, 300.0f);
    EXPECT_EQ(buff.fEffectD, 7.75f);
}
