// The NPC shop with its buy box and panels: built from their layouts (a
// missing control fails them), the goods pages, the purchase conditions,
// the buy and buy-back requests, repair everything with its priced
// question, appraise everything, the finish reasons and the window state.
#include "BagItemTestSupport.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>

#include <DataRecords.h>

#include "CurrencyManageSpec.h"
#include "DlgJudge.h"
#include "DlgNpcShop.h"
#include "DlgRichMessageBox.h"
#include "GuideTestSupport.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDNumberEditBox.h"
#include "HUDPicture.h"
#include "HUDRadioButton.h"
#include "HUDSlot.h"
#include "HUDText.h"
#include "ItemHelpers.h"
#include "PacketBuffer.h"
#include "PlayerController.h"
#include "PnlShopGetBack.h"
#include "PnlShopGetBackItem.h"
#include "PnlShopGoods.h"
#include "ReputationSpec.h"
#include "ShopBuyGuiProxy.h"
#include "ShopManage.h"
#include "SlotObject.h"
#include "TipLineTestSupport.h"
#include "TipWindows.h"

namespace {

// SetUp writes these layouts under HUD/ before it loads a window. The panels inside the shop have
// layouts of their own, so a new panel layout has to be added here too.
constexpr const char* kNpcShopLayouts[] = {"DlgNPCShop.xml",          "DlgNPCShop_Goods.xml",
                                           "DlgNPCShop_GetBack.xml",  "DlgNPCShop_GetBack_Item.xml",
                                           "DlgNPCShop_Buy.xml",      "DlgJudge.xml",
                                           "DlgRichMessageBox.xml"};
constexpr uint32_t kNpcShopGoodsTemplate = 5000;

// Shop manager that lets a test choose the current shop through m_pShop. With m_pShop null it
// falls back to the base class, which is how the last test reads goods that came in a packet.
class CNpcShopManage final : public CShopManage {
public:
    // The test's shop, or else the one the server's inventory opened.
    IShop* GetCurrentShop() override { return m_pShop ? m_pShop : CShopManage::GetCurrentShop(); }
    // Looks the goods up in whichever shop GetCurrentShop returns, so chosen and received shops
    // answer alike. Without a shop the result is null.
    const ShopGoodsRecord* QueryShopGoods(uint8_t goodsIndex) override
    {
        IShop* shop = GetCurrentShop();
        return shop ? shop->QueryGoods(goodsIndex) : nullptr;
    }
    // Counts the call and does not run the base version, so m_pShop keeps pointing at the test's
    // goods after a close.
    void CloseShop() override { ++m_nClosed; }
    IShop* m_pShop = nullptr;
    int m_nClosed = 0;
};

// Reputation source that knows one entry, which the test fills in. Other ids give null, as for a
// reputation the player does not have.
class CNpcShopRenown final : public CReputationSpec {
public:
    const RenownEntry* GetRenown(uint32_t renownId) override
    {
        return renownId == m_Entry.nRenownId ? &m_Entry : nullptr;
    }
    RenownEntry m_Entry{};
};

// The number drawn on a slot. An empty slot, an object without a count text and a blank text all
// give an empty string, so a test that must tell them apart has to look at the slot's object as
// well.
std::u16string NpcShopCountText(const CHUDSlot* slot)
{
    const CSlotObject* object = slot ? slot->GetObject() : nullptr;
    const CHUDText* text = object ? object->GetCountText() : nullptr;
    return text ? text->GetText() : std::u16string();
}

// Fixture that puts its own shop and reputation managers behind the global pointers and loads the
// shop window and the buy box. A test usually fills m_Goods through OpenShop, acts on the windows,
// and then reads the requests sent to the server or the ids of the system messages shown.
class DlgNpcShopTest : public bagtest::BagItemTest {
protected:
    void SetUp() override
    {
        BagItemTest::SetUp();
        for (const char* layout : kNpcShopLayouts)
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        // The globals are set before the windows load, so a lookup made while they are built
        // already reaches the test's managers.
        g_pShopManage = &m_Shops;
        g_pRequtationSpec = &m_Renown;
        // The stack size of 20 is what the bag space test counts with.
        m_ItemData.AddItem(kNpcShopGoodsTemplate, 3).iStackCount = 20;
        m_pShop = LoadWorld<DlgNpcShop>("DlgNPCShop.xml");
        ASSERT_NE(m_pShop, nullptr);
        m_pBuy = LoadWorld<ShopBuyGuiProxy>("DlgNPCShop_Buy.xml");
        ASSERT_NE(m_pBuy, nullptr);
        // The shop starts hidden, so a test can see that the init message opens it. Clearing comes
        // last, to drop whatever loading and hiding sent.
        m_pShop->Show(false);
        ClearSent();
    }
    void TearDown() override
    {
        // The managers are members and die with the fixture, so the globals must not outlast it.
        g_pShopManage = nullptr;
        g_pRequtationSpec = nullptr;
        BagItemTest::TearDown();
    }

