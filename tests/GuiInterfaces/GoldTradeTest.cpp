// Gold trade: the web replies and their caps, the 99,999,999 limits of the
// order dialogs, the entrusted orders' fee and need, the withdraw dialogs'
// figures and requests, and the window with its market panel built from
// their layouts, fed from a loopback web server and destroyed while a slow
// reply is still on its way.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CurrencyManageSpec.h"
#include "DlgGoldTrade.h"
#include "DlgGoldTradeBuy.h"
#include "DlgGoldTradeEntrustBuy.h"
#include "DlgGoldTradeWithdrawSale.h"
#include "DialogFactory.h"
#include "GoldTradeOrder.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDScreen.h"
#include "HUDLabel.h"
#include "HUDNumberEditBox.h"
#include "HUDStringTable.h"
#include "DeepXml.h"
#include "HttpFixtureServer.h"
#include "KyvFormat.h"
#include "PnlMallGoldTrade.h"
#include "SaleAgentSpec.h"
#include "SpecPointers.h"
#include "TKyvMessageBox.h"
#include "WorldWindowTestSupport.h"

namespace {

// Gives the panel its web address. The tests put the local server's address here before they send
// the URL message, since that message makes the panel work out its list addresses.
class CGoldTradeUrlSpec final : public CSaleAgentSpec {
public:
    std::string m_Url;
    const char* GetUrlAddress() override { return m_Url.c_str(); }
};

// The player's purse. The dialogs read it when they check an order, so a test can change m_Block
// between two presses of OK.
class CGoldTradeMoney final : public CCurrencyManageSpec {
public:
    CharCurrencyBlock m_Block{};
    const CharCurrencyBlock* GetCharCurrency() override { return &m_Block; }
};

// Builds a reply of count equal rows. Two rows with x="1" give a query element holding <row
// x="1"/> twice; the attributes go in as they stand, so the caller writes the quotes.
std::string GoldTradeRows(int count, const char* attributes)
{
    std::string rows;
    for (int i = 0; i < count; ++i)
        rows += std::string("<row ") + attributes + "/>";
    return "<?xml version=\"1.0\"?><query>" + rows + "</query>";
}

const char* const kGoldTradeLayouts[] = {
    "DlgGoldTrade.xml", "DlgGoldTrade_PnlGoldTrade.xml", "DlgGoldTrade_Buy.xml", "DlgGoldTrade_Sale.xml",
    "DlgGoldTrade_EntrustBuy.xml", "DlgGoldTrade_EntrustSale.xml", "DlgGoldTrade_WithdrawSale.xml",
    "DlgGoldTrade_WithdrawSaleDone.xml", "DlgGoldTrade_WithdrawSaleTimeout.xml", "DlgGoldTrade_WithdrawDemand.xml",
    "DlgGoldTrade_WithdrawDemandDone.xml", "DlgGoldTrade_WithdrawDemandTimeout.xml"};

class GoldTradeTest : public worldtest::WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        // The layouts are copied into the bed before any window is loaded. A test may overwrite
        // one of them to break it and put it back afterwards.
        for (const char* layout : kGoldTradeLayouts)
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        g_pSaleAgentSpec = &m_Url;
        g_pCurrencyManageSpec = &m_Money;
    }
public:
    // Public because the case table calls it from lambdas through a plain GoldTradeTest pointer. A
    // test body is a class derived from the fixture and may not reach a protected member that way.
    template <typename T>
    bool Loads(const char* layout)
    {
        return LoadWorld<T>(layout) != nullptr;
    }

protected:
    // Off the screen and destroyed, as the world screen's end does.
    void Destroy(CHUDWindow* window) { GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(window, true); }
    void TearDown() override
    {
        // The pointers lead to members of this fixture and are cleared before the base takes the
        // rest down.
        g_pCurrencyManageSpec = nullptr;
        g_pSaleAgentSpec = nullptr;
        WorldWindowTest::TearDown();
    }
    // The message boxes open on the world screen, by their text.
    bool BoxShown(const char* key) const
    {
        // A box counts when it is visible and its caption equals the whole string behind the key.
        // A box with a formatted text would not match its bare format string.
        const std::u16string& text = GetHUDString(key);
        bool found = false;
        for (CHUDWindow* window : GetWindowManager()->FindScreen(kScreenWorld)->GetTopWindows())
            if (auto* box = dynamic_cast<TKyvMessageBox*>(window))
                found = found || (box->IsVisible() && box->GetLabel() && box->GetLabel()->GetCaption() == text);
        return found;
    }
    size_t VisibleBoxes() const
    {
        size_t count = 0;
        for (CHUDWindow* window : GetWindowManager()->FindScreen(kScreenWorld)->GetTopWindows())
            if (auto* box = dynamic_cast<TKyvMessageBox*>(window))
                count += box->IsVisible() ? 1 : 0;
        return count;
    }
    void CloseBoxes()
    {
        // Boxes are hidden, not removed, so they stay among the top windows. That is why BoxShown
        // and VisibleBoxes both look at visibility.
        for (CHUDWindow* window : GetWindowManager()->FindScreen(kScreenWorld)->GetTopWindows())
            if (auto* box = dynamic_cast<TKyvMessageBox*>(window))
                box->Show(false);
    }
    bool WaitForRows(PnlMallGoldTrade* panel)
    {
        // Polls up to 500 times with 10 ms between, about five seconds. PollWorkers has to be
        // called from here, as the test has no frame loop that would do it. False means a worker
        // was still running at the end.
        for (int i = 0; i < 500 && (panel->IsMarketWorkerRunning() || panel->IsOwnWorkerRunning()); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            panel->PollWorkers();
        }
        return !panel->IsMarketWorkerRunning() && !panel->IsOwnWorkerRunning();
    }

    CGoldTradeUrlSpec m_Url;
    CGoldTradeMoney m_Money;
};

