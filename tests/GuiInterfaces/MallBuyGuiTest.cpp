// The mall's buy dialog, the consumption guide and the try-on view on their
// layouts: the quantity box and its totals, the bag-room and payment checks
// before the purchase request, the guide's exchange, charge and score
// prompts, and the try-on view's fitting, turning and hiding.
#include "WorldWindowTestSupport.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "CurrencyManageSpec.h"
#include "CameraMgr.h"
#include "DataTemplate.h"
#include "DlgInsufGold.h"
#include "DlgMallView.h"
#include "GuiTextFormats.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDModelPicture.h"
#include "HUDNumberEditBox.h"
#include "HUDRes.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "ItemDAO.h"
#include "MallBuyGui.h"
#include "MallFittingSpec.h"
#include "SpecPointers.h"
#include "iltclient.h"

namespace {

using worldtest::Request;
using worldtest::WorldWindowTest;

// Opens mall offers in the buy dialog and reads back what the player would see or send: captions,
// colour styles, system messages and purchase requests. SetUp points the globals the windows read
// at fakes held by the fixture, writes the three layouts and only then loads the windows, so
// loading already meets the fakes. A case then sets purse and bag amounts, opens an offer, types
// or clicks, and compares. The dialog's OK leads to the consumption guide when gold is short, so
// some cases watch two windows at once. The last cases drive the try-on view through the fitting
// fake and the model message.
constexpr uint32_t kMallBuySword = 5001;  // equipment, stacks of 1
constexpr uint32_t kMallBuyPotion = 5002; // stacks of 20
constexpr uint32_t kMallBuyToken = 5003;  // the token item of a coin-type-9 offer
constexpr uint32_t kMallBuyRing = 5004;   // equipment slot 6: cannot be tried on

class CMallBuyData final : public CDataTemplate {
public:
    std::map<uint32_t, ItemTemplate> m_Items;
    // Mutable because the const lookup below adds rows on demand. A map keeps the address of a row
    // when others are added, so pointers handed out earlier stay good.
    mutable std::map<uint32_t, Error> m_Errors;
    // Every system message reads "M<id>".
    const Error* GetErrorTemplate(uint32_t id) const override
    {
        // The index operator creates a missing row, so no id comes back as null and each message
        // can be recognised by its number.
        Error& e = m_Errors[id];
        e.iID = id;
        std::snprintf(e.szChinese, sizeof(e.szChinese), "M%u", id);
        return &e;
    }
    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        // An id that was not added gives null. The case with offer 9999 relies on this to stand
        // for a record without a template.
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : &it->second;
    }
    // Bind type 1 is expected to show the "use bind" text and type 2 the "own bind" text; the
    // default 0 is used where the text is not checked.
    void Add(uint32_t id, const char* name, uint32_t type, int32_t equipSlot, int32_t stack, int8_t bind = 0)
    {
        ItemTemplate item;
        std::memset(static_cast<void*>(&item), 0, sizeof(item));
        item.nTemplateId = id;
        // Copies at most size - 1 characters; the memset above left the last byte zero, so even a
        // cut name stays terminated.
        std::strncpy(item.szName, name, sizeof(item.szName) - 1);
        item.nItemType = type;
        item.iEquipSlot = equipSlot;
        item.iStackCount = stack;
        item.iBindType = bind;
        m_Items[id] = item;
    }
};

class CMallBuyBag final : public CItemDAO {
public:
    int32_t m_nFree = 10;
    // Only container 2 has room. A bag check that asked about another container would get 0 and
    // refuse the purchase, which the cases would notice.
    int32_t CountEmptySlots(uint32_t container) override { return container == 2 ? m_nFree : 0; }
};

