// The operator placard board on its layouts: the key-9 announcements and
// the mini button, the goods grid of the reply, the descriptions with their
// formula tokens, the goods query on 127.0.0.1 and a board that goes while
// its query runs.
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "WorldWindowTestSupport.h"

#include "DataTemplate.h"
#include "DlgMallView.h"
#include "DlgOperationPlacard.h"
#include "Formula.h"
#include "HUDButton.h"
#include "HUDListView.h"
#include "HUDRichLabel.h"
#include "HUDSlot.h"
#include "HUDTips.h"
#include "HttpFixtureServer.h"
#include "MallBuyGui.h"
#include "MallFittingSpec.h"
#include "PnlPlacardMall.h"
#include "SaleAgentSpec.h"
#include "SlotObject.h"
#include "TipHooks.h"
#include "SpecPointers.h"

namespace {

// A goods reply of three rows, the first with its template and preview.
constexpr const char* kThreeGoods = "<query><row goods_id=\"101\" template_oid=\"5\" preview_item_id=\"7\"/>"
                                    "<row goods_id=\"102\"/><row goods_id=\"103\"/></query>";

using worldtest::WorldWindowTest;

// Feeds formula texts to the manager from a map the test fills. An id that is not in the map gives
// nullptr, and this is how the token test gets its case of a formula that does not exist.
class CPlacardTestFormulas final : public IFormulaSource {
public:
    std::map<uint32_t, std::string> m_Texts;
    CHAR_DATA m_Data{};
    const CHAR_DATA* GetPlayerCharData() override { return &m_Data; }
    int64_t SumBagTalismanValues() override { return 0; }
    const char* GetFormulaText(uint32_t id) override
    {
        auto it = m_Texts.find(id);
        return it == m_Texts.end() ? nullptr : it->second.c_str();
    }
};

// Stands in for the game's templates. Both lookups hand out pointers into the containers below and
// nullptr for an unknown id, so a test fills the containers before the board asks for goods: a
// later push_back on m_Descs may move the descriptions.
class CPlacardTestData final : public CDataTemplate {
public:
    std::vector<PlacardGoodDesc> m_Descs;
    std::map<uint32_t, ItemTemplate> m_Items;
    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : &it->second;
    }
    // A linear search in which the first description with the goods id wins.
    const PlacardGoodDesc* GetPlacardGoodDesc(uint32_t goodsId) const override
    {
        for (const PlacardGoodDesc& desc : m_Descs)
            if (desc.nGoodId == goodsId)
                return &desc;
        return nullptr;
    }
};

class CPlacardTestSales final : public CSaleAgentSpec {
public:
    // GetUrlAddress returns this string's own buffer, so a pointer taken from it holds only until
    // the next assignment to m_Url.
    std::string m_Url;
    const char* GetUrlAddress() override { return m_Url.c_str(); }
};

