// The stall spec: requests against golden bytes, messages built as bytes,
// notifications read back bit by bit.
#include "ItemSpecTestSupport.h"

#include "StallSpec.h"
#include "kyvwin.h"

namespace {

using wire::Builder;

// Despite its name this id carries the list of owned styles, as Styles() below shows. Likewise
// kOwnerMessageId carries the name of the stall.
constexpr uint32_t kMessageListId = 1316;
constexpr uint32_t kStyleChangeId = 1317;
constexpr uint32_t kGridDetailId = 1318;
constexpr uint32_t kShopStateId = 1319;
constexpr uint32_t kCurrentStyleId = 1320;
constexpr uint32_t kBuyPageId = 1321;
constexpr uint32_t kSalePageId = 1322;
constexpr uint32_t kNameResponseId = 1323;
constexpr uint32_t kMessageDetailId = 1324;
constexpr uint32_t kMessageUpdateId = 1325;
constexpr uint32_t kOwnerMessageId = 1326;
constexpr uint32_t kMessagesClearedId = 1336;
constexpr uint32_t kMoneyFlowId = 1444;

// Only id, seconds and name are read back by the tests. The seconds are what is left when the list
// arrives, not a point in time.
struct Style {
    uint32_t value;
    uint32_t id;
    int32_t seconds;
    std::string name = "Style";
};

// Six words in wire order. Page 0 is the buy page and page 1 the sale page, and a count of 0
// empties the slot instead of storing an entry.
struct Grid {
    uint32_t page, index, value2, value3, count, value5;
};

// A board message in wire order: values 2, 3, 1, 0, texts 2, 1.
struct BoardMessage {
    uint32_t value0, value1, value2, value3;
    std::string text1, text2;
    uint32_t itemTemplate = 0; // 0: no item block
};

// Hands the builder back so that a caller can go on writing or take the bytes in the same
// expression.
Builder& PutGrid(Builder& b, const Grid& g)
{
    return b.u32(g.page).u32(g.index).u32(g.value2).u32(g.value3).u32(g.count).u32(g.value5);
}

Builder& PutMessage(Builder& b, const BoardMessage& m)
{
    // The order differs on purpose from the order of the struct: the spec has to put the fields
    // back in place, and sending them in struct order would no longer test that.
    b.u32(m.value2).u32(m.value3).u32(m.value1).u32(m.value0).str(m.text2).str(m.text1);
    if (m.itemTemplate) {
        const ITEM_INSTANCE item = MakeItem(m.itemTemplate, 0, 0);
        // A flag byte of 1 announces the item, whose record follows as its plain bytes. Without an
        // item the flag is 0 and no record is sent.
        b.u8(1).raw(&item, sizeof(item));
    } else {
        b.u8(0);
    }
    // Two more zero bytes end the message whether or not an item came before them.
    return b.u8(0).u8(0);
}

class StallSpecTest : public ItemSpecTest {
public:
    CStallSpec& Stall() { return *g_pStallSpec; }