class CMallBuyFitting final : public CMallFittingSpec {
public:
    // What TryOn returns: 0 is a failed fitting that keeps the view hidden, 1 shows the view with
    // a free camera, 2 shows it with the camera locked.
    int m_nAnswer = 1;
    // Both methods write to one list, so a case can check that the reset came before the try and
    // not just that both happened.
    std::vector<std::string> m_Calls;
    int TryOn(uint32_t templateId) override
    {
        m_Calls.push_back("try " + std::to_string(templateId));
        return m_nAnswer;
    }
    int ResetFitting() override
    {
        m_Calls.push_back("reset");
        return 1;
    }
};

// Holds the fakes as members and the windows as plain pointers. The globals point straight at
// these members, so they must not be used after the fixture is gone.
class MallBuyGuiTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        // The real layouts are copied into the test bed's HUD folder, where the loader looks for
        // them, so a control renamed in a layout fails here too.
        for (const char* layout : {"DlgMall_Buy.xml", "DlgConsumptionGuide.xml", "DlgMallView.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        m_Data.Add(kMallBuySword, "Sword", 1, 3, 1, 1);
        m_Data.Add(kMallBuyPotion, "Potion", 2, 0, 20, 2);
        m_Data.Add(kMallBuyToken, "Token", 2, 0, 1);
        m_Data.Add(kMallBuyRing, "Ring", 1, 6, 1);
        g_pDataTemplate = &m_Data;
        g_pItemDAO = &m_Bag;
        g_pCurrencyManageSpec = &m_Purse;
        g_pMallFittingSpec = &m_Fitting;
        m_pGuide = LoadWorld<DlgConsumptionGuide>("DlgConsumptionGuide.xml");
        ASSERT_NE(m_pGuide, nullptr);
        m_pBuy = LoadWorld<MallBuyGui>("DlgMall_Buy.xml");
        ASSERT_NE(m_pBuy, nullptr);
        m_pView = LoadWorld<DlgMallView>("DlgMallView.xml");
        ASSERT_NE(m_pView, nullptr);
        // Drops whatever loading sent, so that a case may expect exactly one request or none.
        ClearSent();
    }
    // The three pointers go before the base class tears down, so nothing that runs there reaches
    // the purse, bag or fitting fake through them.
    void TearDown() override
    {
        g_pMallFittingSpec = nullptr;
        g_pCurrencyManageSpec = nullptr;
        g_pItemDAO = nullptr;
        WorldWindowTest::TearDown();
    }
    // Value-initialised, so fields not set here are zero: no discount, no limit, no tokens. For
    // coin type 9 the price argument is the template id of the token item, not an amount.
    static MallGoods Offer(int32_t id, uint32_t item, int32_t coinType, int32_t price)
    {
        MallGoods goods{};
        goods.nGoodsId = id;
        goods.nTemplateId = int32_t(item);
        goods.nCoinType = coinType;
        goods.nPrice = price;
        return goods;
    }
    // Replaces the quantity as the player types it.
    void TypeQuantity(const std::u16string& text)
    {
        CHUDNumberEditBox* box = m_pBuy->GetQuantityBox();
        const HUD_RECT rect = box->GetScreenRect();
        // A click in the middle of the box gives it the focus that the typed characters need.
        m_pBed->Click(rect.x + rect.width / 2, rect.y + rect.height / 2);
        // Opening an offer leaves "1" in the box. Without emptying it first, typing "3" would add
        // to the old digit instead of replacing it.
        box->SetText(u"");
        m_pBed->Type(text);
    }
    // Returns the id itself when the window has that style and -1 otherwise, so a failed
    // comparison prints -1 beside the expected id.
    int32_t StyleOf(CHUDWindow* window, int32_t id) const
    {
        return window->GetColorStyle() == GetHUDRes()->GetColorStyle(id) ? id : -1;
    }
    // The system messages shown since the last call, as "M<id>".
    std::vector<std::string> Messages()
    {
        std::vector<std::string> shown;
        for (const CRecordedMessage& m : m_pBed->Engine().GetRecordedMessages()) {
            // Other recorded traffic, such as purchase requests, is passed over: only group 7
            // messages with the bulletin id carry these texts.
            if (m.GetGroup() != 7 || m.GetEventId() != uint32_t(INLMSG_SYSTEM_BULLETIN_NOTIFY))
                continue;
            const std::string bytes(m.m_Data.begin(), m.m_Data.end());
            // Starts at byte 20 so that a byte in the leading fields that happens to equal 'M' is
            // not taken for the start of the text.
            const size_t at = bytes.find('M', 20);
            if (at != std::string::npos)
                shown.push_back(bytes.substr(at, bytes.find('\0', at) - at));
        }
        return shown;
    }

    CMallBuyData m_Data;
    CMallBuyBag m_Bag;
    CCurrencyManageSpec m_Purse;
    CMallBuyFitting m_Fitting;
    DlgConsumptionGuide* m_pGuide = nullptr;
    MallBuyGui* m_pBuy = nullptr;
    DlgMallView* m_pView = nullptr;
};