// The count is held at 9999, so 12000 becomes 9999, while the price passes through unchanged. A
// reply cut off in the middle and one with the wrong root both fail and leave the one good row in
// the list; the place for the error text may be null.
TEST(GoldTradeLists, MarketCountsAreCappedAndBadRepliesKeepTheList)
{
    std::vector<GoldTradeOffer> rows;
    ASSERT_TRUE(ReadGoldTradeMarketReply(
        GoldTradeRows(1, "remain_num_sum=\"12000\" unit_price=\"250000\""), rows, nullptr));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].count, 9999);
    EXPECT_EQ(rows[0].unitPrice, 250000);
    std::string error;
    EXPECT_FALSE(ReadGoldTradeMarketReply("<query><row", rows, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ReadGoldTradeMarketReply("<other/>", rows, nullptr));
    EXPECT_EQ(rows.size(), 1u);
    // Text that is no number reads as 0.
    ASSERT_TRUE(ReadGoldTradeMarketReply(GoldTradeRows(2, "remain_num_sum=\"x\""), rows, nullptr));
    EXPECT_EQ(rows[1].count, 0);
}

TEST(GoldTradeLists, OwnTotalsAreCappedButNotTheRemainder)
{
    // Starts with three empty entries so that the single row expected afterwards proves the reply
    // replaces the list and does not add to it.
    std::vector<GoldTradeOrder> rows(3);
    const std::string uuid(50, 'u');
    ASSERT_TRUE(ReadGoldTradeOwnReply(
        GoldTradeRows(1, ("trade_uuid=\"" + uuid +
                          "\" unit_price=\"100\" remain_num=\"12000\" total_num=\"15000\" trade_state=\"2\"")
                             .c_str()),
        rows, nullptr));
    ASSERT_EQ(rows.size(), 1u);
    // The id is cut to 36 characters and closed with a zero, so 50 letters come back as 36.
    EXPECT_EQ(std::string(rows[0].uuid), std::string(36, 'u'));
    EXPECT_EQ(rows[0].total, 9999);
    // The remainder keeps its 12000 although the total beside it was held at 9999, so remaining
    // can be larger than total.
    EXPECT_EQ(rows[0].remaining, 12000);
    EXPECT_EQ(rows[0].state, 2);
    // An own reply that does not parse leaves the list empty.
    EXPECT_FALSE(ReadGoldTradeOwnReply("<<", rows, nullptr));
    EXPECT_TRUE(rows.empty());
}

TEST(GoldTradeLists, EntrustedBuyOfTenDingAtTwelveDingFifty)
{
    // A ding is 10000 and a liang 100 of the smallest unit: 12 x 10000 + 50 x 100 = 125000.
    const int32_t price = ComposeMoney(12, 50, 0);
    EXPECT_EQ(price, 125000);
    // Buying 10 ding at 125000 costs 1250000, the fee is an eighth of that, 156250, and both
    // together are the 1406250 needed.
    const GoldTradeEntrustSums buy = ComputeGoldTradeEntrust(true, 10, price, 0.125f);
    EXPECT_EQ(buy.total, 1250000);
    EXPECT_EQ(buy.fee, 156250);
    EXPECT_EQ(buy.needed, 1406250);
    // Selling counts in gold. The fee comes from the number of ding, 10 x 0.5 = 5, and the need is
    // the gold itself plus the fee: 10 x 10000 + 5 = 100005. The price has no part in these two
    // figures.
    const GoldTradeEntrustSums sale = ComputeGoldTradeEntrust(false, 10, price, 0.5f);
    EXPECT_EQ(sale.fee, 5);
    EXPECT_EQ(sale.needed, 100005);
    EXPECT_EQ(ComputeGoldTradeEntrust(true, 10, 0, 0.125f).fee, 0);
    // 0.02 is not a float: 100 x 0.02f truncates to 1.
    EXPECT_EQ(GoldTradeFee(100, 0.02f), 1);
    // The fits test is 64-bit: a product past 32 bits never fits.
    EXPECT_TRUE(GoldTradeFits(0, 99999999));
    EXPECT_FALSE(GoldTradeFits(0, 100000000));
    // The factor is widened before the multiplication; in 32 bits the product of about 21 trillion
    // would overflow before GoldTradeFits saw it.
    EXPECT_FALSE(GoldTradeFits(1, int64_t(9999) * 2147483647));
}