    void Styles(const std::vector<Style>& styles)
    {
        Builder b;
        // The count of styles is 16 bits wide and stands behind a zero word, unlike the 32-bit
        // counts of the sale page and the message detail.
        b.u32(0).u16(uint16_t(styles.size()));
        for (const Style& s : styles)
            b.u32(s.value).u32(s.id).u32(uint32_t(s.seconds)).u8(1).chars(65, s.name);
        ReceiveBytes(kMessageListId, b.bytes());
    }
    void GridUpdate(const Grid& g)
    {
        Builder b;
        ReceiveBytes(kGridDetailId, PutGrid(b, g).bytes());
    }
    void BuyPage(const std::vector<Grid>& grids)
    {
        Builder b;
        b.u16(uint16_t(grids.size()));
        for (const Grid& g : grids)
            PutGrid(b, g);
        // In the buy page the zero word comes after the entries, so it can be written only when
        // the loop is done.
        ReceiveBytes(kBuyPageId, b.u32(0).bytes());
    }
    // Sale items {grid index, price, template, count}; the first carries a
    // talisman record.
    void SalePage(const std::vector<std::array<uint32_t, 4>>& items)
    {
        Builder b;
        b.u32(uint32_t(items.size()));
        // The talisman record goes with the first item alone, so one page tests both the entry
        // with the optional block and the entry without it.
        bool first = true;
        for (const auto& [index, price, templateId, count] : items) {
            const ITEM_INSTANCE item = MakeItem(templateId, 2, 0, count);
            b.u32(index).u32(price).raw(&item, sizeof(item));
            if (first) {
                // Cleared except for one recognisable value, which the sale page test finds again
                // behind pTrump.
                TrumpInfoBlock trump{};
                trump.nValue = 99;
                b.u8(1).raw(&trump, sizeof(trump));
            } else {
                b.u8(0);
            }
            // The second optional block is left out for all items, which is why pPartner is
            // expected to be null.
            b.u8(0);
            first = false;
        }
        ReceiveBytes(kSalePageId, b.bytes());
    }
    void MessageDetail(uint8_t append, const std::vector<BoardMessage>& messages)
    {
        Builder b;
        // Append 0 replaces the board and 1 adds to it. The board tests use 0 to start from a
        // known state.
        b.u8(append).u32(uint32_t(messages.size()));
        for (const BoardMessage& m : messages)
            PutMessage(b, m);
        ReceiveBytes(kMessageDetailId, b.bytes());
    }
    void MessageUpdate(uint32_t value, const BoardMessage& m)
    {
        Builder b;
        // The leading value is not part of the board message; it comes back as the payload of the
        // notice.
        b.u32(value);
        ReceiveBytes(kMessageUpdateId, PutMessage(b, m).bytes());
    }
    void ShopState(uint32_t state) { ReceiveBytes(kShopStateId, Builder().u32(state).bytes()); }
    void CurrentStyle(uint32_t id, uint32_t seconds)
    {
        ReceiveBytes(kCurrentStyleId, Builder().u32(id).u32(seconds).bytes());
    }
    // Some of everything that the clearing of the stall data empties.
    void FillStallData()
    {
        GridUpdate({0, 1, 500, 20, 2, 7});
        // Must come before SalePage. Once there are sale items, an update for page 1 changes an
        // item's count and makes no grid entry, and the sale grid would stay empty.
        GridUpdate({1, 2, 501, 30, 3, 8});
        ReceiveBytes(kOwnerMessageId, Builder().str("Bargains").bytes());
        MessageDetail(0, {{1, 2, 3, 4, "a", "b"}});
        // Sends a visit request as well as setting the viewed owner; the message is dropped below
        // with the rest.
        Stall().ViewOtherStall(77);
        SalePage({{5, 100, 600, 1}});
        // Messages and notices caused by the filling are thrown away, so that a test sees just
        // what its own step causes.
        TakePayloads();
        ClearNotices();
    }
    // The counterpart of FillStallData. It covers both grids, sale items, board, name and viewed
    // owner; styles and shop state are left out because clearing the stall must not touch them.
    void ExpectStallDataCleared()
    {
        EXPECT_TRUE(Stall().GetPageGrid(0).empty());
        EXPECT_TRUE(Stall().GetPageGrid(1).empty());
        EXPECT_TRUE(Stall().GetSaleItems().empty());
        EXPECT_TRUE(Stall().GetMessageBoard().empty());
        EXPECT_EQ(Stall().GetShopName(), "");
        EXPECT_EQ(Stall().GetViewedOwnerId(), 0u);
    }
};

// --- requests and client operations ---------------------------------------------------------

TEST_F(StallSpecTest, RequestsSendTheirMessagesAndAnswerOne)
{
    struct Case {
        uint32_t event;
        std::vector<uint32_t> values;
        int answer;
        Payloads sent;
    };
    // A row with an empty list of messages expects that nothing is sent. ADDGOODS is such a row
    // but answers 1, while GAINMONEY answers 0, so the answer cannot be used to tell whether a
    // message went out.
    const Case cases[] = {
        {INLMSG_PERSONALSHOP_OPERATION, {2}, 1, {{187, Builder().u32(2)}}},
        {INLMSG_PERSONALSHOP_CHANGESTYLE, {12}, 1, {{188, Builder().u32(12)}}},
        {INLMSG_PERSONALSHOP_ADDGOODS, {}, 1, {}},
        {INLMSG_PERSONALSHOP_REMOVEGOODS, {1, 9}, 1, {{190, Builder().u32(1).u32(9)}}},
        {INLMSG_PERSONALSHOP_GAINMONEY, {1}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // The answer is checked before the payloads are taken, and taking them empties the list
        // for the next row.
        EXPECT_EQ(RequestU32s(c.event, c.values), c.answer);
        EXPECT_EQ(TakePayloads(), c.sent);
    }
    // A request whose message cannot go still answers 1.
    m_pDispatcher->DisconnectGame();
    // Removes what the disconnect may have sent, so that the check below concerns the request
    // alone.
    TakeSent();
    EXPECT_EQ(RequestU32s(INLMSG_PERSONALSHOP_OPERATION, {3}), 1);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(StallSpecTest, ClientOperationsSendGoldenBytes)
{
    const uint64_t owner = 0x0000000500000009ull; // only the low word travels
    // Six different numbers, so that two swapped arguments would show in the bytes.
    Stall().RequestAddGoods(1, 2, 3, 4, 5, 6);
    Stall().RequestOperateOtherShop(owner, 1);
    Stall().RequestShopTrade(owner, 3, 4, 5);
    // The text is the second argument but travels last, after the number.
    Stall().RequestLeaveMessage(owner, "hello", 1);
    Stall().RequestChangeShopName("Stall");
    Stall().RequestClearMessages();
    // One comparison covers ids, bytes and order of sending. The owner 0x0000000500000009 has to
    // appear as 9, and the last message carries the player's own id, which its call was not given.
    EXPECT_EQ(TakePayloads(), (Payloads{
                                  {189, Builder().u32(1).u32(2).u32(3).u32(4).u32(5).u32(6)},
                                  {192, Builder().u32(9).u32(1)},
                                  {191, Builder().u32(9).u32(3).u32(4).u32(5)},
                                  {194, Builder().u32(9).u32(1).str("hello")},
                                  {193, Builder().str("Stall")},
                                  {195, Builder().u32(kPlayerId)},
                              }));

    // Viewing another stall asks to visit it and shows it.
    Stall().ViewOtherStall(77);
    EXPECT_EQ(TakePayloads(), (Payloads{{192, Builder().u32(77).u32(0)}}));
    EXPECT_EQ(Stall().GetViewedOwnerId(), 77u);
}

TEST_F(StallSpecTest, WithoutCharacterDataTheBoardIsNotClearedNorTheOwnStallShown)
{
    // Kept so that the manager can be put back. The checks made while it is null are EXPECTs,
    // which do not leave the test; an ASSERT there could skip the restoring.
    CServerObjectMgr* objects = g_pServerObjectMgr;
    g_pServerObjectMgr = nullptr;
    EXPECT_EQ(Stall().RequestClearMessages(), 0);
    ShopState(1);
    g_pServerObjectMgr = objects;
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(Stall().GetViewedOwnerId(), 0u);
    // The state is stored even though the own stall could not be shown, so the two steps must not
    // depend on each other.
    EXPECT_EQ(Stall().GetShopState(), 1u);
}

// --- styles -------------------------------------------------------------------------------

TEST_F(StallSpecTest, StyleTimeCountsDownOnTheServerClock)
{
    // The second number is the id asked for below; the first one, 7, is not a key.
    Styles({{7, 3, 3600}});
    struct Case {
        uint64_t advanceSeconds;
        int64_t remaining;
    };
    // The advances add up. After 0, 600 and 3400 s the clock stands 4000 s on, so 3600 - 4000 =
    // -400: a style that has run out gives a negative time and is not held at 0.
    const Case cases[] = {{0, 3600}, {600, 3000}, {3400, -400}};
    for (const Case& c : cases) {
        KyvClockAdvance(c.advanceSeconds * 1000);
        EXPECT_EQ(Stall().GetShopStyleRemainingTime(3), c.remaining) << c.advanceSeconds;
    }
    EXPECT_EQ(Stall().GetShopStyleRemainingTime(4), 0) << "not owned";
}

TEST_F(StallSpecTest, StyleListReplacesTheOwnedStyles)
{
    // None of these ids is in the next list, so any of them left over would show in the size or in
    // the look-up of 9.
    Styles({{1, 9, 10}, {1, 0x80000000u, 10}, {1, 4, 10}});
    // 0x80000001 would be negative and come first if ids were compared as signed. The name fills
    // all 65 characters and leaves no room for a terminator.
    Styles({{1, 0x80000001u, 10}, {1, 6, 20, std::string(65, 'N')}, {1, 12, 30}});
    EXPECT_EQ(Stall().GetShopStyleMap().size(), 3u);
    EXPECT_EQ(Stall().GetShopStyle(9), nullptr);
    const STALL_STYLE* first = Stall().GetFirstShopStyle();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->nStyleId, 6u) << "unsigned order";
    EXPECT_EQ(first->nRemainingSeconds, 20);
    EXPECT_EQ(std::string(first->szName), std::string(64, 'N')) << "a full name is cut and terminated";
    // The style list is taken over silently; the client gets no notice for it.
    EXPECT_TRUE(TakeNotices().empty());

    Styles({});
    EXPECT_EQ(Stall().GetFirstShopStyle(), nullptr);
}

TEST_F(StallSpecTest, StateChangeOfKindOneTakesTheListedStylesAway)
{
    struct Case {
        uint32_t kind;
        size_t left;
    };
    for (const Case c : {Case{0, 3}, Case{2, 3}, Case{1, 1}}) {
        // The list is sent again for each kind, since kind 1 takes styles away and the expected
        // sizes assume three to begin with.
        Styles({{1, 3, 10}, {1, 4, 10}, {1, 5, 10}});
        // Two ids, 3 and 5, then a zero word and the kind. Only kind 1 acts on the ids, but the
        // notice comes for all three kinds.
        ReceiveBytes(kStyleChangeId, Builder().u16(2).u32(3).u32(5).u32(0).u32(c.kind).bytes());
        EXPECT_EQ(Stall().GetShopStyleMap().size(), c.left) << c.kind;
        EXPECT_EQ(EventsOf(TakeNotices()), (std::vector<uint32_t>{INLMSG_PERSONALSHOP_STATE_CHANGE}));
    }
    // Depends on kind 1 being the last case: of the styles 3, 4 and 5 the one not named must
    // remain.
    EXPECT_NE(Stall().GetShopStyle(4), nullptr);
}

TEST_F(StallSpecTest, CurrentStyleRestampsAnOwnedStyleAndAlwaysClearsTheStall)
{
    struct Case {
        uint32_t style;
        uint32_t current;      // after the message
        int64_t remaining;     // of style 3, 100 s after the message
    };
    const Case cases[] = {
        {8, 1, 3500}, // not owned: nothing of the styles changes
        {3, 3, 1900}, // owned: 2000 s from now on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // Sending the list again stamps style 3 with the present clock, so the second round begins
        // at 3600 s even though the first moved the clock on.
        Styles({{1, 3, 3600}});
        FillStallData();
        CurrentStyle(c.style, 2000);
        // Expected in both rounds: the stall data goes even when the style in the message is not
        // owned.
        ExpectStallDataCleared();
        EXPECT_EQ(Stall().GetCurrentShopStyle(), c.current);
        EXPECT_EQ(EventsOf(TakeNotices()), (std::vector<uint32_t>{INLMSG_PERSONALSHOP_CURRENTSTYLE}));
        KyvClockAdvance(100'000);
        // Not owned: 3600 - 100 = 3500 s, the old time runs on. Owned: 2000 - 100 = 1900 s,
        // counted from the moment of the message.
        EXPECT_EQ(Stall().GetShopStyleRemainingTime(3), c.remaining);
    }
}

// --- pages ---------------------------------------------------------------------------------

TEST_F(StallSpecTest, GridUpdatesGoToTheirPage)
{
    struct Case {
        const char* what;
        bool saleItems;
        Grid update;
        size_t buyGrids, saleGrids;
        uint32_t itemCount; // of sale item 5, 0 when gone
    };
    // Every row starts with one entry on each page (slot 1 to buy, slot 2 to sell). With sale
    // items, an update for page 1 goes to item 5 and leaves the sale grid at one entry; without
    // them it goes to the grid.
    const Case cases[] = {
        {"buy page entry made", false, {0, 5, 500, 10, 4, 1}, 2, 1, 0},
        {"buy page entry emptied", false, {0, 1, 500, 10, 0, 1}, 0, 1, 0},
        {"sale page without items: the grid", false, {1, 5, 500, 10, 4, 1}, 1, 2, 0},
        {"sale page without items: emptied", false, {1, 2, 500, 10, 0, 1}, 1, 0, 0},
        {"sale page with items: the count", true, {1, 5, 500, 10, 4, 1}, 1, 1, 4},
        {"sale page with items: removed", true, {1, 5, 500, 10, 0, 1}, 1, 1, 0},
        {"sale page with items: absent item", true, {1, 6, 500, 10, 4, 1}, 1, 1, 1},
        {"other page kind", false, {2, 5, 500, 10, 4, 1}, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Brings both pages and the sale items back to empty, since the expected sizes count from
        // the two entries made next.
        Stall().ResetShop();
        GridUpdate({0, 1, 400, 10, 1, 0});
        GridUpdate({1, 2, 401, 10, 1, 0});
        if (c.saleItems)
            SalePage({{5, 100, 600, 1}});
        ClearNotices();
        GridUpdate(c.update);
        EXPECT_EQ(Stall().GetPageGrid(0).size(), c.buyGrids);
        EXPECT_EQ(Stall().GetPageGrid(1).size(), c.saleGrids);
        const STALL_SALE_ITEM* item = Stall().GetSaleItem(5);
        // A missing item is read as 0, which in the table stands for "gone". An update for index 6
        // must therefore leave item 5 at its count of 1.
        EXPECT_EQ(item ? item->stItem.nStackCount : 0u, c.itemCount);
        const std::vector<Notice> notices = TakeNotices();
        // Exactly one notice, even for an absent item or an unknown page kind, where nothing
        // stored has changed.
        ASSERT_EQ(EventsOf(notices), (std::vector<uint32_t>{INLMSG_PERSONALSHOP_GRIDDETAIL}));
        auto payload = notices[0].Payload();
        // The notice gives the index before the page, the reverse of the order in the message.
        EXPECT_EQ(payload.U32(), c.update.index);
        EXPECT_EQ(payload.U32(), c.update.page);
        EXPECT_TRUE(payload.AtEnd());
    }
}

TEST_F(StallSpecTest, GridEntriesKeepAllSixWordsAndAreFoundByValueTwo)
{
    GridUpdate({1, 4, 777, 25, 3, 11});
    const STALL_GRID_ENTRY* entry = Stall().GetPageGridItem(1, 4);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->nPageKind, 1u);
    EXPECT_EQ(entry->nGridIndex, 4u);
    EXPECT_EQ(entry->nValue2, 777u);
    EXPECT_EQ(entry->nValue3, 25u);
    EXPECT_EQ(entry->nCount, 3u);
    EXPECT_EQ(entry->nValue5, 11u);
    // The same pointer as the look-up by index: the search hands out the stored entry and not a
    // copy.
    EXPECT_EQ(Stall().FindPageGridItem(1, 777), entry);
    EXPECT_EQ(Stall().FindPageGridItem(0, 777), nullptr) << "the buy page";
    EXPECT_EQ(Stall().GetPageGridItem(0, 4), nullptr);
}

// Several entries share grid value 2: the search answers the one that came
// last, whatever order the page's hash map keeps.
TEST_F(StallSpecTest, TheLastMatchIsTheLastToArrive)
{
    struct Step {
        uint32_t index;
        uint32_t value2;
        uint32_t count; // 0 empties the slot
    };
    // Arrival order decides, not the index. A new count for slot 9 leaves it ahead of slot 4, so 4
    // is the last match; emptying slot 9 first and then filling it puts it behind slot 4, and 9 is
    // found.
    const struct {
        const char* what;
        std::vector<Step> steps;
        uint32_t expectedIndex; // 0: no match
    } cases[] = {
        {"descending indices", {{40, 7, 1}, {30, 7, 1}, {20, 7, 1}, {10, 7, 1}, {5, 8, 1}}, 10},
        {"ascending indices", {{1, 7, 1}, {2, 7, 1}, {3, 7, 1}, {64, 7, 1}, {65, 7, 1}}, 65},
        {"scattered indices", {{97, 7, 1}, {3, 7, 1}, {1024, 7, 1}, {12, 7, 1}, {500, 7, 1}, {6, 7, 1}}, 6},
        {"a replaced entry keeps its place", {{9, 7, 1}, {4, 7, 1}, {9, 7, 2}}, 4},
        {"an emptied and refilled slot comes last", {{9, 7, 1}, {4, 7, 1}, {9, 7, 0}, {9, 7, 3}}, 9},
        {"the last match emptied", {{9, 7, 1}, {4, 7, 1}, {4, 7, 0}}, 9},
        {"no match", {{9, 6, 1}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Entries of an earlier row also carry value 7 and could be found in its place.
        Stall().Reset();
        for (const Step& step : c.steps)
            GridUpdate({1, step.index, step.value2, 0, step.count, 0});
        const STALL_GRID_ENTRY* found = Stall().FindPageGridItem(1, 7);
        // Rows without a match end here, before the pointer is used.
        if (!c.expectedIndex) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->nGridIndex, c.expectedIndex);
    }

    // The buy page detail lists its entries in order.
    BuyPage({{0, 50, 7, 0, 1, 0}, {0, 2, 7, 0, 1, 0}, {0, 31, 7, 0, 1, 0}, {0, 8, 6, 0, 1, 0}});
    ASSERT_NE(Stall().FindPageGridItem(0, 7), nullptr);
    EXPECT_EQ(Stall().FindPageGridItem(0, 7)->nGridIndex, 31u);
}

TEST_F(StallSpecTest, BuyPageDetailReplacesTheBuyPage)
{
    GridUpdate({0, 9, 1, 1, 1, 1});
    ClearNotices();
    // Slot 1 appears twice, so three entries leave two slots, and slot 9 from before is gone.
    BuyPage({{0, 1, 500, 10, 2, 0}, {0, 2, 501, 10, 2, 0}, {0, 1, 502, 10, 5, 0}});
    EXPECT_EQ(Stall().GetPageGrid(0).size(), 2u);
    ASSERT_NE(Stall().GetPageGridItem(0, 1), nullptr);
    EXPECT_EQ(Stall().GetPageGridItem(0, 1)->nValue2, 502u) << "a later entry overwrites";
    EXPECT_EQ(EventsOf(TakeNotices()), (std::vector<uint32_t>{INLMSG_PERSONALSHOP_BUYPAGEDETAIL}));
}

TEST_F(StallSpecTest, SalePageDetailReplacesTheSaleItems)
{
    SalePage({{9, 1, 1, 1}});
    // Neither slot 3 nor slot 4 was in the first page, and slot 9 must not survive it: the page is
    // the full list of items, not an addition.
    SalePage({{3, 250, 600, 2}, {4, 300, 601, 6}});
    EXPECT_EQ(Stall().GetSaleItems().size(), 2u);
    EXPECT_EQ(Stall().GetSaleItem(9), nullptr);
    const STALL_SALE_ITEM* first = Stall().GetSaleItem(3);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->nGridIndex, 3u);
    EXPECT_EQ(first->nPrice, 250u);
    EXPECT_EQ(first->stItem.nTemplateId, 600u);
    EXPECT_EQ(first->stItem.nStackCount, 2u);
    // Checked with ASSERT because the next line follows the pointer.
    ASSERT_NE(first->pTrump, nullptr);
    EXPECT_EQ(first->pTrump->nValue, 99u);
    EXPECT_EQ(first->pPartner, nullptr);
    const STALL_SALE_ITEM* second = Stall().GetSaleItem(4);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->pTrump, nullptr);
    // Two equal events, one for each page sent: the parentheses choose the constructor that takes
    // a count and a value.
    EXPECT_EQ(EventsOf(TakeNotices()), (std::vector<uint32_t>(2, INLMSG_PERSONALSHOP_SALEPAGEDETAIL)));
}

// --- the message board ---------------------------------------------------------------------

TEST_F(StallSpecTest, MessageDetailAppendsOrReplaces)
{
    struct Case {
        uint8_t append;
        std::vector<std::string> board; // first texts, oldest first
    };
    const Case cases[] = {{1, {"old", "new1", "new2"}}, {0, {"new1", "new2"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.append));
        // Replacing first gives both rounds the same board of one message, whatever the round
        // before left.
        MessageDetail(0, {{0, 0, 0, 0, "old", ""}});
        ClearNotices();
        MessageDetail(c.append, {{0, 0, 0, 0, "new1", ""}, {0, 0, 0, 0, "new2", ""}});
        std::vector<std::string> board;
        for (const STALL_MESSAGE& m : Stall().GetMessageBoard())
            board.push_back(m.strText1);
        EXPECT_EQ(board, c.board);
        EXPECT_EQ(EventsOf(TakeNotices()), (std::vector<uint32_t>{INLMSG_PERSONALSHOP_MESSAGE}));
    }
}

TEST_F(StallSpecTest, BoardMessagesPutTheirReorderedFieldsInPlace)
{
    // Eight different numbers and distinct texts, so a field put in the wrong place shows at once.
    // The texts travel in reverse, "second" before "first".
    MessageDetail(0, {{10, 11, 12, 13, "first", "second", 600}, {20, 21, 22, 23, "x", "y"}});
    const std::vector<STALL_MESSAGE>& board = Stall().GetMessageBoard();
    ASSERT_EQ(board.size(), 2u);
    EXPECT_EQ(board[0].nValue0, 10u);
    EXPECT_EQ(board[0].nValue1, 11u);
    EXPECT_EQ(board[0].nValue2, 12u);
    EXPECT_EQ(board[0].nValue3, 13u);
    EXPECT_EQ(board[0].strText1, "first");
    EXPECT_EQ(board[0].strText2, "second");
    EXPECT_EQ(board[0].stItem.nTemplateId, 600u);
    EXPECT_EQ(board[1].stItem.nTemplateId, 0u) << "no item: a zero record";
}

TEST_F(StallSpecTest, TakingTheOldestMessageTwiceGivesItThenAZeroRecord)
{
    MessageUpdate(1, {1, 2, 3, 4, "visitor", "text", 600});
    const std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(EventsOf(notices), (std::vector<uint32_t>{INLMSG_PERSONALSHOP_MESSAGEUPDATE}));
    EXPECT_EQ(notices[0].Payload().U32(), 1u);

    // The message comes back by reference and is already off the board, so it must be kept
    // somewhere outside the board's vector. Read what is needed from it before taking the next
    // one.
    const STALL_MESSAGE& first = Stall().TakeOldestMessage();
    EXPECT_EQ(first.nValue0, 1u);
    EXPECT_EQ(first.nValue3, 4u);
    EXPECT_EQ(first.strText1, "visitor");
    EXPECT_EQ(first.stItem.nTemplateId, 600u);
    EXPECT_TRUE(Stall().GetMessageBoard().empty());

    // Taking from an empty board is allowed and gives zeros and empty texts, not the message
    // handed out before.
    const STALL_MESSAGE& second = Stall().TakeOldestMessage();
    EXPECT_EQ(second.nValue0, 0u);
    EXPECT_EQ(second.nValue3, 0u);
    EXPECT_EQ(second.strText1, "");
    EXPECT_EQ(second.stItem.nTemplateId, 0u);
}

TEST_F(StallSpecTest, ClearedBoardNoticeEmptiesTheBoard)
{
    MessageDetail(0, {{0, 0, 0, 0, "a", ""}, {0, 0, 0, 0, "b", ""}});
    ClearNotices();
    // The message has no body; its arrival alone empties the board.
    ReceiveBytes(kMessagesClearedId, {});
    EXPECT_TRUE(Stall().GetMessageBoard().empty());
    EXPECT_EQ(EventsOf(TakeNotices()), (std::vector<uint32_t>{INLMSG_PERSONALSHOP_CLEARMSGOK}));
}

// --- state, name, money ----------------------------------------------------------------------

TEST_F(StallSpecTest, ShopStateOpensClosesAndIsKept)
{
    FillStallData();
    ShopState(1);
    // State 1 puts the player in place of owner 77, whose stall was being viewed.
    EXPECT_EQ(Stall().GetViewedOwnerId(), kPlayerId) << "the own stall is shown";
    EXPECT_EQ(Stall().GetShopState(), 1u);
    EXPECT_FALSE(Stall().GetMessageBoard().empty()) << "opening clears nothing";

    // State 3 clears the stall data but is itself kept, so the state can still be asked for
    // afterwards.
    ShopState(3);
    ExpectStallDataCleared();
    EXPECT_EQ(Stall().GetShopState(), 3u);

    ShopState(0);
    EXPECT_EQ(Stall().GetShopState(), 0u);
    std::vector<uint32_t> states;
    // The notices are read together at the end: one for each of the three messages, with the state
    // passed on unchanged and in order.
    for (const Notice& notice : TakeNotices()) {
        EXPECT_EQ(notice.nEvent, uint32_t(INLMSG_PERSONALSHOP_STATE));
        states.push_back(notice.Payload().U32());
    }
    EXPECT_EQ(states, (std::vector<uint32_t>{1, 3, 0}));
}

TEST_F(StallSpecTest, ResetClearsTheStallButKeepsStylesAndState)
{
    Styles({{1, 3, 100}});
    // CurrentStyle clears the stall data and ShopState(1) changes the viewed owner, so both have
    // to come before FillStallData.
    CurrentStyle(3, 100);
    ShopState(1);
    FillStallData();
    // Reset and ResetShop are held to the same result, one in each round.
    for (int i = 0; i < 2; ++i) {
        if (i == 0)
            Stall().Reset();
        else
            Stall().ResetShop();
        ExpectStallDataCleared();
        EXPECT_NE(Stall().GetShopStyle(3), nullptr);
        EXPECT_EQ(Stall().GetCurrentShopStyle(), 3u);
        EXPECT_EQ(Stall().GetShopState(), 1u);
        // Fills the stall again, or the second round would find it empty without ResetShop having
        // done anything.
        FillStallData();
    }
}

TEST_F(StallSpecTest, NameMoneyAndNameResponseReachTheClient)
{
    ReceiveBytes(kOwnerMessageId, Builder().str("Fine silk").bytes());
    EXPECT_EQ(Stall().GetShopName(), "Fine silk");
    ReceiveBytes(kNameResponseId, Builder().u32(4).bytes());
    // The amount needs more than 32 bits, so a spec that cut it to one word would be noticed.
    ReceiveBytes(kMoneyFlowId, Builder().u32(1).u64(0x123456789ull).bytes());
    const std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(EventsOf(notices), (std::vector<uint32_t>{INLMSG_PERSONALSHOP_MSG, INLMSG_PERSONALSHOP_NAME_RESPONSE,
                                                        INLMSG_PERSONALSHOP_GAINMONEY}));
    EXPECT_EQ(notices[1].Payload().U32(), 4u);
    auto money = notices[2].Payload();
    EXPECT_EQ(money.U32(), 1u);
    EXPECT_EQ(money.Bits(64), 0x123456789ull);
    // Nothing may follow the 32-bit number and the 64-bit amount.
    EXPECT_TRUE(money.AtEnd());
}

TEST_F(StallSpecTest, MessagesCutShortChangeNothingAndTellNobody)
{
    ShopState(1);
    FillStallData();
    // Announces two entries and brings one, so the reading fails only after a complete item has
    // been read.
    const Bytes sale = [] {
        Builder b;
        const ITEM_INSTANCE item = MakeItem(600, 2, 0);
        b.u32(2).u32(1).u32(5).raw(&item, sizeof(item)).u8(0).u8(0); // the second entry is missing
        return b.bytes();
    }();
    // Two bytes where four are needed. The other messages stop between fields or inside the last
    // one: the style without its seconds, the grid with two of six words, the money with half of
    // its 64-bit amount.
    ReceiveBytes(kShopStateId, {1, 0});
    ReceiveBytes(kCurrentStyleId, Builder().u32(1).bytes());
    ReceiveBytes(kSalePageId, sale);
    ReceiveBytes(kGridDetailId, Builder().u32(0).u32(1).bytes());
    ReceiveBytes(kMoneyFlowId, Builder().u32(1).u32(2).bytes());
    EXPECT_TRUE(TakeNotices().empty());
    EXPECT_EQ(Stall().GetShopState(), 1u);
    EXPECT_EQ(Stall().GetSaleItems().size(), 1u);
    // A complete current-style message would have set this to 0, so 77 shows that the clearing
    // waits until the whole message has been read.
    EXPECT_EQ(Stall().GetViewedOwnerId(), 77u);
}

} // namespace