// Writes one layout at a time with a single control taken out and expects the load to return null.
// Each row names the member that the console line must mention.
TEST_F(MallBuyGuiTest, EachWindowNeedsEveryControlOfItsLayout)
{
    const struct {
        const char* layout;
        const char* control;
        const char* logged; // empty: the try-on view fails without a line
    } cases[] = {
        {"DlgMall_Buy.xml", "DlgMall_Buy_Label_PayValue",
         "Load Control Failed m_pLblPayValue, File GuiInterfaces\\MallBuyGui"},
        {"DlgMall_Buy.xml", "DlgMall_Buy_NumberEditBox",
         "Load Control Failed m_pEdtNumber, File GuiInterfaces\\MallBuyGui"},
        {"DlgConsumptionGuide.xml", "DlgConsumptionGuide_BtnOK",
         "Load Control Failed m_pBtnOK, File GuiInterfaces\\DlgInsufGold"},
        {"DlgMallView.xml", "DlgMallView_Mpic", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        m_pBed->WriteFile(std::string("HUD/") + c.layout, LayoutWithout(c.layout, c.control));
        // Lines from SetUp or from the row before would otherwise count as a match for this row.
        m_pBed->Engine().ClearConsoleLines();
        CHUDDialog* dialog = nullptr;
        // The layout name decides which window class is built, since each class looks for its own
        // controls.
        if (std::strcmp(c.layout, "DlgMall_Buy.xml") == 0)
            dialog = LoadWorld<MallBuyGui>(c.layout);
        else if (std::strcmp(c.layout, "DlgConsumptionGuide.xml") == 0)
            dialog = LoadWorld<DlgConsumptionGuide>(c.layout);
        else
            dialog = LoadWorld<DlgMallView>(c.layout);
        EXPECT_EQ(dialog, nullptr);
        bool found = false;
        for (const std::string& line : m_pBed->Engine().GetConsoleLines())
            found = found || (*c.logged && line.find(c.logged) != std::string::npos);
        EXPECT_EQ(found, *c.logged != 0);
    }
}

TEST_F(MallBuyGuiTest, OpeningFillsTheDialogForOneUnit)
{
    EXPECT_FALSE(m_pBuy->IsVisible());
    // One sword costs 300, so 1000 gold covers it and the total appears in style 10000 rather than
    // the "too little" style 1210.
    m_Purse.m_Currency.nGold = 1000;
    const MallGoods sword = Offer(7, kMallBuySword, 1, 300);
    m_pBuy->OpenGoods(&sword, 0);
    EXPECT_TRUE(m_pBuy->IsVisible());
    EXPECT_TRUE(m_pBuy->GetOkButton()->IsEnable());
    EXPECT_EQ(m_pBuy->GetQuantityBox()->GetText(), u"1");
    EXPECT_EQ(m_pBuy->GetNameLabel()->GetCaption(), u"Sword");
    EXPECT_EQ(m_pBuy->GetBindLabel()->GetCaption(), GetHUDString("IDS_DLGNPCSHOP_ITEM_USE_BIND"));
    EXPECT_EQ(m_pBuy->GetPayMoneyLabel()->GetCaption(), FormatMoney(300, false, 0) + GetCurrencyName(1));
    EXPECT_EQ(StyleOf(m_pBuy->GetPayMoneyLabel(), 10000), 10000);
    // Money currencies use the pay money label, the other currencies the pay value label; the one
    // not in use has to be empty.
    EXPECT_TRUE(m_pBuy->GetPayValueLabel()->GetCaption().empty());
    ASSERT_NE(m_pBuy->GetSlot()->GetObject(), nullptr);
    // The slot only displays the item on offer, so the player must not be able to drag it out.
    EXPECT_EQ(m_pBuy->GetSlot()->CanDrag(), 0);
    // A record without an item template leaves the dialog as it was.
    m_pBuy->Show(false);
    // Template 9999 was never added to the data, so its lookup gives null and the dialog stays
    // closed, just as with a null offer below.
    const MallGoods unknown = Offer(8, 9999, 1, 5);
    m_pBuy->OpenGoods(&unknown, 0);
    EXPECT_FALSE(m_pBuy->IsVisible());
    m_pBuy->OpenGoods(nullptr, 0);
    EXPECT_FALSE(m_pBuy->IsVisible());
}

TEST_F(MallBuyGuiTest, TheQuantityBoxTakesOneToNinetyNine)
{
    // With 300 per unit, three units (900) can be paid and four cannot, so the same table tests
    // the box's limits and the colour of the total separately.
    m_Purse.m_Currency.nGold = 1000;
    const MallGoods sword = Offer(7, kMallBuySword, 1, 300);
    m_pBuy->OpenGoods(&sword, 0);
    // The units column is the quantity the total is worked out with, which can differ from what
    // was typed. "0" is priced as one unit, and "1000" stays at "100", giving 30000. For 99 the
    // total of 29700 is beyond the purse, yet OK stays enabled: the colour warns, only the range
    // disables.
    const struct {
        std::u16string typed;
        bool ok;
        int32_t boxStyle;
        int64_t units;
    } cases[] = {
        {u"3", true, 10000, 3},
        {u"99", true, 10000, 99},
        {u"0", false, 1107, 1},
        {u"100", false, 1107, 100},
        {u"1000", false, 1107, 100}, // the fourth digit is refused
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
        TypeQuantity(c.typed);
        EXPECT_EQ(m_pBuy->GetOkButton()->IsEnable(), c.ok);
        EXPECT_EQ(StyleOf(m_pBuy->GetQuantityBox(), c.boxStyle), c.boxStyle);
        EXPECT_EQ(m_pBuy->GetPayMoneyLabel()->GetCaption(), FormatMoney(300 * c.units, false, 0) + GetCurrencyName(1));
        EXPECT_EQ(StyleOf(m_pBuy->GetPayMoneyLabel(), 300 * c.units <= 1000 ? 10000 : 1210),
                  300 * c.units <= 1000 ? 10000 : 1210);
    }
    // Enter with OK disabled does nothing.
    m_pBed->PressKey(13);
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(m_pBuy->IsVisible());
    TypeQuantity(u"2");
    // Key 13 is Enter and acts as OK. Two units cost 600 of the 1000 gold, so no check stands in
    // the way.
    m_pBed->PressKey(13);
    ASSERT_EQ(Requests().size(), 1u);
    // After the message id come the goods id 7 and the quantity 2; the price is not sent.
    EXPECT_EQ(Requests()[0].words, (std::vector<uint32_t>{6, INLMSG_C2S_MALL_BUY, 7, 2}));
    EXPECT_FALSE(m_pBuy->IsVisible());
}

TEST_F(MallBuyGuiTest, TotalsAreJudgedAgainstTheCurrencyAndItsStandIn)
{
    // All offers cost 500. The third row has exactly 500 silver and still passes, so the limit is
    // inclusive. Tickets may be replaced by their metal, but 900 tickets do not help 499 gold or
    // 499 silver.
    const struct {
        int32_t coinType;
        uint64_t gold, goldTicket, silver, silverTicket;
        int32_t style;
    } cases[] = {
        {2, 600, 100, 0, 0, 10000},  // gold tickets short, gold enough
        {2, 100, 100, 0, 0, 1210},
        {4, 0, 0, 500, 0, 10000},    // silver tickets short, silver enough
        {3, 0, 0, 499, 900, 1210},   // silver is not stood in for
        {1, 499, 900, 0, 0, 1210},   // nor gold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coinType);
        // All four balances are set for each row, so no amount from the row before can make an
        // offer look payable.
        m_Purse.m_Currency.nGold = c.gold;
        m_Purse.m_Currency.nGoldTicket = c.goldTicket;
        m_Purse.m_Currency.nSilver = c.silver;
        m_Purse.m_Currency.nSilverTicket = c.silverTicket;
        const MallGoods goods = Offer(7, kMallBuySword, c.coinType, 500);
        // The dialog is still open from the previous row; opening another offer must judge the
        // total afresh without hiding it first.
        m_pBuy->OpenGoods(&goods, 0);
        EXPECT_EQ(StyleOf(m_pBuy->GetPayMoneyLabel(), c.style), c.style);
    }
}

TEST_F(MallBuyGuiTest, OtherCurrenciesShowAndFollowTheQuantityInThePayValue)
{
    // Coin type 5 is shown as text, price times quantity: 40 for one unit and 3 x 40 = 120 after
    // typing 3.
    MallGoods glory = Offer(7, kMallBuySword, 5, 40);
    m_pBuy->OpenGoods(&glory, 0);
    EXPECT_TRUE(m_pBuy->GetPayMoneyLabel()->GetCaption().empty());
    EXPECT_EQ(m_pBuy->GetPayValueLabel()->GetCaption(), u"40 glory");
    TypeQuantity(u"3");
    EXPECT_EQ(m_pBuy->GetPayValueLabel()->GetCaption(), u"120 glory");
    EXPECT_TRUE(m_pBuy->GetPayMoneyLabel()->GetCaption().empty());
    // After a gold offer a token offer does not show the gold total again.
    m_Purse.m_Currency.nGold = 1000;
    const MallGoods sword = Offer(8, kMallBuySword, 1, 300);
    m_pBuy->OpenGoods(&sword, 0);
    // For coin type 9 the price field holds the template id of the token, here 5003, and
    // nTokenCount says how many tokens one unit costs. Two per unit gives "Token X 2", and four
    // units give "Token X 8".
    MallGoods token = Offer(9, kMallBuyPotion, 9, int32_t(kMallBuyToken));
    token.nTokenCount = 2;
    m_pBuy->OpenGoods(&token, 0);
    EXPECT_EQ(m_pBuy->GetPayValueLabel()->GetCaption(), u"Token X 2");
    TypeQuantity(u"4");
    EXPECT_EQ(m_pBuy->GetPayValueLabel()->GetCaption(), u"Token X 8");
    // The sword opened before had filled this label with a gold total, and a change of quantity
    // must not bring it back.
    EXPECT_TRUE(m_pBuy->GetPayMoneyLabel()->GetCaption().empty());
}

TEST_F(MallBuyGuiTest, TheBagMustHoldTheQuantity)
{
    m_Purse.m_Currency.nSilver = 100000;
    // Two free slots with stacks of 20 hold 40 potions. 41 would need a third slot and is refused,
    // 40 is the largest quantity that passes.
    m_Bag.m_nFree = 2;
    const MallGoods potion = Offer(12, kMallBuyPotion, 3, 10);
    m_pBuy->OpenGoods(&potion, 0);
    EXPECT_EQ(m_pBuy->GetBindLabel()->GetCaption(), GetHUDString("IDS_DLGNPCSHOP_ITEM_OWN_BIND"));
    TypeQuantity(u"41");
    m_pBuy->GetOkButton()->Click();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"M322"}));
    EXPECT_TRUE(Requests().empty());
    // A refusal leaves the dialog open, so the player can lower the quantity and try again.
    EXPECT_TRUE(m_pBuy->IsVisible());
    TypeQuantity(u"40");
    m_pBuy->GetOkButton()->Click();
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].words, (std::vector<uint32_t>{6, INLMSG_C2S_MALL_BUY, 12, 40}));
    // Nothing follows the quantity in the message.
    EXPECT_EQ(Requests()[0].restBits, 0u);
    EXPECT_FALSE(m_pBuy->IsVisible());
}