TEST_F(GoldTradeTest, WindowAndDialogsBuildAndAMissingControlFailsThem)
{
    DlgGoldTrade* window = LoadWorld<DlgGoldTrade>("DlgGoldTrade.xml");
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetPanel(), nullptr);
    EXPECT_TRUE(window->GetPanel()->IsVisible());
    // The rate a panel has before the server has sent one. The fee message replaces it, as the
    // start result test shows.
    EXPECT_EQ(window->GetPanel()->GetBuyFeeRate(), 100.0f);
    Destroy(window);

    struct Case {
        const char* layout;
        const char* control;
        const char* member;
        // A plain function pointer is enough, since the lambdas capture nothing and are handed the
        // fixture. It lets cases with different window types share one table.
        bool (*load)(GoldTradeTest*);
    } cases[] = {
        {"DlgGoldTrade.xml", "DlgGoldTrade_LblSilverTicket", "m_pLblSilverTicket",
         [](GoldTradeTest* t) { return t->Loads<DlgGoldTrade>("DlgGoldTrade.xml"); }},
        {"DlgGoldTrade_PnlGoldTrade.xml", "DlgGoldTradePnl_LblSalePrice_4", "GuiInterfaces\\PnlMallGoldTrade",
         [](GoldTradeTest* t) { return t->Loads<DlgGoldTrade>("DlgGoldTrade.xml"); }},
        {"DlgGoldTrade_Buy.xml", "DlgGoldTrade_Buy_LblTotalCost", "m_pLblTotalCost",
         [](GoldTradeTest* t) { return t->Loads<DlgGoldTradeBuy>("DlgGoldTrade_Buy.xml"); }},
        {"DlgGoldTrade_EntrustSale.xml", "DlgGoldTrade_EntrustSale_EdtLiang", "m_pEdtLiang",
         [](GoldTradeTest* t) {
             return t->Loads<DlgGoldTradeEntrustSale>("DlgGoldTrade_EntrustSale.xml");
         }},
        {"DlgGoldTrade_WithdrawSaleTimeout.xml", "DlgGoldTrade_SaleWithdrawTimeout_LblTotalCost", "m_pLblTotalPrice",
         [](GoldTradeTest* t) {
             return t->Loads<DlgGoldTradeWithdrawSaleTimeout>("DlgGoldTrade_WithdrawSaleTimeout.xml");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // The layout is written without one control, so the load has to fail and name the member
        // it was for. The panel's case loads the outer window, which shows that a fault in the
        // panel's layout fails the window too.
        m_pBed->WriteFile(std::string("HUD/") + c.layout, LayoutWithout(c.layout, c.control));
        // Lines of the case before would otherwise satisfy the two console checks below.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_FALSE(c.load(this));
        EXPECT_TRUE(ConsoleHas("Load Control Failed"));
        EXPECT_TRUE(ConsoleHas(c.member));
        // Put back before the next case, because layouts depend on each other: the second case
        // loads DlgGoldTrade.xml, which the first one had broken.
        m_pBed->WriteFile(std::string("HUD/") + c.layout, logintest::ReadSourceFile(c.layout));
    }
    // The panel's layout is left out, as it belongs inside the window and is not a dialog of its
    // own.
    for (const char* layout : kGoldTradeLayouts)
        if (std::string(layout) != "DlgGoldTrade_PnlGoldTrade.xml") {
            EXPECT_NE(LoadPlainDialog(layout, GetWindowManager()->FindScreen(kScreenWorld)), nullptr) << layout;
        }
}

TEST_F(GoldTradeTest, BuyingStopsAtTheGoldCapAndTheStock)
{
    DlgGoldTradeBuy* buy = LoadWorld<DlgGoldTradeBuy>("DlgGoldTrade_Buy.xml");
    ASSERT_NE(buy, nullptr);
    buy->SetUnitPrice(100);
    buy->SetAvailableStock(5);
    buy->Open();
    EXPECT_EQ(buy->GetCount(), 1);
    // At 100 silver per ding this pays for 100 ding, so of the cases below 101 alone is too
    // expensive.
    m_Money.m_Block.nSilver = 10000;
    struct Case {
        uint64_t gold;
        const char16_t* count;
        const char* refusal; // null: the question is asked
    } cases[] = {{99999999 - 50000, u"5", nullptr},
                 {99999999 - 49999, u"5", "IDS_DLG_MALL_GOLDTRADE_GOLD_OVERFLOW"},
                 {0, u"6", "IDS_DLG_MALL_GOLDTRADE_INSUFFICIENT_STOCK"},
                 {0, u"101", "IDS_DLG_MALL_GOLDTRADE_INSUFFICIENT_SILVER"}};
    for (const Case& c : cases) {
        m_Money.m_Block.nGold = c.gold;
        buy->GetCountEdit()->SetText(c.count);
        buy->OnCountChanged();
        CloseBoxes();
        buy->OnOkClicked();
        // One box is open either way, the question or the refusal. The count alone does not tell
        // them apart, which is why a refusal is also checked by its text.
        EXPECT_EQ(VisibleBoxes(), 1u);
        if (c.refusal) {
            EXPECT_TRUE(BoxShown(c.refusal)) << c.refusal;
        }
    }
    // Confirmed: action 4, the count and the price widened to 64 bits.
    m_Money.m_Block.nGold = 0;
    buy->GetCountEdit()->SetText(u"5");
    buy->OnCountChanged();
    ClearSent();
    buy->Confirm();
    const std::vector<worldtest::Request> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words[1], uint32_t(INLMSG_SUBMIT_GOLDTRADE));
    // The action takes eight bits, so the fields behind it lie across word borders and are put
    // together from two words. Here words[2] is 0x504: the low byte is action 4 and the rest is
    // the count 5. The price starts eight bits into words[3].
    EXPECT_EQ(sent[0].words[2] & 0xFF, 4u);
    EXPECT_EQ((sent[0].words[2] >> 8) | (sent[0].words[3] << 24), 5u);
    EXPECT_EQ((sent[0].words[3] >> 8) | (sent[0].words[4] << 24), 100u);
    // A count of 0 disables OK, and Enter does nothing.
    buy->GetCountEdit()->SetText(u"");
    buy->OnCountChanged();
    // An empty field reads as a count of 0, which is no order, so OK is switched off.
    EXPECT_FALSE(buy->GetOkButton()->IsEnable());
    Destroy(buy);
}