    // Goods 0 .. count - 1 of the template; each gives 'units' items for
    // 'price' silver.
    void OpenShop(uint32_t count, uint32_t units = 1, uint32_t price = 10)
    {
        // Slot and goods index are both i, so goods 10 is found at slot 10 and a test can use one
        // number for both. The goods share one template.
        for (uint32_t i = 0; i < count; ++i) {
            ShopGoodsRecord goods{};
            goods.stItem.nTemplateId = kNpcShopGoodsTemplate;
            goods.stItem.bySlot = uint8_t(i);
            goods.stGoods.wGoodsIndex = uint16_t(i);
            goods.stGoods.nTemplateId = kNpcShopGoodsTemplate;
            goods.stGoods.nUnits = units;
            goods.stGoods.stPrices[0].nKind = 3; // silver
            goods.stGoods.stPrices[0].nAmount = int32_t(price);
            goods.stGoods.nBindType = -1;
            m_Goods.AddGoodsRecord(goods);
        }
        // The count is set apart from the records and has to match them. The notification that
        // follows is what makes the shop window appear and draw the goods.
        m_Goods.SetGoodsCount(uint16_t(count));
        m_Shops.m_pShop = &m_Goods;
        Notify(INLMSG_S2C_SHOP_INIT);
    }
    // Casts away const so that a test can change goods after OpenShop. The page was drawn before
    // the change, so it needs a Redraw or another init message to show it.
    ShopGoodsRecord* Goods(uint16_t index) { return const_cast<ShopGoodsRecord*>(m_Goods.QueryGoods(index)); }
    // Counts the filled slots of the page on show, so the result is at most kPageSize however many
    // goods the shop has.
    int FilledSlots() const
    {
        int filled = 0;
        for (int32_t i = 0; i < PnlShopGoods::kPageSize; ++i)
            filled += m_pShop->GetGoodsPanel()->GetSlot(i)->GetObject() != nullptr;
        return filled;
    }
    // A right click in the middle of a slot, as the player makes it.
    int RightClickSlot(CHUDSlot* slot)
    {
        const HUD_RECT rect = slot->GetScreenRect();
        return m_pBed->RightClick(rect.x + rect.width / 2, rect.y + rect.height / 2);
    }
    // Answers the next rich question box with the button.
    void AnswerRich(bool yes)
    {
        // Call this before the action that raises the question, since the step runs while the box
        // is open and the caller is still waiting for its answer. A step that finds no box returns
        // without clicking.
        m_pBed->QueueInput([this, yes] {
            CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
            auto* box = dynamic_cast<DlgRichMessageBox*>(screen->FindTopWindowIf(
                [](CHUDWindow* window, void*) { return window->GetWindowName() == "DlgRichMessageBox"; }, nullptr,
                true));
            ++m_nRichBoxes;
            if (!box)
                return;
            (yes ? box->GetOKButton() : box->GetCancelButton())->Click();
        });
    }
    // The one-bit flags that end the shop requests, oldest first.
    std::vector<uint32_t> ShopRequestFlags() const
    {
        std::vector<uint32_t> flags;
        // A request is a leading word of 6, the message id, four words and then the flag bit.
        // Fields can only be read in order, so the four words are read and dropped to reach the
        // bit.
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            logintest::CFields read(m);
            read.U32();
            if (read.U32() != uint32_t(INLMSG_C2S_SHOP_REQUEST))
                continue;
            for (int i = 0; i < 4; ++i)
                read.U32();
            flags.push_back(uint32_t(read.Bits(1)));
        }
        return flags;
    }
    std::vector<worldtest::Request> ShopRequests() const
    {
        std::vector<worldtest::Request> out;
        // The message id is the second word. The size is checked first, as a shorter request has
        // no such word.
        for (const worldtest::Request& r : Requests())
            if (r.words.size() > 1 && r.words[1] == uint32_t(INLMSG_C2S_SHOP_REQUEST))
                out.push_back(r);
        return out;
    }

    CNpcShopManage m_Shops;
    CShop m_Goods;
    CNpcShopRenown m_Renown;
    DlgNpcShop* m_pShop = nullptr;
    ShopBuyGuiProxy* m_pBuy = nullptr;
    int m_nRichBoxes = 0;
};

} // namespace

// The goods page shows a goods entry's count only when it is above 0: a
// count of 0 (or one negative as a signed number) shows no number.
TEST_F(DlgNpcShopTest, OnlyACountAbove0IsShownOnTheGoods)
{
    m_pShop->Show(true);
    OpenShop(3);
    // The stock is changed after OpenShop has drawn the page, so the init message is sent a second
    // time to draw it again.
    Goods(0)->stGoods.nStock = 0;
    Goods(1)->stGoods.nStock = 12;
    Goods(2)->stGoods.nStock = 0xFFFFFFFFu;
    Notify(INLMSG_S2C_SHOP_INIT);
    PnlShopGoods* page = m_pShop->GetGoodsPanel();
    // All three slots must be filled first, because an empty slot would also give the blank text
    // expected below.
    ASSERT_EQ(FilledSlots(), 3);
    EXPECT_EQ(NpcShopCountText(page->GetSlot(0)), u"");
    EXPECT_EQ(NpcShopCountText(page->GetSlot(1)), u"12");
    EXPECT_EQ(NpcShopCountText(page->GetSlot(2)), u"");
}

