// The player spec: full records and field updates, deleted objects, the
// relayed notices and the cast request.
#include "FightSpecTestSupport.h"

#include <cstring>

#include "BuffSpec.h"
#include "CharMiscMessages.h"
#include "CharNoticeMessages.h"
#include "DAOPartner.h"
#include "DataUpdateMessages.h"
#include "ItemUseMessages.h"
#include "MovementMessages.h"
#include "PlayerSpec.h"
#include "SpecPointers.h"
#include "SpellMessages.h"

namespace {

using PlayerSpecTest = FightSpecTest;

// A DataUpdateMessage setting the given words of the record.
void PutUpdate(std::vector<uint8_t>& out, uint64_t id, const std::vector<std::pair<uint16_t, uint32_t>>& words,
               uint8_t target, uint8_t full)
{
    // Values go out low byte first, so put(332, 2) appends 0x4C and then 0x01.
    auto put = [&](uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    const uint16_t bits = 332;
    put(id, 8);
    put(bits, 2);
    put(words.size(), 2);
    // The mask is rounded up to whole 32-bit words: (332 + 31) / 32 = 11 words, so 44 bytes, four
    // bits of each last byte group included even where no record word uses them.
    std::vector<uint8_t> mask((bits + 31) / 32 * 4, 0);
    // Word 34 sets bit 2 of mask byte 4. A word index must stay below 352, or the write runs past
    // the 44 bytes.
    for (const auto& [word, value] : words)
        mask[word / 8] |= uint8_t(1u << (word % 8));
    out.insert(out.end(), mask.begin(), mask.end());
    // The values carry no index of their own and go out in list order, so callers list their words
    // in ascending order to match the mask bits.
    for (const auto& [word, value] : words)
        put(value, 4);
    out.push_back(target);
    out.push_back(full);
}

class PlayerTest : public PlayerSpecTest {
protected:
    void Update(uint64_t id, const std::vector<std::pair<uint16_t, uint32_t>>& words, uint8_t target = 0,
                uint8_t full = 0)
    {
        std::vector<uint8_t> payload;
        PutUpdate(payload, id, words, target, full);
        CPacketBuffer* buffer = MakeMessage(DataUpdateMessage::kId, 0);
        for (uint8_t byte : payload)
            Codec::PutFields(*buffer, byte);
        // The length can be stored only after the payload is in, because GetLength() grows with
        // each appended byte.
        StoreLE16(buffer->GetData() + PACKET_HDR_SIZE, uint16_t(buffer->GetLength()));
        // Writing leaves the buffer at its end, so it is rewound and moved past the header before
        // the handler reads the record.
        buffer->Rewind();
        buffer->Skip(PACKET_HEADER_SIZE);
        Deliver(buffer);
    }
    // The record the object manager itself keeps for the main player.
    const CHAR_DATA& Kept() { return *Objects().CServerObjectMgr::GetPlayerCharData(); }
};

TEST_F(PlayerTest, OwnUpdatesWaitForTheFullRecord)
{
    Objects().CServerObjectMgr::SetMainPlayerData(kPlayerId, MakeCharData(kPlayerId), false);
    Update(kPlayerId, {{34, 50}});
    EXPECT_EQ(Kept().GetWordAt(34), 0u) << "dropped before the full record";

    // The record holds the position as raw float bits in words 43 to 45, so the floats are copied
    // bit for bit and not converted to integers.
    const float position[3] = {10.0f, 20.0f, 30.0f};
    uint32_t words[3];
    std::memcpy(words, position, sizeof(words));
    ClearNotices();
    Update(kPlayerId, {{0, kPlayerId}, {34, 7}, {43, words[0]}, {44, words[1]}, {45, words[2]}}, 0, 1);
    EXPECT_TRUE(g_pPlayerSpec->HasOwnData());
    EXPECT_EQ(Kept().GetWordAt(34), 7u);
    ASSERT_EQ(m_Player.m_Moves.size(), 1u);
    EXPECT_EQ(m_Player.m_Moves[0].how, "start");
    EXPECT_EQ(m_Player.m_Moves[0].command.m_MoveType, 5u);
    EXPECT_TRUE(m_Player.m_Moves[0].command.HasStartPosition());
    EXPECT_EQ(m_Player.m_Moves[0].command.m_StartPosition, LTVector(10, 20, 30));
    auto events = NoticeEvents();
    ASSERT_GE(events.size(), 2u);
    // Just the last two events are pinned, in this order; other notices may come before them. The
    // size assertion above keeps end() - 2 valid.
    EXPECT_EQ(std::vector<uint32_t>(events.end() - 2, events.end()),
              (std::vector<uint32_t>{INLMSG_CHAR_DATA_INIT, INLMSG_SWITCH_SCREEN_INTO_WORLD}));

    Update(kPlayerId, {{34, 50}});
    EXPECT_EQ(Kept().GetWordAt(34), 50u) << "applied once the record is there";
    // A reset forgets it again.
    g_pPlayerSpec->Reset();
    // The kept record itself survives the reset with its 50. What is forgotten is that the full
    // record has arrived, so this partial update is dropped like the first one.
    Update(kPlayerId, {{34, 60}});
    EXPECT_EQ(Kept().GetWordAt(34), 50u);
}

TEST_F(PlayerTest, AnotherCharactersFullRecordAddsThatPlayer)
{
    // Word 0 carries the character id. With a foreign id, even a full record neither marks the own
    // data as present nor starts a move.
    Update(0x444, {{0, 0x444}}, 0, 1);
    EXPECT_FALSE(g_pPlayerSpec->HasOwnData());
    EXPECT_TRUE(m_Player.m_Moves.empty());
    EXPECT_EQ(Kept().GetCharId(), 999u) << "the own record is left alone";
}

TEST_F(PlayerTest, DeletedObjectsLeaveEverything)
{
    TurningPlayer other(kObjectKindOtherPlayer);
    other.SetObjectId(0x55);
    Objects().AddOtherPlayer(other, MakeCharData(0x55));
    // The selection and the buff are asserted before the deletion; otherwise the checks after it
    // would pass with nothing to remove.
    ASSERT_EQ(g_pMiscSpec->SelectTarget(0x55), 1);
    BUFF_ENTRY add;
    add.byOperation = 1;
    add.nBuffId = 3;
    g_pBuffSpec->ApplyBuffEntry(0x55, &add);
    ASSERT_NE(g_pBuffSpec->FindBuff(0x55, 3), nullptr);

    Receive(NotifyDeleteObject::kId, 0, uint64_t(0x55));
    EXPECT_EQ(g_pMiscSpec->GetSelectedTargetId(), 0u);
    EXPECT_EQ(g_pBuffSpec->GetObjectBuffs(0x55), nullptr);
}

TEST_F(PlayerTest, RelayedNoticesAndRequests)
{
    // Results 0, 1203 and -5 each raise a notice, but just 1203 reaches the messenger, as a code
    // without arguments.
    Receive(PickActionResponse::kId, 0, uint64_t(0x99), uint32_t(0));
    Receive(PickActionResponse::kId, 0, uint64_t(0x99), uint32_t(1203));
    Receive(PickActionResponse::kId, 0, uint64_t(0x99), uint32_t(-5));
    EXPECT_EQ(m_Messenger.m_Codes, std::vector<uint32_t>{1203});
    EXPECT_EQ(m_Messenger.m_ArgCounts, std::vector<size_t>{0});
    Receive(FindPathNotify::kId, 0, uint32_t(4));
    Receive(HangUpTicketUseRes::kId, 0, std::string("ticket"), uint32_t(2));
    Receive(1380, 0);
    Receive(1383, 0);
    // Events follow the order of receipt: 78 for each of the three pick results, then 44, 82, 76
    // and 77. The assertion also guards the index used next.
    ASSERT_EQ(NoticeEvents(), (std::vector<uint32_t>{78, 78, 78, 44, 82, 76, 77}));
    auto pick = Notices()[1].Payload();
    EXPECT_EQ(pick.Bits(64), 0x99u);
    EXPECT_EQ(pick.U32(), 1203u);

    EXPECT_EQ(Request(INLMSG_PLAYER_FOLLOWSTART, [](IMessageWriter& w) { w.WriteBits64(0x123456789ull); }), 1);
    EXPECT_EQ(Request(INLMSG_PLAYER_FOLLOWSTOP), 1);
    // A stop is recorded as a follow of id 0, and the start keeps the id's bits above 32.
    EXPECT_EQ(m_Calls.m_Follow, (std::vector<uint64_t>{0x123456789ull, 0}));
    EXPECT_EQ(Request(INLMSG_C2S_PVP_CONFIRM, [](IMessageWriter& w) { w.WriteBits(1, 8); }), 1);

    EXPECT_EQ(g_pPlayerSpec->RequestCastSpell(0x01020304, 0x1112131415161718ull, 1.0f), 1);
    auto sent = TakePayloads();
    // The two payloads are the confirm byte and the cast; the follow requests put nothing on the
    // wire.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].second, std::vector<uint8_t>{1});
    EXPECT_EQ(sent[1].first, RequestCastSpell::kId);
    // After the leading 6 come the 32-bit and 64-bit arguments, low byte first, and 1.0f as the
    // bits 0x3F800000: 17 bytes in all.
    EXPECT_EQ(sent[1].second, (std::vector<uint8_t>{6, 4, 3, 2, 1, 0x18, 0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11,
                                                    0, 0, 0x80, 0x3F}));
    // Without a player the request still yields 1, but no third follow call is recorded.
    Objects().m_pPlayer = nullptr;
    EXPECT_EQ(Request(INLMSG_PLAYER_FOLLOWSTOP), 1);
    EXPECT_EQ(m_Calls.m_Follow.size(), 2u);
}

} // namespace

TEST_F(PlayerTest, PartnerUpdatesReachThePartnerRecords)
{
    ASSERT_NE(g_pDaoFellow, nullptr);
    const uint32_t owner = 77;
    // The target byte picks the destination. Word 4 of a partner update is the level, and an
    // update for an unknown owner is ignored until UpdatePartner has stored a record for it.
    Update(owner, {{4, 9}}, DataUpdateMessage::TARGET_PARTNER);
    EXPECT_EQ(g_pDaoFellow->GetPartnerDetail(owner), nullptr) << "no record is made";

    PartnerRecord record;
    record.nOwner = owner;
    record.nLevel = 3;
    g_pDaoFellow->UpdatePartner(record);
    Update(owner, {{4, 9}}, DataUpdateMessage::TARGET_PARTNER);
    ASSERT_NE(g_pDaoFellow->GetPartnerDetail(owner), nullptr);
    EXPECT_EQ(g_pDaoFellow->GetPartnerDetail(owner)->nLevel, 9u);
    EXPECT_EQ(Kept().GetWordAt(4), 0u) << "not the character record";
}