// Selling needs the gold: a purse without it gets the gold box.
TEST_F(GoldTradeTest, SellingNeedsTheGold)
{
    DlgGoldTradeSale* sale = LoadWorld<DlgGoldTradeSale>("DlgGoldTrade_Sale.xml");
    ASSERT_NE(sale, nullptr);
    sale->SetUnitPrice(100);
    sale->SetAvailableStock(5);
    sale->Open();
    m_Money.m_Block.nGold = 20000; // two ding
    // Two ding need 20000, just what the purse holds; three need 30000 and are refused. Both
    // counts are within the stock of 5, so the stock box cannot take the place of the gold box.
    for (const auto& [count, refused] : {std::pair<const char16_t*, bool>{u"2", false}, {u"3", true}}) {
        sale->GetCountEdit()->SetText(count);
        sale->OnCountChanged();
        CloseBoxes();
        sale->OnOkClicked();
        EXPECT_EQ(VisibleBoxes(), 1u);
        EXPECT_EQ(BoxShown("IDS_DLG_MALL_GOLDTRADE_INSUFFICIENT_GOLD"), refused);
    }
}

// A buy order of the market, as the web list brings it, opens the sale
// dialog with its stock: selling more than the order takes is refused at OK
// with the stock box; exactly its stock asks the question.
TEST_F(GoldTradeTest, SellingToABuyOrderStopsAtItsStock)
{
    // The address decides the list: a request for gold_trade_sell.php gets the sale offers, any
    // other request the buy order of 3 at 200.
    HttpFixtureServer server([](const std::string& request) {
        if (request.find("gold_trade_sell.php") != std::string::npos)
            return FixtureReply(200, GoldTradeRows(1, "remain_num_sum=\"10000\" unit_price=\"300\""));
        return FixtureReply(200, GoldTradeRows(1, "remain_num_sum=\"3\" unit_price=\"200\""));
    });
    m_Url.m_Url = server.Url("");
    DlgGoldTrade* window = LoadWorld<DlgGoldTrade>("DlgGoldTrade.xml");
    DlgGoldTradeSale* sale = LoadWorld<DlgGoldTradeSale>("DlgGoldTrade_Sale.xml");
    ASSERT_NE(window, nullptr);
    ASSERT_NE(sale, nullptr);
    PnlMallGoldTrade* panel = window->GetPanel();
    // The message makes the panel build its addresses from m_Url, so it has to come after the URL
    // is set and before the worker starts.
    Notify(INLMSG_S2C_NOTIFY_URL);
    ASSERT_TRUE(panel->StartMarketWorker());
    ASSERT_TRUE(WaitForRows(panel));
    ASSERT_EQ(panel->GetMarketBuyOrders().size(), 1u);
    // Side 1 holds the buy orders and side 0 the sale offers, so this is the first buy order.
    // Clicking it must hand its price and stock to the sale dialog, which therefore has to be
    // loaded by then.
    CHUDButton* row = panel->GetRowButton(1, 0);
    ASSERT_TRUE(row->IsVisible());
    row->Click();
    ASSERT_TRUE(sale->IsVisible());
    // Gold for ten ding rules out the gold box: four ding need 40000, so a refusal of 4 can come
    // from the stock of 3 alone. The empty silver purse shows that selling asks for none.
    m_Money.m_Block.nGold = 100000; // ten ding
    m_Money.m_Block.nSilver = 0;
    const struct {
        const char16_t* count;
        bool refused; // else the question is asked
    } cases[] = {{u"4", true}, {u"3", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        sale->GetCountEdit()->SetText(c.count);
        sale->OnCountChanged();
        CloseBoxes();
        ClearSent();
        sale->GetOkButton()->Click();
        EXPECT_EQ(VisibleBoxes(), 1u);
        EXPECT_EQ(BoxShown("IDS_DLG_MALL_GOLDTRADE_INSUFFICIENT_STOCK"), c.refused);
        // Accepted or refused, OK sends nothing by itself. In the accepted case there is still the
        // question to answer.
        EXPECT_TRUE(Requests().empty());
    }
    CloseBoxes();
    Destroy(sale);
    Destroy(window);
}

TEST_F(GoldTradeTest, EntrustedBuyShowsTheFeeAndChecksTheNeed)
{
    DlgGoldTradeEntrustBuy* entrust = LoadWorld<DlgGoldTradeEntrustBuy>("DlgGoldTrade_EntrustBuy.xml");
    ASSERT_NE(entrust, nullptr);
    entrust->SetFeeRate(0.125f);
    entrust->Open();
    // With the count and price fields still empty there is no order to place, so OK starts
    // disabled.
    EXPECT_FALSE(entrust->GetOkButton()->IsEnable());
    entrust->GetCountEdit()->SetText(u"10");
    entrust->GetDingEdit()->SetText(u"12");
    entrust->GetLiangEdit()->SetText(u"50");
    entrust->OnInputChanged();
    // Twelve ding and fifty liang make 125000. Ten of these are 1250000, and the fee at 0.125 is
    // 156250.
    EXPECT_EQ(entrust->GetPrice(), 125000);
    EXPECT_TRUE(entrust->GetOkButton()->IsEnable());
    EXPECT_EQ(entrust->GetFeeLabel()->GetCaption(), FormatMoney(156250, false, CURRENCY_SILVER));
    EXPECT_EQ(entrust->GetTotalLabel()->GetCaption(), FormatMoney(1250000, false, CURRENCY_SILVER));
    // One less than total and fee together, 1250000 + 156250 = 1406250. The total alone would be
    // covered, so this refusal proves that the fee is part of the check.
    m_Money.m_Block.nSilver = 1406249;
    CloseBoxes();
    entrust->OnOkClicked();
    EXPECT_TRUE(BoxShown("IDS_DLG_MALL_GOLDTRADE_ENTRUST_INSUFFICIENT_SILVER"));
    m_Money.m_Block.nSilver = 1406250;
    ClearSent();
    entrust->Confirm();
    ASSERT_EQ(Requests().size(), 1u);
    // An entrusted buy is action 2, where the direct purchase sends action 4 in the same place.
    EXPECT_EQ(Requests()[0].words[2] & 0xFF, 2u);
    Destroy(entrust);
}

TEST_F(GoldTradeTest, WithdrawingAnOpenSaleOrder)
{
    DlgGoldTradeWithdrawSale* withdraw = LoadWorld<DlgGoldTradeWithdrawSale>("DlgGoldTrade_WithdrawSale.xml");
    ASSERT_NE(withdraw, nullptr);
    GoldTradeOrder order;
    std::strcpy(order.uuid, "u-1");
    // Of 20 ding 5 are left, so 15 were sold. At 100000 each the dialog shows 1500000 for the sold
    // part and 500000 for the remainder.
    order.total = 20;
    order.remaining = 5;
    order.unitPrice = 100000;
    withdraw->SetFeeRate(0.5f);
    withdraw->Fill(order);
    std::u16string stock;
    FormatW(stock, GetHUDString("IDS_DLG_MALL_GOLDTRADE_STOCK_FMT").c_str(), 15);
    EXPECT_EQ(withdraw->GetStockCountLabel()->GetCaption(), stock);
    EXPECT_EQ(withdraw->GetTotalPriceLabel()->GetCaption(), FormatMoney(1500000, false, CURRENCY_SILVER));
    EXPECT_EQ(withdraw->GetRemainTotalPriceLabel()->GetCaption(), FormatMoney(500000, false, CURRENCY_SILVER));
    // The fee goes back for the unsold part: 5 x 0.5 = 2.5, cut to 2.
    EXPECT_EQ(withdraw->GetReturnFee(), 2);
    ClearSent();
    EXPECT_TRUE(withdraw->Submit());
    std::vector<worldtest::Request> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words[1], uint32_t(INLMSG_REQUEST_GETBACK));
    EXPECT_EQ(sent[0].words[2] & 0xFF, 5u);
    // The gold coming back would pass the cap: refused, nothing sent.
    m_Money.m_Block.nGold = 99999999 - 49999;
    // Five ding coming back are 50000, and the purse has room for 49999 before it reaches the cap.
    ClearSent();
    EXPECT_FALSE(withdraw->Submit());
    EXPECT_TRUE(Requests().empty());
    Destroy(withdraw);

    // A completed buy order shows t x price whatever remains.
    DlgGoldTradeWithdrawDemandDone* done =
        LoadWorld<DlgGoldTradeWithdrawDemandDone>("DlgGoldTrade_WithdrawDemandDone.xml");
    ASSERT_NE(done, nullptr);
    // The same order with 5 remaining shows 20 x 100000 = 2000000 here, so this dialog takes the
    // total count and does not subtract the remainder.
    done->Fill(order);
    EXPECT_EQ(done->GetTotalPriceLabel()->GetCaption(), FormatMoney(2000000, false, CURRENCY_SILVER));
    EXPECT_EQ(done->GetAction(), 8);
    Destroy(done);
}