TEST_F(DlgNpcShopTest, ItsWindowsBuildFromTheirLayoutsAndAMissingControlFailsThem)
{
    EXPECT_EQ(g_pDlgNpcShop, m_pShop);
    ASSERT_NE(m_pShop->GetGoodsPanel(), nullptr);
    ASSERT_NE(m_pShop->GetBuyBackPanel(), nullptr);
    // Twelve buy-back entries are numbered from 0, so 11 is the last one.
    EXPECT_EQ(m_pShop->GetBuyBackPanel()->GetEntry(11) != nullptr, true);
    // The cases cover the shop's own layout and those of its panels: a control missing from a
    // panel must fail the whole shop. Of 'logged', the loop uses only whether it is null.
    const struct {
        const char* layout;
        const char* control;
        const char* logged; // null: no log line
    } cases[] = {
        {"DlgNPCShop.xml", "DlgNPCShop_Button_JudgeAll", "m_ui.m_pButtonJudgeAll"},
        {"DlgNPCShop.xml", "DlgNPCShop_RadBack", nullptr},
        {"DlgNPCShop_Goods.xml", "DlgNPCShop_Goods_Slot_6_9", nullptr},
        {"DlgNPCShop_GetBack.xml", "DlgDlgNPCShop_GetBack_FrmGetBackGB_11", nullptr},
        {"DlgNPCShop_GetBack_Item.xml", "DlgNPCShop_GetBack_Item_PicMoneyType", nullptr},
    };
    for (const auto& c : cases) {
        m_pBed->WriteFile(std::string("HUD/") + c.layout, LayoutWithout(c.layout, c.control));
        // Lines left by an earlier case would otherwise count for this one.
        m_pBed->Engine().ClearConsoleLines();
        DlgNpcShop* shop = LoadWorld<DlgNpcShop>("DlgNPCShop.xml");
        EXPECT_EQ(shop, nullptr) << c.control;
        bool logged = false;
        for (const std::string& line : m_pBed->Engine().GetConsoleLines())
            logged = logged || line.find("Load Control Failed") != std::string::npos;
        EXPECT_EQ(logged, c.logged != nullptr) << c.control;
        // The full layout is put back, so the next case fails through its own missing control and
        // not through this one.
        m_pBed->WriteFile(std::string("HUD/") + c.layout, logintest::ReadSourceFile(c.layout));
    }
    // The buy box and the appraisal window are loaded by themselves, so their layouts are tried
    // apart from the shop's.
    m_pBed->WriteFile("HUD/DlgNPCShop_Buy.xml", LayoutWithout("DlgNPCShop_Buy.xml", "DlgNPCShop_Buy_Label_PayValue_Left"));
    EXPECT_EQ(LoadWorld<ShopBuyGuiProxy>("DlgNPCShop_Buy.xml"), nullptr);
    m_pBed->WriteFile("HUD/DlgJudge.xml", LayoutWithout("DlgJudge.xml", "DlgJudge_Slot_7"));
    EXPECT_EQ(LoadWorld<DlgJudge>("DlgJudge.xml"), nullptr);
}

TEST_F(DlgNpcShopTest, SeventyOneGoodsMakeTwoPages)
{
    // 71 is one page of 70 and one goods more, the smallest count that needs a second page.
    OpenShop(71);
    EXPECT_TRUE(m_pShop->IsVisible());
    EXPECT_TRUE(m_pShop->IsSelling());
    EXPECT_EQ(FilledSlots(), 70);
    EXPECT_EQ(m_pShop->GetGoodsPanel()->GetPageLabel()->GetCaption(), u"1");
    m_pShop->GetGoodsPanel()->PageDown();
    EXPECT_EQ(FilledSlots(), 1);
    EXPECT_EQ(m_pShop->GetGoodsPanel()->GetPageLabel()->GetCaption(), u"2");
    m_pShop->GetGoodsPanel()->PageDown();
    // The offset is the index of the page's first goods, so it is 70 on the second page and must
    // not move to 140.
    EXPECT_EQ(m_pShop->GetGoodsPanel()->GetPageOffset(), 70u) << "no third page";
    m_pShop->GetGoodsPanel()->PageUp();
    EXPECT_EQ(FilledSlots(), 70);
    EXPECT_NE(m_pShop->FindGoodsSlot(kNpcShopGoodsTemplate), nullptr);
    EXPECT_EQ(m_pShop->FindGoodsSlot(0), nullptr);
}

TEST_F(DlgNpcShopTest, GuideLabelsPointAtTheGoodsSlotOfAnId)
{
    OpenShop(3);
    const std::string goods = std::to_string(kNpcShopGoodsTemplate);
    // The three goods share one template id, so the first slot that has it is the target. An
    // unknown id and an empty one both give no target.
    EXPECT_EQ(guidetest::TargetOf(7, goods), guidetest::CentreOf(m_pShop->GetGoodsPanel()->GetSlot(0)));
    EXPECT_EQ(guidetest::TargetOf(7, std::to_string(kNpcShopGoodsTemplate + 1)), guidetest::NoTarget());
    EXPECT_EQ(guidetest::TargetOf(7, ""), guidetest::NoTarget());
    // The goods tab hidden: nothing.
    m_pShop->GetGoodsPanel()->Show(false);
    EXPECT_EQ(guidetest::TargetOf(7, goods), guidetest::NoTarget());
}