TEST_F(MallBuyGuiTest, BuyingIsRefusedWhileForbidden)
{
    m_Purse.m_Currency.nSilver = 100000;
    const MallGoods potion = Offer(12, kMallBuyPotion, 3, 10);
    m_pBuy->OpenGoods(&potion, 0);
    // The ban is set after opening and judged when OK is clicked. The dialog stays open through
    // the refusal, so the second click below succeeds without opening the offer again.
    m_pBuy->SetPurchaseAllowed(false);
    m_pBuy->GetOkButton()->Click();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"M389"}));
    EXPECT_TRUE(Requests().empty());
    m_pBuy->SetPurchaseAllowed(true);
    m_pBuy->GetOkButton()->Click();
    EXPECT_EQ(Requests().size(), 1u);
}

TEST_F(MallBuyGuiTest, ShortGoldPromptsAnExchangeOrACharge)
{
    m_Purse.m_Currency.nGold = 100;
    // The sword costs 500 and the purse has 100, so 400 gold are missing. At a rate of 300, 2
    // points make 600 and cover that, so the guide offers an exchange; 1 point makes 300, which is
    // too little, so it offers a charge.
    m_Purse.m_nChargeRate = 300;
    const struct {
        uint64_t points;
        int32_t mode;
        const char* text;
        const char* caption;
    } cases[] = {
        {2, DlgConsumptionGuide::kModeExchange, "IDS_MALL_PROMPT_EXCHANGE", "IDS_MALL_PROMPT_BTN_EXCHANGE"},
        {1, DlgConsumptionGuide::kModeCharge, "IDS_MALL_PROMPT_CHARGE", "IDS_MALL_PROMPT_BTN_CHARGE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        // Hidden before each row, so a visible guide was brought up by this row's click.
        m_pGuide->Show(false);
        m_Purse.m_nRemainPoints = c.points;
        const MallGoods gold = Offer(3, kMallBuySword, 1, 500);
        m_pBuy->OpenGoods(&gold, 0);
        m_pBuy->GetOkButton()->Click();
        EXPECT_TRUE(Requests().empty());
        EXPECT_TRUE(m_pGuide->IsVisible());
        EXPECT_EQ(m_pGuide->GetMode(), c.mode);
        EXPECT_EQ(m_pGuide->GetLabel()->GetCaption(), GetHUDString(c.text));
        EXPECT_EQ(m_pGuide->GetOkButton()->GetCaption(), GetHUDString(c.caption));
        // The guide's OK leaves it shown.
        m_pGuide->GetOkButton()->Click();
        EXPECT_TRUE(m_pGuide->IsVisible());
    }
    // Shown by hand first, so the click does not depend on whether the last mode left the button
    // visible.
    m_pGuide->FindChildByName("DlgConsumptionGuide_BtnClose")->Show(true);
    static_cast<CHUDButton*>(m_pGuide->FindChildByName("DlgConsumptionGuide_BtnClose"))->Click();
    EXPECT_FALSE(m_pGuide->IsVisible());
}

TEST_F(MallBuyGuiTest, TheGuideJudgesEachCoinType)
{
    // For 401 in coin type 2 the balances would reach 500 together, yet the check fails: either
    // balance must cover the amount alone. At 400 the gold does.
    m_Purse.m_Currency.nGoldTicket = 100;
    m_Purse.m_Currency.nGold = 400;
    const struct {
        int32_t coinType;
        int64_t amount;
        bool passes;
        bool shown;
    } cases[] = {
        {0, 1000000, true, false},
        {2, 400, true, false},   // gold tickets count gold as well
        {2, 401, false, true},
        {1, 400, true, false},
        {1, 401, false, true},
        {1, int64_t(1) << 33, false, true}, // beyond any 32-bit amount
        {3, 1000000, true, false},          // silver is left to the server
        {11, 5, true, true},                // score: prompted, still sent
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        m_pGuide->Show(false);
        EXPECT_EQ(m_pGuide->Check(c.coinType, c.amount), c.passes);
        EXPECT_EQ(m_pGuide->IsVisible(), c.shown);
    }
    // The last row was the score row, so its mode is still set.
    EXPECT_EQ(m_pGuide->GetMode(), DlgConsumptionGuide::kModeScore);
    // Without a purse nothing can be judged, and the check refuses even a single gold.
    g_pCurrencyManageSpec = nullptr;
    EXPECT_FALSE(m_pGuide->Check(1, 1));
}

TEST_F(MallBuyGuiTest, TryingOnFitsTheItemAndShowsTheView)
{
    EXPECT_FALSE(m_pView->IsVisible());
    // An item that cannot be tried on does nothing.
    m_pView->ShowPreview(kMallBuyRing);
    EXPECT_TRUE(m_Fitting.m_Calls.empty());
    EXPECT_FALSE(m_pView->IsVisible());
    // A fitting that fails keeps the view hidden.
    m_Fitting.m_nAnswer = 0;
    // The fake has recorded the reset and the attempt, so the failure came from the answer 0 and
    // not from an earlier test of the item.
    m_pView->ShowPreview(kMallBuySword);
    EXPECT_EQ(m_Fitting.m_Calls, (std::vector<std::string>{"reset", "try 5001"}));
    EXPECT_FALSE(m_pView->IsVisible());
    m_Fitting.m_Calls.clear();
    m_Fitting.m_nAnswer = 2;
    m_pView->ShowPreview(kMallBuySword);
    EXPECT_TRUE(m_pView->IsVisible());
    EXPECT_TRUE(m_pView->GetModelPicture()->IsCameraLocked());
    // A second item while shown is not reset first.
    m_Fitting.m_nAnswer = 1;
    // The view is already visible, so this call adds only a "try". The answer 1 also frees the
    // camera that the answer 2 had locked.
    m_pView->ShowPreview(kMallBuySword);
    EXPECT_EQ(m_Fitting.m_Calls, (std::vector<std::string>{"reset", "try 5001", "try 5001"}));
    EXPECT_FALSE(m_pView->GetModelPicture()->IsCameraLocked());
    // The fitting spec's model goes into the picture.
    HOBJECT model = m_pBed->Engine().CreateTestObject("fitted");
    // The model arrives separately from the fitting call, as an object in this message.
    Notify(INLMSG_S2C_GUI_FITTINGVIEW, [model](IMessageWriter& w) { w.WriteObject(model); });
    EXPECT_EQ(m_pView->GetModelPicture()->GetModel(), model);
    // Hiding takes the fitting effects off and locks the camera.
    ClearSent();
    static_cast<CHUDButton*>(m_pView->FindChildByName("DlgMallView_BtnClose2"))->Click();
    EXPECT_FALSE(m_pView->IsVisible());
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0].words, (std::vector<uint32_t>{6, INLMSG_REMOVE_MALL_FIT_FX}));
    // The camera was free before closing, so the lock checked here comes from hiding.
    EXPECT_TRUE(m_pView->GetModelPicture()->IsCameraLocked());
}