TEST_F(GoldTradeTest, StartResultsOpenTheEntrustedDialogOrAnError)
{
    DlgGoldTrade* window = LoadWorld<DlgGoldTrade>("DlgGoldTrade.xml");
    DlgGoldTradeEntrustBuy* buy = LoadWorld<DlgGoldTradeEntrustBuy>("DlgGoldTrade_EntrustBuy.xml");
    DlgGoldTradeEntrustSale* sale = LoadWorld<DlgGoldTradeEntrustSale>("DlgGoldTrade_EntrustSale.xml");
    ASSERT_TRUE(window && buy && sale);
    Notify(INLMSG_GOLDTRADE_FEE_RATE_NOTIFY, [](IMessageWriter& w) {
        const float buyRate = 0.25f;
        const float saleRate = 0.5f;
        uint32_t bits = 0;
        // The message carries the float's bit pattern in 32 bits. Copying the bytes keeps that
        // pattern, where a cast would turn 0.25 into 0. The buy rate goes first and the sale rate
        // second.
        std::memcpy(&bits, &buyRate, 4);
        w.WriteBits(bits, 32);
        std::memcpy(&bits, &saleRate, 4);
        w.WriteBits(bits, 32);
    });
    // Sends a start result: kind 1 is for selling and 2 for buying, and result 1 opens the
    // matching dialog. Kind 3 opens neither, and another result, such as 7, brings a message box.
    auto start = [this](uint8_t kind, uint8_t result) {
        Notify(INLMSG_GOLDTRADE_START_RESULT, [kind, result](IMessageWriter& w) {
            w.WriteBits(kind, 8);
            w.WriteBits(result, 8);
        });
    };
    start(3, 1);
    EXPECT_FALSE(buy->IsVisible());
    EXPECT_FALSE(sale->IsVisible());
    start(2, 1);
    EXPECT_TRUE(buy->IsVisible());
    // The rate from the earlier message has been kept by the panel and passed on at opening; the
    // dialog had none set by the test.
    EXPECT_EQ(buy->GetFeeRate(), 0.25f);
    start(1, 1);
    EXPECT_TRUE(sale->IsVisible());
    EXPECT_EQ(sale->GetFeeRate(), 0.5f);
    // Hides whatever is open so that the stock box found next comes from result 7.
    CloseBoxes();
    start(1, 7);
    EXPECT_TRUE(BoxShown("IDS_DLG_MALL_GOLDTRADE_INSUFFICIENT_STOCK"));
    Destroy(sale);
    Destroy(buy);
    Destroy(window);
}