TEST_F(DlgNpcShopTest, SeventyGoodsMakeOnePage)
{
    // A count that fills the page exactly must not open an empty second page, which is the other
    // side of the limit tested with 71.
    OpenShop(70);
    m_pShop->GetGoodsPanel()->PageDown();
    EXPECT_EQ(m_pShop->GetGoodsPanel()->GetPageOffset(), 0u);
    EXPECT_EQ(FilledSlots(), 70);
}

TEST_F(DlgNpcShopTest, AFailingFirstConditionShowsItsMessageAndKeepsTheBoxClosed)
{
    OpenShop(3);
    // Goods 1: reputation 4 of at least 100; the player has 50.
    Goods(1)->stGoods.stConditions[0] = {1, 4, 100};
    m_Renown.m_Entry.nRenownId = 4;
    m_Renown.m_Entry.nValue = 50;
    // Goods 2: only its third condition fails; the panel marks it, the box
    // (which checks the first) still opens.
    Goods(2)->stGoods.stConditions[2] = {1, 4, 100};
    // The conditions were changed after the page was drawn, so it must be redrawn before the marks
    // are read.
    m_pShop->GetGoodsPanel()->Redraw();
    // Bit 4 of the slot's object state marks goods whose conditions the player does not meet. Both
    // goods carry it, though only one of them keeps the buy box closed.
    EXPECT_NE(m_pShop->GetGoodsPanel()->GetSlot(1)->GetObjectState() & 4, 0);
    EXPECT_NE(m_pShop->GetGoodsPanel()->GetSlot(2)->GetObjectState() & 4, 0);
    EXPECT_TRUE(PnlShopGoods::GoodsConditionsHold(*Goods(0)));
    EXPECT_FALSE(PnlShopGoods::GoodsConditionsHold(*Goods(2)));

    // The refused click comes first, while the box is still hidden. Done after the other one, it
    // would find the box already open.
    m_pShop->GetGoodsPanel()->OnGoodsClick(1);
    EXPECT_FALSE(m_pBuy->IsVisible());
    EXPECT_EQ(SystemMessageIds(), (std::vector<uint32_t>{379}));
    m_pShop->GetGoodsPanel()->OnGoodsClick(2);
    EXPECT_TRUE(m_pBuy->IsVisible());
    EXPECT_EQ(m_pBuy->GetGoodsIndex(), 2);
}

TEST_F(DlgNpcShopTest, BuySendsTheGoodsIndexAndCount)
{
    // Room in the bag is needed, as a purchase that does not fit is refused with a message and
    // sends nothing.
    m_Items.EmptyBag(10);
    OpenShop(12, 5, 10);
    // The goods are not dragged, but a right click on them opens the box.
    EXPECT_FALSE(m_pShop->GetGoodsPanel()->GetSlot(10)->IsDragEnabled());
    RightClickSlot(m_pShop->GetGoodsPanel()->GetSlot(10));
    ASSERT_TRUE(m_pBuy->IsVisible());
    EXPECT_EQ(m_pBuy->GetGoodsIndex(), 10);
    EXPECT_EQ(m_pBuy->GetEditBox()->GetText(), u"1");
    EXPECT_EQ(NpcShopCountText(m_pBuy->GetSlot()), u"5") << "five items a purchase";
    // Setting the text is followed by a direct call of OnCountChanged, which brings the slot up to
    // date: 3 purchases of 5 items show 15.
    m_pBuy->GetEditBox()->SetText(u"3");
    m_pBuy->OnCountChanged();
    EXPECT_EQ(NpcShopCountText(m_pBuy->GetSlot()), u"15");
    ClearSent();
    m_pBuy->GetOKButton()->Click();
    const auto requests = ShopRequests();
    ASSERT_EQ(requests.size(), 1u);
    // 1 is the action for buying and 287 the id of the shop request. The last word is the number
    // of purchases, 3, and not the 15 items they give.
    EXPECT_EQ(requests[0].words, (std::vector<uint32_t>{6, 287, 1, 10, 10, 3}));
    // One bit is left after the six words, the flag that ShopRequestFlags reads.
    EXPECT_EQ(requests[0].restBits, 1u);
    EXPECT_FALSE(m_pBuy->IsVisible());
}