class DlgOperationPlacardTest : public WorldWindowTest {
protected:
    // The base set-up comes first because m_pBed is needed to write the layouts. The layouts and
    // the globals have to be in place before the two windows are loaded and used.
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        for (const char* layout : {"DlgOperationPlacard.xml", "DlgOperationPlacard_MiniBtn.xml", "PnlPlacardMall.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        g_pDataTemplate = &m_Data;
        m_Objects.m_bHasPlayer = true;
        // The 3 and the 42 come back in the goods address as rc=3 and lv=42.
        m_Objects.m_Player = logintest::MakeChar(7, "Hero", 3, 42);
        g_pServerObjectMgr = &m_Objects;
        g_pSaleAgentSpec = &m_Sales;
        // A loopback address to start with. Tests that want a reply put the address of their own
        // HttpFixtureServer here before the query starts.
        m_Sales.m_Url = "http://127.0.0.1:1";
        m_pMini = LoadWorld<DlgOperatePlacardMini>("DlgOperationPlacard_MiniBtn.xml");
        m_pBoard = LoadWorld<DlgOperationPlacard>("DlgOperationPlacard.xml");
        ASSERT_NE(m_pMini, nullptr);
        ASSERT_NE(m_pBoard, nullptr);
    }
    // Ends a query that is still running while the fakes and the base's window system exist. The
    // pointer is null after the test that destroys the board, or when the set-up failed before
    // loading it.
    void TearDown() override
    {
        if (m_pBoard)
            m_pBoard->StopQuery();
        g_pSaleAgentSpec = nullptr;
        WorldWindowTest::TearDown();
    }
    // Sends one key and value pair, 8 bits and then 32 bits. The order and widths must match what
    // the handler of this message reads.
    void Announce(uint8_t key, int32_t value)
    {
        Notify(INLMSG_NOTIFY_GLOBAL_VAL_LIST, [key, value](IMessageWriter& w) {
            w.WriteBits(key, 8);
            w.WriteBits(uint32_t(value), 32);
        });
    }
    // Numbers the rows from 1 so that an id tells its row: the third has goods 103, template 503
    // and preview item 903.
    static std::vector<MallGoods> Goods(uint32_t count)
    {
        std::vector<MallGoods> goods;
        for (uint32_t i = 1; i <= count; ++i) {
            MallGoods row{};
            row.nGoodsId = int32_t(100 + i);
            row.nTemplateId = int32_t(500 + i);
            row.nPreviewItemId = int32_t(900 + i);
            goods.push_back(row);
        }
        return goods;
    }

    // The globals set in SetUp point at these members, so the fakes live as long as the fixture.
    CPlacardTestData m_Data;
    CPlacardTestSales m_Sales;
    logintest::CFakeObjects m_Objects;
    DlgOperationPlacard* m_pBoard = nullptr;
    DlgOperatePlacardMini* m_pMini = nullptr;
};

TEST_F(DlgOperationPlacardTest, TheFirstAnnouncementOpensTheBoardLaterOnesTheMiniButton)
{
    // Another key leaves both alone.
    Announce(8, 3);
    EXPECT_FALSE(m_pBoard->IsVisible());
    EXPECT_FALSE(m_pMini->IsVisible());
    Announce(9, 2);
    EXPECT_TRUE(m_pBoard->IsVisible());
    EXPECT_FALSE(m_pMini->IsVisible());
    EXPECT_EQ(m_pBoard->GetTitle(), 2);
    // Opening the board has started a goods query. It is stopped here so that its outcome cannot
    // interfere with the visibility checks that follow.
    m_pBoard->StopQuery();
    // Hiding with a title shows the mini button.
    m_pBoard->Show(false);
    EXPECT_TRUE(m_pMini->IsVisible());
    Announce(9, 3);
    EXPECT_FALSE(m_pBoard->IsVisible());
    EXPECT_TRUE(m_pMini->IsVisible());
    // The caption's string id ends in the announced value, here 3, so the button shows the newest
    // announcement and not the 2 that opened the board.
    EXPECT_EQ(m_pMini->GetButton()->GetCaption(), GetHUDString("IDS_OP_TITLE3"));
    // A value of 0 hides the button and leaves the board hidden.
    Announce(9, 0);
    EXPECT_FALSE(m_pMini->IsVisible());
    EXPECT_FALSE(m_pBoard->IsVisible());
    // After logout the next announcement opens the board again.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    Announce(9, 1);
    EXPECT_TRUE(m_pBoard->IsVisible());
    m_pBoard->StopQuery();
    EXPECT_FALSE(m_pMini->IsVisible());
    // Hiding with title 0 does not show the button.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    m_pBoard->Show(false);
    EXPECT_FALSE(m_pMini->IsVisible());
}

// Only full rows get cells: 7 goods in 3 columns make 2 rows, so 6 cells, and the seventh goods,
// 107, is left out.
TEST_F(DlgOperationPlacardTest, SevenGoodsInThreeColumnsGiveSixCells)
{
    // Only goods 101 gets a description. Its cell therefore ends with one paragraph, while the
    // cell of 102 stays without text.
    PlacardGoodDesc desc{};
    desc.nGoodId = 101;
    std::strcpy(desc.szXmlDesc, "<Paragraph><String>first</String></Paragraph>");
    m_Data.m_Descs.push_back(desc);
    m_pBoard->ShowGoods(Goods(7));
    EXPECT_TRUE(m_pBoard->GetList()->IsVisible());
    const std::vector<PnlPlacardMall*>& cells = m_pBoard->GetCells();
    ASSERT_EQ(cells.size(), 6u);
    EXPECT_EQ(m_pBoard->GetList()->GetRowCount(), 2);
    // Cells keep the order of the goods, so cell i holds goods 101 + i. The button checks below
    // rely on this.
    for (size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(cells[i]->GetGoodsId(), 101 + i);
    EXPECT_EQ(cells[0]->GetRichLabel()->GetParagraphs().size(), 1u);
    EXPECT_TRUE(cells[1]->GetRichLabel()->GetParagraphs().empty());
    // The buy button opens the mall's buy dialog as the board's own; the
    // board's hiding closes it again. The try button fits the preview item.
    for (const char* layout : {"DlgMall_Buy.xml", "DlgMallView.xml"})
        m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
    auto* buy = LoadWorld<MallBuyGui>("DlgMall_Buy.xml");
    auto* view = LoadWorld<DlgMallView>("DlgMallView.xml");
    ASSERT_NE(buy, nullptr);
    ASSERT_NE(view, nullptr);
    // 503 is the template of the third goods and 905 the preview item of the fifth, which are the
    // cells whose buttons are pressed below. The same local is copied in twice; only the second
    // copy has the item type set.
    ItemTemplate item{};
    item.nTemplateId = 503;
    m_Data.m_Items[503] = item;
    item.nTemplateId = 905;
    item.nItemType = 29;
    m_Data.m_Items[905] = item;
    struct CPlacardFitting final : CMallFittingSpec {
        // Keeps the last template id passed to TryOn. It starts at 0, so the later check for 905
        // fails if the try button never reaches the fitting.
        uint32_t m_nTried = 0;
        int TryOn(uint32_t templateId) override
        {
            m_nTried = templateId;
            return 1;
        }
        int ResetFitting() override { return 1; }
    } fitting;
    g_pMallFittingSpec = &fitting;
    cells[2]->GetBuyButton()->RaisePlainEvent(7);
    ASSERT_NE(buy->GetGoods(), nullptr);
    EXPECT_EQ(buy->GetGoods()->nGoodsId, 103);
    EXPECT_TRUE(buy->IsVisible());
    EXPECT_EQ(buy->GetOrigin(), 1);
    cells[4]->GetTryButton()->RaisePlainEvent(7);
    EXPECT_EQ(fitting.m_nTried, 905u);
    EXPECT_TRUE(view->IsVisible());
    // The board is shown first so that Show(false) is a real change from visible to hidden, which
    // is what closes the buy dialog. The query that showing may start is stopped in between.
    m_pBoard->Show(true);
    m_pBoard->StopQuery();
    m_pBoard->Show(false);
    EXPECT_FALSE(buy->IsVisible());
    g_pMallFittingSpec = nullptr;
}

// A closed token is replaced by its formula's value with the fraction cut off: 350.7 gives 350,
// not 351. A missing formula or a result of -1 leaves nothing in its place, and a token without
// its closing # stays as it was written.
TEST_F(DlgOperationPlacardTest, FormulaTokensShowTheTruncatedValue)
{
    CPlacardTestFormulas formulas;
    formulas.m_Texts[12] = "x=350.7";
    formulas.m_Texts[13] = "y=0-1";
    // The manager is a single instance. One left over from elsewhere would answer with other
    // formulas, so the test insists on starting without one.
    ASSERT_EQ(CFormulaMgr::GetInstance(), nullptr);
    CFormulaMgr::CreateInstance(&formulas);
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"a#CHAREXP_FMID#12#b", "a350b"},
        {"a#CHAREXP_FMID#14#b", "ab"},        // no formula 14
        {"a#CHAREXP_FMID#13#b", "ab"},        // -1
        {"a#CHAREXP_FMID#12", "a#CHAREXP_FMID#12"}, // never closed
        {"plain", "plain"},
    };
    // These are EXPECT checks, so a failing case does not leave the test early and DestroyInstance
    // is still reached. The manager was given the address of the local formulas and must go before
    // they do.
    for (const auto& c : cases)
        EXPECT_EQ(ReplacePlacardFormulaToken(c.text, "#CHAREXP_FMID#"), c.shown) << c.text;
    CFormulaMgr::DestroyInstance();
}