TEST_F(GoldTradeTest, MarketRowsComeFromTheWebFiveASide)
{
    HttpFixtureServer server([](const std::string& request) {
        if (request.find("gold_trade_sell.php") != std::string::npos)
            return FixtureReply(200, GoldTradeRows(7, "remain_num_sum=\"12000\" unit_price=\"300\""));
        return FixtureReply(200, GoldTradeRows(2, "remain_num_sum=\"3\" unit_price=\"200\""));
    });
    m_Url.m_Url = server.Url("");
    DlgGoldTrade* window = LoadWorld<DlgGoldTrade>("DlgGoldTrade.xml");
    ASSERT_NE(window, nullptr);
    PnlMallGoldTrade* panel = window->GetPanel();
    Notify(INLMSG_S2C_NOTIFY_URL);
    EXPECT_EQ(panel->GetSellListAddress(), server.Url("/gold_trade_sell.php"));
    EXPECT_TRUE(panel->StartMarketWorker());
    m_pBed->Engine().ClearConsoleLines();
    // While the market worker runs a second start is refused and logged, so two threads do not
    // fill the same lists.
    EXPECT_FALSE(panel->StartMarketWorker());
    EXPECT_TRUE(ConsoleHas("ThreadFun_GetOtherGoldSaleList is still running"));
    ASSERT_TRUE(WaitForRows(panel));
    // The seven offers are kept although the panel has fewer rows; the rows below show the first
    // of them.
    EXPECT_EQ(panel->GetMarketSaleOffers().size(), 7u);
    for (int32_t row = 0; row < PnlMallGoldTrade::kRows; ++row) {
        EXPECT_TRUE(panel->GetRowButton(0, row)->IsVisible());
        EXPECT_EQ(panel->GetRowCount(0, row)->GetCaption(), u"9999");
        // Two buy orders came in, so rows 0 and 1 are shown and usable, and the ones after them
        // are hidden and disabled.
        EXPECT_EQ(panel->GetRowButton(1, row)->IsVisible(), row < 2) << row;
        EXPECT_EQ(panel->GetRowButton(1, row)->IsEnable(), row < 2) << row;
    }
    Destroy(window);
}

// The market's and the player's own lists nested deeper than the parser's
// stack can take, however the nesting is disguised, fail like broken
// replies: no offers, no orders, no rows shown.
TEST_F(GoldTradeTest, DeeplyNestedListsFailLikeBrokenOnes)
{
    // The server answers on its own thread while the test switches documents, hence the atomic
    // pointer. It is declared before the server so that it outlives the handler that reads it, and
    // it is set before the first worker starts.
    std::atomic<const std::string*> served{nullptr};
    HttpFixtureServer server([&served](const std::string&) { return FixtureReply(200, *served.load()); });
    m_Url.m_Url = server.Url("");
    DlgGoldTrade* window = LoadWorld<DlgGoldTrade>("DlgGoldTrade.xml");
    ASSERT_NE(window, nullptr);
    PnlMallGoldTrade* panel = window->GetPanel();
    Notify(INLMSG_S2C_NOTIFY_URL);
    for (const kyvtest::DeepXmlDocument& deep : kyvtest::DeepXmlDocuments("<query>")) {
        SCOPED_TRACE(deep.name);
        served = &deep.text;
        // Replies of a few megabytes: more time than a short list needs.
        const auto settle = [this, panel] {
            // Twelve rounds of WaitForRows give about a minute, and the loop ends as soon as both
            // workers are done.
            for (int i = 0; i < 12; ++i)
                if (WaitForRows(panel))
                    return true;
            return false;
        };
        ASSERT_TRUE(panel->StartMarketWorker());
        // The market worker has to be finished before the own one starts, so the two large replies
        // are fetched one after the other.
        ASSERT_TRUE(settle());
        ASSERT_TRUE(panel->StartOwnWorker());
        ASSERT_TRUE(settle());
        EXPECT_TRUE(panel->GetMarketSaleOffers().empty());
        EXPECT_TRUE(panel->GetMarketBuyOrders().empty());
        EXPECT_TRUE(panel->GetOwnSaleOrders().empty());
        EXPECT_TRUE(panel->GetOwnBuyOrders().empty());
        EXPECT_FALSE(panel->GetRowButton(0, 0)->IsVisible());
    }
    Destroy(window);
}