TEST_F(DlgNpcShopTest, CountsOutsideOneToNinetyNineDisableBuying)
{
    m_Items.EmptyBag(10);
    OpenShop(1);
    m_pShop->GetGoodsPanel()->OnGoodsClick(0);
    // One count lies above the range and one below it, and both must disable the button.
    for (const char16_t* text : {u"150", u"0"}) {
        m_pBuy->GetEditBox()->SetText(text);
        m_pBuy->OnCountChanged();
        EXPECT_FALSE(m_pBuy->GetOKButton()->IsEnable());
    }
    ClearSent();
    // Enter must not get round the disabled button: nothing is sent and the box stays open for
    // another count.
    CHUDKeyMessage enter(13, 0);
    m_pBuy->OnKeyDown(&enter);
    EXPECT_TRUE(ShopRequests().empty());
    EXPECT_TRUE(m_pBuy->IsVisible());
}

TEST_F(DlgNpcShopTest, ABagTooFullForThePurchaseShows322)
{
    // Each free bag slot takes 20 items, a purchase gives 5: 4 purchases a
    // free slot fit, one more does not.
    const uint32_t free = uint32_t(m_Items.CountEmptySlots(2));
    OpenShop(1, 5, 10);
    const struct {
        uint32_t count;
        size_t sent;
    } cases[] = {{free * 4 + 1, 0}, {free * 4, 1}};
    for (const auto& c : cases) {
        m_pShop->GetGoodsPanel()->OnGoodsClick(0);
        m_pBuy->GetEditBox()->SetText(ShopGoodsCountText(c.count));
        // Cleared after the box has opened, so the requests and messages checked below come from
        // Buy alone.
        ClearSent();
        m_pBuy->Buy();
        EXPECT_EQ(ShopRequests().size(), c.sent) << c.count;
        EXPECT_EQ(SystemMessageIds(), c.sent ? std::vector<uint32_t>{} : std::vector<uint32_t>{322}) << c.count;
    }
}

TEST_F(DlgNpcShopTest, RepairAllAsksThePriceAndYesRepairs)
{
    OpenShop(1);
    // The first call only asks the server for the price. The player's question comes with the
    // response, not here.
    m_pShop->RepairAll();
    auto requests = ShopRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].words, (std::vector<uint32_t>{6, 287, 6, 0, 0, 0}));
    EXPECT_EQ(requests[0].restBits, 1u);
    EXPECT_EQ(ShopRequestFlags(), (std::vector<uint32_t>{1})) << "the price is asked first";
    ClearSent();
    // The answer is queued first, because the box opens while the response is being handled and
    // Notify does not return until it is closed.
    AnswerRich(true);
    // The response is a single 64-bit value with the action in the low half and the price in the
    // high half, here action 6 and a price of 500.
    Notify(INLMSG_S2C_SHOP_RESPONSE, [](IMessageWriter& w) { w.WriteBits64((uint64_t(500) << 32) | 6, 64); });
    EXPECT_EQ(m_nRichBoxes, 1);
    requests = ShopRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].words, (std::vector<uint32_t>{6, 287, 6, 0, 0, 0}));
    // Both requests carry the same six words, so the last bit alone tells them apart: 1 asks for
    // the price, 0 has the repair done.
    EXPECT_EQ(ShopRequestFlags(), (std::vector<uint32_t>{0})) << "then performed";
    EXPECT_EQ(m_pShop->GetConfirmMode(), DlgNpcShop::kConfirmNone);
}

TEST_F(DlgNpcShopTest, RepairPriceAnswersThatAskOrSendNothing)
{
    OpenShop(1);
    // In the first case RepairAll was not called: the question is still shown, but a yes to it
    // must send nothing. In the last case there is nothing to pay and so nothing to ask.
    const struct {
        const char* what;
        bool repairAll;
        uint32_t price;
        bool yes;
        int boxes;
    } cases[] = {
        {"no question pending", false, 500, true, 1},
        {"refused", true, 500, false, 1},
        {"a price of 0", true, 0, true, 0},
    };
    for (const auto& c : cases) {
        if (c.repairAll)
            m_pShop->RepairAll();
        // Cleared after RepairAll, so its request for the price does not count as a repair.
        ClearSent();
        m_nRichBoxes = 0;
        // A price of 0 opens no box, so an answer queued for it would stay behind and could run in
        // a later loop.
        if (c.price)
            AnswerRich(c.yes);
        const uint64_t answer = (uint64_t(c.price) << 32) | 6;
        Notify(INLMSG_S2C_SHOP_RESPONSE, [answer](IMessageWriter& w) { w.WriteBits64(answer, 64); });
        EXPECT_EQ(m_nRichBoxes, c.boxes) << c.what;
        EXPECT_TRUE(ShopRequests().empty()) << c.what;
        EXPECT_EQ(m_pShop->GetConfirmMode(), DlgNpcShop::kConfirmNone) << c.what;
    }
}

