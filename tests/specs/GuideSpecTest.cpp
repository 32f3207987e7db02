// The novice guide spec: guide lists, updates and done guides built as
// bytes, notifications read back bit by bit, requests against golden bytes.
#include "GuideSpecTestSupport.h"

#include "CharNoticeMessages.h"
#include "MovementMessages.h"

namespace {

using wire::Builder;
using Notes = std::vector<std::pair<uint32_t, uint32_t>>;

// Keeps the order of the list and any repeated id, so comparing the result also checks the sorting
// and which of two equal entries was removed.
std::vector<uint32_t> Ids(const std::vector<GuideEntry>& guides)
{
    std::vector<uint32_t> ids;
    for (const GuideEntry& guide : guides)
        ids.push_back(guide.nGuideId);
    return ids;
}

// --- the full list ----------------------------------------------------------------------------

TEST_F(GuideSpecTest, FullListReplacesEverythingFiresTriggerThreeAndFinishes)
{
    m_Guides.Guide(5, 3, 0, 0);  // offered on every full list
    m_Guides.Guide(6, 3, 0, 0);  // active after the list: not offered
    m_Guides.Guide(8, 3, 1, 0);  // another trigger parameter
    // Kind 1 is an update: the finished guide 9 goes into m_Pending, which the full list below has
    // to empty again.
    GuideInfo(1, {{9, 1}});       // pending 9
    Guide().m_History.SetDone(5);
    // Drops the notices of the set-up, so the checks below see those of the full list alone.
    TakeNotices();

    // A row is id, state, order and then the checks. Guide 6 arrives already finished (state 1),
    // yet m_Pending must end empty: a full list clears the pending ids and does not add its own
    // finished guides.
    GuideInfo(0, {{6, 1, 2, {{20, 0}, {21, 1}}}, {7, 0, 1}}, 12);

    // A notice without a payload is read back as value 0, so {350, 0} and {354, 0} stand for the
    // bare events here.
    EXPECT_EQ(TakeGuideNotices(), (Notes{{350, 0}, {354, 0}})) << "no 351, 352 or 353 for a full list";
    // Guide 5 was marked done above, and a done guide is not offered. The request {5, 0, 0}
    // therefore proves the order: the history is emptied before the points of type 3 fire. Guide 6
    // is held by then, and guide 8 wants first parameter 1.
    EXPECT_EQ(TakeActions(), (std::vector<GuideAction>{{5, 0, 0}})) << "the history was cleared first";
    EXPECT_EQ(Ids(Guide().GetGuideList()), (std::vector<uint32_t>{6, 7}));
    EXPECT_TRUE(Guide().m_Pending.empty());
    EXPECT_FALSE(Guide().GetGuideHistory().IsDone(5));
    EXPECT_EQ(Guide().m_nCreateDays, 12);
    const GuideEntry* six = Guide().GetGuide(6);
    ASSERT_NE(six, nullptr);
    // GuideInfoBytes writes 0xA0 plus the id into the first word of a row, so guide 6 gives 0xA6;
    // the last two words are the constants 0xB0 and 0xC0.
    EXPECT_EQ(six->nValueA, 0xA6u);
    EXPECT_EQ(six->nOrder, 2u);
    EXPECT_EQ(six->nState, 1u);
    EXPECT_EQ(six->nValueB, 0xB0u);
    EXPECT_EQ(six->nValueC, 0xC0u);
    EXPECT_EQ(six->stChecks[0].nCheckType, 20u);
    EXPECT_EQ(six->stChecks[1].nDone, 1u);
    // The row carries two pairs, so slots 2 and 3 of the entry must read as zero and not as
    // leftovers.
    EXPECT_EQ(six->stChecks[2].nCheckType, 0u) << "missing pairs stay zero";
    EXPECT_EQ(Guide().GetGuide(99), nullptr);
}

TEST_F(GuideSpecTest, OnlyFourCheckPairsAreReadAndTheSurplusStaysInTheStream)
{
    // A fifth pair is not part of the entry; the next entry is read from it.
    Builder b;
    // Kind 0, one unnamed word, day count 1 and an entry count of 1.
    b.u8(0).u32(0).u32(1).u16(1);
    // The six words of the entry, the second being its id 3, and then a pair count of 5, one more
    // than an entry holds.
    b.u32(0).u32(3).u32(0).u32(0).u32(0).u32(0).u16(5);
    for (uint32_t i = 1; i <= 5; ++i)
        b.u32(i).u32(0);
    // The pairs are (1,0) to (5,0). Four fill the entry and the eight bytes of (5,0) are left
    // over; since the count announced one entry, nothing reads them and the message is still
    // accepted.
    ReceiveBytes(GuideInfoNotify::kId, b.bytes());
    ASSERT_EQ(Guide().GetGuideList().size(), 1u);
    EXPECT_EQ(Guide().GetGuideList()[0].stChecks[3].nCheckType, 4u);
}

// --- updates --------------------------------------------------------------------------------

TEST_F(GuideSpecTest, UpdatesAddReplaceAndPutFinishedGuidesInThePendingList)
{
    // The update row is id, state, order. The expected pending list is in order of arrival, so a
    // newly finished guide stands behind the 3 that was there before.
    struct Case {
        const char* what;
        GuideRow update;
        Notes notices;
        std::vector<uint32_t> pending;
    };
    // Before each case: the full list {1 finished at entry, 2 open}, then 3 pending.
    const Case cases[] = {
        {"a new finished guide", {4, 1}, {{352, 4}, {351, 4}}, {3, 4}},
        {"a held guide finishes", {2, 1}, {{352, 2}, {353, 2}}, {3, 2}},
        {"already pending: no second 352", {3, 1}, {{353, 3}}, {3}},
        {"finished at entry: pending without 352", {1, 1}, {{353, 1}}, {3, 1}},
        {"an open guide replaced", {2, 0, 9}, {{353, 2}}, {3}},
        {"an unknown open guide added", {5, 0}, {{351, 5}}, {3}},
    };
    // What the table shows: a finished update puts its id in the pending list unless it is there
    // already. Event 352 is sent only when the guide was not finished before, which is why guide
    // 1, finished since the full list, becomes pending without it. Then 351 tells of an added
    // entry and 353 of a replaced one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The full list also empties the pending ids of the case before, so the rounds do not
        // depend on each other.
        GuideInfo(0, {{1, 1}, {2, 0}});
        GuideInfo(1, {{3, 1}});
        TakeNotices();
        TakePayloads();
        GuideInfo(1, {c.update});
        // The comparison includes the order: 352 comes ahead of the 351 or 353 of the same update.
        EXPECT_EQ(TakeGuideNotices(), c.notices) << "an update sends no 354";
        EXPECT_EQ(Guide().m_Pending, c.pending);
        const GuideEntry* entry = Guide().GetGuide(c.update.id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->nState, c.update.state);
        EXPECT_EQ(entry->nOrder, c.update.order);
    }
}

