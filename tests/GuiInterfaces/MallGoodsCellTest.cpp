// The mall goods cell: filling and clearing its controls, the price text
// per currency, the icon and badge, the try-on test per item kind, the
// lookup by goods id and the reply reader.
#include <cstring>
#include <string>
#include <vector>

#include "GuiTestSupport.h"

#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDPicture.h"
#include "HUDRadioButton.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "HUDStringTable.h"
#include "KyvTime.h"
#include "MallGoodsCell.h"
#include "SlotObject.h"

namespace {

using guitest::GuiTest;

// Moves mall offers into a goods cell's controls and out again, and checks the helpers that judge,
// find and read offers. The fixture builds one cell by hand from eight controls on the test
// dialog, and loads two price formats and two item templates that the texts depend on. Cases fill
// the cell from an offer made by Offer and read captions, visibility and window data back.
// TearDown clears the cell before the base class takes the dialog down. The list test at the end
// needs none of this and works on a plain vector.
class MallGoodsCellTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // These two formats give the price texts of coin types 5 and 8 a known wording, such as
        // "40 glory" and "7 devotion".
        m_pBed->WriteFile("HUD/MallCellStrings.xml",
                          "<StringTable><String id=\"IDS_HINT_REWARD_HONOR\" data=\"%d glory\"/>"
                          "<String id=\"IDS_DLG_SOCIAL_DEVOTION\" data=\"%d devotion\"/></StringTable>");
        LoadStringTable("HUD\\MallCellStrings.xml");
        // All controls share one rectangle: no case here finds a control by its position.
        const HUD_RECT rect(0, 0, 40, 20);
        m_Cell.pSlot = new CHUDSlot(m_pDialog, 1, rect);
        m_Cell.pAction = new CHUDButton(m_pDialog, 2, rect);
        m_Cell.pPreview = new CHUDButton(m_pDialog, 3, rect);
        m_Cell.pName = new CHUDLabel(m_pDialog, 4, rect);
        m_Cell.pPrice = new CHUDLabel(m_pDialog, 5, rect);
        m_Cell.pCurrencyIcon = new CHUDPicture(m_pDialog, 6, rect);
        m_Cell.pDiscountBadge = new CHUDPicture(m_pDialog, 7, rect);
        m_Cell.pSelect = new CHUDRadioButton(m_pDialog, 8, rect);
        m_Data.AddItem(500, "Robe", 1, 3).iEquipSlot = 2;
        m_Data.AddItem(501, "Token", 5);
    }
    void TearDown() override
    {
        // The slot object points at the offer: it goes first.
        ClearMallGoodsCell(m_Cell);
        GuiTest::TearDown();
    }
    // Fields not set here stay zero, so an offer has no discount, limit, token count or preview
    // item until a case adds one.
    static MallGoods Offer(int32_t goodsId, int32_t coinType, int32_t price)
    {
        MallGoods goods{};
        goods.nGoodsId = goodsId;
        goods.nCoinType = coinType;
        goods.nPrice = price;
        goods.nTemplateId = 500;
        std::strcpy(goods.szName, "Silk robe");
        return goods;
    }

    MallGoodsCell m_Cell;
};

