// The clan: the notice posted as a chat line when it changes (from a whole
// record or a masked update), the member set, the relayed input requests,
// the leader question and the clearing.
#include "MarketSpecTestSupport.h"

#include <algorithm>

#include "ChatSpec.h"
#include "ClanSpec.h"
#include "DataUpdateMessages.h"
#include "SpecPointers.h"

namespace {

using wire::Builder;

constexpr uint16_t kClanData = 1268;
constexpr uint16_t kMembers = 1269;
constexpr uint16_t kInput = 1267;
constexpr uint16_t kDataUpdate = 1040;

// The notice's words in the record: offset 76, 512 bytes.
constexpr uint16_t kNoticeWord = 19;

class ClanTest : public MarketSpecTest {
public:
    CClanSpec& Clan() { return *g_pClanSpec; }

    static Bytes ClanData(uint32_t clanId, std::string_view notice, std::string_view name = "Oak")
    {
        // Mirrors the record field by field: 4 bytes of id, 36 of name and nine words put the
        // notice at byte 76. With its 512 bytes, a word, 36 and 64 bytes the record ends at 692,
        // which makes 173 words, numbered 0 to 172.
        Builder b;
        b.u32(clanId).chars(36, name);
        // Distinct values, 100 to 108, so a field read from the wrong place shows. The last, 108,
        // is the one checked as nLeaderLockTime.
        for (uint32_t i = 0; i < 9; ++i)
            b.u32(100 + i);
        b.chars(512, notice).u32(7).chars(36, "second").chars(64, "third");
        return b;
    }
    // A masked update of the clan record (kind 1) setting these words.
    static Bytes Update(const std::vector<std::pair<uint16_t, uint32_t>>& words, uint16_t bits = 192)
    {
        Builder b;
        b.u64(0).u16(bits).u16(uint16_t(words.size()));
        std::vector<uint8_t> mask(DataUpdateMessage::MaskBytes(bits), 0);
        // One bit for each word set, lowest bit first: word 19 is bit 3 of byte 2, so that byte
        // gets 0x08.
        for (const auto& [word, value] : words)
            mask[word / 8] |= uint8_t(1u << (word % 8));
        b.raw(mask.data(), mask.size());
        // The values follow without their word numbers and are matched to the set bits by order
        // alone, so a caller lists each word once and in ascending order.
        for (const auto& [word, value] : words)
            b.u32(value);
        b.u8(DataUpdateMessage::TARGET_CLAN).u8(0);
        return b;
    }
    // The chat lines queued since the start, taken off the queue.
    std::vector<ChatMessageEntry> TakeLines()
    {
        std::vector<ChatMessageEntry> lines;
        while (const ChatMessageEntry* line = g_pChatSpec->GetFrontMessage()) {
            // Copied before the pop, because the pointer leads into the queue's own slot, which
            // may be filled again afterwards.
            lines.push_back(*line);
            g_pChatSpec->PopFrontMessage();
        }
        return lines;
    }
    // The field need not end in a zero: a notice of 512 characters fills it, so the text is read
    // through FieldText and not as a C string.
    std::string Notice() { return std::string(Codec::FieldText(Clan().GetClanInfo()->szNotice)); }
    // The notices since the last clearing as "event/flags".
    std::vector<std::string> Events()
    {
        std::vector<std::string> out;
        // Takes the notices away, so a second call starts from nothing. The type needs its leading
        // colons because the method Notice above hides it inside this class.
        for (const ::Notice& n : TakeNotices())
            out.push_back(std::to_string(n.nEvent) + "/" + std::to_string(n.nFlags));
        return out;
    }
};

// The chat line's text around a notice, byte for byte.
std::string Markup(const std::string& escaped)
{
    // Escapes nothing itself, so the caller passes the text as it should stand in the element,
    // with "&lt;" for "<".
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
           "<Content>\n"
           "<Paragraph>\n"
           "<String color = \"0xFFFFFFFF\" fontstyle= \"10000\">" +
           escaped +
           "</String>\n"
           "</Paragraph>\n"
           "</Content>\n";
}

TEST_F(ClanTest, AChangedNoticeIsPostedAsAChatLine)
{
    // Fills the notice field to its last byte and leaves no terminator, so a reader that ran on
    // would pick up the fields behind it.
    const std::string full(512, 'n');
    const struct Case {
        const char* name;
        std::string before; // the notice already kept
        std::string after;
        bool posted;
        std::string text; // the String element's content
    } cases[] = {
        {"the first notice after start", "", "Meet at dusk", true, "Meet at dusk"},
        {"an unchanged notice posts nothing", "Same", "Same", false, ""},
        {"markup characters are escaped", "", "<b>&", true, "&lt;b&gt;&amp;"},
        {"quotes are escaped", "x", "say \"hi\" 'all'", true, "say &quot;hi&quot; &apos;all&apos;"},
        {"an emptied notice posts an empty element", "old", "", true, ""},
        {"a notice filling its field stays within it", "", full, true, full},
        {"a longer text with the same start differs", "Same", "Same!", true, "Same!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing first keeps one case's notice from deciding the next. The starting record then
        // has id 1 and the tested one id 2, so even an unchanged notice comes in a record that
        // differs and must be stored.
        Clan().ClearClan();
        ReceiveBytes(kClanData, ClanData(1, c.before));
        TakeLines();
        ClearNotices();
        ReceiveBytes(kClanData, ClanData(2, c.after));
        const std::vector<ChatMessageEntry> lines = TakeLines();
        if (c.posted) {
            // 299 comes with the posted line and stands before 547, which follows every accepted
            // record. With an unchanged notice 547 comes alone.
            EXPECT_EQ(Events(), (std::vector<std::string>{"299/1", "547/1"}));
            ASSERT_EQ(lines.size(), 1u);
            const ChatMessageEntry& line = lines[0];
            EXPECT_EQ(line.nChannel, 0x4000u);
            EXPECT_EQ(line.strSenderName, "");
            EXPECT_EQ(line.nSenderId, 0u);
            EXPECT_EQ(line.strText1, "");
            EXPECT_EQ(line.strText2, Markup(c.text));
            EXPECT_EQ(line.nExtraValue, 0u);
            EXPECT_EQ(line.nPostValue, 100u);
            EXPECT_EQ(line.nTitleA + line.nTitleB, 0u);
        } else {
            EXPECT_EQ(Events(), (std::vector<std::string>{"547/1"}));
            EXPECT_TRUE(lines.empty());
        }
        // The record is the message's, byte for byte where it is read.
        EXPECT_EQ(Clan().GetClanInfo()->nClanId, 2u);
        EXPECT_EQ(Notice(), c.after);
        EXPECT_EQ(Codec::FieldText(Clan().GetClanInfo()->szUnplaced157), "third");
        EXPECT_EQ(Clan().GetClanInfo()->nLeaderLockTime, 108u);
    }
}

TEST_F(ClanTest, TheLineOfTheFirstNoticeIsExact)
{
    // No record came before, so the notice is compared with an empty one and "Hi" counts as a
    // change.
    ReceiveBytes(kClanData, ClanData(1, "Hi"));
    const std::vector<ChatMessageEntry> lines = TakeLines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\x0A<Content>\x0A<Paragraph>\x0A"
        "<String color = \"0xFFFFFFFF\" fontstyle= \"10000\">Hi</String>\x0A</Paragraph>\x0A</Content>\x0A";
    EXPECT_EQ(lines[0].strText2, expected);
    // The markup takes 144 bytes and the text 2. Spelling the line out here also checks the Markup
    // helper that the other tests rely on.
    EXPECT_EQ(lines[0].strText2.size(), 146u);
}

TEST_F(ClanTest, MaskedUpdatesFromThePlayerSpec)
{
    // "Hi" as the notice's first word: 'H', 'i', 0, 0.
    const uint32_t hi = 'H' | ('i' << 8);
    // The words are stored low byte first, so 'H' | 'i' << 8 is 0x6948 and lies in memory as "Hi"
    // and two zeros. Writing that one word over "Old" replaces its terminator as well, so nothing
    // of the old text is left.
    const struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, uint32_t>> words;
        uint16_t bits;
        std::vector<std::string> events;
        std::vector<std::string> lines; // String element contents
        uint32_t clanId;
        std::string notice;
    } cases[] = {
        {"the clan id alone", {{0, 5}}, 192, {"547/1"}, {}, 5, "Old"},
        {"a new notice is posted", {{kNoticeWord, hi}}, 192, {"299/1", "547/1"}, {"Hi"}, 1, "Hi"},
        {"the notice's same words post nothing", {{kNoticeWord, 'O' | ('l' << 8) | ('d' << 16)}}, 192,
         {"547/1"}, {}, 1, "Old"},
        // Word 173 lies behind the record: its value is used up, not written.
        {"words past the record are not written", {{0, 6}, {172, 9}, {173, 0xFFFFFFFF}, {191, 1}}, 192,
         {"547/1"}, {}, 6, "Old"},
        {"an empty mask still tells the client", {}, 192, {"547/1"}, {}, 1, "Old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from id 1 and the notice "Old"; what the update does not name must
        // still have these values afterwards.
        Clan().ClearClan();
        ReceiveBytes(kClanData, ClanData(1, "Old"));
        TakeLines();
        ClearNotices();
        ReceiveBytes(kDataUpdate, Update(c.words, c.bits));
        EXPECT_EQ(Events(), c.events);
        std::vector<std::string> lines;
        for (const ChatMessageEntry& line : TakeLines())
            lines.push_back(line.strText2);
        std::vector<std::string> expected;
        for (const std::string& text : c.lines)
            expected.push_back(Markup(text));
        EXPECT_EQ(lines, expected);
        EXPECT_EQ(Clan().GetClanInfo()->nClanId, c.clanId);
        EXPECT_EQ(Notice(), c.notice);
    }
    // The words written, counted; the word behind the record is not one.
    CPacketBuffer* buffer = new CPacketBuffer();
    // Applied directly this time to see the count: words 1 and 172 lie in the record and 173 does
    // not, so the answer is 2.
    const Bytes payload = Update({{1, 2}, {172, 3}, {173, 4}});
    buffer->InitForSend(int32_t(PACKET_HEADER_SIZE + payload.size() + 16), kDataUpdate, 0);
    buffer->AppendBytes(payload.data(), int32_t(payload.size()));
    // Back to the start and past the header, which is where a message begins to read its payload;
    // without this it would read from the end of what was just appended.
    buffer->Rewind();
    buffer->Skip(PACKET_HEADER_SIZE);
    DataUpdateMessage update(buffer);
    ASSERT_TRUE(update.IsValid());
    EXPECT_EQ(Clan().ApplyClanDataUpdate(update), 2u);
    const auto* words = reinterpret_cast<const uint8_t*>(Clan().GetClanInfo());
    uint32_t last = 0;
    // Word 172 begins at byte 688 and is the last of the record's 692 bytes, so this checks the
    // edge just before the part that must not be written.
    std::memcpy(&last, words + 172 * 4, 4);
    EXPECT_EQ(last, 3u);
}

TEST_F(ClanTest, MemberOperations)
{
    const struct Case {
        const char* name;
        uint8_t operation;
        std::vector<uint32_t> ids;
        std::vector<uint32_t> members;
    } cases[] = {
        {"0 replaces the set", 0, {9, 3, 9}, {3, 9}},
        {"1 adds", 1, {8, 1}, {1, 2, 3, 8}},
        {"2 removes", 2, {2, 3}, {}},
        {"2 for ids that are not members changes nothing", 2, {4, 5}, {2, 3}},
        {"other operations change nothing", 3, {7}, {2, 3}},
        {"0 with no ids empties the set", 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clan().ClearClan();
        // The starting set, 2 and 3, is itself made with operation 1 on an empty set. Its notice
        // is cleared so that the tested message accounts for the one expected below.
        ReceiveBytes(kMembers, Builder().u8(1).u32(0).u16(2).u32(3).u32(2));
        ClearNotices();
        Builder b;
        // 77 stands in the field before the count and is no member id; the check at the end of the
        // loop makes sure it does not slip into the set.
        b.u8(c.operation).u32(77).u16(uint16_t(c.ids.size()));
        for (uint32_t id : c.ids)
            b.u32(id);
        ReceiveBytes(kMembers, b);
        // 546 is raised for each of these messages, even when the set stays as it was or the
        // operation is unknown.
        EXPECT_EQ(Events(), std::vector<std::string>{"546/0"});
        const std::set<uint32_t>& set = Clan().GetMemberSet();
        // The set is sorted and holds each id once, so 9, 3, 9 comes out as 3, 9.
        EXPECT_EQ(std::vector<uint32_t>(set.begin(), set.end()), c.members);
        for (uint32_t id : c.members)
            EXPECT_TRUE(Clan().IsClanMember(id));
        EXPECT_FALSE(Clan().IsClanMember(77));
    }
}

TEST_F(ClanTest, InputRequestsAreRelayedByKind)
{
    const struct Case {
        uint8_t kind;
        std::vector<std::string> events;
    } cases[] = {
        {0, {}},
        {1, {"545/0"}},
        {2, {"550/1"}},
        {3, {}},
        {255, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        // The same byte and 64-bit value go with each kind, so the kind alone decides which event
        // is raised, if any.
        ReceiveBytes(kInput, Builder().u8(c.kind).u8(0xA5).u64(0x0102030405060708ull));
        const std::vector<::Notice> notices = TakeNotices();
        EXPECT_EQ(EventsOf(notices).size(), c.events.size());
        std::vector<std::string> events;
        for (const ::Notice& n : notices)
            events.push_back(std::to_string(n.nEvent) + "/" + std::to_string(n.nFlags));
        EXPECT_EQ(events, c.events);
        // The size is checked again because a failed expectation above does not stop the test, and
        // notices[0] needs at least one entry.
        if (c.kind == 1 && notices.size() == 1) {
            ::Notice::Reader payload = notices[0].Payload();
            EXPECT_EQ(payload.U32(), 1u);
            // The single byte 0xA5 is widened to 32 bits in the notice, while the 64-bit value
            // passes through whole. Kind 2 hands on neither of them.
            EXPECT_EQ(payload.U32(), 0xA5u);
            EXPECT_EQ(payload.Bits(64), 0x0102030405060708ull);
            EXPECT_TRUE(payload.AtEnd());
        }
        if (c.kind == 2 && notices.size() == 1) {
            EXPECT_TRUE(notices[0].Payload().AtEnd());
        }
    }
}

TEST_F(ClanTest, LeaderClearingAndShortMessages)
{
    // The post has to be exactly 1: 0 and 2 are no leader, and without character data the answer
    // is no, whatever post was set before.
    const struct {
        bool data;
        uint32_t post;
        bool leader;
    } posts[] = {{true, 1, true}, {true, 0, false}, {true, 2, false}, {false, 1, false}};
    for (const auto& p : posts) {
        m_pObjects->SetPlayer(nullptr, kPlayerId);
        // Must come before the reset below, since PlayerData dereferences the record. The player
        // object is null throughout, so the answer rests on the data alone.
        m_pObjects->PlayerData().SetWordAt(31, p.post);
        if (!p.data)
            m_pObjects->m_pPlayerData.reset();
        EXPECT_EQ(Clan().IsPlayerClanLeader(), p.leader) << p.post << " " << p.data;
    }

    ReceiveBytes(kClanData, ClanData(4, "Kept"));
    ReceiveBytes(kMembers, Builder().u8(0).u32(0).u16(1).u32(3));
    TakeLines();
    // Logout and disconnection keep the clan.
    ReleaseAllDataObjects();
    EXPECT_EQ(Notice(), "Kept");
    EXPECT_TRUE(Clan().IsClanMember(3));
    ClearNotices();

    // Each row breaks off early: the record lacks its last byte, the first member list promises
    // two ids and brings one, the second has no count, and the input request has 4 bytes where 8
    // are due.
    const Bytes data = ClanData(5, "Lost");
    const struct {
        uint16_t id;
        Bytes payload;
    } rows[] = {
        {kClanData, Bytes(data.begin(), data.end() - 1)},
        {kMembers, Builder().u8(1).u32(0).u16(2).u32(8)},
        {kMembers, Builder().u8(0).u32(0)},
        {kInput, Builder().u8(1).u8(0).u32(0)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        ReceiveBytes(row.id, row.payload);
        EXPECT_TRUE(TakeNotices().empty());
        EXPECT_TRUE(TakeLines().empty());
        // A short message must leave everything as it was, not half applied: notice, id and
        // members are still those set before the loop, and no event is raised.
        EXPECT_EQ(Notice(), "Kept");
        EXPECT_EQ(Clan().GetClanInfo()->nClanId, 4u);
        EXPECT_EQ(std::vector<uint32_t>(Clan().GetMemberSet().begin(), Clan().GetMemberSet().end()),
                  std::vector<uint32_t>{3});
    }

    // Clearing is silent, so the client hears nothing of it. The byte-wise check covers the whole
    // record, including fields that no other test reads.
    Clan().ClearClan();
    EXPECT_TRUE(TakeNotices().empty());
    EXPECT_TRUE(Clan().GetMemberSet().empty());
    const auto* bytes = reinterpret_cast<const uint8_t*>(Clan().GetClanInfo());
    EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(ClanDataEntry), [](uint8_t b) { return b == 0; }));
}

} // namespace