TEST_F(GuideSpecTest, OtherListKindsAndCutMessagesOnlyStoreWhatTheyCan)
{
    GuideInfo(0, {{1, 0}});
    TakeNotices();
    // Kind 2 is neither a full list nor an update. Its entry, guide 2, is dropped and m_Pending is
    // not looked at here; the day count 40 is the part that sticks.
    GuideInfo(2, {{2, 1}}, 40);
    EXPECT_EQ(Guide().m_nCreateDays, 40) << "another kind stores the day count";
    EXPECT_EQ(Ids(Guide().GetGuideList()), (std::vector<uint32_t>{1}));

    Bytes cut = GuideInfoBytes(0, 50, {{2, 0}});
    // A row without checks ends with a 4-byte word and a 2-byte pair count. Taking 3 bytes removes
    // the count and the last byte of that word, while the header with day count 50 is still whole.
    // So 40 can stay only if nothing is stored before the entire message has been read.
    cut.resize(cut.size() - 3);
    ReceiveBytes(GuideInfoNotify::kId, cut);
    EXPECT_EQ(Guide().m_nCreateDays, 40) << "a cut message changes nothing";
    EXPECT_EQ(Ids(Guide().GetGuideList()), (std::vector<uint32_t>{1}));
    // Notices were last taken before the kind 2 message, so this covers both messages: neither of
    // them announces anything.
    EXPECT_TRUE(TakeNotices().empty());
}

