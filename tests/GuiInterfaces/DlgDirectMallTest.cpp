// The recommended mall goods panel on its layout: the query it asks on
// 127.0.0.1, the cells a reply fills and the fitting, the buy result, the
// retries, the more button, buying and its hand-back at hiding, and a panel
// destroyed while its query runs.
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "WorldWindowTestSupport.h"

#include "DataTemplate.h"
#include "DlgDirectMall.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDRadioButton.h"
#include "HUDSlot.h"
#include "HUDSprite.h"
#include "HttpFixtureServer.h"
#include "MallBuyGui.h"
#include "MallGuiProxy.h"
#include "PnlMallHot.h"
#include "SaleAgentSpec.h"
#include "SpecPointers.h"

namespace {

using worldtest::WorldWindowTest;

// Tests a panel of recommended goods that is tied by key to another window, here a plain dialog
// named DlgShop. Template data and the sale agent's address come from small fakes held by the
// fixture and installed in global pointers before the panel loads. Tests that go over HTTP set the
// address, call Refresh and then poll until the reply has been taken in; the others hand goods
// straight to ShowGoods. TearDown stops the panel's query before the query manager is released.
class CDirectMallTestData final : public CDataTemplate {
public:
    // Callers get a pointer to this row, so a test can change the catalogue page after the panel
    // has its key.
    DirectMallTemplate m_Row{};
    ItemTemplate m_Item{};
    const DirectMallTemplate* FindDirectMall(const char* name) const override
    {
        // A null or different name finds no row; the match is exact, case included.
        return name && std::strcmp(name, m_Row.szGUIName) == 0 ? &m_Row : nullptr;
    }
    // Every offered item (templates 501 and up) has a plain template.
    const ItemTemplate* GetItemTemplate(uint32_t id) const override { return id > 500 ? &m_Item : nullptr; }
};

class CDirectMallTestSales final : public CSaleAgentSpec {
public:
    std::string m_Url;
    // The pointer leads into m_Url and is good only until the string changes, so tests set the
    // address before they call Refresh.
    const char* GetUrlAddress() override { return m_Url.c_str(); }
};

class DlgDirectMallTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgDirectMall.xml", logintest::ReadSourceFile("DlgDirectMall.xml"));
        m_pBed->WriteFile("HUD/DlgMall_Buy.xml", logintest::ReadSourceFile("DlgMall_Buy.xml"));
        // The row, the dialog and the panel's key must all carry this one name.
        std::strcpy(m_Data.m_Row.szGUIName, "DlgShop");
        g_pDataTemplate = &m_Data;
        m_Objects.m_bHasPlayer = true;
        // The 3 and the 42 come back as rc and lv in the query address.
        m_Objects.m_Player = logintest::MakeChar(7, "Hero", 3, 42);
        g_pServerObjectMgr = &m_Objects;
        g_pSaleAgentSpec = &m_Sales;
        // A loopback address, so a query started before a test sets its own server stays on this
        // machine.
        m_Sales.m_Url = "http://127.0.0.1:1";
        m_pShop = new CHUDDialog(nullptr, -1, HUD_RECT(300, 100, 200, 200));
        m_pShop->SetWindowName("DlgShop");
        GetWindowManager()->FindScreen(kScreenWorld)->AddWindow(m_pShop);
        m_pShop->Show(true);
        m_pPanel = LoadWorld<DlgDirectMall>("DlgDirectMall.xml");
        ASSERT_NE(m_pPanel, nullptr);
        m_pPanel->SetKey("DlgShop");
    }
    void TearDown() override
    {
        // A failed assertion in SetUp can leave the panel null, and TearDown still runs then.
        if (m_pPanel)
            m_pPanel->StopQuery();
        CMallQueryManager::ReleaseInstance();
        // m_Sales dies with the fixture, so the global must not keep pointing at it.
        g_pSaleAgentSpec = nullptr;
        WorldWindowTest::TearDown();
    }
    // Offer i gets goods id 100 + i and template 500 + i: Offers(8) runs from 101/501 at index 0
    // to 108/508 at index 7. The templates start above 500 because the fake data knows no lower
    // ones.
    static std::vector<MallGoods> Offers(int count)
    {
        std::vector<MallGoods> goods;
        for (int i = 1; i <= count; ++i) {
            MallGoods offer{};
            offer.nGoodsId = 100 + i;
            offer.nTemplateId = 500 + i;
            offer.nCoinType = 10;
            goods.push_back(offer);
        }
        return goods;
    }
    // Polls on the test's own thread for at most 500 rounds of 10 ms, about 5 seconds. Running out
    // of time is not reported here; the caller's next checks have to notice it.
    void WaitForQuery()
    {
        for (int i = 0; i < 500 && m_pPanel->IsQueryRunning(); ++i) {
            m_pPanel->PollQuery();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    CDirectMallTestData m_Data;
    CDirectMallTestSales m_Sales;
    CHUDDialog* m_pShop = nullptr;
    DlgDirectMall* m_pPanel = nullptr;
};

TEST_F(DlgDirectMallTest, AMissingControlFailsThePanel)
{
    for (const char* control : {"DlgDirectMall_Rad03", "DlgDirectMall_PicSprShowBox05", "DlgDirectMall_Frm1",
                                "DlgDirectMall_BtnMore"}) {
        // Each round overwrites the layout with one that lacks a single control. The panel from
        // SetUp was built from the whole layout and is still there for the checks below.
        m_pBed->WriteFile("HUD/DlgDirectMall.xml", LayoutWithout("DlgDirectMall.xml", control));
        EXPECT_EQ(LoadWorld<DlgDirectMall>("DlgDirectMall.xml"), nullptr) << control;
    }
    // Panels count their instances from 1.
    EXPECT_GE(m_pPanel->GetInstanceNumber(), 1);
    // Instance 1 has tag 3, for example; the buy window later reports this tag as its origin.
    EXPECT_EQ(m_pPanel->GetSourceTag(), m_pPanel->GetInstanceNumber() + 2);
}

TEST_F(DlgDirectMallTest, AReplyOfThreeRowsFillsAndFitsThreeCells)
{
    // The ampersand has to become %26, or it would end the gid value early.
    EXPECT_EQ(DlgDirectMall::MakeAddress("http://h", "Dlg Shop&x", 3, 42),
              "http://h/directmall.php?gid=Dlg%20Shop%26x&rc=3&lv=42");
    // A base of 259 characters is too long, and the result is an empty address rather than a cut
    // one.
    EXPECT_EQ(DlgDirectMall::MakeAddress("http://h/" + std::string(250, 'p'), "DlgShop", 3, 42), "");

    // The second and third rows carry only an id, so absent attributes must not cost a row its
    // cell.
    HttpFixtureServer server([](const std::string&) {
        return FixtureReply(200, "<query><row goods_id=\"11\" goods_name=\"A\" coin_type=\"10\"/>"
                                 "<row goods_id=\"12\"/><row goods_id=\"13\"/></query>");
    });
    m_Sales.m_Url = server.Url("");
    // The margins are taken before Refresh because fitting changes the height and moves the
    // button.
    const int32_t height = m_pPanel->GetSize().height;
    const int32_t moreMargin = height - m_pPanel->GetMoreButton()->GetRect().y;
    const HUD_RECT& lastRadio = m_pPanel->GetCell(5).pSelect->GetRect();
    // The space below the last of the six radios, which the fitted panel must keep below its
    // content.
    const int32_t dialogMargin = height - (lastRadio.y + lastRadio.height);
    m_pPanel->Refresh();
    EXPECT_FALSE(m_pPanel->IsVisible());
    WaitForQuery();
    ASSERT_FALSE(server.Requests().empty());
    // Finding the text at position 0 makes this a prefix test; the closing space ends the address,
    // so nothing may follow lv.
    EXPECT_EQ(server.Requests()[0].rfind("GET /directmall.php?gid=DlgShop&rc=3&lv=42 ", 0), 0u);
    ASSERT_EQ(m_pPanel->GetGoods().size(), 3u);
    EXPECT_TRUE(m_pPanel->IsVisible());
    for (int i = 0; i < DlgDirectMall::kCells; ++i) {
        const MallGoodsCell& cell = m_pPanel->GetCell(i);
        // Cells 0 to 2 hold 11, 12 and 13; the unused ones must be both hidden and reset to id 0.
        EXPECT_EQ(cell.nGoodsId, i < 3 ? 11 + i : 0) << i;
        EXPECT_EQ(cell.pSelect->IsVisible(), i < 3) << i;
    }
    EXPECT_EQ(m_pPanel->GetCell(0).pName->GetCaption(), u"A");
    // Fitted to the third cell: its radio's bottom plus the more button.
    const HUD_RECT& radio = m_pPanel->GetCell(2).pSelect->GetRect();
    const int32_t bottom = radio.y + radio.height + m_pPanel->GetMoreButton()->GetRect().height;
    EXPECT_LT(m_pPanel->GetSize().height, height);
    // With a radio ending at 150, a button 20 high and a margin of 30, the height would be 200.
    EXPECT_EQ(m_pPanel->GetSize().height, dialogMargin + bottom);
    EXPECT_EQ(m_pPanel->GetMoreButton()->GetRect().y, m_pPanel->GetSize().height - moreMargin);
}

TEST_F(DlgDirectMallTest, EightRowsShowSixAndAHiddenWindowKeepsThePanelHidden)
{
    m_pShop->Show(false);
    // The goods are still stored and put in cells while the shop is hidden; only showing the panel
    // is held back.
    m_pPanel->ShowGoods(Offers(8));
    EXPECT_FALSE(m_pPanel->IsVisible());
    EXPECT_EQ(m_pPanel->GetGoods().size(), 8u);
    EXPECT_EQ(m_pPanel->GetCell(5).nGoodsId, 106);
    m_pShop->Show(true);
    m_pPanel->ShowGoods(Offers(8));
    EXPECT_TRUE(m_pPanel->IsVisible());

    // The buy result updates the amount of a shown offer only.
    const auto buyResult = [this](uint32_t goodsId, uint32_t amount) {
        Notify(INLMSG_S2C_GOODS_BUY_RESULT, [goodsId, amount](IMessageWriter& w) {
            w.WriteBits(1, 32);
            w.WriteBits(goodsId, 32);
            w.WriteBits(amount, 32);
        });
    };
    buyResult(102, 9);
    buyResult(108, 4); // in the list, in no cell
    // Goods 102 is at index 1 and has a cell; 108 is at index 7, past the six cells, so its amount
    // stays 0.
    EXPECT_EQ(m_pPanel->GetGoods()[1].nCurAmount, 9);
    EXPECT_EQ(m_pPanel->GetGoods()[7].nCurAmount, 0);

    // Marks: the cell of the first offer of the template.
    EXPECT_TRUE(m_pPanel->MarkRecommended(503));
    EXPECT_TRUE(m_pPanel->GetCell(2).pSelect->GetSprite()->IsVisible());
    // A mark that finds no cell still clears the earlier one, as the next check on cell 2 shows.
    EXPECT_FALSE(m_pPanel->MarkRecommended(508)); // not in a cell
    EXPECT_FALSE(m_pPanel->GetCell(2).pSelect->GetSprite()->IsVisible());
}

TEST_F(DlgDirectMallTest, BuyingPreviewingAndTheMoreButton)
{
    // Loaded before the click so that there is a buy window to open.
    auto* window = LoadWorld<MallBuyGui>("DlgMall_Buy.xml");
    ASSERT_NE(window, nullptr);
    m_pPanel->ShowGoods(Offers(2));
    CHUDButton* buy = dynamic_cast<CHUDButton*>(m_pPanel->GetCell(1).pAction);
    ASSERT_NE(buy, nullptr);
    buy->RaisePlainEvent(7);
    ASSERT_NE(window->GetGoods(), nullptr);
    EXPECT_EQ(window->GetGoods()->nGoodsId, 102);
    EXPECT_EQ(window->GetOrigin(), m_pPanel->GetSourceTag());
    EXPECT_TRUE(window->IsVisible());
    // Buying also selects the cell it was pressed in.
    EXPECT_EQ(m_pPanel->GetCell(1).pSelect->GetCheck(), 1);
    EXPECT_EQ(m_pPanel->GetCell(0).pSelect->GetCheck(), 0);
    // Hiding the panel hands back the buy window it opened.
    m_pPanel->Show(false);
    EXPECT_FALSE(window->IsVisible());

    // "More" opens the mall at the row's catalogue page.
    m_pBed->WriteFile("HUD/DlgMall.xml", logintest::ReadSourceFile("DlgMall.xml"));
    m_pBed->WriteFile("HUD/DlgMall_Hot.xml", logintest::ReadSourceFile("DlgMall_Hot.xml"));
    MallGuiProxy* mall = LoadWorld<MallGuiProxy>("DlgMall.xml");
    ASSERT_NE(mall, nullptr);
    struct MoreCase {
        int8_t main, sub;
        bool opens;
    } cases[] = {{2, 3, true}, {-1, 0, false}, {6, 0, false}, {0, 5, false}};
    // Only 2/3 opens the mall; main types -1 and 6, and sub type 5 under main type 0, must leave
    // it hidden.
    for (const MoreCase& c : cases) {
        // Hidden before each case, or the mall opened by the first would make the later ones look
        // open.
        mall->Show(false);
        m_Data.m_Row.nMallCtlgTypeMain = c.main;
        m_Data.m_Row.nMallCtlgTypeSub = c.sub;
        m_pPanel->GetMoreButton()->RaisePlainEvent(107);
        EXPECT_EQ(mall->IsVisible(), c.opens) << int(c.main) << "/" << int(c.sub);
        if (c.opens) {
            EXPECT_EQ(mall->GetMainType(), c.main);
            EXPECT_EQ(mall->GetSubType(), c.sub);
        }
    }
    // The mall's hot panel has a query of its own, which TearDown does not stop.
    mall->GetHotPanel()->StopQuery();
}

TEST_F(DlgDirectMallTest, FailedQueriesAreRetriedSixTimesOverTheLife)
{
    // An empty body counts as a failure even with status 200.
    HttpFixtureServer server([](const std::string&) { return FixtureReply(200, ""); });
    m_Sales.m_Url = server.Url("");
    m_pPanel->Refresh();
    // Between two tries no query runs, so the loop also watches the retry count. It gives up after
    // 800 rounds of 5 ms.
    for (int i = 0; i < 800 && (m_pPanel->IsQueryRunning() || m_pPanel->GetRetries() < 6); ++i) {
        m_pPanel->PollQuery();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    WaitForQuery();
    EXPECT_EQ(m_pPanel->GetRetries(), 6);
    // The first query and its six retries make seven requests.
    EXPECT_EQ(server.Requests().size(), 7u);
    EXPECT_FALSE(m_pPanel->IsVisible());
}

TEST_F(DlgDirectMallTest, APanelDestroyedMidQueryStopsItsWorker)
{
    // The reply is held back for 3000 ms, long enough to remove the panel while its worker waits.
    HttpFixtureServer server([](const std::string&) { return FixtureReply(200, "<query/>", "", 3000); });
    m_Sales.m_Url = server.Url("");
    m_pPanel->Refresh();
    EXPECT_TRUE(m_pPanel->IsQueryRunning());
    // Waits up to a second for the request to arrive, so that the removal really falls in
    // mid-query.
    for (int i = 0; i < 200 && server.Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto start = std::chrono::steady_clock::now();
    GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(m_pPanel, true);
    // The panel is gone, and TearDown would otherwise call StopQuery on it.
    m_pPanel = nullptr;
    // Staying under 2900 ms shows that removal did not sit out the delayed reply.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
}

} // namespace