TEST_F(DlgOperationPlacardTest, TheGoodsQueryAsksTheDirectMallAndIsNeverDoubled)
{
    EXPECT_EQ(MakePlacardGoodsAddress("http://h", 3, 42),
              "http://h/directmall.php?gid=OperationPlacardMall&rc=3&lv=42");
    // A long base does not overrun anything.
    const std::string base = "http://h/" + std::string(400, 'p');
    // The part added to the base is 50 characters long when both numbers have one digit, so the
    // 409 characters of this base give 459. A cut or a fixed buffer would show up as a shorter
    // result.
    EXPECT_EQ(MakePlacardGoodsAddress(base, 1, 2).size(), base.size() + 50);

    HttpFixtureServer server([](const std::string&) {
        return FixtureReply(200, kThreeGoods, "", 200);
    });
    m_Sales.m_Url = server.Url("");
    ASSERT_TRUE(m_pBoard->StartGoodsQuery());
    // Emptied after the first start, so the line looked for below can only come from the refused
    // second start.
    m_pBed->Engine().ClearConsoleLines();
    EXPECT_FALSE(m_pBoard->StartGoodsQuery());
    EXPECT_TRUE(ConsoleHas("is still running"));
    // No frames run in this test, so the query is polled by hand. The loop ends as soon as the
    // query does and gives up after 400 rounds of 10 ms, about four seconds, instead of hanging.
    for (int i = 0; i < 400 && m_pBoard->IsQueryRunning(); ++i) {
        m_pBoard->PollQuery();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(m_pBoard->GetCells().size(), 3u);
    ASSERT_FALSE(server.Requests().empty());
    EXPECT_NE(server.Requests()[0].find("/directmall.php?gid=OperationPlacardMall&rc=3&lv=42"), std::string::npos);
}

// The goods the direct mall serves fill their cells as the player sees
// them: the item in the slot (with its tooltip), the buy button enabled,
// the try button only for goods the try-on view can show. A click on the
// buy button opens the buy window on those goods.
TEST_F(DlgOperationPlacardTest, ServedGoodsShowTheirItemsAndButtons)
{
    HttpFixtureServer server([](const std::string&) { return FixtureReply(200, kThreeGoods, "", 50); });
    m_Sales.m_Url = server.Url("");
    BindTipHooks();
    // Unbinds in a destructor, so the hooks are also removed when an ASSERT returns from the
    // middle of the test.
    struct Unbind {
        ~Unbind() { UnbindTipHooks(); }
    } unbind;
    // The ids match the first row of the reply: 5 is its template_oid, which fills the slot, and 7
    // its preview_item_id, which decides about the try button.
    ItemTemplate item{};
    item.nTemplateId = 5;
    item.iIconID = 10000;
    m_Data.m_Items[5] = item;
    item.nTemplateId = 7;
    item.nItemType = 29;
    m_Data.m_Items[7] = item;
    m_pBed->WriteFile("HUD/DlgMall_Buy.xml", logintest::ReadSourceFile("DlgMall_Buy.xml"));
    auto* buy = LoadWorld<MallBuyGui>("DlgMall_Buy.xml");
    ASSERT_NE(buy, nullptr);
    Announce(DlgOperationPlacard::kPlacardKey, 2);
    ASSERT_TRUE(m_pBoard->IsVisible());
    // Here the window's own frames pick up the reply, as in the game, and PollQuery is not called
    // directly.
    for (int i = 0; i < 400 && m_pBoard->IsQueryRunning(); ++i) {
        m_pBed->Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::vector<PnlPlacardMall*>& cells = m_pBoard->GetCells();
    ASSERT_EQ(cells.size(), 3u);
    CSlotObject* shown = cells[0]->GetSlot()->GetObject();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetKind(), kSlotItem);
    IHUDTips* tip = shown->CreateTips();
    EXPECT_NE(tip, nullptr);
    // The test holds the tip that CreateTips returned and has to release it. The check above does
    // not stop the test on null, hence the guard.
    if (tip)
        tip->Release();
    for (size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(cells[i]->GetBuyButton()->IsEnable());
        // Only the first row of the reply names a preview item, so only cell 0 shows its try
        // button.
        EXPECT_EQ(cells[i]->GetTryButton()->IsVisible(), i == 0);
        EXPECT_EQ(cells[i]->GetBuyButton()->GetWindowData(), 101 + i);
    }

    // Clicks the middle of the button through the bed's mouse input instead of raising the event,
    // so the button must really be reachable at its place on the screen.
    const HUD_RECT at = cells[0]->GetBuyButton()->GetScreenRect();
    m_pBed->Click(at.x + at.width / 2, at.y + at.height / 2);
    ASSERT_NE(buy->GetGoods(), nullptr);
    EXPECT_EQ(buy->GetGoods()->nGoodsId, 101);
    EXPECT_TRUE(buy->IsVisible());
    m_pBoard->Show(false);
}

// The board opened by the announcement is closed with Escape before its
// goods come: the hidden board's frames take them when the query ends, and
// then leave the board out.
TEST_F(DlgOperationPlacardTest, GoodsThatComeAfterTheBoardClosedStillFillIt)
{
    HttpFixtureServer server([](const std::string&) {
        return FixtureReply(200, kThreeGoods, "", 200);
    });
    m_Sales.m_Url = server.Url("");
    EXPECT_EQ(HiddenVisitsOf(m_pBoard), 0u);
    Announce(DlgOperationPlacard::kPlacardKey, 2);
    ASSERT_TRUE(m_pBoard->IsVisible());
    ASSERT_TRUE(m_pBoard->IsQueryRunning());
    CHUDKeyMessage escape(27, 0);
    m_pBoard->OnKeyDown(&escape);
    ASSERT_FALSE(m_pBoard->IsVisible());
    // A hidden board is still visited once per frame while its query runs. Without that visit
    // nothing would collect the reply. The count goes back to 0 once the goods are in.
    EXPECT_EQ(HiddenVisitsOf(m_pBoard), 1u);
    for (int i = 0; i < 400 && m_pBoard->IsQueryRunning(); ++i) {
        m_pBed->Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(m_pBoard->GetCells().size(), 3u);
    EXPECT_EQ(HiddenVisitsOf(m_pBoard), 0u);
}

TEST_F(DlgOperationPlacardTest, ABoardDestroyedMidQueryStopsItsWorker)
{
    HttpFixtureServer server([](const std::string&) { return FixtureReply(200, "<query/>", "", 3000); });
    m_Sales.m_Url = server.Url("");
    ASSERT_TRUE(m_pBoard->StartGoodsQuery());
    GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(m_pBoard, true);
    // The window is gone after RemoveWindow, and TearDown would otherwise call StopQuery through a
    // dangling pointer.
    m_pBoard = nullptr;
    EXPECT_EQ(g_pDlgOperationPlacard, nullptr);
}

TEST_F(DlgOperationPlacardTest, TheWindowsNeedTheirControls)
{
    const struct {
        const char* layout;
        const char* control;
        const char* line;
    } cases[] = {
        {"DlgOperationPlacard.xml", "DlgOperationPlacard_Lstv",
         "Load Control Failed m_ui.m_pLstv, File DlgOperationPlacard, Line "},
        {"DlgOperationPlacard_MiniBtn.xml", "DlgOperationPlacard_MiniBtn_Btn",
         "Load Control Failed m_ui.m_pBtn, File DlgOperatePlacardMini, Line "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Cleared for each case, so the failure line must come from this load and not from the
        // case before.
        m_pBed->Engine().ClearConsoleLines();
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout(c.layout, c.control));
        // LoadWorld takes the window class as a template argument, so the class cannot sit in the
        // table and is chosen by the layout's name.
        if (std::strcmp(c.layout, "DlgOperationPlacard.xml") == 0)
            EXPECT_EQ(LoadWorld<DlgOperationPlacard>("Broken.xml"), nullptr);
        else
            EXPECT_EQ(LoadWorld<DlgOperatePlacardMini>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(c.line));
    }
    // The cell layout is read when goods are shown, not when the board loads, so replacing the
    // file now still takes effect. With the buy button missing, none of the three cells is kept.
    m_pBed->WriteFile("HUD/PnlPlacardMall.xml", LayoutWithout("PnlPlacardMall.xml", "PnlPlacardMall_BtnBuy"));
    m_pBoard->ShowGoods(Goods(3));
    EXPECT_TRUE(m_pBoard->GetCells().empty());
    EXPECT_TRUE(ConsoleHas("Load Control Failed m_ui.m_pBtnBuy, File PnlPlacardMall, Line "));
}

} // namespace
