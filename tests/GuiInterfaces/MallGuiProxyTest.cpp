// The mall window and its hot goods page on their layouts, against the goods
// services on 127.0.0.1: the grid and the navigator a page fills, the page
// buttons, selecting an offer and its detail text, buying and trying on,
// the buy results, the catalogue and sub tabs, the score mode; the hot
// list's page bar, a page turned while a request is pending, a window
// destroyed with a slow reply pending; and the shell's way in through the
// mall service: the 'Z' key, the "PreViewItem" command and the goods cache.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <DataRecords.h>

#include "WorldWindowTestSupport.h"

#include "ConsoleCommands.h"
#include "CurrencyManageSpec.h"
#include "DataTemplate.h"
#include "DlgMallView.h"
#include "GameStatusManage.h"
#include "GuiTextFormats.h"
#include "GuideLabelTargets.h"
#include "GuideSystem.h"
#include "GuideTestSupport.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDPageNavigator.h"
#include "HUDPicture.h"
#include "HUDRadioButton.h"
#include "HUDRichLabel.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HttpFixtureServer.h"
#include "ClientInterfaces.h"
#include "KeyInput.h"
#include "MallBuyGui.h"
#include "MallFittingSpec.h"
#include "MallGuiProxy.h"
#include "MallWindowService.h"
#include "PnlMallHot.h"
#include "SaleAgentSpec.h"
#include "SpecPointers.h"

namespace {

using worldtest::WorldWindowTest;

// Runs the mall window and its hot goods page against a small HTTP server in the same process, so
// queries, worker threads and reply reading all take part. A case sets a reply and shows the mall,
// which sends a catalogue query and a hot list query. DeliverPage waits for the first and posts
// the update message that lets the window take the page; WaitForHot polls the second until it is
// done. Replies are changed under a lock because the server reads them while the test runs.
// TearDown ends the queries before the server they talk to.
constexpr uint32_t kMallProxySword = 6001; // equipment that can be tried on
constexpr uint32_t kMallProxyHerb = 6002;

class CMallProxyData final : public CDataTemplate {
public:
    std::map<uint32_t, ItemTemplate> m_Items;
    std::vector<MallCatalog> m_Catalogs;
    // Filled by the const lookup on demand, so every id has a text that names it.
    mutable std::map<uint32_t, Error> m_Errors;
    const Error* GetErrorTemplate(uint32_t id) const override
    {
        Error& e = m_Errors[id];
        e.iID = id;
        std::snprintf(e.szChinese, sizeof(e.szChinese), "M%u", id);
        return &e;
    }
    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        auto it = m_Items.find(id);
        return it == m_Items.end() ? nullptr : &it->second;
    }
    // Empties the output first, then hands out pointers into m_Catalogs, disabled rows included:
    // leaving those out is the window's task. A row added later may move the vector and make
    // earlier pointers stale, so cases add their rows before choosing a tab.
    void CollectMallCatalogs(uint32_t mainType, RecordList<MallCatalog>& out) const override
    {
        out.clear();
        for (const MallCatalog& row : m_Catalogs)
            if (row.nMainType == mainType)
                out.push_back(&row);
    }
    // The item is zeroed before its fields are set, so name, bind type and judge fee are empty or
    // 0.
    void Add(uint32_t id, uint32_t type, int32_t equipSlot)
    {
        ItemTemplate item;
        std::memset(static_cast<void*>(&item), 0, sizeof(item));
        item.nTemplateId = id;
        item.nItemType = type;
        item.iEquipSlot = equipSlot;
        item.iStackCount = 20;
        m_Items[id] = item;
    }
    void AddCatalog(uint32_t main, uint32_t sub, const char* caption, uint32_t enabled)
    {
        MallCatalog row{};
        row.nMainType = main;
        row.nSubType = sub;
        std::strncpy(row.nSubTypeCaptionStrId, caption, sizeof(row.nSubTypeCaptionStrId) - 1);
        row.bEnable = enabled;
        m_Catalogs.push_back(row);
    }
};

class CMallProxySales final : public CSaleAgentSpec {
public:
    std::string m_Url;
    // The pointer stays good only until m_Url changes; SetUp assigns it once, before the windows
    // are loaded.
    const char* GetUrlAddress() override { return m_Url.c_str(); }
};

class CMallProxyFitting final : public CMallFittingSpec {
public:
    // Holds the template ids in the order they were tried, so a case can check both which item was
    // fitted and that nothing else was.
    std::vector<uint32_t> m_Tried;
    int TryOn(uint32_t templateId) override
    {
        m_Tried.push_back(templateId);
        return 1;
    }
    int ResetFitting() override { return 1; }
};

// The goods services' replies, changed by the cases while the server runs.
struct MallProxyReplies {
    // The request handler and the test change and read these fields from different threads, so
    // both sides take this lock.
    std::mutex lock;
    std::string goods = "<query/>";
    std::string hot = "<query/>";
    // Applied to hot list replies only; catalogue replies are not delayed.
    int hotDelayMs = 0;
};

// Makes rows with consecutive ids, each a herb for 100 gold: first 101 and count 2 give the offers
// 101 and 102, named G101 and G102. The extra attributes go into every row.
std::string MallProxyRows(int first, int count, const char* extra = "")
{
    std::string rows;
    for (int i = 0; i < count; ++i)
        rows += "<row goods_id=\"" + std::to_string(first + i) + "\" template_oid=\"" +
                std::to_string(kMallProxyHerb) + "\" coin_type=\"1\" price=\"100\" goods_name=\"G" +
                std::to_string(first + i) + "\" " + extra + "/>";
    return rows;
}

class MallGuiProxyTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        for (const char* layout :
             {"DlgMall.xml", "DlgMall_Hot.xml", "DlgMall_Buy.xml", "DlgMallView.xml", "DlgConsumptionGuide.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        // Type 1 in slot 3 can be tried on, the herb's type 2 cannot, so the try buttons of a page
        // differ by item.
        m_Data.Add(kMallProxySword, 1, 3);
        m_Data.Add(kMallProxyHerb, 2, 0);
        g_pDataTemplate = &m_Data;
        // The quest texts are written for a player.
        m_Objects.m_bHasPlayer = true;
        g_pServerObjectMgr = &m_Objects;
        g_pCurrencyManageSpec = &m_Purse;
        g_pMallFittingSpec = &m_Fitting;
        g_pSaleAgentSpec = &m_Sales;
        // Requests for the sort page get the hot list reply, everything else the goods reply. The
        // handler uses members of the fixture, so the server has to stop before they go.
        m_pServer = std::make_unique<HttpFixtureServer>([this](const std::string& request) {
            std::lock_guard<std::mutex> hold(m_Replies.lock);
            if (request.find("/goodsshopsort.php") != std::string::npos)
                return FixtureReply(200, m_Replies.hot, "", m_Replies.hotDelayMs);
            return FixtureReply(200, m_Replies.goods);
        });
        // Only the running server can tell its address, so this comes after its creation, and the
        // message that announces the address to the mall comes after both.
        m_Sales.m_Url = m_pServer->Url("");
        m_pBuy = LoadWorld<MallBuyGui>("DlgMall_Buy.xml");
        m_pView = LoadWorld<DlgMallView>("DlgMallView.xml");
        // The hot page has no load call of its own: the mall window brings it in from
        // DlgMall_Hot.xml.
        m_pMall = LoadWorld<MallGuiProxy>("DlgMall.xml");
        ASSERT_NE(m_pMall, nullptr);
        ASSERT_NE(m_pBuy, nullptr);
        ASSERT_NE(m_pView, nullptr);
        Notify(INLMSG_S2C_NOTIFY_URL);
        ClearSent();
    }
    void TearDown() override
    {
        // Null when a case has already destroyed the window; otherwise the hot page's worker is
        // stopped here. The order below matters: queries end first, then the server, then the
        // globals the windows read.
        if (m_pMall)
            m_pMall->GetHotPanel()->StopQuery();
        CMallQueryManager::ReleaseInstance();
        m_pServer.reset();
        g_pSaleAgentSpec = nullptr;
        g_pMallFittingSpec = nullptr;
        g_pCurrencyManageSpec = nullptr;
        WorldWindowTest::TearDown();
    }
    void SetGoodsReply(const std::string& reply)
    {
        std::lock_guard<std::mutex> hold(m_Replies.lock);
        m_Replies.goods = reply;
    }
    void SetHotReply(const std::string& reply, int delayMs = 0)
    {
        std::lock_guard<std::mutex> hold(m_Replies.lock);
        m_Replies.hot = reply;
        m_Replies.hotDelayMs = delayMs;
    }
    // Waits for the cell the mall shows and hands the window its {7, 277}.
    void DeliverPage()
    {
        CMallQueryCell& cell =
            CMallQueryManager::GetInstance()->GetCell(m_pMall->GetMainType(), m_pMall->GetSubType());
        // Gives the worker up to 500 x 10 ms, five seconds. The wait only watches the cell; the
        // window learns of the page through the message below.
        for (int i = 0; i < 500 && cell.GetRunning() != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(cell.GetRunning(), 0u);
        const bool succeeded = cell.GetSucceeded();
        // The message carries one bit, whether the query succeeded, so failed replies reach the
        // window the same way. A failed ASSERT above leaves just this helper, and the calling case
        // goes on.
        Notify(INLMSG_S2C_MALL_UPDATE, [succeeded](IMessageWriter& w) { w.WriteBits(succeeded ? 1 : 0, 1); });
    }
    void WaitForHot()
    {
        PnlMallHot* hot = m_pMall->GetHotPanel();
        for (int i = 0; i < 500 && hot->IsQueryRunning(); ++i) {
            // The reply is taken over by polling on the test's own thread, so waiting without this
            // call would never see the query end.
            hot->PollQuery();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_FALSE(hot->IsQueryRunning());
    }
    // The last goods query's page, as the service was asked.
    std::string LastGoodsRequest() const
    {
        std::string last;
        for (const std::string& request : m_pServer->Requests())
            if (request.find("/goodsshopquery.php") != std::string::npos)
                last = request.substr(0, request.find(' ', 4));
        return last;
    }
    // The reply has to be in place before Show, because showing the mall sends the query at once.
    void ShowMallWithPage(const std::string& reply)
    {
        SetGoodsReply(reply);
        m_pMall->Show(true);
        DeliverPage();
        WaitForHot();
    }
    void BuyResult(uint32_t code, uint32_t goodsId, uint32_t amount)
    {
        // Three 32-bit fields in the order the window reads them: result code, goods id and the
        // amount left.
        Notify(INLMSG_S2C_GOODS_BUY_RESULT, [=](IMessageWriter& w) {
            w.WriteBits(code, 32);
            w.WriteBits(goodsId, 32);
            w.WriteBits(amount, 32);
        });
    }
    std::vector<std::string> Messages()
    {
        std::vector<std::string> shown;
        for (const CRecordedMessage& m : m_pBed->Engine().GetRecordedMessages()) {
            if (m.GetGroup() != 7 || m.GetEventId() != uint32_t(INLMSG_SYSTEM_BULLETIN_NOTIFY))
                continue;
            const std::string bytes(m.m_Data.begin(), m.m_Data.end());
            // The first 20 bytes are skipped, so a byte among the leading fields cannot be
            // mistaken for the 'M' that starts the text.
            const size_t at = bytes.find('M', 20);
            if (at != std::string::npos)
                shown.push_back(bytes.substr(at, bytes.find('\0', at) - at));
        }
        return shown;
    }
    // The GUI control reports sent: flag (64 bits, here below 2^32) and state.
    std::vector<uint32_t> GuiControls() const
    {
        std::vector<uint32_t> reports;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
            logintest::CFields read(m);
            // Steps over the word in front of the message id.
            read.U32();
            if (read.U32() != uint32_t(INLMSG_C2D_REQUEST_GUICONTROL))
                continue;
            const uint32_t low = read.U32();
            // The flag takes two words. The upper one must be zero for the flags used here, so
            // only the lower one is kept, followed by the 8-bit state. Each report thus adds two
            // entries to the list.
            EXPECT_EQ(read.U32(), 0u);
            reports.push_back(low);
            reports.push_back(uint32_t(read.Bits(8)));
        }
        return reports;
    }
    // Hands the mouse-up straight to the button, without the window manager's search for the
    // window under the mouse, so it works wherever the tab lies.
    static void CheckRadio(CHUDRadioButton* radio)
    {
        CHUDMouseMessage up(0, HUD_POSITION(1, 1));
        radio->OnLButtonUp(&up);
    }

    CMallProxyData m_Data;
    CCurrencyManageSpec m_Purse;
    CMallProxyFitting m_Fitting;
    CMallProxySales m_Sales;
    MallProxyReplies m_Replies;
    // Declared after the replies and therefore destroyed before them, should it still be running
    // then.
    std::unique_ptr<HttpFixtureServer> m_pServer;
    MallBuyGui* m_pBuy = nullptr;
    DlgMallView* m_pView = nullptr;
    MallGuiProxy* m_pMall = nullptr;
};

// Takes one control out of a layout, loads the whole mall and expects null with exactly one line
// naming the member. Numbers in control names become indexes, so "BtnTry07" is reported as
// m_aGoods[7].
TEST_F(MallGuiProxyTest, EachControlOfTheLayoutsIsRequired)
{
    const struct {
        const char* layout;
        const char* control;
        const char* logged;
    } cases[] = {
        {"DlgMall.xml", "DlgMall_Ngr", "Load Control Failed m_pNgr, File GuiInterfaces\\MallGuiProxy"},
        {"DlgMall.xml", "DlgMall_RadSub3", "Load Control Failed m_pRadSubType[3], File GuiInterfaces\\MallGuiProxy"},
        {"DlgMall.xml", "DlgMall_BtnTry07",
         "Load Control Failed m_aGoods[7].m_pBtnTry, File GuiInterfaces\\MallGuiProxy"},
        {"DlgMall.xml", "DlgMall_LblGoodsPrice",
         "Load Control Failed m_SelGoods.m_pLblPrice, File GuiInterfaces\\MallGuiProxy"},
        {"DlgMall.xml", "DlgMall_Lbl_Score", "Load Control Failed m_pLblScore, File GuiInterfaces\\MallGuiProxy"},
        {"DlgMall_Hot.xml", "DlgMall_Hot_FrmPageCover",
         "Load Control Failed m_pFrmPageCover, File GuiInterfaces\\PnlMallHot"},
        {"DlgMall_Hot.xml", "DlgMall_Hot_BtnBuy04",
         "Load Control Failed m_aGoods[4].m_pBtnBuy, File GuiInterfaces\\PnlMallHot"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        m_pBed->WriteFile(std::string("HUD/") + c.layout, LayoutWithout(c.layout, c.control));
        m_pBed->Engine().ClearConsoleLines();
        // Loads the mall's layout even when the hot page's is the broken one, because the page is
        // built as part of the mall.
        EXPECT_EQ(LoadWorld<MallGuiProxy>("DlgMall.xml"), nullptr);
        size_t found = 0, hot = 0;
        for (const std::string& line : m_pBed->Engine().GetConsoleLines()) {
            found += line.find(c.logged) != std::string::npos;
            hot += line.find("Load Control Failed m_pPnlHotItem, File GuiInterfaces\\MallGuiProxy") !=
                   std::string::npos;
        }
        EXPECT_EQ(found, 1u);
        // A hot page that fails fails the window with its own line.
        EXPECT_EQ(hot, std::string(c.layout) == "DlgMall_Hot.xml" ? 1u : 0u);
        // Puts the full layout back; otherwise later rows would lack two controls and could fail
        // for the wrong one.
        m_pBed->WriteFile(std::string("HUD/") + c.layout, logintest::ReadSourceFile(c.layout));
    }
}

TEST_F(MallGuiProxyTest, APageFillsTheGridAndTheNavigatorAndThePageButtonsStopAtTheEnd)
{
    // 25 goods at 10 per page make three pages, numbered from 0 in the query and the navigator.
    // The label counts from 1, so page 0 is shown as "1".
    ShowMallWithPage("<query page=\"0\" limit=\"10\" amount=\"25\">" + MallProxyRows(101, 10) + "</query>");
    // The query names the main type in gt, the sub type in bt and the page in p.
    EXPECT_EQ(LastGoodsRequest(), "GET /goodsshopquery.php?gt=0&bt=0&p=0");
    for (int i = 0; i < MallGuiProxy::kGridEntries; ++i)
        EXPECT_EQ(m_pMall->GetEntry(i).nGoodsId, 101 + i);
    EXPECT_EQ(m_pMall->GetEntry(3).pName->GetCaption(), u"G104");
    EXPECT_TRUE(m_pMall->GetEntry(3).pAction->IsEnable());
    EXPECT_EQ(m_pMall->GetNavigator()->GetPageCount(), 3);
    EXPECT_EQ(m_pMall->GetNavigator()->GetCurPage(), 0);
    EXPECT_EQ(m_pMall->GetPageLabel()->GetCaption(), u"1");

    const struct {
        const char* label;
        int32_t page;
        const char* asked;
    } steps[] = {{"1", 1, "GET /goodsshopquery.php?gt=0&bt=0&p=1"},
                 {"2", 2, "GET /goodsshopquery.php?gt=0&bt=0&p=2"},
                 {"2", 2, nullptr}}; // (2 + 1) x 10 is not below 25
    for (const auto& s : steps) {
        SetGoodsReply("<query page=\"" + std::to_string(s.page) + "\" limit=\"10\" amount=\"25\">" +
                      MallProxyRows(200 + s.page, 1) + "</query>");
        // Counted before the click, so the last step can show that no request was added.
        const size_t asked = m_pServer->Requests().size();
        m_pMall->GetPageDownButton()->Click();
        EXPECT_EQ(m_pMall->GetPage(), s.page);
        if (!s.asked) {
            // A wrongly sent request would need a moment to arrive, so the count is compared only
            // after a short wait.
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            EXPECT_EQ(m_pServer->Requests().size(), asked);
            continue;
        }
        // The grid is emptied at once.
        EXPECT_EQ(m_pMall->GetEntry(0).nGoodsId, 0);
        DeliverPage();
        EXPECT_EQ(LastGoodsRequest(), s.asked);
        // Each page answers with one row of its own id, 201 for page 1 and 202 for page 2, so an
        // old page cannot pass for the new one.
        EXPECT_EQ(m_pMall->GetEntry(0).nGoodsId, 200 + s.page);
        EXPECT_EQ(m_pMall->GetNavigator()->GetCurPage(), s.page);
    }
    EXPECT_EQ(m_pMall->GetPageLabel()->GetCaption(), u"3");

    // A failed query keeps the grid and leaves one page.
    SetGoodsReply("");
    m_pMall->GetPageUpButton()->Click();
    EXPECT_EQ(m_pMall->GetPage(), 1);
    // Page and label follow the click at once, before any reply has come in.
    EXPECT_EQ(m_pMall->GetPageLabel()->GetCaption(), u"2");
    DeliverPage();
    EXPECT_EQ(m_pMall->GetNavigator()->GetPageCount(), 1);
    EXPECT_EQ(m_pMall->GetNavigator()->GetCurPage(), 0);
}

TEST_F(MallGuiProxyTest, TwentyGoodsHaveNoThirdPageAndTheFirstPageHasNoPrevious)
{
    // 20 goods fill exactly two pages. From page 0 the next is allowed, as 1 x 10 is below 20;
    // from page 1 it is not, as 2 x 10 equals 20.
    ShowMallWithPage("<query page=\"0\" limit=\"10\" amount=\"20\">" + MallProxyRows(1, 10) + "</query>");
    const size_t asked = m_pServer->Requests().size();
    m_pMall->GetPageUpButton()->Click();
    EXPECT_EQ(m_pMall->GetPage(), 0);
    m_pMall->GetPageDownButton()->Click();
    EXPECT_EQ(m_pMall->GetPage(), 1);
    DeliverPage();
    m_pMall->GetPageDownButton()->Click();
    EXPECT_EQ(m_pMall->GetPage(), 1);
    // Of the three clicks only the middle one may send a query: the first stands at the front, the
    // last at the end.
    EXPECT_EQ(m_pServer->Requests().size(), asked + 1);
}

TEST_F(MallGuiProxyTest, SelectingAnOfferFillsTheDetailAreaAsText)
{
    // Item 2 and 4 of the offer are set; its description tries to be markup.
    ShowMallWithPage(
        "<query page=\"0\" limit=\"10\" amount=\"2\"><row goods_id=\"7\" template_oid=\"6001\" coin_type=\"1\" "
        "price=\"100\" is_discount=\"1\" discount_price=\"29\" preview_item_id=\"6001\" goods_name=\"Blade\" "
        "goods_desc=\"&lt;Link id=&quot;x&quot;&gt;A&lt;/Link&gt; &amp; b\" item2_oid=\"6002\" item2_stack=\"3\" "
        "item4_oid=\"6001\" item4_stack=\"1\"/>" +
        MallProxyRows(8, 1) + "</query>");
    const MallGoodsCell& entry = m_pMall->GetEntry(0);
    EXPECT_TRUE(entry.pPreview->IsVisible());
    EXPECT_FALSE(m_pMall->GetEntry(1).pPreview->IsVisible());
    EXPECT_EQ(m_pMall->GetSelectedGoodsId(), 0);

    // A slot event is enough to select the offer. It also checks the entry's radio button, so both
    // ways of selecting end in the same state.
    entry.pSlot->RaisePlainEvent(7);
    EXPECT_EQ(m_pMall->GetSelectedGoodsId(), 7);
    EXPECT_EQ(entry.pSelect->GetCheck(), 1);
    EXPECT_EQ(m_pMall->GetSelectedEntry().pName->GetCaption(), u"Blade");
    const std::u16string gold = GetCurrencyName(1);
    EXPECT_EQ(m_pMall->GetOriginalPriceLabel()->GetCaption(),
              GetHUDString("IDS_DLG_MALL_LBLORIGINALLYPRICE") + FormatMoney(100, false, 0) + gold);
    // The discount of 29 on 100 gives 28, not 29. In binary floating point 100 x 0.29 comes out
    // just below 29, and cutting off the fraction leaves 28. Whole-number arithmetic would give 29
    // and fail here.
    EXPECT_EQ(m_pMall->GetCurrentPriceLabel()->GetCaption(),
              GetHUDString("IDS_DLG_MALL_LBLNONCEPRICE") + FormatMoney(28, false, 0) + gold);

    // Title, description, contents title, then one icon paragraph per item.
    MallGoods offer{};
    ASSERT_TRUE(CMallQueryManager::GetInstance()->GetCell(0, 0).FindGoods(7, offer));
    const std::string markup = MallGuiProxy::BuildGoodsInfo(offer);
    // The description contains a Link tag as plain text. Had it been copied unescaped, it would
    // turn into a live link in the detail area, so only the escaped form may appear.
    EXPECT_EQ(markup.find("<Link"), std::string::npos);
    EXPECT_NE(markup.find("&lt;Link id=&quot;x&quot;&gt;A&lt;/Link&gt; &amp; b"), std::string::npos);
    // Icon ids are the positions of the items counted from 0: item2 has id 1 and item4 has id 3.
    // The empty places between them are skipped but keep their numbers.
    EXPECT_NE(markup.find("<Icon id=\"1\" type=\"2\" item=\"6002\""), std::string::npos) << markup;
    EXPECT_NE(markup.find("<Icon id=\"3\" type=\"2\" item=\"6001\""), std::string::npos) << markup;
    EXPECT_NE(markup.find(" X 3"), std::string::npos);
    // Three fixed paragraphs and one for each of the two items that are set make five. The second
    // offer has no items and gets only two, without a contents title.
    EXPECT_EQ(m_pMall->GetDetailText()->GetParagraphs().size(), 5u);

    // An offer without discount leaves both price labels empty.
    m_pMall->GetEntry(1).pSelect->RaisePlainEvent(109);
    EXPECT_EQ(m_pMall->GetSelectedGoodsId(), 8);
    EXPECT_TRUE(m_pMall->GetOriginalPriceLabel()->GetCaption().empty());
    EXPECT_EQ(m_pMall->GetDetailText()->GetParagraphs().size(), 2u);
    // The guide system finds the entry's controls by kind.
    EXPECT_EQ(m_pMall->FindGoodsControl(7, "TRY"), entry.pPreview);
    EXPECT_EQ(m_pMall->FindGoodsControl(7, "buy"), entry.pAction);
    EXPECT_EQ(m_pMall->FindGoodsControl(7, "Slot"), entry.pSlot);
    EXPECT_EQ(m_pMall->FindGoodsControl(7, "frame"), entry.pSelect);
    EXPECT_EQ(m_pMall->FindGoodsControl(7, "name"), nullptr);
    EXPECT_EQ(m_pMall->FindGoodsControl(9, "buy"), nullptr);

    // Buying opens the buy dialog from the mall; trying on fits the preview.
    static_cast<CHUDButton*>(entry.pAction)->Click();
    ASSERT_NE(m_pBuy->GetGoods(), nullptr);
    // The dialog gets the offer of the entry whose button was clicked, with origin 0 for the
    // mall's grid.
    EXPECT_EQ(m_pBuy->GetGoods()->nGoodsId, 7);
    EXPECT_EQ(m_pBuy->GetOrigin(), 0);
    EXPECT_TRUE(m_pBuy->IsVisible());
    static_cast<CHUDButton*>(entry.pPreview)->Click();
    // What is tried on is the offer's preview item, here the sword.
    EXPECT_EQ(m_Fitting.m_Tried, std::vector<uint32_t>{kMallProxySword});
    EXPECT_TRUE(m_pView->IsVisible());
    // Hiding the mall hides both.
    m_pMall->Show(false);
    EXPECT_FALSE(m_pBuy->IsVisible());
    EXPECT_FALSE(m_pView->IsVisible());
}

TEST_F(MallGuiProxyTest, GuideLabelsFindACellsPartByItsGoodsId)
{
    // Two offers, 7 and 8, leave the other eight cells of the grid empty with goods id 0.
    ShowMallWithPage("<query page=\"0\" limit=\"10\" amount=\"2\">" + MallProxyRows(7, 2) + "</query>");
    const MallGoodsCell& cell = m_pMall->GetEntry(1);
    ASSERT_EQ(cell.nGoodsId, 8);
    // A label text is a kind and a goods id joined by "&". "buy&0" must find nothing although the
    // empty cells hold 0, and a text that lacks either half finds nothing.
    const struct {
        const char* text;
        CHUDWindow* control;
    } cases[] = {
        {"buy&8", cell.pAction}, {"BUY&8", cell.pAction},  {"Try&8", cell.pPreview},
        {"slot&8", cell.pSlot},  {"frame&8", cell.pSelect}, {"FRAME&8", cell.pSelect},
        {"name&8", nullptr},     {"buy&9", nullptr},        {"buy&0", nullptr},
        {"buy", nullptr},        {"&8", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FindMallControl(c.text), c.control);
        // A label points at the centre of the part while it is visible (the
        // herb cannot be tried on: its try button is hidden).
        const bool shown = c.control && c.control->IsVisible();
        EXPECT_EQ(guidetest::TargetOf(18, c.text), shown ? guidetest::CentreOf(c.control) : guidetest::NoTarget());
    }
    EXPECT_FALSE(cell.pPreview->IsVisible());
    m_pMall->Show(false);
    // The control still exists, but a part in a hidden window is no target to point at.
    EXPECT_EQ(guidetest::TargetOf(18, "frame&8"), guidetest::NoTarget());
}

TEST_F(MallGuiProxyTest, BuyResultsUpdateTheAmountAndShowTheirMessage)
{
    ShowMallWithPage("<query page=\"0\" limit=\"10\" amount=\"3\">" + MallProxyRows(31, 3, "limit_max=\"5\"") +
                     "</query>");
    // Entry 1 holds offer 32, the one that the last row of the table updates.
    m_pMall->GetEntry(1).pSlot->RaisePlainEvent(7);
    // Several codes share a text: 5, 12 and 14 give M3942, 9 and 10 give M3937. Codes 15 and 17
    // show nothing. Goods id 0 matches no offer, so those rows test the message alone.
    const struct {
        uint32_t code, goodsId;
        const char* message;
    } cases[] = {{6, 0, "M3934"},  {5, 0, "M3942"},  {12, 0, "M3942"}, {14, 0, "M3942"}, {7, 0, "M3935"},
                 {8, 0, "M3936"},  {9, 0, "M3937"},  {10, 0, "M3937"}, {11, 0, "M3939"}, {13, 0, "M3941"},
                 {15, 0, nullptr}, {17, 0, nullptr}, {6, 32, "M3934"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Empties the record, so the list compared below holds only what this result caused.
        ClearSent();
        BuyResult(c.code, c.goodsId, 4);
        EXPECT_EQ(Messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>());
    }
    MallGoods offer{};
    ASSERT_TRUE(CMallQueryManager::GetInstance()->GetCell(0, 0).FindGoods(32, offer));
    // Only the last row named an offer, 32, so its amount becomes 4 while offer 31 keeps 0,
    // although each result carried an amount of 4.
    EXPECT_EQ(offer.nCurAmount, 4);
    ASSERT_TRUE(CMallQueryManager::GetInstance()->GetCell(0, 0).FindGoods(31, offer));
    EXPECT_EQ(offer.nCurAmount, 0);
    // The selection and the grid entry outlive the update; a purchase must not move the player off
    // the offer.
    EXPECT_EQ(m_pMall->GetSelectedGoodsId(), 32);
    EXPECT_EQ(m_pMall->GetEntry(1).nGoodsId, 32);
}

TEST_F(MallGuiProxyTest, TabsChooseTheCellAndTheScoreCatalogueShowsTheScore)
{
    // Four rows for main type 5, chosen for their differences: 0 and 3 are enabled, 2 is disabled,
    // and 9 lies beyond the five sub tabs. Only tabs 0 and 3 may appear, with tab 3 named after
    // its row.
    m_Data.AddCatalog(5, 0, "Daily", 1);
    m_Data.AddCatalog(5, 2, "Weekly", 0);
    m_Data.AddCatalog(5, 3, "Rare", 1);
    m_Data.AddCatalog(5, 9, "Beyond", 1);
    ShowMallWithPage("<query/>");
    EXPECT_FALSE(m_pMall->GetScorePicture()->IsVisible());
    EXPECT_TRUE(m_pMall->GetOriginalPriceLabel()->IsVisible());

    // Main type 5 is the score catalogue: the score picture and label take the place of the two
    // price labels, until another catalogue is chosen.
    CheckRadio(m_pMall->GetCatalogTab(5));
    EXPECT_EQ(m_pMall->GetMainType(), 5);
    EXPECT_EQ(m_pMall->GetSubType(), 0);
    EXPECT_TRUE(m_pMall->GetScorePicture()->IsVisible());
    EXPECT_TRUE(m_pMall->GetScoreLabel()->IsVisible());
    EXPECT_FALSE(m_pMall->GetOriginalPriceLabel()->IsVisible());
    EXPECT_FALSE(m_pMall->GetCurrentPriceLabel()->IsVisible());
    const bool shown[] = {true, false, false, true, false};
    for (int i = 0; i < MallGuiProxy::kSubTypes; ++i)
        EXPECT_EQ(m_pMall->GetSubTab(i)->IsVisible(), shown[i]) << i;
    EXPECT_EQ(m_pMall->GetSubTab(3)->GetCaption(), u"Rare");
    // Each query is finished before the next tab is chosen, so the last request seen belongs to
    // the tab just clicked.
    DeliverPage();
    EXPECT_EQ(LastGoodsRequest(), "GET /goodsshopquery.php?gt=5&bt=0&p=0");

    CheckRadio(m_pMall->GetSubTab(3));
    EXPECT_EQ(m_pMall->GetSubType(), 3);
    DeliverPage();
    // A new sub type starts again at page 0.
    EXPECT_EQ(LastGoodsRequest(), "GET /goodsshopquery.php?gt=5&bt=3&p=0");

    CheckRadio(m_pMall->GetCatalogTab(1));
    EXPECT_FALSE(m_pMall->GetScorePicture()->IsVisible());
    EXPECT_TRUE(m_pMall->GetOriginalPriceLabel()->IsVisible());
    DeliverPage();

    // Opening at a catalogue page of the shown mall queries it; leaving the
    // world returns to the first tabs.
    m_pMall->OpenCatalog(2, 4);
    EXPECT_EQ(m_pMall->GetSubTab(4)->GetCheck(), 1);
    DeliverPage();
    EXPECT_EQ(LastGoodsRequest(), "GET /goodsshopquery.php?gt=2&bt=4&p=0");
    // Logging out resets the types as well as the checks, so tabs and query cannot disagree when
    // the mall is opened again.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_EQ(m_pMall->GetMainType(), 0);
    EXPECT_EQ(m_pMall->GetSubType(), 0);
    EXPECT_EQ(m_pMall->GetCatalogTab(0)->GetCheck(), 1);
    EXPECT_EQ(m_pMall->GetSubTab(0)->GetCheck(), 1);
}

TEST_F(MallGuiProxyTest, ShowingAndHidingReportTheMall)
{
    // The bar has to be there before the mall is shown, since showing and hiding set the check on
    // its mall button.
    ASSERT_NE(LoadShortcutBar(), nullptr);
    // Set before showing: the balances are filled in when the mall opens. The silver changed later
    // needs the currency message to reach its label.
    m_Purse.m_Currency.nGold = 12345;
    ClearSent();
    ShowMallWithPage("<query/>");
    EXPECT_TRUE(FuncButtonChecked(PanelShortcutFunc::ST_MALL));
    EXPECT_EQ(m_pMall->GetBalanceLabel(CURRENCY_GOLD)->GetCaption(), FormatMoney(12345, false, 0));
    m_Purse.m_Currency.nSilver = 77;
    Notify(INLMSG_CURRENCY_NOTIFY);
    EXPECT_EQ(m_pMall->GetBalanceLabel(CURRENCY_SILVER)->GetCaption(), FormatMoney(77, false, 0));
    // One report with flag 1024 and state 1 for showing, one with state 2 for hiding. Anything
    // sent twice would lengthen the list and fail.
    EXPECT_EQ(GuiControls(), (std::vector<uint32_t>{1024, 1}));
    ClearSent();
    m_pMall->Show(false);
    EXPECT_FALSE(FuncButtonChecked(PanelShortcutFunc::ST_MALL));
    EXPECT_EQ(GuiControls(), (std::vector<uint32_t>{1024, 2}));
}

TEST_F(MallGuiProxyTest, TheHotListShowsFiveOffersAndItsPageBar)
{
    // The reply has seven rows but the page has five entries, so offers 56 and 57 are not shown.
    // The page count comes from the amount: 12 at 5 per page make 3.
    SetHotReply("<query page=\"0\" limit=\"5\" amount=\"12\">" + MallProxyRows(51, 7) + "</query>");
    ShowMallWithPage("<query/>");
    PnlMallHot* hot = m_pMall->GetHotPanel();
    EXPECT_EQ(hot->GetUrl(), m_pServer->Url("/goodsshopsort.php?p=0"));
    for (int i = 0; i < PnlMallHot::kEntries; ++i)
        EXPECT_EQ(hot->GetEntry(i).nGoodsId, 51 + i);
    EXPECT_EQ(hot->GetPageLabel()->GetCaption(), u"1/3");
    EXPECT_TRUE(hot->GetNextButton()->IsEnable());
    EXPECT_FALSE(hot->GetPreviousButton()->IsEnable());

    // Selecting a hot offer shows it in the mall and unchecks the grid.
    hot->GetEntry(2).pSlot->RaisePlainEvent(7);
    // The mall and its hot page share one selected offer, so an id that is not in the grid can be
    // selected.
    EXPECT_EQ(m_pMall->GetSelectedGoodsId(), 53);
    EXPECT_EQ(hot->GetEntry(2).pSelect->GetCheck(), 1);
    hot->GetEntry(2).pAction->RaisePlainEvent(7);
    ASSERT_NE(m_pBuy->GetGoods(), nullptr);
    EXPECT_EQ(m_pBuy->GetGoods()->nGoodsId, 53);
    // A buy result updates the shown amount and the selected offer.
    BuyResult(6, 53, 9);
    // The result updates the page's own list, where offer 53 is at position 2.
    EXPECT_EQ(hot->GetGoods()[2].nCurAmount, 9);

    // The reply says page 2 although the click asks for page 1. The label then reads "3/3", so it
    // follows the reply and not the click.
    SetHotReply("<query page=\"2\" limit=\"5\" amount=\"12\">" + MallProxyRows(61, 2) + "</query>");
    hot->GetNextButton()->Click();
    EXPECT_EQ(hot->GetEntry(0).nGoodsId, 0);
    // Next is disabled as soon as it is clicked and stays so while the query runs, which keeps a
    // second click from asking again.
    EXPECT_FALSE(hot->GetNextButton()->IsEnable());
    WaitForHot();
    EXPECT_EQ(hot->GetPageLabel()->GetCaption(), u"3/3");
    EXPECT_FALSE(hot->GetNextButton()->IsEnable());
    EXPECT_TRUE(hot->GetPreviousButton()->IsEnable());

    // With no offers at all the label reads "0/0" rather than "1/0", and neither button may be
    // used.
    SetHotReply("<query page=\"0\" limit=\"5\" amount=\"0\"/>");
    hot->Refresh();
    WaitForHot();
    EXPECT_EQ(hot->GetPageLabel()->GetCaption(), u"0/0");
    EXPECT_FALSE(hot->GetNextButton()->IsEnable());
    EXPECT_FALSE(hot->GetPreviousButton()->IsEnable());
}

TEST_F(MallGuiProxyTest, APageTurnedWhileTheHotListIsPendingShowsThePendingPage)
{
    // The reply is held back by 200 ms, so the query is still running when the buttons are used.
    // ShowMallWithPage would wait for it, so the mall is shown directly.
    SetHotReply("<query page=\"0\" limit=\"5\" amount=\"12\">" + MallProxyRows(51, 5) + "</query>", 200);
    SetGoodsReply("<query/>");
    m_pMall->Show(true);
    PnlMallHot* hot = m_pMall->GetHotPanel();
    ASSERT_TRUE(hot->IsQueryRunning());
    // Raised as an event rather than clicked, because the page's buttons are not there to be
    // clicked while a query runs.
    hot->GetPreviousButton()->RaisePlainEvent(107); // page 0: nothing
    EXPECT_EQ(hot->GetPage(), 0);
    hot->GetNextButton()->RaisePlainEvent(107);
    EXPECT_EQ(hot->GetPage(), 1);
    // The page and the address have moved on to 1, but the request under way was made for page 0.
    // Its reply is shown as "1/3", and the count at the end proves that no second request went
    // out.
    EXPECT_EQ(hot->GetUrl(), m_pServer->Url("/goodsshopsort.php?p=1"));
    WaitForHot();
    EXPECT_EQ(hot->GetPageLabel()->GetCaption(), u"1/3");
    EXPECT_EQ(hot->GetEntry(0).nGoodsId, 51);
    size_t sorts = 0;
    for (const std::string& request : m_pServer->Requests())
        sorts += request.find("/goodsshopsort.php") != std::string::npos;
    EXPECT_EQ(sorts, 1u);
    // The catalogue query sent by Show is still open and is finished here.
    DeliverPage();
}

TEST_F(MallGuiProxyTest, ClosingWithSlowRepliesPendingJoinsTheWorkers)
{
    // A reply this slow lets the test tell an aborted request from one that was waited for.
    SetHotReply("<query/>", 3000);
    SetGoodsReply("<query/>");
    m_pMall->Show(true);
    ASSERT_TRUE(m_pMall->GetHotPanel()->IsQueryRunning());
    // Waits up to a second until both requests, catalogue and hot list, have reached the server.
    // Without it the window could be gone before a worker had anything to wait for.
    for (int i = 0; i < 200 && m_pServer->Requests().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto start = std::chrono::steady_clock::now();
    GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(m_pMall, true);
    // The window has been destroyed, and TearDown must not use it to stop the hot page.
    m_pMall = nullptr;
    EXPECT_EQ(g_pMallGuiProxy, nullptr);
    IMallWindowService* saved = GetMallWindowService();
    BindMallWindows();
    // Releases the query manager, which is created anew by CreateGuiProxy below. That second one
    // is released in TearDown.
    GetMallWindowService()->DestroyGuiProxy();
    EXPECT_FALSE(CMallQueryManager::HasInstance());
    GetMallWindowService()->CreateGuiProxy();
    EXPECT_TRUE(CMallQueryManager::HasInstance());
    SetMallWindowService(saved);
    // The hot reply takes 3000 ms. Finishing in less than 2900 means that closing broke off the
    // request instead of sitting it out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
}

TEST_F(MallGuiProxyTest, TheShellReachesTheMallThroughItsService)
{
    // Binding replaces the service for the whole process, so the former one is kept and put back
    // at the end for the tests that follow.
    IMallWindowService* saved = GetMallWindowService();
    BindMallWindows();
    ASSERT_NE(GetMallWindowService(), nullptr);
    EXPECT_EQ(GetMallWindowService()->GetMallWindow(), m_pMall);
    // In the world, 'Z' toggles the real mall.
    m_Status.SetStatus(CGameStatusManage::kStatusInWorld);
    EXPECT_TRUE(RunHotkey(false, 'Z'));
    EXPECT_TRUE(m_pMall->IsVisible());
    EXPECT_TRUE(RunHotkey(false, 'Z'));
    EXPECT_FALSE(m_pMall->IsVisible());
    // The console's try-on command shows the item in the try-on view; a
    // command without the item does nothing.
    ILTClient* savedClient = g_pILTClient;
    // Commands are registered with the client this pointer names, so it has to name the test bed's
    // engine before they are registered.
    g_pILTClient = m_pBed->Engine().GetClient();
    RegisterConsoleCommands();
    EXPECT_EQ(g_pILTClient->RunConsoleCommand("PreViewItem"), LT_OK);
    // The command ran without an error, yet nothing was tried on; only the call with an id below
    // reaches the fitting.
    EXPECT_TRUE(m_Fitting.m_Tried.empty());
    EXPECT_EQ(g_pILTClient->RunConsoleCommand("PreViewItem 6001"), LT_OK);
    EXPECT_EQ(m_Fitting.m_Tried, std::vector<uint32_t>{kMallProxySword});
    EXPECT_TRUE(m_pView->IsVisible());
    // Has to come before the pointer is put back, so that the commands are removed from the client
    // that holds them.
    UnregisterConsoleCommands();
    g_pILTClient = savedClient;
    UnbindMallWindows();
    EXPECT_EQ(GetMallWindowService(), nullptr);
    SetMallWindowService(saved);
}

} // namespace
