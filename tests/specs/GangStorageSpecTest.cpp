// The guild storehouse: the operation and title requests against their
// bytes, the operation answers, the header, area, item, log, title and quota
// messages with the state they leave and the notices they raise, short
// messages, and the reset.
#include "MarketSpecTestSupport.h"

#include <cstring>
#include <functional>

#include "GangStorageDAO.h"

namespace {

using wire::Builder;

// Ids of the messages the tests feed in through ReceiveBytes. The two ids of outgoing requests,
// 203 and 205, stand directly in the rows of the request test.
constexpr uint16_t kOperateResponse = 1339;
constexpr uint16_t kHeaderNotify = 1340;
constexpr uint16_t kAreaInit = 1342;
constexpr uint16_t kItemDetail = 1343;
constexpr uint16_t kRecordNotify = 1344;
constexpr uint16_t kTitleResponse = 1348;
constexpr uint16_t kQuotaNotify = 1350;
constexpr uint16_t kMoneyQuota = 1384;
constexpr uint16_t kItemQuota = 1385;

// One payload field of a notice: its width and value.
struct Bits {
    // Width in bits as the payload reader consumes it, so a wrong width also shifts the fields
    // after it.
    uint32_t bits;
    uint64_t value;
};
using BitFields = std::vector<Bits>;

// Builds incoming messages byte by byte and reads the store back in forms that compare in one
// line. The builders produce whole messages; a test that needs a short one cuts the result or
// writes its own bytes.
class GangStorageTest : public MarketSpecTest {
public:
    CGangStorageDAO& Store() { return *g_pGangStorageDAO; }

