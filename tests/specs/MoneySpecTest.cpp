// Currency, gold trade, business runs and the consignment sale agent.
#include "MarketSpecTestSupport.h"

#include "BusinessSpec.h"
#include "CurrencyManageSpec.h"
#include "MallSpec.h"
#include "SaleAgentSpec.h"
#include "SystemMessenger.h"

namespace {

using wire::Builder;

// The 36 wire bytes of a currency block.
Bytes CurrencyBytes(uint32_t first, uint64_t gold, uint64_t goldTicket, uint64_t silver, uint64_t silverTicket)
{
    // The wire block has no gap after the first word. In memory the same block takes 40 bytes,
    // because four bytes of padding bring the first amount to offset 8.
    return Builder().u32(first).u64(gold).u64(goldTicket).u64(silver).u64(silverTicket);
}

// --- currency -------------------------------------------------------------------------------

class CurrencyTest : public MarketSpecTest {
public:
    CCurrencyManageSpec& Currency() { return *g_pCurrencyManageSpec; }
    std::vector<int32_t> Rates()
    {
        // The same order in which message 1045 lists the rates, so its values can be compared
        // directly.
        return {Currency().GetChargeRate(), Currency().GetSilverRate(), Currency().GetSilverTicketRate()};
    }
};

TEST_F(CurrencyTest, RequestsBecomeTheirMessages)
{
    // The exchange request has three 32-bit fields, of which the first two are sent as u16. The
    // game point query has no fields at all; the spec adds the player id.
    const struct {
        uint32_t event;
        std::vector<Field> fields;
        uint16_t id;
        Bytes payload;
    } rows[] = {
        {INLMSG_CURRENCY_EXCHANGE_REQUEST, {{32, 1}, {32, 3}, {32, 500}}, 46, Builder().u16(1).u16(3).u32(500)},
        {INLMSG_CURRENCY_DIALOG_STATE, {{8, 5}, {64, 0x1122334455667788ull}}, 75,
         Builder().u8(5).u64(0x1122334455667788ull)},
        {INLMSG_CURRENCY_QUERY_GAME_POINT, {}, 112, Builder().u32(kPlayerId)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.event);
        EXPECT_EQ(RequestFields(row.event, row.fields), 1);
        EXPECT_EQ(TakePayloads(), (Payloads{{row.id, row.payload}}));
    }
    // A closed connection: nothing sent, 0.
    m_pDispatcher->DisconnectGame();
    TakeSent(); // the close command
    // This request passes on the result of the send, unlike the gold trade, business and
    // consignment requests below, which answer 1 even when the connection is closed.
    EXPECT_EQ(RequestU32s(INLMSG_CURRENCY_EXCHANGE_REQUEST, {1, 3, 500}), 0);
    EXPECT_TRUE(TakePayloads().empty());
}

TEST_F(CurrencyTest, AGamePointQueryBeforeTheCharacterDataSendsNothing)
{
    // The query carries the player's id, so without the character data it answers 0.
    m_pObjects->m_pPlayerData.reset();
    EXPECT_EQ(Request(INLMSG_CURRENCY_QUERY_GAME_POINT), 0);
    EXPECT_TRUE(TakePayloads().empty());
}

TEST_F(CurrencyTest, DefaultCoinsAreStoredAsFlagsAndSent)
{
    // A flag is set when the value is exactly 1 and cleared for anything else: 2, 0 and 7 all
    // become 0.
    const struct {
        uint32_t first, second;
        uint8_t flag0, flag1;
    } rows[] = {{2, 1, 0, 1}, {1, 1, 1, 1}, {1, 0, 1, 0}, {0, 7, 0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.first << "," << row.second);
        EXPECT_EQ(RequestU32s(INLMSG_CURRENCY_SET_DEFAULT_CONSUME_COINTYPE, {row.first, row.second}), 1);
        // The flags are kept locally as well as sent, and both must agree.
        EXPECT_EQ(Currency().GetCoinInfo()[0], row.flag0);
        EXPECT_EQ(Currency().GetCoinInfo()[1], row.flag1);
        EXPECT_EQ(TakePayloads(), (Payloads{{150, Builder().u8(row.flag0).u8(row.flag1)}}));
    }
}

TEST_F(CurrencyTest, ARateListSetsTheRatesItCarries)
{
    // The rates that hold until the first list arrives.
    EXPECT_EQ(Rates(), (std::vector<int32_t>{1, 99, 99}));
    // The rows build on each other, since the rates carry over. {10} after {7, 8, 9} changes the
    // first rate and leaves 8 and 9; a fourth value is ignored.
    const struct {
        std::vector<uint32_t> values;
        std::vector<int32_t> rates;
    } rows[] = {
        {{7, 8, 9}, {7, 8, 9}},
        {{10}, {10, 8, 9}},
        {{}, {10, 8, 9}},
        {{20, 21}, {20, 21, 9}},
        {{1, 2, 3, 4}, {1, 2, 3}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.values.size());
        Builder b;
        b.u16(uint16_t(row.values.size()));
        for (uint32_t v : row.values)
            b.u32(v);
        ReceiveBytes(1045, b);
        EXPECT_EQ(Rates(), row.rates);
        // The notice comes for each list that could be read, even an empty one that changed no
        // rate.
        EXPECT_TRUE(OnlyNotice(INLMSG_CURRENCY_RATE_NOTIFY).Payload().AtEnd());
    }
    // A count beyond the values is dropped whole.
    ReceiveBytes(1045, Builder().u16(3).u32(50).u32(51));
    // 50 and 51 could be read, but the count asked for three, so neither may be applied.
    EXPECT_EQ(Rates(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_TRUE(TakeNotices().empty());
}

TEST_F(CurrencyTest, TheCurrencyBlockAndCoinsAreStored)
{
    Builder b;
    // The block is followed by the two coin flags, which land in the same place the default coin
    // request writes.
    b.add(CurrencyBytes(9, 100, 200, 300, 400)).u8(1).u8(0);
    ReceiveBytes(1046, b);
    const CharCurrencyBlock* block = Currency().GetCharCurrency();
    EXPECT_EQ(block->nValue, 9u);
    EXPECT_EQ(block->nGold, 100u);
    EXPECT_EQ(block->nGoldTicket, 200u);
    EXPECT_EQ(block->nSilver, 300u);
    EXPECT_EQ(block->nSilverTicket, 400u);
    EXPECT_EQ(Currency().GetCoinInfo()[0], 1u);
    EXPECT_EQ(Currency().GetCoinInfo()[1], 0u);
    EXPECT_TRUE(OnlyNotice(INLMSG_CURRENCY_NOTIFY).Payload().AtEnd());
    // The client reads the amounts at bytes 8, 16, 24 and 32.
    uint64_t silver = 0;
    // Read by offset and not by name, because a reordered or packed struct would still pass the
    // checks above. The first word and its padding take 8 bytes, then gold and gold tickets 16,
    // which puts silver at 24.
    std::memcpy(&silver, reinterpret_cast<const uint8_t*>(block) + 24, 8);
    EXPECT_EQ(silver, 300u);
    // Without the coin bytes the block is dropped.
    ReceiveBytes(1046, CurrencyBytes(1, 1, 1, 1, 1));
    EXPECT_EQ(Currency().GetCharCurrency()->nGold, 100u);
    EXPECT_TRUE(TakeNotices().empty());
}

TEST_F(CurrencyTest, ACurrencyActionPromptsWithTheBlockThenNotifiesTheAmounts)
{
    Builder b;
    // Three u16 values and a u32 stand before the block, and the prompt repeats them in these
    // widths.
    b.u16(1).u16(2).u16(3).u32(4).add(CurrencyBytes(0xAABBCCDD, 5, 6, 7, 8));
    ReceiveBytes(1047, b);
    std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(EventsOf(notices),
              (std::vector<uint32_t>{INLMSG_S2C_CURRENCY_ACTION_PROMPT, INLMSG_CURRENCY_NOTIFY}));
    Notice::Reader r = notices[0].Payload();
    EXPECT_EQ(r.Bits(16), 1u);
    EXPECT_EQ(r.Bits(16), 2u);
    EXPECT_EQ(r.Bits(16), 3u);
    EXPECT_EQ(r.U32(), 4u);
    // 320 bits: the block as it lies in memory, its padding zero.
    Bytes block;
    // 40 bytes against the 36 received. The difference is the padding after the first word, which
    // has to be cleared, or the notice would carry leftover memory and this comparison would vary.
    for (int i = 0; i < 40; ++i)
        block.push_back(uint8_t(r.Bits(8)));
    EXPECT_EQ(block, Bytes(Builder().u32(0xAABBCCDD).u32(0).u64(5).u64(6).u64(7).u64(8)));
    EXPECT_TRUE(r.AtEnd());
    // The action also replaces the stored block; the second notice, without fields of its own,
    // announces that.
    EXPECT_EQ(Currency().GetCharCurrency()->nSilverTicket, 8u);
}

TEST_F(CurrencyTest, AnExchangeConfirmIsPassedOnInItsWidths)
{
    // Each value is different, so two fields in the wrong order would fail.
    ReceiveBytes(1048, Builder().u16(10).u16(1).u32(30).u32(3000).u32(77));
    Notice::Reader r = OnlyNotice(INLMSG_S2C_EXCHANGE_CONFIRM).Payload();
    EXPECT_EQ(r.Bits(16), 10u);
    EXPECT_EQ(r.Bits(16), 1u);
    EXPECT_EQ(r.U32(), 30u);
    EXPECT_EQ(r.U32(), 3000u);
    EXPECT_EQ(r.U32(), 77u);
    EXPECT_TRUE(r.AtEnd());
}

TEST_F(CurrencyTest, ARejectShowsTheMessageOfItsReason)
{
    // Reasons 1 to 6 show a fixed message code and ignore the text sent with them. Reason 7 shows
    // the server's text as it stands, percent signs included. Other reasons, 0 among them, show
    // nothing.
    const struct {
        uint32_t reason;
        const char* text;
        std::vector<uint32_t> codes;
        std::vector<std::string> texts;
    } rows[] = {
        {1, "", {5135}, {}},
        {2, "", {5136}, {}},
        {3, "", {5140}, {}},
        {4, "", {5142}, {}},
        {5, "", {5143}, {}},
        {6, "ignored", {5182}, {}},
        {7, "100% of %s %n", {}, {"100% of %s %n"}},
        {8, "nothing", {}, {}},
        {0, "nothing", {}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reason);
        // The recorder keeps what earlier rows showed, so it is emptied before each message.
        m_Texts.m_Codes.clear();
        m_Texts.m_Texts.clear();
        ReceiveBytes(1049, Builder().u16(1).u16(3).u32(500).u32(row.reason).str(row.text));
        EXPECT_EQ(m_Texts.m_Codes, row.codes);
        EXPECT_EQ(m_Texts.m_Texts, row.texts);
        EXPECT_TRUE(TakeNotices().empty());
    }
}

TEST_F(CurrencyTest, TheRejectTextReachesTheBottomPromptAsItStands)
{
    // The fixture's recorder is taken out so that the real messenger can install itself, and the
    // text then runs all the way to the client's notice.
    SetSystemMessageSink(nullptr);
    CSystemMessenger::GetInstance(); // installs itself
    ReceiveBytes(1049, Builder().u16(1).u16(3).u32(500).u32(7).str("%s 50% %d"));
    // Deleted before the checks, so a failing ASSERT below cannot leave the messenger installed.
    // The notice has been recorded by then.
    CSystemMessenger::DeleteInstance();
    std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(EventsOf(notices), std::vector<uint32_t>{INLMSG_GS2C_BOTTOM_PROMPT});
    EXPECT_EQ(notices[0].nFlags, 0u);
    Notice::Reader r = notices[0].Payload();
    // "%s" and "%d" come out unchanged: the text is never used as a format string on its way.
    EXPECT_EQ(ReadText(r), "%s 50% %d");
    EXPECT_EQ(r.U32(), 10000u);
    EXPECT_EQ(int32_t(r.U32()), -1);
}

TEST_F(CurrencyTest, GamePointsAreStored)
{
    // The amount is larger than 32 bits can hold, so a narrower field on the way would change it.
    ReceiveBytes(1155, Builder().u64(123456789012ull));
    EXPECT_EQ(Currency().GetRemainPoints(), 123456789012ull);
    EXPECT_TRUE(OnlyNotice(INLMSG_CURRENCY_NOTIFY_GAME_POINT).Payload().AtEnd());
    // State survives the resets.
    ReleaseAllDataObjects();
    EXPECT_EQ(Currency().GetRemainPoints(), 123456789012ull);
}

// The client module reads the currency state by position.
TEST_F(CurrencyTest, TheStateKeepsItsOrder)
{
    const CCurrencyManageSpec& c = Currency();
    auto at = [&](const void* member) {
        // Distances are measured from the first state member and not from the start of the object,
        // so whatever lies in front of it does not matter.
        return reinterpret_cast<const uint8_t*>(member) - reinterpret_cast<const uint8_t*>(&c.m_nRemainPoints);
    };
    // 8 bytes of points, then the 40-byte block up to 48, then the coin flags up to 52, then the
    // three 32-bit rates. A member added or moved in between breaks a reader that goes by
    // position.
    EXPECT_EQ(at(&c.m_Currency), 8);
    EXPECT_EQ(at(c.m_byCoinInfo), 48);
    EXPECT_EQ(at(&c.m_nChargeRate), 52);
    EXPECT_EQ(at(&c.m_nSilverRate), 56);
    EXPECT_EQ(at(&c.m_nSilverTicketRate), 60);
}

// --- gold trade -------------------------------------------------------------------------------

using GoldTradeTest = MarketSpecTest;

TEST_F(GoldTradeTest, RequestsAnswerOneWhateverTheSendGives)
{
    // Longer than the 63 characters the request's text buffer can keep, to show the cut.
    const std::string longText(100, 'k');
    // A field is a width and a value; an entry with width 0 and a third element is a text. The
    // amount 5000000000 needs more than 32 bits.
    const struct {
        uint32_t event;
        std::vector<Field> fields;
        uint16_t id;
        Bytes payload;
    } rows[] = {
        {INLMSG_REQUEST_START_GOLDTRADE, {{8, 2}}, 166, Builder().u8(2)},
        {INLMSG_SUBMIT_GOLDTRADE, {{8, 1}, {32, 300}, {64, 5000000000ull}}, 167,
         Builder().u8(1).u32(300).u64(5000000000ull)},
        {INLMSG_REQUEST_GETBACK, {{8, 3}, {0, 0, "abc"}, {32, 9}}, 168, Builder().u8(3).str("abc").u32(9)},
        // The text's buffer holds 63 bytes and its end.
        {INLMSG_REQUEST_GETBACK, {{8, 3}, {0, 0, longText.c_str()}, {32, 9}}, 168,
         Builder().u8(3).str(longText.substr(0, 63)).u32(9)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.event);
        EXPECT_EQ(RequestFields(row.event, row.fields), 1);
        EXPECT_EQ(TakePayloads(), (Payloads{{row.id, row.payload}}));
    }
    m_pDispatcher->DisconnectGame();
    TakeSent(); // the close command
    // The answer is 1 although nothing leaves.
    EXPECT_EQ(RequestFields(INLMSG_REQUEST_START_GOLDTRADE, {{8, 2}}), 1);
    EXPECT_TRUE(TakePayloads().empty());
}

TEST_F(GoldTradeTest, AnswersArePassedOn)
{
    ReceiveBytes(1286, Builder().u32(3).u32(4));
    Notice::Reader fee = OnlyNotice(INLMSG_GOLDTRADE_FEE_RATE_NOTIFY).Payload();
    // The notice has the two rates in the opposite order to the message: 3, 4 arrives and 4, 3 is
    // told.
    EXPECT_EQ(fee.U32(), 4u);
    EXPECT_EQ(fee.U32(), 3u);
    EXPECT_TRUE(fee.AtEnd());

    ReceiveBytes(1284, Builder().u8(1).u8(2));
    Notice::Reader start = OnlyNotice(INLMSG_GOLDTRADE_START_RESULT).Payload();
    EXPECT_EQ(start.Bits(8), 1u);
    EXPECT_EQ(start.Bits(8), 2u);
    EXPECT_TRUE(start.AtEnd());

    // The order is kept here. The last amount is just beyond 32 bits and would read as 0 if it
    // were narrowed.
    ReceiveBytes(1285, Builder().u8(9).u32(10).u64(11).u64(12).u32(13).u64(0x100000000ull));
    Notice::Reader submit = OnlyNotice(INLMSG_SUBMIT_GOLDTRADE_RESULT).Payload();
    EXPECT_EQ(submit.Bits(8), 9u);
    EXPECT_EQ(submit.U32(), 10u);
    EXPECT_EQ(submit.Bits(64), 11u);
    EXPECT_EQ(submit.Bits(64), 12u);
    EXPECT_EQ(submit.U32(), 13u);
    EXPECT_EQ(submit.Bits(64), 0x100000000ull);
    EXPECT_TRUE(submit.AtEnd());

    // With the second rate missing there is no notice at all.
    ReceiveBytes(1286, Builder().u32(3));
    EXPECT_TRUE(TakeNotices().empty());
}

// --- business runs ----------------------------------------------------------------------------

using BusinessTest = MarketSpecTest;

TEST_F(BusinessTest, AnActionPutsTheTotalPriceLast)
{
    // The request has the price, 500, as its third field; in the message the two fields after it
    // move up and it goes to the end.
    EXPECT_EQ(RequestU32s(INLMSG_BUSINESS_ACTION_REQUEST, {0, 10, 500, 3, 5}), 1);
    EXPECT_EQ(TakePayloads(), (Payloads{{182, Builder().u32(0).u32(10).u32(3).u32(5).u32(500)}}));
    m_pDispatcher->DisconnectGame();
    TakeSent(); // the close command
    EXPECT_EQ(RequestU32s(INLMSG_BUSINESS_ACTION_REQUEST, {1, 2, 40, 7, 1}), 1);
    EXPECT_TRUE(TakePayloads().empty());
}

TEST_F(BusinessTest, TheInventoryReplacesBothLists)
{
    CBusinessSpec& business = *g_pBusinessSpec;
    // One byte and two words, then two counted lists: two goods of row and unit price, and one
    // sale rate of class and float. 1.5 has an exact float form, so it can be compared with plain
    // equality.
    ReceiveBytes(1308, Builder().u8(1).u32(1000).u32(7).u16(2).u32(0).u32(50).u32(1).u32(60).u16(1).u32(3).f32(1.5f));
    ASSERT_EQ(business.m_Goods.size(), 2u);
    EXPECT_EQ(business.m_Goods[1].nRow, 1u);
    EXPECT_EQ(business.m_Goods[1].nUnitPrice, 60u);
    ASSERT_EQ(business.m_SaleRates.size(), 1u);
    EXPECT_EQ(business.m_SaleRates[0].nGoodsClass, 3u);
    EXPECT_EQ(business.m_SaleRates[0].fRate, 1.5f);
    // The notice has the two words first and the byte last. The lists are not in it and have to be
    // read from the spec.
    Notice::Reader r = OnlyNotice(INLMSG_BUSINESS_INVENTORY_NOTIFY).Payload();
    EXPECT_EQ(r.U32(), 1000u);
    EXPECT_EQ(r.U32(), 7u);
    EXPECT_EQ(r.Bits(8), 1u);
    EXPECT_TRUE(r.AtEnd());

    // Empty lists empty both and still notify.
    ReceiveBytes(1308, Builder().u8(0).u32(900).u32(8).u16(0).u16(0));
    EXPECT_TRUE(business.m_Goods.empty());
    EXPECT_TRUE(business.m_SaleRates.empty());
    EXPECT_EQ(EventsOf(TakeNotices()), std::vector<uint32_t>{INLMSG_BUSINESS_INVENTORY_NOTIFY});

    // A second list cut short: nothing changes.
    ReceiveBytes(1308, Builder().u8(0).u32(900).u32(8).u16(1).u32(4).u32(5).u16(2).u32(1));
    EXPECT_TRUE(business.m_Goods.empty());
    EXPECT_TRUE(TakeNotices().empty());
}

TEST_F(BusinessTest, AnActionResponseIsPassedOn)
{
    // The byte leads in the message and comes last in the notice.
    ReceiveBytes(1309, Builder().u8(2).u32(77));
    Notice::Reader r = OnlyNotice(INLMSG_BUSINESS_ACTION_RESPONSE).Payload();
    EXPECT_EQ(r.U32(), 77u);
    EXPECT_EQ(r.Bits(8), 2u);
    EXPECT_TRUE(r.AtEnd());
}

// --- consignment --------------------------------------------------------------------------------

using SaleAgentTest = MarketSpecTest;

TEST_F(SaleAgentTest, RequestsBecomeTheirMessages)
{
    // Longer than the 259 characters an id can keep, so the message shows the cut.
    const std::string longKey(300, 'g');
    // The sale message ends with a u64 of 0 that the request does not supply. Buying and getting
    // back send just the id, under different message numbers.
    const struct {
        uint32_t event;
        std::vector<Field> fields;
        uint16_t id;
        Bytes payload;
    } rows[] = {
        {INLMSG_SALEAGENT_SALE, {{16, 5}, {32, 86400}, {64, 12345}}, 107,
         Builder().u16(5).u32(86400).u64(12345).u64(0)},
        {INLMSG_SALEAGENT_BUY, {{0, 0, "sa-001"}}, 108, Builder().str("sa-001")},
        {INLMSG_SALEAGENT_SALE_GETBACK, {{0, 0, "sa-002"}}, 109, Builder().str("sa-002")},
        // The id's buffer holds 259 bytes and its end.
        {INLMSG_SALEAGENT_BUY, {{0, 0, longKey.c_str()}}, 108, Builder().str(longKey.substr(0, 259))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.event);
        EXPECT_EQ(RequestFields(row.event, row.fields), 1);
        EXPECT_EQ(TakePayloads(), (Payloads{{row.id, row.payload}}));
    }
    m_pDispatcher->DisconnectGame();
    TakeSent(); // the close command
    // Still 1 with the connection closed, as for the gold trade.
    EXPECT_EQ(RequestFields(INLMSG_SALEAGENT_SALE, {{16, 5}, {32, 86400}, {64, 12345}}), 1);
    EXPECT_TRUE(TakePayloads().empty());
}

TEST_F(SaleAgentTest, TheWebAddressIsKeptAsReceived)
{
    CSaleAgentSpec& agent = *g_pSaleAgentSpec;
    EXPECT_STREQ(agent.GetUrlAddress(), "");
    // The percent signs would be altered if the address were used as a format string. The empty
    // address comes last to show that it replaces an earlier one.
    const char* rows[] = {"http://sale.example", "https://other.example/%s%d", ""};
    for (const char* address : rows) {
        SCOPED_TRACE(address);
        ReceiveBytes(1152, Builder().str(address).u32(0));
        EXPECT_STREQ(agent.GetUrlAddress(), address);
        EXPECT_TRUE(OnlyNotice(INLMSG_S2C_NOTIFY_URL).Payload().AtEnd());
    }
    // A reset keeps it, a clear empties it.
    ReceiveBytes(1152, Builder().str("http://kept.example").u32(0));
    // Releasing the data objects and clearing the agent are different things: the address survives
    // the first and is emptied by the second.
    ReleaseAllDataObjects();
    EXPECT_STREQ(agent.GetUrlAddress(), "http://kept.example");
    agent.Clear();
    EXPECT_STREQ(agent.GetUrlAddress(), "");
    // Cut short: nothing changes.
    ReceiveBytes(1152, Builder().str("http://short.example"));
    EXPECT_STREQ(agent.GetUrlAddress(), "");
}

TEST_F(SaleAgentTest, ResultAndStateArePassedOnUninterpreted)
{
    // The three leading bytes are told as 32-bit words. 255 must stay 255; a signed byte on the
    // way would turn it into a huge value.
    ReceiveBytes(1150, Builder().u8(1).u8(2).u8(255).str("result").u64(0x123456789ull).u32(42).u16(0));
    Notice::Reader result = OnlyNotice(INLMSG_SALEAGENT_SALE_RESULT).Payload();
    EXPECT_EQ(result.U32(), 1u);
    EXPECT_EQ(result.U32(), 2u);
    EXPECT_EQ(result.U32(), 255u);
    EXPECT_EQ(result.Bits(64), 0x123456789ull);
    EXPECT_EQ(result.U32(), 42u);
    // The text stands ahead of the numbers in the message and behind them in the notice, so it is
    // read last. The state message below moves its text in the same way.
    EXPECT_EQ(ReadText(result), "result");

    ReceiveBytes(1151, Builder().str("state").u32(5).u64(6));
    Notice::Reader state = OnlyNotice(INLMSG_SALEAGENT_UPDATE_STATE).Payload();
    EXPECT_EQ(state.U32(), 5u);
    EXPECT_EQ(state.Bits(64), 6u);
    EXPECT_EQ(ReadText(state), "state");
}

} // namespace