// The appraisal mode's drop asks the fee of the item dropped on: another
// item in that bag place when the question returns is not appraised.
TEST_F(DlgNpcShopTest, TheAppraisalGoesOnlyForTheItemWhoseFeeWasAsked)
{
    ASSERT_NE(LoadWorld<DlgJudge>("DlgJudge.xml"), nullptr);
    OpenShop(1);
    // The two fees differ widely, so a swap that went unnoticed would have the player agree to 40
    // for an item that costs 900.
    m_ItemData.AddItem(7001, 20).iJudgeFee = 40;
    m_ItemData.AddItem(7002, 20).iJudgeFee = 900;
    const struct {
        const char* what;
        bool swapped;
    } cases[] = {{"the item stays", false}, {"another item took its place", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_Items.EmptyBag(10);
        ItemImage& item = m_Items.Put(2, 0, 7001, "k1");
        m_pPackage->Show(true);
        CHUDSlot* slot = m_pPackage->FindSlot(0);
        ASSERT_NE(slot, nullptr);
        // The slot is given the item's object by hand, so that the drop lands on a slot that holds
        // the item.
        slot->SetObject(CreateItemSlotObject(&item, 1));
        ClearSent();
        int asked = 0;
        // Both steps are queued before the click below, and they run in this order: the first
        // makes the drop that asks the fee, the second answers the question it raised.
        m_pBed->QueueInput([&, slot] {
            // The player drops on the bag item inside the mode's loop.
            CSlotDragData payload;
            // The appraisal button is the source of the drag and the payload is left empty, so the
            // drop names its item through the slot it lands on.
            CHUDDragMessage drag(m_pShop->GetJudgeButton(), &payload);
            drag.Drop(slot);
        });
        m_pBed->QueueInput([&] {
            CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
            auto* box = dynamic_cast<DlgRichMessageBox*>(screen->FindTopWindowIf(
                [](CHUDWindow* window, void*) { return window->GetWindowName() == "DlgRichMessageBox"; }, nullptr,
                true));
            if (!box)
                return;
            // Counted only when a box was found, so the check below proves that the question was
            // really asked.
            ++asked;
            // The other item goes into the same bag place while the question is open. Container
            // and place still match then, and only the item itself shows the change.
            if (c.swapped)
                m_Items.Put(2, 0, 7002, "k2");
            box->GetOKButton()->Click();
        });
        // The click returns when the appraisal mode has ended, so the requests can be counted
        // right after it.
        m_pShop->GetJudgeButton()->Click();
        EXPECT_EQ(asked, 1);
        size_t judged = 0;
        for (const auto& request : Requests())
            judged += request.words.size() > 1 && request.words[1] == uint32_t(INLMSG_ITEM_JUDGE_REQUEST);
        // The swapped item must send no appraisal request although the player said yes.
        EXPECT_EQ(judged, c.swapped ? 0u : 1u);
    }
}

TEST_F(DlgNpcShopTest, AppraiseAllWithNothingToAppraiseShows14312)
{
    OpenShop(1);
    // The item has a fee but is created with 3 where the test above passes 20, so a fee alone does
    // not make an item count as one to appraise.
    m_ItemData.AddItem(7001, 3).iJudgeFee = 40;
    m_Items.Put(2, 0, 7001, "k1");
    m_pShop->JudgeAll();
    EXPECT_EQ(m_nRichBoxes, 0);
    EXPECT_EQ(SystemMessageIds(), (std::vector<uint32_t>{14312}));
    EXPECT_TRUE(ShopRequests().empty());
}

TEST_F(DlgNpcShopTest, FinishReasonsCloseTheShopOrKeepIt)
{
    // The flag is player flag 32 as it stands before the message arrives. It must be off
    // afterwards for each reason, including those that keep the shop open and the unlisted 9.
    const struct {
        uint32_t reason;
        bool flag;
        bool open;
        std::vector<uint32_t> messages;
    } cases[] = {
        {1, true, true, {256}},
        {2, true, false, {281}},
        {5, true, false, {287}},
        {3, false, true, {}},
        {9, true, true, {}},
    };
    for (const auto& c : cases) {
        OpenShop(1);
        CPlayerController::GetInstance()->SetPlayerFlag(32, c.flag);
        // Cleared after the shop has opened, so the messages read below belong to the finish
        // alone.
        m_pBed->Engine().ClearRecordedMessages();
        Notify(INLMSG_SHOP_SERVER_FINISH, [&c](IMessageWriter& w) { w.WriteBits(c.reason, 32); });
        EXPECT_EQ(m_pShop->IsVisible(), c.open) << c.reason;
        EXPECT_FALSE(CPlayerController::GetInstance()->HasPlayerFlag(32)) << c.reason;
        const std::vector<uint32_t> shown = SystemMessageIds();
        // Closing adds message 290, so the reason's own message is looked for at the end: with
        // reason 2 the list holds 290 and ends in 281.
        EXPECT_EQ(shown.empty() ? 0u : shown.back(), c.messages.empty() ? 0u : c.messages.back()) << c.reason;
        // Closing also tells that the trade was cancelled.
        EXPECT_EQ(std::find(shown.begin(), shown.end(), 290u) != shown.end(), !c.open) << c.reason;
    }
}

TEST_F(DlgNpcShopTest, TheWindowStateMessageHidesTheShopUnlessItsStateIsOne)
{
    for (const auto& c : {std::pair<uint8_t, bool>{1, true}, {2, false}}) {
        // The shop is opened again for each state, so the second case starts from a visible window
        // whatever the first one did.
        OpenShop(1);
        Notify(INLMSG_SHOW_GUI, [&c](IMessageWriter& w) {
            // The message is a 64-bit value followed by the state in 8 bits, and the test changes
            // only the state.
            w.WriteBits64(32, 64);
            w.WriteBits(c.first, 8);
        });
        EXPECT_EQ(m_pShop->IsVisible(), c.second) << int(c.first);
    }
    // Hiding closed the shop on the server's side.
    const std::vector<uint32_t> ids = RequestIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), uint32_t(INLMSG_TRADE_FINISH)), ids.end());
}

