// The trump spec's talisman details, its commands and the local player's
// talisman states.
#include "CharacterSpecTestSupport.h"

#include <cstring>

#include "../net/CatalogueTestSupport.h"
#include "ItemRecords.h"
#include "TrumpMessages.h"
#include "TrumpSpec.h"

namespace {

using wire::Builder;
using Bytes = std::vector<uint8_t>;
using Payloads = std::vector<std::pair<uint16_t, Bytes>>;

// The value goes into two fields, dwUnplaced21 and nValue. The key is cut to the size of szKey,
// and a key that fills it leaves no room for a terminator, a case the mail test makes use of.
TrumpInfoEntry Info(uint32_t owner, const std::string& key, uint32_t value = 0)
{
    TrumpInfoEntry info;
    info.nOwnerId = owner;
    info.dwUnplaced21 = value;
    std::memcpy(info.szKey, key.data(), std::min(key.size(), sizeof(info.szKey)));
    info.nValue = value;
    return info;
}

class TrumpSpecTest : public CharacterSpecTest {
public:
    // The player id is set without a player object, so these tests show that ownership is decided
    // by id alone.
    void SetUp() override
    {
        CharacterSpecTest::SetUp();
        Objects().SetPlayer(nullptr, kPlayerId);
    }
    void Detail(uint32_t container, uint32_t slot, const TrumpInfoEntry& info)
    {
        Receive(TrumpDetailMessage::kId, 0, container, slot, info);
    }
    // Reads the given number of 32-bit words and then requires the payload to be used up, so a
    // notice with an extra field fails as well as one with a wrong value.
    std::vector<uint32_t> Words(const Notice& notice, int count)
    {
        std::vector<uint32_t> words;
        auto payload = notice.Payload();
        for (int i = 0; i < count; ++i)
            words.push_back(payload.U32());
        EXPECT_TRUE(payload.AtEnd());
        return words;
    }
};

TEST_F(TrumpSpecTest, OneKeyKeepsOneCarriedEntry)
{
    // The same key arrives for slot 4 and then for slot 5, as when a talisman is moved. The entry
    // is replaced, not doubled: its value becomes 2, slot 5 finds it and slot 4 finds nothing.
    Detail(2, 4, Info(kPlayerId, "KEY-1", 1));
    Detail(2, 5, Info(kPlayerId, "KEY-1", 2));
    const TrumpDetail* detail = g_pTrumpSpec->GetTrumpInfo("KEY-1");
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->nValue, 2u);
    EXPECT_EQ(g_pTrumpSpec->FindTrumpAt(kPlayerId, 2, 5), detail);
    EXPECT_EQ(g_pTrumpSpec->FindTrumpAt(kPlayerId, 2, 4), nullptr);
    const std::vector<Notice> notices = Notices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].nEvent, uint32_t(INLMSG_TRUMP_INFO_UPDATE));
    // The words are container, slot and a flag for a new entry: 1 for the first message, 0 for the
    // second, which updates a known key.
    EXPECT_EQ(Words(notices[0], 3), (std::vector<uint32_t>{2, 4, 1}));
    EXPECT_EQ(Words(notices[1], 3), (std::vector<uint32_t>{2, 5, 0})) << "new = 0";
}

TEST_F(TrumpSpecTest, EmptyKeysAppendAndFindNothing)
{
    Detail(2, 1, Info(kPlayerId, ""));
    Detail(2, 1, Info(kPlayerId, ""));
    EXPECT_EQ(g_pTrumpSpec->GetTrumpInfo(""), nullptr);
    // A null key is a valid question too and gets null as its answer.
    EXPECT_EQ(g_pTrumpSpec->GetTrumpInfo(nullptr), nullptr);
    const std::vector<Notice> notices = Notices();
    ASSERT_EQ(notices.size(), 2u);
    // The container and slot are those of the first message, yet the flag is 1 again, so an equal
    // position does not by itself make two messages one entry.
    EXPECT_EQ(Words(notices[1], 3), (std::vector<uint32_t>{2, 1, 1})) << "appended again";
}