TEST_F(MallGoodsCellTest, FillingAndClearingACell)
{
    MallGoods goods = Offer(77, 3, 1000);
    goods.bDiscount = 1;
    // The discount is the percentage still to be paid: 1000 x 80 / 100 gives the 800 expected
    // below. The same number picks the badge picture, discount_80.spr.
    goods.nDiscount = 80;
    goods.nPreviewItemId = 500;
    goods.nLimit = 2;
    goods.nCurAmount = 9;
    EXPECT_EQ(FillMallGoodsCell(m_Cell, goods), 77);
    EXPECT_EQ(m_Cell.nGoodsId, 77);
    EXPECT_EQ(m_Cell.pName->GetCaption(), u"Silk robe");
    EXPECT_EQ(m_Cell.pPrice->GetCaption(), FormatCost(3, 800, 0));
    EXPECT_TRUE(m_Cell.pAction->IsEnable());
    EXPECT_TRUE(m_Cell.pSelect->IsEnable());
    EXPECT_TRUE(m_Cell.pPreview->IsVisible());
    EXPECT_TRUE(m_Cell.pCurrencyIcon->IsVisible());
    ASSERT_NE(m_Cell.pDiscountBadge->GetSprite(), nullptr);
    EXPECT_EQ(m_Cell.pDiscountBadge->GetSprite()->GetFile(), "HUD\\Sprite\\MallSpr\\discount_80.spr");
    EXPECT_TRUE(m_Cell.pDiscountBadge->GetSprite()->IsVisible());
    auto* object = dynamic_cast<CItemSlotObject*>(m_Cell.pSlot->GetObject());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetCountString(), u"9"); // limit above 1: the amount left
    // The four controls that a player can act on carry the goods id as window data, which leads
    // from the control back to its offer. Clearing sets it to 0 again.
    for (CHUDWindow* control : {static_cast<CHUDWindow*>(m_Cell.pSelect), static_cast<CHUDWindow*>(m_Cell.pSlot),
                                m_Cell.pAction, m_Cell.pPreview})
        EXPECT_EQ(control->GetWindowData(), 77u);

    // Checked by hand first, so the test shows that clearing unchecks the button rather than
    // finding it unchecked.
    m_Cell.pSelect->SetCheck(1);
    ClearMallGoodsCell(m_Cell);
    EXPECT_EQ(m_Cell.nGoodsId, 0);
    EXPECT_TRUE(m_Cell.pName->GetCaption().empty());
    EXPECT_TRUE(m_Cell.pPrice->GetCaption().empty());
    EXPECT_EQ(m_Cell.pSlot->GetObject(), nullptr);
    EXPECT_FALSE(m_Cell.pSlot->IsEnable());
    EXPECT_FALSE(m_Cell.pAction->IsEnable());
    EXPECT_FALSE(m_Cell.pPreview->IsVisible());
    EXPECT_FALSE(m_Cell.pSelect->IsEnable());
    EXPECT_EQ(m_Cell.pSelect->GetCheck(), 0);
    EXPECT_EQ(m_Cell.pAction->GetWindowData(), 0u);

    ShowMallGoodsCell(m_Cell, false);
    for (CHUDWindow* control : {static_cast<CHUDWindow*>(m_Cell.pSlot), static_cast<CHUDWindow*>(m_Cell.pName),
                                static_cast<CHUDWindow*>(m_Cell.pSelect), static_cast<CHUDWindow*>(m_Cell.pDiscountBadge)})
        EXPECT_FALSE(control->IsVisible());
    // A cell of null controls is skipped everywhere.
    MallGoodsCell empty;
    // The id is returned even when there is no control to fill.
    EXPECT_EQ(FillMallGoodsCell(empty, goods), 77);
    ClearMallGoodsCell(empty);
    ShowMallGoodsCell(empty, true);
}

TEST_F(MallGoodsCellTest, PriceTextAndIconPerCurrency)
{
    struct PriceCase {
        int32_t coinType;
        int32_t price;
        // True where the filling leaves the price label alone: for a token whose item is unknown
        // and for coin types 10 and 12, which have no text.
        bool keeps; // the label keeps "old"
        std::u16string text;
        bool icon;
    };
    const PriceCase cases[] = {
        {1, 12345, false, FormatCost(1, 12345, 0), true},
        {4, 50, false, FormatCost(4, 50, 0), true},
        {11, 30, false, FormatCost(11, 30, 0), true},
        {5, 40, false, u"40 glory", false},
        {8, 7, false, u"7 devotion", false},
        {9, 501, false, u"Token X 3", false},
        {9, 999, true, u"", false}, // no such item
        {10, 5, true, u"", false},
        {12, 5, true, u"", false},
    };
    for (const PriceCase& c : cases) {
        MallGoods goods = Offer(1, c.coinType, c.price);
        // Set for every row but seen only with coin type 9, where the price 501 is the token's
        // template id: "Token X 3".
        goods.nTokenCount = 3;
        // The label and icon start out filled and visible, so an untouched label and a hidden icon
        // can both be told apart from the starting state.
        m_Cell.pPrice->SetCaption(u"old");
        m_Cell.pCurrencyIcon->Show(true);
        FillMallGoodsCell(m_Cell, goods);
        EXPECT_EQ(m_Cell.pPrice->GetCaption(), c.keeps ? u"old" : c.text) << c.coinType << "/" << c.price;
        EXPECT_EQ(m_Cell.pCurrencyIcon->IsVisible(), c.icon) << c.coinType;
    }
    // Without a discount the badge hides.
    MallGoods plain = Offer(2, 1, 100);
    // A discount of 50 without the discount flag must not count: the price stays 100 and the
    // badge, made visible first, goes away.
    plain.nDiscount = 50;
    m_Cell.pDiscountBadge->SetSprite("x.spr");
    m_Cell.pDiscountBadge->ShowSprite(true);
    FillMallGoodsCell(m_Cell, plain);
    EXPECT_FALSE(m_Cell.pDiscountBadge->GetSprite()->IsVisible());
    EXPECT_EQ(m_Cell.pPrice->GetCaption(), FormatCost(1, 100, 0));
}