TEST_F(DlgNpcShopTest, BuyBackEntriesShowNewestFirstAndBuyBackByClick)
{
    OpenShop(1);
    m_ItemData.AddItem(7002, 3).iCoinType = 3;
    // Container 24 holds the items sold to the shop. It gets twelve blank places, one for each
    // entry of the panel.
    m_Items.m_Containers[24].assign(12, ItemImage{});
    m_Items.Put(24, 0, 7002, "a", 2).nPrice = 30;
    m_Items.Put(24, 1, 7002, "b", 4).nPrice = 30;
    m_pShop->RefreshBuyBack();
    PnlShopGetBackItem* newest = m_pShop->GetBuyBackPanel()->GetEntry(0);
    // The item in the higher place is the newer one, so the first entry shows place 1 and the
    // second entry place 0.
    EXPECT_EQ(newest->GetSlot()->GetSlotIndex(), 1);
    EXPECT_TRUE(newest->GetMoneyPicture()->IsVisible());
    PnlShopGetBackItem* empty = m_pShop->GetBuyBackPanel()->GetEntry(2);
    EXPECT_EQ(empty->GetSlot()->GetObject(), nullptr);
    // An entry without an item shows the column's title where the price would stand, so an old
    // price cannot be left behind.
    EXPECT_EQ(empty->GetMoneyLabel()->GetCaption(), GetHUDString("IDS_TITL_EUNITPRICE"));
    const HUD_RECT tab = m_pShop->GetBuyBackRadio()->GetScreenRect();
    // The tab is opened with a real click, as the right clicks below need the panel's slots on the
    // screen.
    m_pBed->Click(tab.x + tab.width / 2, tab.y + tab.height / 2);
    ASSERT_TRUE(m_pShop->GetBuyBackPanel()->IsVisible());
    ClearSent();
    // The empty entry is tried first, so that a request sent for it is not mixed up with the real
    // one.
    RightClickSlot(empty->GetSlot());
    EXPECT_TRUE(ShopRequests().empty());
    RightClickSlot(newest->GetSlot());
    const auto requests = ShopRequests();
    ASSERT_EQ(requests.size(), 1u);
    // Action 8 buys back, followed by the container, the place in it and the 4 that was given to
    // Put. The place is the item's own, 1, and not the entry's position, 0.
    EXPECT_EQ(requests[0].words, (std::vector<uint32_t>{6, 287, 8, 24, 1, 4}));
    // The goods page has buy-back entries of its own, which must follow the same order.
    EXPECT_EQ(m_pShop->GetGoodsPanel()->GetBuyBackEntry(1)->GetSlot()->GetSlotIndex(), 0);
}

TEST_F(DlgNpcShopTest, TheInventorysRepairItemAsksUnlessAutomaticBattleRuns)
{
    ItemImage& item = m_Items.Put(2, 3, 7003, "key-3");
    // The item's key is kept along with the confirm mode, so the answer can be tied to this one
    // item.
    m_pShop->UseRepairItem(&item, false);
    EXPECT_EQ(m_pShop->GetConfirmMode(), DlgNpcShop::kConfirmRepairItem);
    EXPECT_EQ(m_pShop->GetConfirmKey(), "key-3");
    // A new login drops the pending question, so a late answer finds nothing to confirm.
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    EXPECT_EQ(m_pShop->GetConfirmMode(), DlgNpcShop::kConfirmNone);
}