TEST_F(TrumpSpecTest, MailAndOtherPlayersTalismans)
{
    // The key takes up its whole field, so a reader that looks for a terminator would run on into
    // the next field.
    const std::string fullKey(37, 'M');
    Detail(20, 3, Info(kPlayerId, fullKey));
    // Container 20 holds mail. Its talisman is found through GetTrumpDetail but not through
    // GetTrumpInfo, so the two lookups cannot stand in for each other.
    EXPECT_NE(g_pTrumpSpec->GetTrumpDetail(fullKey.c_str()), nullptr) << "a full key is read within its size";
    EXPECT_EQ(g_pTrumpSpec->GetTrumpInfo(fullKey.c_str()), nullptr);
    Detail(2, 6, Info(99, "OTHER"));
    EXPECT_NE(g_pTrumpSpec->FindTrumpAt(99, 2, 6), nullptr);

    const std::vector<Notice> notices = Notices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].nEvent, uint32_t(INLMSG_MAIL_TRUMP_INFO_UPDATE));
    // The mail notice has two words, container and slot, without the flag for a new entry that
    // carried talismans have.
    EXPECT_EQ(Words(notices[0], 2), (std::vector<uint32_t>{20, 3}));
    EXPECT_EQ(notices[1].nEvent, uint32_t(INLMSG_OTHER_PLAYER_TRUMP_UPD));

    // The reset has to forget the mail entry and the other player's entry alike, so both lookups
    // are tried after it.
    ReleaseAllDataObjects();
    EXPECT_EQ(g_pTrumpSpec->GetTrumpDetail(fullKey.c_str()), nullptr);
    EXPECT_EQ(g_pTrumpSpec->FindTrumpAt(99, 2, 6), nullptr);
}

TEST_F(TrumpSpecTest, StatesReachTheClientForTheLocalPlayerOnly)
{
    const uint64_t own = kPlayerId;
    // This id has the player's id in its low word and 1 in its high word. A comparison of the low
    // 32 bits would take it for the local player, so the message sent with it must raise nothing.
    const uint64_t high = (uint64_t(1) << 32) | kPlayerId;
    Receive(TrumpCurrentSpState::kId, 0, own, uint32_t(5), uint32_t(6));
    Receive(CurrentTrumpState::kId, 0, own, uint32_t(7), uint8_t(0xAB));
    // The first value is cut to its low byte for the notice, 0x1FF becoming 0xFF, and the second
    // value, 2, is not passed on.
    Receive(NazariteStateNotify::kId, 0, own, uint32_t(0x1FF), uint32_t(2));
    Receive(TrumpCurrentSpState::kId, 0, high, uint32_t(5), uint32_t(6));
    Receive(CurrentTrumpState::kId, 0, uint64_t(12), uint32_t(7), uint8_t(1));
    const std::vector<Notice> notices = Notices();
    // Five messages give three notices: the one with the high id and the one for player 12 are
    // dropped.
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0].nEvent, uint32_t(INLMSG_TRUMP_SP_VALUE));
    EXPECT_EQ(Words(notices[0], 2), (std::vector<uint32_t>{5, 6}));
    EXPECT_EQ(notices[1].nEvent, uint32_t(INLMSG_TRUMP_STATE));
    auto state = notices[1].Payload();
    EXPECT_EQ(state.U32(), 7u);
    EXPECT_EQ(state.Bits(8), 0xABu);
    EXPECT_TRUE(state.AtEnd());
    EXPECT_EQ(notices[2].nEvent, uint32_t(INLMSG_NAZARITE_STATE));
    auto nazarite = notices[2].Payload();
    EXPECT_EQ(nazarite.Bits(8), 0xFFu);
    EXPECT_TRUE(nazarite.AtEnd());
}