    // A stored item as it travels: the item image, a class byte, and extra
    // data behind its length.
    static Bytes StoredItem(uint8_t position, uint32_t templateId, uint8_t itemClass = 0, const std::string& data = "")
    {
        // The position lives inside the item image, not beside it, so the store has to read it
        // from there to place the item.
        ITEM_INSTANCE item = MakeItem(templateId, 21, position);
        Builder b;
        // On the wire the class and the length come before the extra data. In the stored
        // GANG_STORE_ITEM the order is data, length, class, which the merge test checks by offset.
        b.raw(&item, sizeof(item)).u8(itemClass).u16(uint16_t(data.size())).raw(data.data(), data.size());
        return b;
    }
    struct Item {
        uint8_t position;
        uint32_t templateId;
    };
    // Builds an area message with seven right pairs. Pair i is (rightValue + i, i), so with
    // rightValue -4 the first pair is (-4, 0) and the last is (2, 6), and a swapped or shifted
    // pair shows up.
    static Bytes AreaInit(uint16_t key, const std::string& title, const std::vector<Item>& items,
                          int32_t rightValue = 0)
    {
        Builder b;
        // The title fills a fixed field of 36 bytes. It must not be longer than that, as the
        // unsigned subtraction would wrap to a huge count of zeros.
        b.u16(key).raw(title.data(), title.size()).zeros(36 - title.size());
        for (uint32_t i = 0; i < 7; ++i)
            b.u32(uint32_t(rightValue) + i).u32(i);
        // The count is taken from the list, so a test that wants more items announced than sent
        // has to shorten the finished bytes.
        b.u32(uint32_t(items.size()));
        for (const Item& item : items)
            b.add(StoredItem(item.position, item.templateId));
        return b;
    }
    // An operation answer is 18 bytes: operation, result, parameter and a 64-bit operand. The
    // operand's meaning depends on the operation. For rights its lowest byte is the right's
    // number, the 24 bits above are value A and the high word is value B; for money it is the
    // amount, for a withdrawn item the position.
    static Bytes Response(uint32_t operation, uint32_t result, uint16_t parameter, uint64_t operand)
    {
        return Builder().u32(operation).u32(result).u16(parameter).u64(operand);
    }
    // The two values that differ between log records in these tests; Records fills the other
    // fields with constants.
    struct Record {
        uint32_t time;
        uint8_t kind;
    };
    // Each record takes 61 bytes: time, a 36-byte name, post, a one-byte kind, template id, count
    // and a 64-bit money value. The money is above 32 bits so that a narrowed read is noticed.
    static Bytes Records(const std::vector<Record>& records)
    {
        Builder b;
        b.u32(0).u16(uint16_t(records.size()));
        for (const Record& r : records)
            b.u32(r.time).chars(36, "Lan").u32(2).u8(r.kind).u32(300).u32(4).u64(0x100000001ull);
        return b;
    }
    // (position, template id) of an area's items in stored order.
    std::vector<std::pair<uint32_t, uint32_t>> AreaItems(uint16_t key)
    {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        // An area without a list gives an empty result, just like an area whose list is empty. A
        // test that must tell them apart asks GetAreaItems itself.
        if (const auto* items = Store().GetAreaItems(key))
            for (const GANG_STORE_ITEM& item : *items)
                out.push_back({item.stItem.bySlot, item.stItem.nTemplateId});
        return out;
    }
    // Times are distinct within each test's log, so they serve to identify records and their
    // order.
    static std::vector<uint32_t> Times(const std::vector<const GANG_STORE_OP_RECORD*>& records)
    {
        std::vector<uint32_t> times;
        for (const GANG_STORE_OP_RECORD* record : records)
            times.push_back(record->nTime);
        return times;
    }
    // The notice of that event carries exactly these fields.
    void ExpectNotice(const Notice& notice, const BitFields& fields)
    {
        // Every notice checked here must carry the guaranteed flag and no other.
        EXPECT_EQ(notice.nFlags, uint32_t(MESSAGE_GUARANTEED));
        Notice::Reader payload = notice.Payload();
        // The reader moves on with each field, so the fields must be listed in payload order.
        for (const Bits& field : fields)
            EXPECT_EQ(payload.Bits(field.bits), field.value);
        // Catches surplus fields. With an empty field list this is the whole payload check: the
        // notice must carry nothing.
        EXPECT_TRUE(payload.AtEnd());
    }
};

TEST_F(GangStorageTest, RequestsSendTheirOperandPacked)
{
    using F = MarketSpecTest::Field;
    // Longer than the limit, so the row with this title shows the cut: 300 characters go in and
    // the first 259 are expected in the message.
    const std::string longTitle(300, 't');
    // An operation request has a fixed shape: u32 operation, u16 parameter and eight operand
    // bytes. Operands that are not given go out as zero, so 10 for a withdrawal equals u64(10).
    // For a bank right, number 5 with A 0x12345678 becomes 0x34567805: A loses its top byte. For
    // the area right, 0x1FF keeps only 0xFF as its number.
    const struct {
        const char* name;
        uint32_t event;
        std::vector<F> fields;
        uint16_t id;
        Bytes payload;
    } rows[] = {
        // Rights: the number in byte 0, value A's low 24 bits above it, value B in the high word.
        {"bank right", INLMSG_GANGSTOR_REQ, {{32, 2}, {16, 3}, {32, 5}, {32, 0x12345678}, {32, 7}}, 203,
         Builder().u32(2).u16(3).u32(0x34567805).u32(7)},
        {"area right", INLMSG_GANGSTOR_REQ, {{32, 3}, {16, 0x0102}, {32, 0x1FF}, {32, 0xFFFFFFFF}, {32, 9}}, 203,
         Builder().u32(3).u16(0x0102).u32(0xFFFFFFFF).u32(9)},
        {"deposit money", INLMSG_GANGSTOR_REQ, {{32, 4}, {16, 0}, {32, 0xFFFFFFFF}}, 203,
         Builder().u32(4).u16(0).u32(0xFFFFFFFF).u32(0)},
        {"withdraw money", INLMSG_GANGSTOR_REQ, {{32, 5}, {16, 0}, {32, 10}}, 203, Builder().u32(5).u16(0).u64(10)},
        {"deposit item", INLMSG_GANGSTOR_REQ, {{32, 6}, {16, 0x0100}, {32, 12}, {32, 34}}, 203,
         Builder().u32(6).u16(0x0100).u32(12).u32(34)},
        {"withdraw item", INLMSG_GANGSTOR_REQ, {{32, 7}, {16, 1}, {32, 5}, {32, 0}}, 203,
         Builder().u32(7).u16(1).u32(5).u32(0)},
        {"open area", INLMSG_GANGSTOR_REQ, {{32, 1}, {16, 4}}, 203, Builder().u32(1).u16(4).u64(0)},
        {"other operation", INLMSG_GANGSTOR_REQ, {{32, 8}, {16, 0x0601}}, 203, Builder().u32(8).u16(0x0601).u64(0)},
        {"title", INLMSG_GANGSTOR_REQ_SET_AREA_TITLE, {{16, 0x0102}, {0, 0, "Spare"}}, 205,
         Builder().u16(0x0102).str("Spare")},
        {"empty title", INLMSG_GANGSTOR_REQ_SET_AREA_TITLE, {{16, 3}, {0, 0, ""}}, 205, Builder().u16(3).str("")},
        {"long title", INLMSG_GANGSTOR_REQ_SET_AREA_TITLE, {{16, 3}, {0, 0, longTitle.c_str()}}, 205,
         Builder().u16(3).str(longTitle.substr(0, 259))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RequestFields(row.event, row.fields), 1);
        const Payloads sent = TakePayloads();
        // Stops here unless exactly one message was sent, because the next lines index the first
        // one.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].first, row.id);
        EXPECT_EQ(sent[0].second, row.payload);
    }
    // A response event is not a request, so it is answered with 0. The payload pointer may be null
    // here since there is nothing to read for it.
    EXPECT_EQ(Store().OnRequest(INLMSG_GANGSTOR_OP_RESPONSE, nullptr), 0);
    // A closed connection drops the message; the request still answers 1.
    m_pDispatcher->DisconnectGame();
    // Empties the record of sent data, so the check below concerns only the request made after the
    // connection closed.
    TakeSent();
    EXPECT_EQ(RequestFields(INLMSG_GANGSTOR_REQ, {{32, 4}, {16, 0}, {32, 1}}), 1);
    EXPECT_TRUE(TakePayloads().empty());
}

TEST_F(GangStorageTest, OperationAnswersChangeStateAndNotify)
{
    // Gives area 0x0101 a header and two items, at positions 3 and 5, which the right and withdraw
    // rows work on. Area 0x0202 gets none, so its row can show that an answer does not create a
    // header.
    ReceiveBytes(kAreaInit, AreaInit(0x0101, "Arms", {{3, 300}, {5, 500}}));
    TakeNotices();
    // Number 3 with every bit of the first value set: a 24-bit number, as
    // the request packs it, never a negative one.
    const uint64_t kFullA = (uint64_t(0xBEEF) << 32) | 0xFFFFFF03u;
    // The rows run in order against one store, and later rows rely on what earlier ones left: the
    // money total, the open mask, right 3 and the items. Moving or removing a row can break those
    // after it.
    const struct {
        const char* name;
        Bytes message;
        std::vector<uint32_t> events;
        BitFields fields; // of the one notice, when one has fields
        std::function<void(CGangStorageDAO&)> check;
    } rows[] = {
        {"area open", Response(1, 1, 0, 0x0Bu), {INLMSG_GANGSTOR_OP_RESPONSE_AREA_OPEN}, {},
         [](CGangStorageDAO& s) {
             // Start values that no answer gives, so an output left unwritten would fail the
             // checks.
             int first = -1, second = -1;
             // The mask gives each area three bits: open, first right, second right. 0x0B is
             // binary 001 011, so area 0 is open with rights 1 and 0, and area 1 is open. Area 2
             // starts at bit 6, which is clear.
             EXPECT_EQ(s.IsAreaOpen(0), 1);
             EXPECT_EQ(s.GetAreaRights(0, first, second), 1);
             EXPECT_EQ(first, 1);
             EXPECT_EQ(second, 0);
             EXPECT_EQ(s.IsAreaOpen(1), 1);
             EXPECT_EQ(s.IsAreaOpen(2), 0);
             // Area 11 would start at bit 33 of a 32-bit mask, so it must read as closed rather
             // than shift out of range.
             EXPECT_EQ(s.IsAreaOpen(11), 0); // past the mask
         }},
        {"area open failed", Response(1, 0, 0, 0), {}, {}, [](CGangStorageDAO& s) { EXPECT_EQ(s.IsAreaOpen(0), 1); }},
        // A is the operand's first word shifted right by 8 with its sign kept.
        {"bank right, all bits of A", Response(2, 1, 0, kFullA), {INLMSG_GANGSTOR_OP_RESPONSE_BANK_AUTH_UPDATE},
         {{8, 1}},
         [](CGangStorageDAO& s) {
             // The low word 0xFFFFFF03 has number 3 in its lowest byte. Shifted right by 8 with
             // the sign kept, the rest gives -1.
             EXPECT_EQ(s.GetBankRights()[3].nValueA, -1);
             EXPECT_EQ(s.GetBankRights()[3].nValueB, 0xBEEF);
         }},
        {"bank right failed", Response(2, 5, 0, (uint64_t(1) << 32) | 0x203u),
         {INLMSG_GANGSTOR_OP_RESPONSE_BANK_AUTH_UPDATE}, {{8, 5}},
         [](CGangStorageDAO& s) { EXPECT_EQ(s.GetBankRights()[3].nValueB, 0xBEEF); }},
        {"bank right 9", Response(2, 1, 0, (uint64_t(1) << 32) | 0x209u),
         {INLMSG_GANGSTOR_OP_RESPONSE_BANK_AUTH_UPDATE},
         {{8, 1}},
         [](CGangStorageDAO& s) {
             // There are seven rights, so number 9 has no place. The answer carried A = 2 (0x209
             // shifted right by 8), and finding 2 in no right shows it was not stored elsewhere.
             // The notice is still raised.
             for (const GANG_STORE_RIGHT& right : s.GetBankRights())
                 EXPECT_NE(right.nValueA, 2);
         }},
        {"bank right 255", Response(2, 1, 0, (uint64_t(1) << 32) | 0x2FFu),
         {INLMSG_GANGSTOR_OP_RESPONSE_BANK_AUTH_UPDATE},
         {{8, 1}},
         [](CGangStorageDAO& s) {
             // The largest number a byte can hold, again with A = 2 and again stored nowhere.
             for (const GANG_STORE_RIGHT& right : s.GetBankRights())
                 EXPECT_NE(right.nValueA, 2);
         }},
        {"area right", Response(3, 1, 0x0101, (uint64_t(6) << 32) | 0x4006u),
         {INLMSG_GANGSTOR_OP_RESPONSE_ITEM_AUTH_UPDATE}, {{8, 1}, {16, 0x0101}},
         [](CGangStorageDAO& s) {
             const GANG_STORE_AREA_HEADER* header = s.GetAreaHeader(0x0101);
             // A failed ASSERT leaves only this lambda, which is enough to keep the null header
             // from being read; the loop goes on with the next row.
             ASSERT_NE(header, nullptr);
             // 0x4006 splits into number 6 and A = 0x40.
             EXPECT_EQ(header->stRights[6].nValueA, 0x40);
             EXPECT_EQ(header->stRights[6].nValueB, 6);
         }},
        {"area right, the top bit of A", Response(3, 1, 0x0101, (uint64_t(7) << 32) | 0x80000106u),
         {INLMSG_GANGSTOR_OP_RESPONSE_ITEM_AUTH_UPDATE}, {{8, 1}, {16, 0x0101}},
         [](CGangStorageDAO& s) {
             const GANG_STORE_AREA_HEADER* header = s.GetAreaHeader(0x0101);
             ASSERT_NE(header, nullptr);
             // 0x80000106 shifted right by 8 fills with ones from the top: 0xFF800001.
             EXPECT_EQ(header->stRights[6].nValueA, int32_t(0xFF800001u));
             EXPECT_EQ(header->stRights[6].nValueB, 7);
         }},
        {"area right, no header", Response(3, 1, 0x0202, 0x4006u), {INLMSG_GANGSTOR_OP_RESPONSE_ITEM_AUTH_UPDATE},
         {{8, 1}, {16, 0x0202}}, [](CGangStorageDAO& s) { EXPECT_EQ(s.GetAreaHeader(0x0202), nullptr); }},
        {"deposit money", Response(4, 1, 0, 0xFFFFFFFFu), {INLMSG_GANGSTOR_OP_RESPONSE_DEPOSIT_MONEY}, {},
         [](CGangStorageDAO& s) { EXPECT_EQ(s.GetBankMoney(), 0xFFFFFFFFu); }},
        {"deposit carries", Response(4, 1, 0, 2), {INLMSG_GANGSTOR_OP_RESPONSE_DEPOSIT_MONEY}, {},
         [](CGangStorageDAO& s) {
             // No header came in this test, so the money started at 0: 0xFFFFFFFF from the row
             // before plus 2 gives 0x100000001. GetBankMoney returns just the low 32 bits, hence
             // 1, while GetBankMoney64 returns the whole sum.
             EXPECT_EQ(s.GetHeader().nMoney, 0x100000001ull);
             EXPECT_EQ(s.GetBankMoney(), 1u);
             EXPECT_EQ(s.GetBankMoney64(), 0x100000001ull);
         }},
        {"withdraw money", Response(5, 1, 0, 3), {INLMSG_GANGSTOR_OP_RESPONSE_WITHDRAW_MONEY}, {},
         [](CGangStorageDAO& s) { EXPECT_EQ(s.GetHeader().nMoney, 0xFFFFFFFEull); }},
        {"withdraw money failed", Response(5, 0, 0, 3), {}, {},
         [](CGangStorageDAO& s) { EXPECT_EQ(s.GetHeader().nMoney, 0xFFFFFFFEull); }},
        {"deposit item", Response(6, 1, 0x0101, 9), {}, {},
         [this](CGangStorageDAO&) { EXPECT_EQ(AreaItems(0x0101).size(), 2u); }},
        {"withdraw unknown position", Response(7, 1, 0x0101, 4), {INLMSG_GANGSTOR_OP_RESPONSE_WITHDRAW_ITEM},
         {{16, 0x0101}, {32, 4}, {8, 1}},
         [this](CGangStorageDAO&) {
             // Position 4 holds nothing, so both items stay, yet the notice is raised with the
             // position and the result. The row with 0x103 matters for the same reason: its low
             // byte is 3, a filled position, and a position cut to a byte would take that item
             // out.
             EXPECT_EQ(AreaItems(0x0101), (std::vector<std::pair<uint32_t, uint32_t>>{{3, 300}, {5, 500}}));
         }},
        {"withdraw failed", Response(7, 2, 0x0101, 5), {INLMSG_GANGSTOR_OP_RESPONSE_WITHDRAW_ITEM},
         {{16, 0x0101}, {32, 5}, {8, 2}}, [this](CGangStorageDAO&) { EXPECT_EQ(AreaItems(0x0101).size(), 2u); }},
        {"withdraw past a byte", Response(7, 1, 0x0101, 0x103), {INLMSG_GANGSTOR_OP_RESPONSE_WITHDRAW_ITEM},
         {{16, 0x0101}, {32, 0x103}, {8, 1}}, [this](CGangStorageDAO&) { EXPECT_EQ(AreaItems(0x0101).size(), 2u); }},
        {"withdraw item", Response(7, 1, 0x0101, 5), {INLMSG_GANGSTOR_OP_RESPONSE_WITHDRAW_ITEM},
         {{16, 0x0101}, {32, 5}, {8, 1}},
         [this](CGangStorageDAO&) {
             EXPECT_EQ(AreaItems(0x0101), (std::vector<std::pair<uint32_t, uint32_t>>{{3, 300}}));
         }},
        {"withdraw from an unknown area", Response(7, 1, 0x0303, 1), {INLMSG_GANGSTOR_OP_RESPONSE_WITHDRAW_ITEM},
         {{16, 0x0303}, {32, 1}, {8, 1}},
         [](CGangStorageDAO& s) {
             // After a successful withdrawal from an area never seen before, the area has a list,
             // though an empty one. The pointer is therefore not null, unlike for an untouched
             // area.
             ASSERT_NE(s.GetAreaItems(0x0303), nullptr);
             EXPECT_TRUE(s.GetAreaItems(0x0303)->empty());
         }},
        {"unknown operation", Response(9, 1, 0, 0xFFFF), {}, {},
         [](CGangStorageDAO& s) { EXPECT_EQ(s.IsAreaOpen(0), 1); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ReceiveBytes(kOperateResponse, row.message);
        const std::vector<Notice> notices = TakeNotices();
        // Compares the events first, as this also covers rows where no notice may appear; the
        // field check below runs only when there is exactly one.
        EXPECT_EQ(EventsOf(notices), row.events);
        if (notices.size() == 1)
            ExpectNotice(notices[0], row.fields);
        row.check(Store());
    }
}

TEST_F(GangStorageTest, HeaderIsHeldAndNotifiedAsItsImage)
{
    Builder b;
    // Two right pairs are sent, counted by the u16 before them; the store holds seven, so the
    // other five must read as zero.
    b.u32(0xA1A2A3A4).u64(0x0000000500000007ull).u32(0x49).u16(2).u32(10).u32(11).u32(0xFFFFFFFF).u32(13);
    ReceiveBytes(kHeaderNotify, b);
    // u32, 4 padding bytes, u64 money, u32 mask, seven pairs, 4 padding bytes.
    Builder image;
    image.u32(0xA1A2A3A4).u32(0).u64(0x0000000500000007ull).u32(0x49).u32(10).u32(11).u32(0xFFFFFFFF).u32(13);
    // Five unsent pairs of 8 bytes, then the closing padding, bring the image to 80 bytes.
    image.zeros(5 * 8).u32(0);
    BitFields fields;
    // Splits the image into single bytes, so the notice is compared over its full length, padding
    // included.
    for (uint8_t byte : image.bytes())
        fields.push_back({8, byte});
    ExpectNotice(OnlyNotice(INLMSG_GANGSTOR_HEADER_NOTIFY), fields);
    // The padding is compared as well, so the held header must have it zeroed and not just left as
    // it was.
    EXPECT_EQ(std::memcmp(&Store().GetHeader(), image.bytes().data(), 80), 0);
    // The low 32 bits of 0x500000007.
    EXPECT_EQ(Store().GetBankMoney(), 7u);
    EXPECT_EQ(Store().GetBankMoney64(), 0x0000000500000007ull);
    EXPECT_EQ(Store().GetBankRights()[1].nValueA, -1);
    // 0x49 has bits 0, 3 and 6 set, the open bits of areas 0, 1 and 2.
    EXPECT_EQ(Store().IsAreaOpen(2), 1);

    // A second header replaces the first whole, pairs included.
    ReceiveBytes(kHeaderNotify, Builder().u32(1).u64(2).u32(0).u16(0));
    TakeNotices();
    EXPECT_EQ(Store().GetBankRights()[0].nValueA, 0);
    EXPECT_EQ(Store().IsAreaOpen(2), 0);
}

TEST_F(GangStorageTest, AreasMergeItemsAndKeepThemSorted)
{
    // Sent with position 5 before 2, so the sorted order expected below cannot come from the
    // message itself.
    ReceiveBytes(kAreaInit, AreaInit(0x0102, "Arms", {{5, 500}, {2, 200}}, -4));
    ExpectNotice(OnlyNotice(INLMSG_GANGSTOR_AREA_INIT), {{16, 0x0102}});
    EXPECT_EQ(AreaItems(0x0102), (std::vector<std::pair<uint32_t, uint32_t>>{{2, 200}, {5, 500}}));
    const GANG_STORE_AREA_HEADER* header = Store().GetAreaHeader(0x0102);
    ASSERT_NE(header, nullptr);
    EXPECT_STREQ(header->szTitle, "Arms");
    EXPECT_EQ(header->stRights[0].nValueA, -4);
    EXPECT_EQ(header->stRights[6].nValueB, 6);

    // A second init merges: position 5 is overwritten, 9 added, 2 stays.
    ReceiveBytes(kAreaInit, AreaInit(0x0102, "Tools", {{9, 900}, {5, 501}}));
    ExpectNotice(OnlyNotice(INLMSG_GANGSTOR_AREA_INIT), {{16, 0x0102}});
    EXPECT_EQ(AreaItems(0x0102), (std::vector<std::pair<uint32_t, uint32_t>>{{2, 200}, {5, 501}, {9, 900}}));
    // The header is replaced while the items are merged.
    EXPECT_STREQ(Store().GetAreaHeader(0x0102)->szTitle, "Tools");

    // An item update for an area without init makes its list, not its header.
    Builder update;
    // The leading byte is 1 here and 0 in the updates further down; the item is stored either way.
    update.u8(1).u16(0x0600).add(StoredItem(7, 700, 47, "abc"));
    ReceiveBytes(kItemDetail, update);
    ExpectNotice(OnlyNotice(INLMSG_GANGSTOR_AREA_ITEM_UPDATE), {});
    EXPECT_EQ(AreaItems(0x0600), (std::vector<std::pair<uint32_t, uint32_t>>{{7, 700}}));
    EXPECT_EQ(Store().GetAreaHeader(0x0600), nullptr);
    const GANG_STORE_ITEM& stored = Store().GetAreaItems(0x0600)->front();
    // Looks at the stored item as raw bytes to pin its layout, since code that reads it by offset
    // depends on these places.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&stored);
    EXPECT_EQ(bytes[77], 7);                         // position
    EXPECT_EQ(std::string(stored.szText, 3), "abc"); // extra data from byte 236
    // The length is a 16-bit number with its low byte first.
    EXPECT_EQ(bytes[376] | (bytes[377] << 8), 3);    // its length
    EXPECT_EQ(bytes[378], 47);                       // the item class

    // Updates put by position and keep the order.
    for (const Item& item : {Item{1, 100}, Item{7, 701}}) {
        // Position 1 is new and must go in front of 7; position 7 is taken and must get the new
        // template without a second entry.
        Builder b;
        b.u8(0).u16(0x0600).add(StoredItem(item.position, item.templateId));
        ReceiveBytes(kItemDetail, b);
    }
    EXPECT_EQ(AreaItems(0x0600), (std::vector<std::pair<uint32_t, uint32_t>>{{1, 100}, {7, 701}}));
}

TEST_F(GangStorageTest, TitleAnswersTakeAtMost35Bytes)
{
    ReceiveBytes(kAreaInit, AreaInit(4, "Old", {}));
    TakeNotices();
    // 37 bytes, two more than fit. The different ending would show if the cut were made in the
    // wrong place.
    const std::string longTitle = std::string(35, 'x') + "yz";
    // Rows share area 4, so its title carries over: the first two must leave "Old" standing, and
    // the last clears the cut title. An empty title is a valid change, not a failure.
    const struct {
        const char* name;
        Bytes message;
        bool notified;
        std::string title; // of area 4 afterwards
    } rows[] = {
        {"failed", Builder().u32(0).u16(4).str("New"), false, "Old"},
        {"no header", Builder().u32(1).u16(5).str("New"), false, "Old"},
        {"set", Builder().u32(1).u16(4).str("New"), true, "New"},
        {"cut", Builder().u32(1).u16(4).str(longTitle), true, std::string(35, 'x')},
        {"emptied", Builder().u32(1).u16(4).str(""), true, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ReceiveBytes(kTitleResponse, row.message);
        if (row.notified)
            ExpectNotice(OnlyNotice(INLMSG_GANGSTOR_OP_RESPONSE_TITLE_UP), {{16, 4}});
        else
            EXPECT_TRUE(TakeNotices().empty());
        EXPECT_EQ(std::string(Store().GetAreaHeader(4)->szTitle), row.title);
        // The field has 36 bytes, so the last one must stay zero even after a title that fills the
        // other 35.
        EXPECT_EQ(Store().GetAreaHeader(4)->szTitle[35], '\0');
        // A title answer for an area without a header must not create one.
        EXPECT_EQ(Store().GetAreaHeader(5), nullptr);
    }
}

TEST_F(GangStorageTest, LogViewsAreNewestFirstByKindAndCapped)
{
    // Sends one record of each kind from 1 to 8, with the time equal to the kind, so the expected
    // times below also read as kinds. The second message must add to the log, not replace it.
    ReceiveBytes(kRecordNotify, Records({{1, 1}, {2, 2}, {3, 3}, {4, 4}}));
    ReceiveBytes(kRecordNotify, Records({{5, 5}, {6, 6}, {7, 7}, {8, 8}}));
    EXPECT_EQ(EventsOf(TakeNotices()), std::vector<uint32_t>(2, INLMSG_GANGSTOR_RECORD_NOTIFY));
    ASSERT_EQ(Store().GetOperationRecords().size(), 8u);
    const GANG_STORE_OP_RECORD& first = Store().GetOperationRecords().front();
    EXPECT_STREQ(first.szName, "Lan");
    EXPECT_EQ(first.nPost, 2u);
    EXPECT_EQ(first.nTemplateId, 300u);
    EXPECT_EQ(first.nCount, 4u);
    EXPECT_EQ(first.nMoney, 0x100000001ull);
    // The first group takes kinds 1, 3, 6 and 7, the second 2, 4 and 5. Kind 8 is kept in the log
    // but appears in neither view.
    EXPECT_EQ(Times(Store().GetRecentRecordsFirstGroup()), (std::vector<uint32_t>{7, 6, 3, 1}));
    EXPECT_EQ(Times(Store().GetRecentRecordsSecondGroup()), (std::vector<uint32_t>{5, 4, 2}));

    // 150 more of kind 6: the item log shows the newest 100, the money log
    // still reaches its older records.
    std::vector<Record> many;
    // The times run from 1000 to 1149, so the newest 100 are 1149 down to 1050.
    for (uint32_t i = 0; i < 150; ++i)
        many.push_back({1000 + i, 6});
    ReceiveBytes(kRecordNotify, Records(many));
    const std::vector<uint32_t> items = Times(Store().GetRecentRecordsFirstGroup());
    ASSERT_EQ(items.size(), 100u);
    EXPECT_EQ(items.front(), 1149u);
    EXPECT_EQ(items.back(), 1050u);
    // The cap counts the records a view takes, not those it passes over. Otherwise the 150 newer
    // ones of the other group would hide these three.
    EXPECT_EQ(Times(Store().GetRecentRecordsSecondGroup()), (std::vector<uint32_t>{5, 4, 2}));
    // The cap applies to the views only; the log itself holds all 8 + 150 records.
    EXPECT_EQ(Store().GetOperationRecords().size(), 158u);
}

TEST_F(GangStorageTest, QuotasByKey)
{
    Builder quota;
    // The used money quota, the number of item quotas and then the quotas follow the first word.
    // Quota i is 100 + i, so a value read back tells its index.
    quota.u32(9).u32(1000).u16(14);
    for (uint32_t i = 0; i < 14; ++i)
        quota.u32(100 + i);
    ReceiveBytes(kQuotaNotify, quota);
    ExpectNotice(OnlyNotice(INLMSG_GANGSTOR_QUOTA_NOTIFY), {});
    EXPECT_EQ(Store().GetUsedMoneyQuota(), 1000u);
    // The index is twice the key's high byte plus its low byte: 0x0601 gives 2 * 6 + 1 = 13, the
    // last of 14. Keys beyond that read as 0 before and after an update.
    const struct {
        uint16_t key;
        uint32_t before;
        uint32_t update;
        uint32_t after;
    } rows[] = {
        {0x0000, 100, 1, 1},   // h 0, l 0: quota 0
        {0x0001, 101, 2, 2},   // quota 1
        {0x0300, 106, 3, 3},   // quota 6
        {0x0601, 113, 4, 4},   // quota 13, the last
        {0x0700, 0, 5, 0},     // quota 14: none
        {0x0010, 0, 6, 0},     // l 16: none
        {0xFFFF, 0, 7, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(Store().GetTakeQuota(row.key), row.before);
        ReceiveBytes(kItemQuota, Builder().u16(row.key).u32(row.update));
        // The notice is raised even when the key lies past the table and nothing was stored.
        ExpectNotice(OnlyNotice(INLMSG_GUILD_STORE_CHAR_ITEM_QUOTA_UPDATE), {});
        EXPECT_EQ(Store().GetTakeQuota(row.key), row.after);
    }
    // Keys past the table wrote nothing anywhere.
    for (uint16_t key : {0x0002, 0x0101, 0x0201, 0x0501, 0x0600})
        EXPECT_EQ(Store().GetTakeQuota(key), 100u + (key & 0xFF) + 2 * (key >> 8)) << key;

    ReceiveBytes(kMoneyQuota, Builder().u32(55));
    ExpectNotice(OnlyNotice(INLMSG_GUILD_STORE_CHAR_MONEY_QUOTA_UPDATE), {});
    // The message sets the used amount anew; 55 replaces 1000 and is not added to it.
    EXPECT_EQ(Store().GetUsedMoneyQuota(), 55u);
}

TEST_F(GangStorageTest, ShortMessagesChangeNothingAndResetEmpties)
{
    // Gives each part of the store a value other than zero, so that both an unwanted change and an
    // incomplete reset can be seen.
    ReceiveBytes(kHeaderNotify, Builder().u32(1).u64(50).u32(1).u16(0));
    ReceiveBytes(kAreaInit, AreaInit(1, "A", {{2, 200}}));
    ReceiveBytes(kRecordNotify, Records({{1, 1}}));
    ReceiveBytes(kQuotaNotify, Builder().u32(0).u32(40).u16(1).u32(8));
    TakeNotices();
    // Two items announced, the second cut short.
    Bytes cutInit = AreaInit(1, "B", {{3, 300}, {4, 400}});
    // The cut falls inside the second item, while the title and the first item are complete.
    // Neither may be applied: a message must be read to its end before the store changes.
    cutInit.resize(cutInit.size() - 10);
    // Each payload ends before its message is complete, and many carry values unlike the held
    // ones, such as money 99 against 50. Applying just the part that arrived would therefore fail
    // a check below.
    const struct {
        uint16_t id;
        Bytes payload;
    } rows[] = {
        {kOperateResponse, Builder().u32(4).u32(1).u16(0).u32(1)},
        {kOperateResponse, Builder().u32(7).u32(1).u16(1)},
        {kHeaderNotify, Builder().u32(1).u64(99)},
        {kAreaInit, Builder().u16(1).zeros(40)},
        {kAreaInit, cutInit},
        {kItemDetail, Builder().u8(0).u16(1).zeros(100)},
        {kRecordNotify, Builder().u32(0).u16(2).u32(1)},
        {kTitleResponse, Builder().u32(1).u16(1)},
        {kQuotaNotify, Builder().u32(0).u32(1)},
        {kMoneyQuota, Builder().u16(1)},
        {kItemQuota, Builder().u16(0)},
    };
    // All parts are checked after every row, so a short message of one kind may not disturb the
    // state of another either.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        ReceiveBytes(row.id, row.payload);
        EXPECT_TRUE(TakeNotices().empty());
        EXPECT_EQ(Store().GetBankMoney(), 50u);
        EXPECT_EQ(AreaItems(1), (std::vector<std::pair<uint32_t, uint32_t>>{{2, 200}}));
        EXPECT_STREQ(Store().GetAreaHeader(1)->szTitle, "A");
        EXPECT_EQ(Store().GetOperationRecords().size(), 1u);
        EXPECT_EQ(Store().GetUsedMoneyQuota(), 40u);
        EXPECT_EQ(Store().GetTakeQuota(0), 8u);
    }

    Store().Reset();
    EXPECT_EQ(Store().GetBankMoney(), 0u);
    EXPECT_EQ(Store().IsAreaOpen(0), 0);
    // Reset removes the area's list itself, so the pointer is null rather than leading to an empty
    // list.
    EXPECT_EQ(Store().GetAreaItems(1), nullptr);
    EXPECT_EQ(Store().GetAreaHeader(1), nullptr);
    EXPECT_TRUE(Store().GetOperationRecords().empty());
    EXPECT_EQ(Store().GetUsedMoneyQuota(), 0u);
    EXPECT_EQ(Store().GetTakeQuota(0), 0u);
}

} // namespace
