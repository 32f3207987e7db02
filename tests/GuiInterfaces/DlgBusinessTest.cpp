// The business shop and its buy panel: built from their layouts (a missing
// control fails them without a log line), the goods pages and prices, the
// buy panel's quantity checks and request, the sale of trade goods, the
// server's price change with both a purchase and a sale pending, and the
// run's end.
#include "BagItemTestSupport.h"

#include <cstdio>
#include <string>
#include <vector>

#include "BagItemActions.h"
#include "BusinessSpec.h"
#include "DlgBusiness.h"
#include "DlgBusinessBuy.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessageBox.h"
#include "HUDNumberEditBox.h"
#include "HUDSlot.h"
#include "HUDText.h"
#include "KyvFormat.h"
#include "PlayerController.h"
#include "PlayerStatus.h"
#include "SlotObject.h"

namespace {

constexpr uint32_t kBusinessTestShop = 3;
constexpr uint32_t kBusinessTestOtherShop = 4;
constexpr uint32_t kBusinessTestGoods = 9000; // goods n is template 9000 + n
// Shares kind 7 and base price 100 with the goods but has item type 3 instead of 37, so a refused
// sale can only come from the type.
constexpr uint32_t kBusinessTestMaterial = 9500;

// Item templates, system messages (each record's colour is its id) and the
// business shop rows.
class CBusinessTestData final : public CDataTemplate {
public:
    std::map<uint32_t, ItemTemplate> m_Items;
    std::map<uint32_t, Error> m_Errors;
    // m_Rows owns the rows, and m_List holds pointers into it in the form the getter returns.
    std::vector<BusinessTemplate> m_Rows;
    RecordList<BusinessTemplate> m_List;

    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : &it->second;
    }
    const Error* GetErrorTemplate(uint32_t id) const override
    {
        // The getter is const, while the helper is handed the map as mutable, hence the cast.
        return worldtest::MessageRecord(const_cast<CBusinessTestData*>(this)->m_Errors, id);
    }
    const RecordList<BusinessTemplate>& GetBusinessTemplateList() const override { return m_List; }
    const BusinessTemplate* GetBusinessShop(uint32_t shop, uint32_t) const override
    {
        // Only a row with function 1 describes the shop itself; rows with function 2 are its
        // goods. Shop 3 has such a row, but shop 4 has goods rows alone, so this returns null for
        // it.
        for (const BusinessTemplate* row : m_List)
            if (row->nShopId == shop && row->nShopFunc == 1)
                return row;
        return nullptr;
    }

    // Adds or resets a template; base goes to iReuseA and kind to iReuseB. The name follows the
    // same pattern as GoodsName(), so the captions can be compared. The reference stays valid when
    // more items are added, because std::map does not move its entries.
    ItemTemplate& AddItem(uint32_t id, uint32_t type, int32_t base = 0, int32_t kind = 0)
    {
        ItemTemplate& item = m_Items[id];
        std::memset(static_cast<void*>(&item), 0, sizeof(item));
        item.nTemplateId = id;
        item.nItemType = type;
        item.iReuseA = base;
        item.iReuseB = kind;
        item.iIconID = 10000;
        std::snprintf(item.szName, sizeof(item.szName), "goods%u", id);
        return item;
    }
    void AddRow(uint32_t shop, uint32_t func, uint32_t slot, float backRate = 0.0f)
    {
        BusinessTemplate row;
        std::memset(static_cast<void*>(&row), 0, sizeof(row));
        row.nShopId = shop;
        row.nShopFunc = func;
        row.nShopSlot = slot;
        row.fBackPriceRate = backRate;
        m_Rows.push_back(row);
        // push_back may move the rows to new storage, which would leave the old pointers dangling,
        // so the whole list is built again after each row.
        m_List.clear();
        for (const BusinessTemplate& r : m_Rows)
            m_List.push_back(&r);
    }
};