TEST_F(MallGoodsCellTest, WhichItemsCanBeTriedOn)
{
    struct PreviewCase {
        uint32_t itemType;
        int32_t equipSlot;
        int32_t judgeFee;
        bool expected;
    };
    // For type 1 the equipment slot decides, and of the slots listed 6 and 9 are refused. For type
    // 11 a judge fee of 1 refuses the item, while type 29 passes even with a fee of 5. Type 2 is
    // refused.
    const PreviewCase cases[] = {
        {1, 0, 0, true},  {1, 5, 0, true},  {1, 6, 0, false}, {1, 7, 0, true},  {1, 8, 0, true},
        {1, 9, 0, false}, {1, 19, 0, true}, {11, 0, 0, true}, {11, 0, 1, false}, {29, 0, 5, true},
        {2, 0, 0, false},
    };
    for (const PreviewCase& c : cases) {
        // The same id is added again for each row, so both judged fields are set every time.
        ItemTemplate& item = m_Data.AddItem(600, "Thing", c.itemType);
        item.iEquipSlot = c.equipSlot;
        item.iJudgeFee = c.judgeFee;
        EXPECT_EQ(CanPreviewMallItem(600), c.expected) << c.itemType << "/" << c.equipSlot << "/" << c.judgeFee;
    }
    // No template has id 601, and an unknown item cannot be tried on.
    EXPECT_FALSE(CanPreviewMallItem(601));
    // An offer naming no preview hides the button.
    MallGoods goods = Offer(3, 1, 1);
    m_Cell.pPreview->Show(true);
    FillMallGoodsCell(m_Cell, goods);
    EXPECT_FALSE(m_Cell.pPreview->IsVisible());
}

TEST(MallGoodsListTest, LookupAndReplyReader)
{
    // Two offers share the id 6 and differ only in price, which shows which of them the lookup
    // returns.
    std::vector<MallGoods> goods(3, MallGoods{});
    goods[0].nGoodsId = 5;
    goods[1].nGoodsId = 6;
    goods[1].nPrice = 1;
    goods[2].nGoodsId = 6;
    goods[2].nPrice = 2;
    ASSERT_NE(FindMallGoods(goods, 6), nullptr);
    EXPECT_EQ(FindMallGoods(goods, 6)->nPrice, 1); // the first of two
    EXPECT_EQ(FindMallGoods(goods, 7), nullptr);

    CRITICAL_SECTION* lock = CreateLock();
    // A well-formed reply whose root is not "query" is rejected and adds nothing. The broken text
    // below is rejected as well, there with a null lock.
    EXPECT_FALSE(ParseMallGoodsReply("<list><row goods_id=\"8\"/></list>", lock, goods));
    EXPECT_FALSE(ParseMallGoodsReply("not xml <", nullptr, goods));
    EXPECT_EQ(goods.size(), 3u);
    // Rows are appended: the list is not emptied first.
    EXPECT_TRUE(ParseMallGoodsReply("<query><row goods_id=\"8\"/><row goods_id=\"9\"/></query>", lock, goods));
    // The three offers from before stay in front, so the new rows are found at positions 3 and 4.
    ASSERT_EQ(goods.size(), 5u);
    EXPECT_EQ(goods[3].nGoodsId, 8);
    EXPECT_EQ(goods[4].nGoodsId, 9);
    DestroyLock(lock);
}

} // namespace