TEST_F(GoldTradeTest, DestroyingTheWindowDuringASlowReplyIsClean)
{
    // The server answers one request at a time, each after 10 s.
    HttpFixtureServer server(
        [](const std::string&) { return FixtureReply(200, GoldTradeRows(1, "unit_price=\"1\""), "", 10000); });
    m_Url.m_Url = server.Url("");
    DlgGoldTrade* window = LoadWorld<DlgGoldTrade>("DlgGoldTrade.xml");
    ASSERT_NE(window, nullptr);
    // Builds the addresses directly; the other tests have the URL message do it.
    window->GetPanel()->RebuildMarketAddresses();
    window->GetPanel()->StartMarketWorker();
    // Waits up to a second until the server has received the request, so that the window is
    // destroyed while the worker is truly in the middle of its reply and not before it connected.
    for (int i = 0; i < 100 && server.Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto start = std::chrono::steady_clock::now();
    Destroy(window);
    // Both workers were stopped, not waited out (that would take 20 s).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(6000));
    // The global is reset along with the panel, so that later messages do not reach a destroyed
    // one.
    EXPECT_EQ(g_pPnlMallGoldTrade, nullptr);
}

TEST_F(GoldTradeTest, HidingReturnsToTheMarketAndDropsTheStatus)
{
    // The checked state belongs to a button of the shortcut bar, so the bar has to be loaded
    // before the window is shown.
    ASSERT_NE(LoadShortcutBar(), nullptr);
    DlgGoldTrade* window = LoadWorld<DlgGoldTrade>("DlgGoldTrade.xml");
    ASSERT_NE(window, nullptr);
    window->Show(true);
    EXPECT_TRUE(FuncButtonChecked(PanelShortcutFunc::ST_GOLDTRADE));
    // Moves away from the market so that hiding has something to return from; otherwise the mode
    // check below would prove nothing.
    window->GetPanel()->SetMode(PnlMallGoldTrade::MODE_OWN);
    window->Show(false);
    EXPECT_FALSE(FuncButtonChecked(PanelShortcutFunc::ST_GOLDTRADE));
    EXPECT_EQ(window->GetPanel()->GetMode(), PnlMallGoldTrade::MODE_MARKET);
    m_Money.m_Block.nGold = 12345;
    // The window is hidden at this point, and its balance still has to follow the purse.
    Notify(INLMSG_CURRENCY_NOTIFY);
    EXPECT_EQ(window->GetBalanceLabel(CURRENCY_GOLD)->GetCaption(), FormatMoney(12345, false, 0));
    Destroy(window);
}

// An own order's counts from the web reply at the ends of the 32-bit range:
// the traded count (total less remaining) is worked out wide and held in
// range, in the row and in the withdraw dialog.
TEST_F(GoldTradeTest, AnOwnOrdersTradedCountOfAnyRangeIsHeldInRange)
{
    // Total less remaining is -2147483648 - 2147483647 = -4294967295. In 32 bits that would wrap
    // round to 1; held in range it is INT32_MIN. The upper cap of 9999 on totals does not touch a
    // negative one.
    HttpFixtureServer server([](const std::string& request) {
        if (request.find("gold_trade_self_sell.php") != std::string::npos)
            return FixtureReply(200, "<query><row trade_uuid=\"s0\" unit_price=\"1\" remain_num=\"2147483647\" "
                                     "total_num=\"-2147483648\" trade_state=\"0\"/></query>");
        return FixtureReply(200, "<query></query>");
    });
    m_Url.m_Url = server.Url("");
    DlgGoldTrade* window = LoadWorld<DlgGoldTrade>("DlgGoldTrade.xml");
    auto* open = LoadWorld<DlgGoldTradeWithdrawSale>("DlgGoldTrade_WithdrawSale.xml");
    ASSERT_TRUE(window && open);
    PnlMallGoldTrade* panel = window->GetPanel();
    Notify(INLMSG_S2C_NOTIFY_URL);
    panel->GetHistoryButton()->RaisePlainEvent(107);
    ASSERT_TRUE(WaitForRows(panel));
    std::u16string traded;
    // Both figures are INT32_MIN, the first being the traded count after it was held and the
    // second the total as it came.
    FormatW(traded, GetHUDString("IDS_NUM_DIV_NUM").c_str(), INT32_MIN, INT32_MIN);
    EXPECT_EQ(panel->GetRowCount(0, 0)->GetCaption(), traded);
    // Opens the withdraw dialog for the same order. It works out the traded count for its own
    // label, so the range has to hold there as well.
    panel->ClickRow(0, 0);
    ASSERT_TRUE(open->IsVisible());
    std::u16string stock;
    FormatW(stock, GetHUDString("IDS_DLG_MALL_GOLDTRADE_STOCK_FMT").c_str(), INT32_MIN);
    EXPECT_EQ(open->GetStockCountLabel()->GetCaption(), stock);
    Destroy(open);
    Destroy(window);
}

TEST_F(GoldTradeTest, OwnOrdersOpenTheirWithdrawDialogsAndResultsCloseThem)
{
    // Three sale orders in states 0, 1 and 9 and one buy order in state 2. The first three cover
    // an open order, a completed one and a state the panel does not know.
    HttpFixtureServer server([](const std::string& request) {
        if (request.find("gold_trade_self_sell.php") != std::string::npos)
            return FixtureReply(200, "<query><row trade_uuid=\"s0\" unit_price=\"100000\" remain_num=\"5\" "
                                     "total_num=\"20\" trade_state=\"0\"/><row trade_uuid=\"s1\" "
                                     "unit_price=\"7\" remain_num=\"0\" total_num=\"3\" trade_state=\"1\"/>"
                                     "<row trade_uuid=\"s9\" trade_state=\"9\"/></query>");
        return FixtureReply(200, "<query><row trade_uuid=\"b2\" unit_price=\"50\" remain_num=\"2\" "
                                 "total_num=\"4\" trade_state=\"2\"/></query>");
    });
    m_Url.m_Url = server.Url("");
    DlgGoldTrade* window = LoadWorld<DlgGoldTrade>("DlgGoldTrade.xml");
    auto* open = LoadWorld<DlgGoldTradeWithdrawSale>("DlgGoldTrade_WithdrawSale.xml");
    auto* timeout = LoadWorld<DlgGoldTradeWithdrawDemandTimeout>("DlgGoldTrade_WithdrawDemandTimeout.xml");
    ASSERT_TRUE(window && open && timeout);
    PnlMallGoldTrade* panel = window->GetPanel();
    Notify(INLMSG_S2C_NOTIFY_URL);
    Notify(INLMSG_GOLDTRADE_FEE_RATE_NOTIFY, [](IMessageWriter& w) {
        const float buyRate = 0.25f;
        const float saleRate = 0.5f;
        uint32_t bits = 0;
        std::memcpy(&bits, &buyRate, 4);
        w.WriteBits(bits, 32);
        std::memcpy(&bits, &saleRate, 4);
        w.WriteBits(bits, 32);
    });
    // Event 107 of the history button switches to the player's own orders and fetches both lists,
    // hence the wait before the rows are read.
    panel->GetHistoryButton()->RaisePlainEvent(107);
    EXPECT_EQ(panel->GetMode(), PnlMallGoldTrade::MODE_OWN);
    ASSERT_TRUE(WaitForRows(panel));
    // The state picks the caption: 0 offers to cancel, 1 to take back and 2 reports the timeout.
    EXPECT_EQ(panel->GetRowButton(0, 0)->GetCaption(), GetHUDString("IDS_DLG_MALL_GOLDTRADE_CANCEL"));
    EXPECT_EQ(panel->GetRowButton(0, 1)->GetCaption(), GetHUDString("IDS_DLG_MALL_GOLDTRADE_BACK"));
    EXPECT_EQ(panel->GetRowButton(1, 0)->GetCaption(), GetHUDString("IDS_DLG_MALL_GOLDTRADE_TIMEOUT"));
    std::u16string traded;
    // Twenty ding with five remaining make 15 traded of 20.
    FormatW(traded, GetHUDString("IDS_NUM_DIV_NUM").c_str(), 15, 20);
    EXPECT_EQ(panel->GetRowCount(0, 0)->GetCaption(), traded);
    // A row of an unknown state opens nothing.
    panel->ClickRow(0, 2);
    // The open sale order goes to the withdraw dialog with the sale rate 0.5; the buy order
    // clicked further down gets the buy rate 0.25.
    panel->ClickRow(0, 0);
    EXPECT_TRUE(open->IsVisible());
    EXPECT_EQ(open->GetFeeRate(), 0.5f);
    EXPECT_STREQ(open->GetOrder().uuid, "s0");
    panel->ClickRow(1, 0);
    EXPECT_TRUE(timeout->IsVisible());
    EXPECT_EQ(timeout->GetFeeRate(), 0.25f);
    // The fee for the two ding left over at 50 each: 2 x 50 x 0.25 = 25.
    EXPECT_EQ(timeout->GetReturnFee(), 25);

    // Reports the end of a request. The action is what differs between the calls, and it decides
    // which dialog closes; the other figures are the same each time but must be written in this
    // order and width.
    auto result = [this](uint8_t action) {
        Notify(INLMSG_SUBMIT_GOLDTRADE_RESULT, [action](IMessageWriter& w) {
            w.WriteBits(action, 8);
            w.WriteBits(5, 32);
            w.WriteBits64(500, 64);
            w.WriteBits64(70000, 64);
            w.WriteBits(15, 32);
            w.WriteBits64(9, 64);
        });
    };
    // Action 11 belongs to neither open dialog, so the sale one must stay. Then 5 closes it and
    // leaves the timeout dialog alone, which 10 closes in turn.
    result(11);
    EXPECT_TRUE(open->IsVisible());
    result(5);
    EXPECT_FALSE(open->IsVisible());
    EXPECT_TRUE(timeout->IsVisible());
    result(10);
    EXPECT_FALSE(timeout->IsVisible());
    // Lets a worker that is still running finish, so the windows are destroyed with no fetch under
    // way.
    ASSERT_TRUE(WaitForRows(panel));
    Destroy(timeout);
    Destroy(open);
    Destroy(window);
}

} // namespace