// --- done guides and the history -------------------------------------------------------------

TEST_F(GuideSpecTest, ADoneGuideLeavesTheListAndMarksTheHistoryBelow2048)
{
    // The field left is the list after the message, marked the history bit of the id, notices what
    // was announced.
    struct Case {
        const char* what;
        uint32_t id;
        uint8_t result;
        std::vector<uint32_t> left;
        bool marked;
        Notes notices;
    };
    const Case cases[] = {
        {"a held guide", 7, 0, {8, 7}, true, {{353, 7}}},
        {"an unknown guide still marks and tells", 300, 0, {7, 8, 7}, true, {{353, 300}}},
        {"the last id of the set", 2047, 0, {7, 8, 7}, true, {{353, 2047}}},
        {"2048 is never marked", 2048, 0, {7, 8, 7}, false, {{353, 2048}}},
        {"a failed operation", 7, 1, {7, 8, 7}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A full list keeps repeated ids, here two entries for guide 7, so the case can show that
        // one done message removes one entry. The same list clears the history and the pending
        // ids, which gives each round an unmarked set to start from.
        GuideInfo(0, {{7, 0}, {8, 0}, {7, 0, 5}});
        GuideInfo(1, {{8, 1}});
        TakeNotices();
        // Result 0 is success. Any id then sends 353, even one that is not in the list; result 1
        // changes nothing and sends nothing.
        GuideDone(c.id, c.result);
        EXPECT_EQ(TakeGuideNotices(), c.notices);
        EXPECT_EQ(Ids(Guide().GetGuideList()), c.left) << "only the first entry goes";
        // 2047 is bit 63 of word 31. Id 2048 would need a word 32, so asking for it has to answer
        // false as well.
        EXPECT_EQ(Guide().GetGuideHistory().IsDone(c.id), c.marked);
        EXPECT_EQ(Guide().m_Pending, std::vector<uint32_t>{8}) << "the pending list is the client's";
    }
    // Bit n mod 64 of word n / 64.
    GuideInfo(0, {});
    // 130 = 2 * 64 + 2, hence word 2, bit 2.
    GuideDone(130);
    EXPECT_EQ(Guide().GetGuideHistory().nWords[2], uint64_t(1) << 2);
    GuideDone(2048);
    // 2048 mod 64 is 0, so a mark that landed in some word of the set would show up as bit 0 in
    // this combined value. It must still hold bit 2 alone.
    uint64_t any = 0;
    for (uint64_t word : Guide().GetGuideHistory().nWords)
        any |= word;
    EXPECT_EQ(any, uint64_t(1) << 2);
}

TEST_F(GuideSpecTest, TheHistoryMessageReplacesTheSetAndMissingWordsAreZero)
{
    GuideDone(2040); // word 31
    TakeNotices();
    // A value, a word count of 2 and two words. 0x8001 sets bits 0 and 15 of word 0, giving ids 0
    // and 15; bit 63 of word 1 is id 64 + 63 = 127. Word 31 is not sent, so id 2040 has to be
    // forgotten.
    ReceiveBytes(GuideHistoryNotify::kId, Builder().u32(0x55).u16(2).u64(0x8001).u64(1ull << 63).bytes());
    const GuideHistory& history = Guide().GetGuideHistory();
    EXPECT_EQ(history.nValue, 0x55u);
    EXPECT_TRUE(history.IsDone(0));
    EXPECT_TRUE(history.IsDone(15));
    EXPECT_TRUE(history.IsDone(127));
    EXPECT_FALSE(history.IsDone(2040));
    EXPECT_EQ(TakeGuideNotices(), (Notes{{355, 0}}));

    // A cut history changes nothing.
    ReceiveBytes(GuideHistoryNotify::kId, Builder().u32(0x66).u16(1).u32(0).bytes());
    // The cut message announced one 8-byte word and brought four bytes. Its value 0x66 was
    // complete, yet it must not be stored without the words.
    EXPECT_EQ(Guide().GetGuideHistory().nValue, 0x55u);
    EXPECT_TRUE(TakeNotices().empty());
}

TEST_F(GuideSpecTest, ADoneGuideAbove2047CanBeOfferedAgainOnceItsEntryIsGone)
{
    m_Guides.Guide(2047, 104, 6, 0);
    m_Guides.Guide(2048, 104, 6, 0);
    GuideInfo(0, {{2047, 0}, {2048, 0}});
    TakePayloads();
    // Both templates match the event, but an id that is in the guide list is not offered.
    Guide().FireTriggerPoints(104, 6, 0);
    EXPECT_TRUE(TakeActions().empty()) << "both active";
    GuideDone(2047);
    GuideDone(2048);
    Guide().FireTriggerPoints(104, 6, 0);
    // Both entries have left the list. 2047 is now marked in the history and stays silent; 2048
    // lies outside the set, so nothing holds it back.
    EXPECT_EQ(TakeActions(), (std::vector<GuideAction>{{2048, 0, 0}}));
}

// --- the pending list, the sorts and the day count -------------------------------------------

TEST_F(GuideSpecTest, PendingGuidesAreRemovedOneOccurrenceAtATime)
{
    // Id 4 stands twice, so the list after one removal tells that the first occurrence went and
    // the second stayed.
    Guide().m_Pending = {4, 9, 4};
    EXPECT_EQ(Guide().IsGuidePending(4), 1);
    EXPECT_EQ(Guide().IsGuidePending(5), 0);
    Guide().RemovePendingGuide(4);
    EXPECT_EQ(Guide().m_Pending, (std::vector<uint32_t>{9, 4}));
    // Removing an id that is not pending leaves the list as it is.
    Guide().RemovePendingGuide(5);
    Guide().RemovePendingGuide(4);
    EXPECT_EQ(Guide().m_Pending, std::vector<uint32_t>{9});
}

TEST_F(GuideSpecTest, SortsOrderTheListByTheirKeys)
{
    struct Case {
        const char* what;
        // A pointer to the member function under test, so both sorts run through the same loop.
        void (CGuideManage::*sort)();
        std::vector<uint32_t> ids;
    };
    // (id, order): the order values 0x80000000 and above stay above the others.
    const Case cases[] = {
        {"order, then id", &CGuideManage::SortGuides, {1, 3, 4, 2}},
        {"id", &CGuideManage::SortGuidesById, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows are (id, state, order). By order and then id: 1 with order 1, then 3 and 4 sharing
        // order 5, then 2 with 0x80000000. Compared as signed numbers, that last order would be
        // negative and put guide 2 first.
        GuideInfo(0, {{4, 0, 5}, {2, 0, 0x80000000u}, {3, 0, 5}, {1, 0, 1}});
        (Guide().*c.sort)();
        EXPECT_EQ(Ids(Guide().GetGuideList()), c.ids);
    }
    // Guides 3 and 4 share order 5 and their mutual order is not asked for here, so the order
    // values are compared instead of the ids.
    Guide().SortGuidesByOrder();
    std::vector<uint32_t> orders;
    for (const GuideEntry& guide : Guide().GetGuideList())
        orders.push_back(guide.nOrder);
    EXPECT_EQ(orders, (std::vector<uint32_t>{1, 5, 5, 0x80000000u}));
}

TEST_F(GuideSpecTest, TheCreationDayCountIsStoredThenAnnounced)
{
    // -1 is the value before a message has brought a day count.
    EXPECT_EQ(Guide().m_nCreateDays, -1);
    ReceiveBytes(NotifyCharCreateDayAmount::kId, Builder().u32(6).bytes());
    EXPECT_EQ(Guide().m_nCreateDays, 6);
    EXPECT_EQ(TakeGuideNotices(), (Notes{{360, 0}}));
    // Two bytes are too few for the 32-bit count, so the old 6 stays and no 360 is sent.
    ReceiveBytes(NotifyCharCreateDayAmount::kId, Builder().u16(1).bytes());
    EXPECT_EQ(Guide().m_nCreateDays, 6);
    EXPECT_TRUE(TakeNotices().empty());
}

// --- requests and the quit dialog -----------------------------------------------------------

TEST_F(GuideSpecTest, RequestsSendTheirGoldenPayloads)
{
    struct Case {
        const char* what;
        uint32_t event;
        std::vector<std::pair<uint32_t, uint32_t>> fields; // (bits, value)
        Payloads sent;
    };
    // The quit dialog request has a one-bit flag behind the guide id, but payload 238 carries the
    // id alone. The flag is kept by the spec for the later answer, which
    // TheQuitAnswerCarriesTheLastFlagOrTheValue tests.
    const Case cases[] = {
        {"quit dialog", 365, {{32, 0x01020304}, {1, 0}}, {{238, Builder().u32(0x01020304)}}},
        {"give buff", 367, {{32, 11}}, {{239, Builder().u32(11)}}},
        {"transfer", 368, {{32, 12}}, {{240, Builder().u32(12)}}},
        {"guide action",
         358,
         {{32, 0x0A0B0C0D}, {8, 1}, {32, 0x11223344}},
         {{171, Builder().u32(0x0A0B0C0D).u8(1).u32(0x11223344)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Writes the fields with their own bit widths in table order, which is the order the spec
        // reads them in.
        const int answer = Request(c.event, [&](IMessageWriter& w) {
            for (const auto& [bits, value] : c.fields)
                w.WriteBits(value, bits);
        });
        EXPECT_EQ(answer, 1);
        EXPECT_EQ(TakePayloads(), c.sent);
    }
    // An event the guide spec does not serve answers 1 too, so the return value alone does not
    // show that something was sent; the empty payload list does. The null argument must go unused.
    EXPECT_EQ(Guide().OnRequest(INLMSG_S2C_GUIDE_CLEAR, nullptr), 1) << "another event";
    EXPECT_TRUE(TakePayloads().empty());
    // The direct call, without the bit-packed request, has to give the same layout: id, action
    // byte, parameter.
    EXPECT_EQ(Guide().RequestGuideAction(0x0A0B0C0D, 3, 0x11223344), 1);
    EXPECT_EQ(TakePayloads(), (Payloads{{171, Builder().u32(0x0A0B0C0D).u8(3).u32(0x11223344)}}));
}

TEST_F(GuideSpecTest, TheQuitAnswerCarriesTheLastFlagOrTheValue)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> flags; // slot 15 calls before the answer
        bool closed;                // the game connection closed for the calls
        uint8_t result;
        uint32_t value;
    };
    const Case cases[] = {
        {"no call yet: flag 1", {}, false, 2, 5},
        {"the last flag", {1, 0}, false, 1, 5},
        {"result 0 carries the value", {0}, false, 0, 0xCAFE},
        {"a flag kept when the send fails (last: the connection stays closed)", {0}, true, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The flag outlives an answer, so it is put back to 1 by hand; otherwise a case would
        // inherit the flag of the one before.
        Guide().m_byQuitDlgFlag = 1;
        if (c.closed)
            m_pDispatcher->DisconnectGame();
        // On a closed connection the call answers 0, but the flag must be stored all the same: the
        // last case sends 0 and expects 0 in the notice although m_byQuitDlgFlag started as 1.
        for (uint8_t flag : c.flags)
            EXPECT_EQ(Guide().RequestQuitDlgGuide(9, flag), c.closed ? 0 : 1);
        TakeNotices();
        ReceiveBytes(ClientQuitDlgGuideResponse::kId, Builder().u8(c.result).u32(c.value).bytes());
        const std::vector<Notice> notices = TakeNotices();
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].nEvent, 362u);
        // The notice holds the 8-bit result and then one of two things: a single flag bit for a
        // result other than 0, or the 32-bit value for result 0.
        Notice::Reader reader = notices[0].Payload();
        EXPECT_EQ(reader.Bits(8), c.result);
        if (c.result != 0) {
            // Without a call the 1 set above counts; otherwise the latest call wins, so {1, 0}
            // gives 0.
            const uint8_t last = c.flags.empty() ? 1 : c.flags.back();
            EXPECT_EQ(reader.Bits(1), uint64_t(last != 0));
        } else {
            EXPECT_EQ(reader.U32(), c.value);
        }
        // Confirms that the flag and the value are never sent together.
        EXPECT_TRUE(reader.AtEnd());
        TakePayloads();
    }
}

TEST_F(GuideSpecTest, GuideLabelsAreAnnounced)
{
    Guide().NotifyGuideLabel(227);
    EXPECT_EQ(TakeGuideNotices(), (Notes{{356, 227}}));
}

} // namespace