TEST_F(MallBuyGuiTest, HoldingATurnButtonTurnsTheModelFasterUpToALimit)
{
    m_pView->ShowPreview(kMallBuySword);
    ASSERT_TRUE(m_pView->IsVisible());
    HOBJECT model = m_pBed->Engine().CreateTestObject("fitted");
    Notify(INLMSG_S2C_GUI_FITTINGVIEW, [model](IMessageWriter& w) { w.WriteObject(model); });
    m_pBed->Frame();
    const HUD_RECT r = m_pView->GetTurnLeftButton()->GetScreenRect();
    // The button is pressed without being released, so the frames that follow count as holding it.
    m_pBed->LeftDown(r.x + r.width / 2, r.y + r.height / 2);
    ASSERT_TRUE(m_pView->GetTurnLeftButton()->IsLButtonPressed());
    EXPECT_FLOAT_EQ(m_pView->GetTurnSpeed(), 1.0f);
    EXPECT_FALSE(m_pView->GetModelPicture()->IsCameraLocked());
    // Speed grows by 1 per second: 1 + 2 = 3 after 2000 ms. The yaw then moves by the new speed
    // times the time, 3 x 2 = 6, so the speed is raised before it is used.
    m_pBed->Frame(2000);
    EXPECT_NEAR(m_pView->GetTurnSpeed(), 3.0f, 1e-3);
    EXPECT_NEAR(m_pView->GetYaw(), 6.0f, 1e-3);
    // Three more seconds bring the speed from 3 to 6, the limit. One further second would make 7
    // but leaves it at 6.
    m_pBed->Frame(3000);
    EXPECT_FLOAT_EQ(m_pView->GetTurnSpeed(), 6.0f);
    m_pBed->Frame(1000);
    EXPECT_FLOAT_EQ(m_pView->GetTurnSpeed(), 6.0f);
    LTRotation turned;
    ASSERT_EQ(g_pLTClient->GetObjectRotation(model, &turned), LT_OK);
    const float yaw = m_pView->GetYaw();
    const LTRotation expected = EulerRotation(0.0f, yaw, 0.0f);
    // Compares the rotation the engine holds for the object with one built from the view's yaw, so
    // a yaw that was counted but never applied to the model fails.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(turned.m_Quat[i], expected.m_Quat[i], 1e-5);
    m_pBed->LeftUp(r.x + r.width / 2, r.y + r.height / 2);
    // The yaw survives hiding; a new turn starts from the initial speed.
    m_pView->Show(false);
    EXPECT_FLOAT_EQ(m_pView->GetYaw(), yaw);
}