// Opens the shop and the buy panel over a bag with room, using test data and a test spec. Tests
// drive them as the game would: they fill the spec, send an inventory notice, click, and then
// compare the requests that went out.
class DlgBusinessTest : public bagtest::BagItemTest {
protected:
    void SetUp() override
    {
        BagItemTest::SetUp();
        for (const char* layout : {"DlgBusiness.xml", "DlgBusiness_Buy.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        // Both globals point at members of this fixture, and they are set before the windows load.
        g_pDataTemplate = &m_Data;
        g_pBusinessSpec = &m_Spec;
        // Shop 3 sells 13 goods (base price 100 each); shop 4 sells two.
        m_Data.AddRow(kBusinessTestShop, 1, 0, 0.5f);
        // Every goods template gets type 37, base price 100 and kind 7. With a base of 100, a unit
        // price and its percentage of the base are the same number.
        for (uint32_t n = 0; n < 13; ++n) {
            m_Data.AddItem(kBusinessTestGoods + n, 37, 100, 7);
            m_Data.AddRow(kBusinessTestShop, 2, kBusinessTestGoods + n);
        }
        // Shop 4 starts with goods 5, which shop 3 shows in its sixth row, so a switch of shop is
        // visible in row 0.
        m_Data.AddRow(kBusinessTestOtherShop, 2, kBusinessTestGoods + 5);
        m_Data.AddRow(kBusinessTestOtherShop, 2, kBusinessTestGoods + 6);
        m_Data.AddItem(kBusinessTestMaterial, 3, 100, 7);
        m_Items.EmptyBag(10);
        m_pShop = LoadWorld<DlgBusiness>("DlgBusiness.xml");
        ASSERT_NE(m_pShop, nullptr);
        m_pBuy = LoadWorld<DlgBusinessBuy>("DlgBusiness_Buy.xml");
        ASSERT_NE(m_pBuy, nullptr);
        ClearSent();
    }
    void TearDown() override
    {
        g_pBusinessSpec = nullptr;
        // The status set and the controller's flag outlive the fixture, so both are reset here or
        // the next test would start with them.
        ClearPlayerStatus();
        CPlayerController::GetInstance()->SetPlayerFlag(DlgBusiness::kBusinessFlag, false);
        BagItemTest::TearDown();
    }

    // Prices for goods 0 .. count - 1 (unit price 120 + n).
    void SetPrices(uint32_t count, uint32_t base = 120)
    {
        // Replaces the whole price list, so goods from count upward have no price. This only fills
        // the spec; the tests send Inventory() afterwards to bring it into the window.
        m_Spec.m_Goods.clear();
        for (uint32_t n = 0; n < count; ++n)
            m_Spec.m_Goods.push_back({n, base + n});
    }
    void Inventory(uint32_t cash, uint32_t shop, uint32_t pricesOnly = 0)
    {
        // The notice holds cash and shop as 32-bit fields and the last flag as 8 bits. With the
        // flag at 0 the shop is filled afresh from page 0; with 1 only the prices change.
        Notify(INLMSG_BUSINESS_INVENTORY_NOTIFY, [=](IMessageWriter& w) {
            w.WriteBits(cash, 32);
            w.WriteBits(shop, 32);
            w.WriteBits(pricesOnly, 8);
        });
    }
    void Response(uint32_t price, uint32_t result)
    {
        // The price takes 32 bits and the result 8. In these tests 2 reports a price change, for
        // which price is the new unit price, and 0 ends the purchase.
        Notify(INLMSG_BUSINESS_ACTION_RESPONSE, [=](IMessageWriter& w) {
            w.WriteBits(price, 32);
            w.WriteBits(result, 8);
        });
    }
    // The row counts from the top of the shown page, so on page 1 row 0 is goods 10.
    std::u16string Name(int32_t row) const { return m_pShop->GetNameLabel(row)->GetCaption(); }
    std::u16string Price(int32_t row) const { return m_pShop->GetPriceLabel(row)->GetCaption(); }
    static std::u16string PriceText(uint32_t unit, uint32_t percent)
    {
        std::u16string text;
        FormatW(text, GetHUDString("IDS_DLG_BUSINESS_PRICE").c_str(), unit, percent);
        return text;
    }
    static std::u16string GoodsName(uint32_t n)
    {
        std::u16string name;
        FormatW(name, u"goods%u", kBusinessTestGoods + n);
        return name;
    }
    // The business requests as {event, fields...}.
    std::vector<std::vector<uint32_t>> BusinessRequests() const
    {
        std::vector<std::vector<uint32_t>> out;
        // The first word of each request is skipped, so every entry begins with the event id.
        for (const worldtest::Request& r : Requests())
            out.emplace_back(r.words.begin() + 1, r.words.end());
        return out;
    }
    void SetQuantity(int32_t quantity)
    {
        // The value is set directly and not typed, so the change handler is called by hand to make
        // the panel check the new quantity.
        m_pBuy->GetQuantityEdit()->SetValue(quantity);
        m_pBuy->OnQuantityChanged();
    }

    CBusinessTestData m_Data;
    CBusinessSpec m_Spec;
    DlgBusiness* m_pShop = nullptr;
    DlgBusinessBuy* m_pBuy = nullptr;
};

} // namespace

TEST_F(DlgBusinessTest, BothWindowsBuildFromTheirLayoutsAndAMissingControlFailsThemSilently)
{
    EXPECT_EQ(g_pDlgBusiness, m_pShop);
    EXPECT_EQ(g_pDlgBusinessBuy, m_pBuy);
    EXPECT_EQ(m_pShop->GetSlot(4)->GetSlotKind(), 10);
    EXPECT_EQ(m_pShop->GetSlot(4)->GetSlotIndex(), 4);
    // The controls come from both layouts and include the middle and last of the numbered rows, so
    // a gap in a series is caught as well as a missing single control.
    const struct {
        const char* layout;
        const char* control;
    } cases[] = {
        {"DlgBusiness.xml", "DlgBusiness_BtnPageUp"},       {"DlgBusiness.xml", "DlgBusiness_Lbl"},
        {"DlgBusiness.xml", "DlgBusiness_BtnBuy09"},        {"DlgBusiness.xml", "DlgBusiness_Slot05"},
        {"DlgBusiness.xml", "DlgBusiness_LblPrice00"},      {"DlgBusiness_Buy.xml", "DlgBusiness_Buy_NumberEditBox"},
        {"DlgBusiness_Buy.xml", "DlgBusiness_Buy_Button_Cancel"},
    };
    for (const auto& c : cases) {
        // The reduced layout is written under the real name, so the end of each pass has to put
        // the full one back.
        m_pBed->WriteFile(std::string("HUD/") + c.layout, LayoutWithout(c.layout, c.control));
        m_pBed->Engine().ClearConsoleLines();
        // The layout's name decides which window class is built from it.
        if (std::string(c.layout) == "DlgBusiness.xml")
            EXPECT_EQ(LoadWorld<DlgBusiness>(c.layout), nullptr) << c.control;
        else
            EXPECT_EQ(LoadWorld<DlgBusinessBuy>(c.layout), nullptr) << c.control;
        for (const std::string& line : m_pBed->Engine().GetConsoleLines())
            EXPECT_EQ(line.find("Load Control Failed"), std::string::npos) << c.control;
        m_pBed->WriteFile(std::string("HUD/") + c.layout, logintest::ReadSourceFile(c.layout));
    }
}

TEST_F(DlgBusinessTest, ThirteenGoodsMakeTwoPagesWithTheirPrices)
{
    SetPrices(13);
    Inventory(5000, kBusinessTestShop);
    ASSERT_TRUE(m_pShop->IsVisible());
    // The open shop sets exactly one player status.
    EXPECT_EQ(GetPlayerStatusSet(), std::vector<uint32_t>{1014});
    std::u16string cash;
    FormatW(cash, GetHUDString("IDS_DLG_BUSINESS_CASHVALUE").c_str(), 5000u);
    EXPECT_EQ(m_pShop->GetCashLabel()->GetCaption(), cash);
    for (int32_t row = 0; row < 10; ++row) {
        EXPECT_EQ(Name(row), GoodsName(uint32_t(row))) << row;
        // Unit price and its share of the base price (100).
        EXPECT_EQ(Price(row), PriceText(120 + uint32_t(row), 120 + uint32_t(row))) << row;
        EXPECT_TRUE(m_pShop->GetBuyButton(row)->IsEnable()) << row;
    }

    m_pShop->GetPageDownButton()->Click();
    EXPECT_EQ(m_pShop->GetPage(), 1);
    for (int32_t row = 0; row < 3; ++row) {
        EXPECT_EQ(Name(row), GoodsName(10 + uint32_t(row)));
        // After the page turn the label is expected to hold the bare unit price: 120 + 10 = 130 in
        // row 0, up to 132 in row 2. Appending one digit is enough because only three rows are
        // filled.
        EXPECT_EQ(Price(row), std::u16string(u"13") + char16_t(u'0' + row));
    }
    // Thirteen goods leave three for the second page, and the seven rows below them must lose what
    // page 0 had shown there.
    for (int32_t row = 3; row < 10; ++row) {
        EXPECT_EQ(Name(row), u"") << row;
        EXPECT_EQ(Price(row), u"") << row;
        EXPECT_EQ(m_pShop->GetSlot(row)->GetObject(), nullptr) << row;
    }
    // Page 1 is the last page, so another click must not move past it.
    m_pShop->GetPageDownButton()->Click();
    EXPECT_EQ(m_pShop->GetPage(), 1);
    m_pShop->GetPageUpButton()->Click();
    EXPECT_EQ(m_pShop->GetPage(), 0);
    EXPECT_EQ(Name(9), GoodsName(9));

    // Prices only: page and slots stay; goods without a price lose Buy.
    m_pShop->GetPageDownButton()->Click();
    // Eleven prices starting at 200 reach goods 10, which costs 210. Goods 11 and 12, in rows 1
    // and 2 of this page, are left without one.
    SetPrices(11, 200);
    Inventory(5000, kBusinessTestShop, 1);
    EXPECT_EQ(m_pShop->GetPage(), 1);
    EXPECT_EQ(Price(0), PriceText(210, 210));
    EXPECT_FALSE(m_pShop->GetBuyButton(1)->IsEnable());
    EXPECT_EQ(Name(2), GoodsName(12));

    // Another shop starts at page 0 and leaves the rows beyond its goods.
    m_pShop->GetPageUpButton()->Click();
    Inventory(5000, kBusinessTestOtherShop);
    EXPECT_EQ(m_pShop->GetPage(), 0);
    EXPECT_EQ(Name(0), GoodsName(5));
    EXPECT_EQ(Name(1), GoodsName(6));
    EXPECT_EQ(Name(2), GoodsName(2));
}

TEST_F(DlgBusinessTest, TheBuyPanelChecksItsQuantityAndBuysAtTheUnitPrice)
{
    SetPrices(13);
    Inventory(500, kBusinessTestShop);
    // Row 1 of page 0 is goods 1, whose unit price is 120 + 1 = 121.
    m_pShop->GetBuyButton(1)->Click();
    ASSERT_TRUE(m_pBuy->IsVisible());
    EXPECT_TRUE(m_pBuy->IsActive());
    EXPECT_EQ(m_pBuy->GetGoodsIndex(), 1u);
    EXPECT_EQ(m_pBuy->GetUnitPrice(), 121u);
    EXPECT_EQ(m_pBuy->GetQuantityEdit()->GetValue(), 1);
    EXPECT_EQ(m_pBuy->GetNameLabel()->GetCaption(), GoodsName(1));
    const std::u16string single = m_pBuy->GetPayLabel()->GetCaption();
    EXPECT_NE(single.find(u"121"), std::u16string::npos);

    // A marker no real total can reach. 0 would not do, because quantity 0 does show a total of 0.
    constexpr uint64_t kBusinessPayStays = ~0ull;
    // OK is enabled for 1 to 99 only. 3 x 121 makes 363 and 99 x 121 makes 11979, which is far
    // above the cash of 500, so the cash does not disable the button. A count is drawn on the icon
    // only above 1.
    const struct {
        int32_t quantity;
        bool ok;
        uint64_t total; // kBusinessPayStays: the pay label stays
        const char16_t* count;
    } cases[] = {
        {100, false, kBusinessPayStays, u""}, {-1, false, kBusinessPayStays, u""}, {0, false, 0, u""},
        {1, true, 121, u""},                  {3, true, 363, u"3"},                {99, true, 11979, u"99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quantity);
        // Read before the quantity changes, so the cases that must leave the label alone have
        // something to compare with.
        const std::u16string before = m_pBuy->GetPayLabel()->GetCaption();
        SetQuantity(c.quantity);
        EXPECT_EQ(m_pBuy->GetOKButton()->IsEnable(), c.ok);
        if (c.total == kBusinessPayStays) {
            EXPECT_EQ(m_pBuy->GetPayLabel()->GetCaption(), before);
            continue;
        }
        std::u16string total;
        FormatW(total, GetHUDString("IDS_DLGNPCSHOP_BUY_PRICE").c_str(), c.total);
        EXPECT_EQ(m_pBuy->GetPayLabel()->GetCaption(), total);
        // A single item may have no count text at all, and that is taken as an empty one.
        const CHUDText* count = m_pBuy->GetSlot()->GetObject()->GetCountText();
        EXPECT_EQ(count ? count->GetText() : std::u16string(), c.count);
    }

    // OK: the purchase goes out and the panel hides, still active; no
    // other panel opens meanwhile.
    SetQuantity(3);
    m_pBuy->GetOKButton()->Click();
    // After the event come 0 for a purchase, 10, the total of 3 x 121 = 363, the goods index 1 and
    // the quantity 3. The total is sent, not the unit price.
    EXPECT_EQ(BusinessRequests(), (std::vector<std::vector<uint32_t>>{{INLMSG_BUSINESS_ACTION_REQUEST, 0, 10,
                                                                         363, 1, 3}}));
    EXPECT_FALSE(m_pBuy->IsVisible());
    EXPECT_TRUE(m_pBuy->IsActive());
    // The panel is hidden but still waits for its answer, so a click on other goods must leave
    // goods 1 in place.
    m_pShop->GetBuyButton(2)->Click();
    EXPECT_EQ(m_pBuy->GetGoodsIndex(), 1u);
    // Any answer but a price change ends it.
    Response(121, 0);
    EXPECT_FALSE(m_pBuy->IsActive());
    EXPECT_EQ(m_pBuy->GetSlot()->GetObject(), nullptr);
}

TEST_F(DlgBusinessTest, OnlyTradeGoodsSellAndOnlyAfterTheConfirmation)
{
    SetPrices(13);
    // The rate is looked up by kind. Both items below are of kind 7, so the material is not
    // refused for lack of a rate.
    m_Spec.m_SaleRates.push_back({7, 1.5f});
    Inventory(500, kBusinessTestShop);
    m_Items.Put(2, 4, kBusinessTestMaterial, "M1", 2);
    m_Items.Put(2, 5, kBusinessTestGoods, "G1", 6);
    CHUDSlot* material = m_pPackage->FindSlot(4);
    CHUDSlot* goods = m_pPackage->FindSlot(5);

    m_pShop->SellItem(material);
    EXPECT_EQ(SystemMessageIds(), std::vector<uint32_t>{16305});
    EXPECT_TRUE(BusinessRequests().empty());

    // Cancel sells nothing; OK sells the whole stack at base x rate.
    AnswerBox(8);
    m_pShop->SellItem(goods);
    EXPECT_FALSE(m_pShop->IsSellPending());
    EXPECT_TRUE(BusinessRequests().empty());
    AnswerBox(1);
    m_pShop->SellItem(goods);
    // One box for the cancelled sale and one for the confirmed sale; the refused material never
    // got as far as a question.
    ASSERT_EQ(m_Boxes.size(), 2u);
    // 6 goods at 150 back at half: 75 each, 75 % of the base, 450 in all.
    std::u16string text;
    FormatW(text, GetHUDString("IDS_DLGNPCBUSINESS_BUY_INFO").c_str(), 6u, GoodsName(0).c_str(), 75u, u"450");
    EXPECT_EQ(m_Boxes[1], text);
    EXPECT_TRUE(m_pShop->IsSellPending());
    // After the event come 1 for a sale, container 2, the total, slot 5 and the count 6. The total
    // is 6 x 150 = 900, before the shop's half is applied, while the box showed the player 450.
    EXPECT_EQ(BusinessRequests(),
              (std::vector<std::vector<uint32_t>>{{INLMSG_BUSINESS_ACTION_REQUEST, 1, 2, 900, 5, 6}}));
    // Nothing more while the sale waits.
    m_pShop->SellItem(goods);
    m_pShop->GetBuyButton(0)->Click();
    EXPECT_FALSE(m_pBuy->IsActive());
    EXPECT_EQ(BusinessRequests().size(), 1u);
}

TEST_F(DlgBusinessTest, APriceChangeWithBothPendingAsksForThePurchaseThenTheSale)
{
    SetPrices(13);
    m_Spec.m_SaleRates.push_back({7, 1.0f});
    Inventory(5000, kBusinessTestShop);
    // The window opens neither while the other waits: the sale first, then
    // the panel opened directly.
    m_Items.Put(2, 5, kBusinessTestGoods, "G1", 4);
    AnswerBox(1);
    m_pShop->SellItem(m_pPackage->FindSlot(5));
    ASSERT_TRUE(m_pShop->IsSellPending());
    m_pShop->GetBuyButton(0)->Click();
    EXPECT_FALSE(m_pBuy->IsActive());
    // Opened directly because the shop's Buy button does nothing while a sale waits. This is how
    // the test gets both pending at the same time.
    m_pBuy->Open(m_Data.GetItemTemplate(kBusinessTestGoods), GoodsName(0), 0, true, 120, 5000);
    SetQuantity(2);
    m_pBuy->Buy();
    ASSERT_TRUE(m_pBuy->IsActive());
    // The first sale and purchase, with the box for the sale, are cleared away so that only what
    // the price change causes is counted.
    ClearSent();
    m_Boxes.clear();

    // One Yes for each question, used in the order the questions come up.
    AnswerBox(2);
    AnswerBox(2);
    Response(130, 2);
    ASSERT_EQ(m_Boxes.size(), 2u);
    EXPECT_EQ(m_Boxes[0], Text("IDS_DLGNPCSHOP_PRICECHANGE_BUYCONFIR"));
    EXPECT_EQ(m_Boxes[1], Text("IDS_DLGNPCSHOP_PRICECHANGE_SELLCONFIR"));
    // Both requests are sent again at the new unit price of 130: 2 x 130 = 260 for the purchase,
    // then 4 x 130 = 520 for the sale. Both are waiting for an answer once more, so a further
    // price change can ask again.
    EXPECT_EQ(BusinessRequests(), (std::vector<std::vector<uint32_t>>{{INLMSG_BUSINESS_ACTION_REQUEST, 0, 10, 260, 0, 2},
                                                                     {INLMSG_BUSINESS_ACTION_REQUEST, 1, 2, 520, 5, 4}}));
    EXPECT_TRUE(m_pShop->IsSellPending());
    EXPECT_TRUE(m_pBuy->IsActive());

    // No to both: the panel closes and the sale is dropped.
    ClearSent();
    // Two No answers, one for each question. Nothing may be sent, and neither side may be left
    // waiting, or the shop would go on blocking new trades.
    AnswerBox(4);
    AnswerBox(4);
    Response(140, 2);
    EXPECT_TRUE(BusinessRequests().empty());
    EXPECT_FALSE(m_pShop->IsSellPending());
    EXPECT_FALSE(m_pBuy->IsActive());
}

// The purchase's answer from the server closes the buy panel while the
// price-change question is up: the Yes that follows buys nothing (the closed
// panel's goods index is back at 0).
TEST_F(DlgBusinessTest, AYesAfterTheBuyPanelClosedBuysNothing)
{
    SetPrices(13);
    Inventory(5000, kBusinessTestShop);
    m_pShop->GetBuyButton(3)->Click();
    SetQuantity(2);
    m_pBuy->Buy();
    ASSERT_TRUE(m_pBuy->IsActive());
    ClearSent();
    // The callback runs while the question is up, so the answer that ends the purchase arrives
    // before the Yes is returned to the code that asked.
    AnswerBox(2, u"", [this] { Response(0, 0); });
    Response(130, 2);
    // Only the purchase was pending, so a single question is asked and none about a sale.
    EXPECT_EQ(m_Boxes, std::vector<std::u16string>{Text("IDS_DLGNPCSHOP_PRICECHANGE_BUYCONFIR")});
    EXPECT_TRUE(BusinessRequests().empty());
    EXPECT_FALSE(m_pBuy->IsActive());
}

// The shop hidden while the price-change question is up: the Yes that
// follows buys nothing for the shop the player left (the hide closed the
// panel, and the shop no longer shows).
TEST_F(DlgBusinessTest, AYesAfterTheShopWasHiddenBuysNothing)
{
    SetPrices(13);
    Inventory(5000, kBusinessTestShop);
    m_pShop->GetBuyButton(3)->Click();
    SetQuantity(2);
    m_pBuy->Buy();
    ASSERT_TRUE(m_pBuy->IsActive());
    ClearSent();
    // The hide happens inside the open question, so the code after it must look at the state again
    // and not rely on what held when it asked.
    AnswerBox(2, u"", [this] { m_pShop->Show(false); });
    Response(130, 2);
    EXPECT_EQ(m_Boxes, std::vector<std::u16string>{Text("IDS_DLGNPCSHOP_PRICECHANGE_BUYCONFIR")});
    // Only the hide's end of the trade goes out.
    EXPECT_EQ(RequestIds(), std::vector<uint32_t>{INLMSG_TRADE_FINISH});
    EXPECT_FALSE(m_pBuy->IsActive());
}

TEST_F(DlgBusinessTest, TheRunEndsOnlyInBusinessModeAndEveryHideFinishesTheTrade)
{
    SetPrices(13);
    Inventory(5000, kBusinessTestShop);
    // Sends the server's end notice with its result as one 32-bit field.
    const auto finish = [this](uint32_t result) {
        Notify(INLMSG_TRADE_SERVER_FINISH, [result](IMessageWriter& w) { w.WriteBits(result, 32); });
    };
    // The business flag is not set yet, so the notice must leave the shop open.
    finish(2);
    EXPECT_TRUE(m_pShop->IsVisible());
    CPlayerController::GetInstance()->SetPlayerFlag(DlgBusiness::kBusinessFlag, true);
    // Even with the flag set, result 1 does not end the run; of the results tried here only 4
    // does.
    finish(1);
    EXPECT_TRUE(m_pShop->IsVisible());
    ClearSent();
    finish(4);
    EXPECT_FALSE(m_pShop->IsVisible());
    EXPECT_EQ(SystemMessageIds(), std::vector<uint32_t>{285});
    EXPECT_FALSE(CPlayerController::GetInstance()->HasPlayerFlag(DlgBusiness::kBusinessFlag));
    // One finish only, sent by the hide. The same end also lifts the flag and the player status
    // and shows message 285.
    EXPECT_EQ(RequestIds(), std::vector<uint32_t>{INLMSG_TRADE_FINISH});
    EXPECT_TRUE(GetPlayerStatusSet().empty());
    // Hiding it again (a logout) has no run to finish.
    ClearSent();
    // The shop is already hidden, so neither the logout nor the extra Show(false) may send a
    // second finish.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    m_pShop->Show(false);
    EXPECT_TRUE(RequestIds().empty());
}

TEST_F(DlgBusinessTest, TheBagsRightClickSellsThroughTheShownWindow)
{
    SetPrices(13);
    m_Spec.m_SaleRates.push_back({7, 1.0f});
    Inventory(500, kBusinessTestShop);
    const ItemImage& item = m_Items.Put(2, 5, kBusinessTestGoods, "G1", 2);
    CHUDSlot* slot = m_pPackage->FindSlot(5);
    // The slot is given its object by hand, since the right click starts from the slot and not
    // from the item record.
    slot->SetObject(CreateItemSlotObject(&item, 1));
    AnswerBox(1);
    OnBagSlotAction(slot, false);
    // Two goods at base 100 and rate 1.0 make 200, again sent without the shop's half.
    EXPECT_EQ(BusinessRequests(),
              (std::vector<std::vector<uint32_t>>{{INLMSG_BUSINESS_ACTION_REQUEST, 1, 2, 200, 5, 2}}));
}