TEST_F(TrumpSpecTest, SynthesisReportsItsTargetAndSuccess)
{
    // Sends one synthesis result and returns the target and success bit of its notice. The use of
    // at(0) makes a missing notice throw instead of reading outside the list.
    const auto result = [&](uint32_t value) {
        ClearNotices();
        Receive(TrumpMixResponse::kId, 0, value);
        const std::vector<Notice> notices = Notices();
        EXPECT_EQ(notices.size(), 1u);
        auto payload = notices.at(0).Payload();
        const uint32_t target = payload.U32();
        const uint32_t success = uint32_t(payload.Bits(1));
        EXPECT_TRUE(payload.AtEnd());
        return std::make_pair(target, success);
    };
    EXPECT_EQ(result(0), std::make_pair(3u, 1u)) << "the target before any synthesis";
    // The third word, 9, is remembered as the target when the request is sent. The server's result
    // does not name a target, so the notice takes it from here.
    EXPECT_EQ(Request(INLMSG_TRUMP_REQUESTSYNTHESIZE,
                      [](IMessageWriter& w) {
                          w.WriteBits(1, 32);
                          w.WriteBits(2, 32);
                          w.WriteBits(9, 32);
                      }),
              1);
    // Success is 1 for the result value 0 alone among the two tried; 4 gives 0. The target is now
    // the 9 of the request.
    EXPECT_EQ(result(4), std::make_pair(9u, 0u));
}

TEST_F(TrumpSpecTest, CommandsAnswerTheSendResult)
{
    // The returned lambda runs after this one has ended, so it holds its own copy of the values
    // and not a reference.
    const auto u32s = [](std::vector<uint32_t> values) {
        return [values](IMessageWriter& w) {
            for (uint32_t v : values)
                w.WriteBits(v, 32);
        };
    };
    // The first word of the two experience requests is cut to one byte: 0x102 is sent as 2 and
    // 0x103 as 3. The other words go out unchanged and in the order they were given.
    const struct Case {
        const char* name;
        uint32_t event;
        std::function<void(IMessageWriter&)> fields;
        uint16_t messageId;
        Bytes payload;
    } cases[] = {
        {"activate", INLMSG_TRUMP_REQUESTACTIVEXP, nullptr, 159, Bytes()},
        {"nazarite", INLMSG_TRUMP_REQUESTNAZARITE, [](IMessageWriter& w) { w.WriteBits(0x81, 8); }, 160,
         Builder().u8(0x81)},
        {"forget", INLMSG_TRUMP_REQUESTABANDBON, u32s({4, 5}), 170, Builder().u32(4).u32(5)},
        {"mix", INLMSG_TRUMP_REQUESTSYNTHESIZE, u32s({1, 2, 3}), 164, Builder().u32(1).u32(2).u32(3)},
        {"pool", INLMSG_TRUMP_INJECTEXP_FROMPOOL, u32s({0x102, 7, 8}), 199, Builder().u8(2).u32(7).u32(8)},
        {"item", INLMSG_TRUMP_INJECTEXP_FROMTRUMPITEM, u32s({0x103, 9}), 200, Builder().u8(3).u32(9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Request(c.event, c.fields), 1);
        EXPECT_EQ(TakePayloads(), (Payloads{{c.messageId, c.payload}}));
    }
    // This event answers 1 but sends nothing. The single payload expected below comes from the
    // direct call, which writes container and slot first and the owner last, although the owner is
    // its first argument.
    EXPECT_EQ(Request(INLMSG_TRUMP_REQUESTDETAIL), 1);
    EXPECT_EQ(g_pTrumpSpec->RequestTrumpDetail(kPlayerId, 2, 7), 1);
    EXPECT_EQ(TakePayloads(), (Payloads{{158, Builder().u32(2).u32(7).u32(kPlayerId)}}));

    m_pDispatcher->DisconnectGame();
    TakeSent();
    EXPECT_EQ(Request(INLMSG_TRUMP_REQUESTACTIVEXP), 0);
    // As this event never reaches the connection in this test, its answer stays 1 after the
    // disconnect, while the direct call and the other command answer 0.
    EXPECT_EQ(Request(INLMSG_TRUMP_REQUESTDETAIL), 1);
    EXPECT_EQ(g_pTrumpSpec->RequestTrumpDetail(kPlayerId, 2, 7), 0);
    EXPECT_TRUE(TakeSent().empty());
}

} // namespace