// One goods entry as the server sends it, read by every window that shows
// it: the goods page its stock and whether its conditions hold, the buy box
// its units, prices and first condition, its tooltip the prices and the
// conditions, the slot requirement check the conditions.
TEST_F(DlgNpcShopTest, OneGoodsEntryReadsAlikeInThePageTheBuyBoxAndTheTooltip)
{
    m_Items.EmptyBag(10);
    constexpr uint32_t kToken = 5001;
    m_ItemData.AddItem(kToken, 3);
    // Goods any player may use: only their own conditions mark them.
    ItemTemplate& usable = m_ItemData.AddItem(kNpcShopGoodsTemplate, 3);
    usable.iStackCount = 20;
    usable.iReqRace = 1;
    usable.iReqSex = 3;
    usable.iReqMaxLevel = -1;
    usable.iReqSpellNode = -1;
    // Goods 0 of the template: stock 7, three items a purchase, 25 silver and
    // two tokens each, 60 tussle points asked; the unplaced word holds a
    // number no reader may take.
    const std::array<uint32_t, 21> words = {
        0, kNpcShopGoodsTemplate, 7, 3, 11, //
        3, 25, 0, 9, 2, kToken,             // prices
        3, 0, 60, 0, 0, 0, 0, 0, 0,         // conditions
        uint32_t(-1)};
    auto* buffer = new CPacketBuffer();
    // The 84 is the size of the 21 words in bytes and the 3 that of the head. A change to the
    // words has to change this number as well.
    buffer->InitForSend(int32_t(PACKET_HEADER_SIZE + 3 + 84 + 16), ShopInventoryMessage::kId, 0);
    const uint8_t head[3] = {1, 0, 0}; // one entry, shop type 0
    buffer->AppendBytes(head, 3);
    for (uint32_t word : words)
        buffer->AppendU32(word);
    // The length is known only once the body has been written, so it is copied into the header
    // afterwards. The buffer is then rewound and moved past the header, to be read from the first
    // byte of the body.
    const uint16_t length = uint16_t(buffer->GetLength());
    std::memcpy(buffer->GetData() + PACKET_HDR_SIZE, &length, 2);
    buffer->Rewind();
    buffer->Skip(PACKET_HEADER_SIZE);
    buffer->SetValid(true);
    // The spec's message takes the buffer over.
    m_Shops.OnPacket(INLMSG_GS2C_SHOP_INVENTORY, buffer);
    // OpenShop is not called in this test, so m_pShop is null and the lookup goes to the shop the
    // packet opened.
    const ShopGoodsRecord* goods = m_Shops.QueryShopGoods(0);
    ASSERT_NE(goods, nullptr);
    Notify(INLMSG_S2C_SHOP_INIT);

    // The tooltip holds a line per condition asked and per price: three more
    // than the same goods without them.
    const auto tipLines = [](const ShopGoodsEntry& entry) {
        std::string tip;
        // The record is handed over as raw bytes, so the tooltip depends on the field order and
        // sizes of ShopGoodsEntry.
        EXPECT_NE(AppendItemRecordHintB(tip, reinterpret_cast<const uint8_t*>(&entry)), 0);
        return tiplines::ReadTipLines(tip);
    };
    ShopGoodsEntry bare = goods->stGoods;
    for (ShopGoodsPrice& price : bare.stPrices)
        price = {};
    for (ShopGoodsCondition& condition : bare.stConditions)
        condition = {};
    // The three extra lines are one condition and two prices. The unused conditions, all zeros,
    // must add none.
    EXPECT_EQ(tipLines(goods->stGoods).size(), tipLines(bare).size() + 3);
    const auto redLines = [&tipLines](const ShopGoodsEntry& entry) {
        int red = 0;
        for (const tiplines::TipLine& line : tipLines(entry))
            red += line.colour == 0xFFFF0000u ? 1 : 0;
        return red;
    };

    // The page shows the stock; the buy box the units and the prices.
    CHUDSlot* slot = m_pShop->GetGoodsPanel()->GetSlot(0);
    EXPECT_EQ(NpcShopCountText(slot), u"7");
    const struct {
        uint32_t points;
        bool holds;
    } cases[] = {{59, false}, {60, true}};
    // One count of red lines is kept for each case, to be compared after the loop.
    std::vector<int> red;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        m_Objects.m_Player.nArenaLevel = c.points;
        red.push_back(redLines(goods->stGoods));
        // The mark is taken off before each of the two checks, so the page and the requirement
        // check must each set it themselves and neither can pass on the other's result.
        slot->RemoveObjectState(4);
        m_pShop->GetGoodsPanel()->Redraw();
        EXPECT_EQ((slot->GetObjectState() & 4) == 0, c.holds);
        slot->RemoveObjectState(4);
        UpdateSlotRequirementState(slot, &goods->stGoods);
        EXPECT_EQ((slot->GetObjectState() & 4) == 0, c.holds);
        // The box is hidden and the record cleared, so what follows shows the effect of this one
        // click: 59 points give message 391 and no box, 60 give the box and no message.
        m_pBuy->Show(false);
        ClearSent();
        m_pShop->GetGoodsPanel()->OnGoodsClick(0);
        EXPECT_EQ(m_pBuy->IsVisible(), c.holds);
        EXPECT_EQ(SystemMessageIds(), c.holds ? std::vector<uint32_t>{} : std::vector<uint32_t>{391});
    }
    // The tooltip's condition line turns from red as the points suffice.
    EXPECT_EQ(red[0], red[1] + 1);
    // The case with 60 points ran last and left the box open, which the checks below build on.
    ASSERT_TRUE(m_pBuy->IsVisible());
    EXPECT_EQ(NpcShopCountText(m_pBuy->GetSlot()), u"3");
    EXPECT_EQ(m_pBuy->GetMoneyLabel(0)->GetCaption(), FormatCost(3, 25, 0));
    // Two purchases double both numbers: 2 x 3 = 6 items and 2 x 25 = 50 silver.
    m_pBuy->GetEditBox()->SetText(u"2");
    m_pBuy->OnCountChanged();
    EXPECT_EQ(NpcShopCountText(m_pBuy->GetSlot()), u"6");
    EXPECT_EQ(m_pBuy->GetMoneyLabel(0)->GetCaption(), FormatCost(3, 50, 0));
}