// The closed view's frames still hold its model's rotation, one fitted while
// it is closed too; without a model the closed view is left out of them.
TEST_F(MallBuyGuiTest, AClosedViewHoldsItsModelsRotationUntilTheModelGoes)
{
    // No model has been sent yet, so the hidden view is not visited. The count goes to 1 once a
    // model is there and back to 0 when it is taken away.
    EXPECT_EQ(HiddenVisitsOf(m_pView), 0u);
    HOBJECT model = m_pBed->Engine().CreateTestObject("fitted");
    Notify(INLMSG_S2C_GUI_FITTINGVIEW, [model](IMessageWriter& w) { w.WriteObject(model); });
    ASSERT_FALSE(m_pView->IsVisible());
    ASSERT_EQ(m_pView->GetModelPicture()->GetModel(), model);
    EXPECT_EQ(HiddenVisitsOf(m_pView), 1u);
    // The model is turned behind the view's back; the next frame must set it to the view's own yaw
    // although the view is closed.
    const LTRotation turnedAway = EulerRotation(0.0f, 2.0f, 0.0f);
    g_pLTClient->SetObjectRotation(model, &turnedAway);
    m_pBed->Frame();
    LTRotation held;
    ASSERT_EQ(g_pLTClient->GetObjectRotation(model, &held), LT_OK);
    const LTRotation expected = EulerRotation(0.0f, m_pView->GetYaw(), 0.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(held.m_Quat[i], expected.m_Quat[i], 1e-5);

    // A null object in the same message takes the model out of the picture.
    Notify(INLMSG_S2C_GUI_FITTINGVIEW, [](IMessageWriter& w) { w.WriteObject(nullptr); });
    ASSERT_EQ(m_pView->GetModelPicture()->GetModel(), nullptr);
    EXPECT_EQ(HiddenVisitsOf(m_pView), 0u);
}

} // namespace
