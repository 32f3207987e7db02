// The bee spec's transport records and commands.
#include "CharacterSpecTestSupport.h"

#include <cstring>

#include "../net/CatalogueTestSupport.h"
#include "CurrencyControlMessages.h"
#include "DAOBee.h"

namespace {

using wire::Builder;
using Bytes = std::vector<uint8_t>;
using Payloads = std::vector<std::pair<uint16_t, Bytes>>;

// Drives the bee data object g_pDaoBee from both sides. Entry and List put wire records through
// Receive, after which GetBeeRecord shows what is held and the notices show what was raised.
// Request then pushes client events the other way, and the packets that leave are compared byte by
// byte. Records persist between lists until ReleaseAllDataObjects, so the order of the lists
// matters to the result.
BeeRecordEntry Entry(uint32_t id, uint32_t mapId, float x, float y, const std::string& title)
{
    BeeRecordEntry entry;
    entry.dwValues = {id, mapId, 0, 0};
    // The floats are copied bit for bit into the integer words, so 1.5f travels as 0x3FC00000.
    // Plain assignment would convert it to 1.
    std::memcpy(&entry.dwValues[2], &x, 4);
    std::memcpy(&entry.dwValues[3], &y, 4);
    // The copy stops at the field's size, and a title that fills the field leaves no terminator
    // behind it.
    std::memcpy(entry.szText, title.data(), std::min(title.size(), sizeof(entry.szText)));
    return entry;
}

// strnlen stops at the end of the field, so a full, unterminated title can still be read.
std::string Title(const BeeRecord& record)
{
    return std::string(record.szTitle, strnlen(record.szTitle, sizeof(record.szTitle)));
}

class BeeSpecTest : public CharacterSpecTest {
public:
    void List(std::vector<BeeRecordEntry> entries) { Receive(BeeRecordListNotify::kId, 0, entries); }
};

TEST_F(BeeSpecTest, AListMergesIntoTheRecordsById)
{
    List({Entry(1, 10, 1.5f, 2.5f, "harbour"), Entry(2, 20, 0, 0, "mine")});
    // Id 2 moves from map 20 to 21, id 3 is new and id 1 is left out, so one list covers
    // replacing, adding and keeping.
    List({Entry(2, 21, 3.0f, 4.0f, std::string(64, 'T')), Entry(3, 30, 0, 0, "pass")});
    List({});
    const BeeRecord* first = g_pDaoBee->GetBeeRecord(1);
    ASSERT_NE(first, nullptr) << "a record absent from a later list stays";
    EXPECT_EQ(first->nMapId, 10u);
    EXPECT_EQ(first->fX, 1.5f);
    EXPECT_EQ(first->fY, 2.5f);
    EXPECT_EQ(Title(*first), "harbour");
    const BeeRecord* second = g_pDaoBee->GetBeeRecord(2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->nMapId, 21u);
    EXPECT_EQ(second->fY, 4.0f);
    EXPECT_EQ(Title(*second), std::string(64, 'T')) << "a full title is kept within its field";
    ASSERT_NE(g_pDaoBee->GetBeeRecord(3), nullptr);
    EXPECT_EQ(g_pDaoBee->GetBeeRecord(4), nullptr);
    EXPECT_EQ(NoticeEvents(), std::vector<uint32_t>(3, INLMSG_S2C_BEE_RECORD_LIST_NOTIFY))
        << "an empty list is still raised";

    // The three ids held above must all be unknown after the release.
    ReleaseAllDataObjects();
    for (uint32_t id : {1u, 2u, 3u})
        EXPECT_EQ(g_pDaoBee->GetBeeRecord(id), nullptr);
}

TEST_F(BeeSpecTest, AnOperationResponseReportsSixteenBitsOfItsOperation)
{
    // 0x12345 needs 17 bits, so the cut to 16 is visible: the notice carries 0x2345. The other two
    // values stay 32 bits wide and follow at once, with no padding.
    Receive(BeeOperationResponse::kId, 0, uint32_t(0x12345), uint32_t(7), uint32_t(0xFFFFFFFFu));
    const std::vector<Notice> notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].nEvent, uint32_t(INLMSG_S2C_BEE_OPERATION_RESPONSE));
    auto payload = notices[0].Payload();
    EXPECT_EQ(payload.Bits(16), 0x2345u);
    EXPECT_EQ(payload.U32(), 7u);
    EXPECT_EQ(payload.U32(), 0xFFFFFFFFu);
    EXPECT_TRUE(payload.AtEnd());
}

TEST_F(BeeSpecTest, CommandsGoOutAsOperationsAndTitleChanges)
{
    const std::string longTitle(300, 'x');
    // Each row pairs what the client writes with the message id and body expected on the wire.
    // Team and quest write one value and the operation is put in front of it: 5 goes out as {7,
    // 5}, and 6 as {1, 6}.
    const struct Case {
        const char* name;
        uint32_t event;
        std::function<void(IMessageWriter&)> fields;
        uint16_t messageId;
        Bytes payload;
    } cases[] = {
        {"operation", INLMSG_C2S_BEE_OPERATION_REQUEST,
         [](IMessageWriter& w) {
             // Written as 16 bits, but sent as a full 32-bit word.
             w.WriteBits(0xBEEF, 16);
             w.WriteBits(42, 32);
         },
         206, Builder().u32(0xBEEF).u32(42)},
        {"team", INLMSG_BEE_TRANS_TEAM, [](IMessageWriter& w) { w.WriteBits(5, 32); }, 206,
         Builder().u32(7).u32(5)},
        {"quest", INLMSG_USE_BEE_FOR_QUEST, [](IMessageWriter& w) { w.WriteBits(6, 32); }, 206,
         Builder().u32(1).u32(6)},
        {"title", INLMSG_C2S_BEE_TITLE_CHANGE_REQUEST,
         [](IMessageWriter& w) {
             w.WriteBits(3, 32);
             w.WriteString("home");
         },
         207, Builder().u32(3).str("home")},
        {"long title", INLMSG_C2S_BEE_TITLE_CHANGE_REQUEST,
         [&](IMessageWriter& w) {
             w.WriteBits(3, 32);
             // 300 characters go in and 259 come out.
             w.WriteString(longTitle.c_str());
         },
         207, Builder().u32(3).str(std::string(259, 'x'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Request(c.event, c.fields), 1);
        EXPECT_EQ(TakePayloads(), (Payloads{{c.messageId, c.payload}}));
    }
    m_pDispatcher->DisconnectGame();
    // Drops whatever is still queued, so the check below sees the closed-connection request alone.
    // That request still answers 1, so the result does not tell whether anything was sent.
    TakeSent();
    EXPECT_EQ(Request(INLMSG_BEE_TRANS_TEAM, [](IMessageWriter& w) { w.WriteBits(5, 32); }), 1);
    EXPECT_TRUE(TakeSent().empty());
}

} // namespace
