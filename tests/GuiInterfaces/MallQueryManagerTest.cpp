// The mall goods query: the row and header readers against a reply worked
// out from the goods service's attributes, the effective price and the page
// count, and the query cache on 127.0.0.1: the address it asks, the
// notification it posts, a failure that keeps the goods, the refused
// indexes and a shut-down while a slow reply is pending.
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <tinyxml.h>

#include "WorldWindowTestSupport.h"

#include "DeepXml.h"
#include "HttpFixtureServer.h"
#include "InlMsg.h"
#include "MallQueryManager.h"

namespace {

using worldtest::WorldWindowTest;

const char kMallQueryRow[] =
    "<row goods_id=\"11\" template_oid=\"22\" stack=\"3\" life_time_type=\"2\" life_time=\"3600\" price=\"100\" "
    "price_token_num=\"4\" coin_type=\"9\" is_discount=\"7\" discount_price=\"29\" limit_max=\"5\" goods_type=\"1\" "
    "goods_sub_type=\"2\" slot_no=\"3\" goods_state=\"4\" refresh_type=\"5\" refresh_time=\"6\" "
    "is_svr_startup_refresh=\"7\" discount_operate_flag=\"8\" operate_flag=\"9\" cur_amount=\"12\" "
    "last_refresh_time=\"13\" preview_item_id=\"14\" goods_name=\"Herb\" goods_desc=\"Heals\" item1_oid=\"31\" "
    "item1_stack=\"32\" item1_life_time_type=\"33\" item1_life_time=\"34\" item5_oid=\"51\" item5_stack=\"52\" "
    "item5_life_time_type=\"53\" item5_life_time=\"54\"/>";

MallGoods MallQueryReadRow(const std::string& row)
{
    TiXmlDocument document;
    document.Parse(row.c_str(), nullptr, TIXML_ENCODING_UTF8);
    MallGoods goods{};
    ParseMallGoodsRow(document.FirstChildElement("row"), goods);
    return goods;
}

TEST(MallGoodsRowTest, EveryAttributeLandsInItsField)
{
    const MallGoods goods = MallQueryReadRow(kMallQueryRow);
    EXPECT_EQ(goods.nGoodsId, 11);
    EXPECT_EQ(goods.nTemplateId, 22);
    EXPECT_EQ(goods.nStack, 3);
    EXPECT_EQ(goods.nLifeTimeType, 2);
    EXPECT_EQ(goods.nLifeTime, 3600);
    EXPECT_EQ(goods.nPrice, 100);
    EXPECT_EQ(goods.nTokenCount, 4);
    EXPECT_EQ(goods.nCoinType, 9);
    EXPECT_EQ(goods.bDiscount, 1);
    EXPECT_EQ(goods.nDiscount, 29);
    EXPECT_EQ(goods.nLimit, 5);
    const int32_t stored[] = {goods.nGoodsType,         goods.nGoodsSubType, goods.nSlotNo,     goods.nGoodsState,
                              goods.nRefreshType,       goods.nRefreshTime,  goods.nSvrStartupRefresh,
                              goods.nDiscountOperateFlag, goods.nOperateFlag};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(stored[i], i + 1);
    EXPECT_EQ(goods.nCurAmount, 12);
    EXPECT_EQ(goods.nLastRefreshTime, 13);
    EXPECT_EQ(goods.nPreviewItemId, 14);
    EXPECT_STREQ(goods.szName, "Herb");
    EXPECT_STREQ(goods.szDesc, "Heals");
    EXPECT_EQ(goods.aItems[0].nItemId, 31);
    EXPECT_EQ(goods.aItems[0].nStack, 32);
    EXPECT_EQ(goods.aItems[0].nLifeTimeType, 33);
    EXPECT_EQ(goods.aItems[0].nLifeTime, 34);
    EXPECT_EQ(goods.aItems[1].nItemId, 0);
    EXPECT_EQ(goods.aItems[4].nItemId, 51);
    EXPECT_EQ(goods.aItems[4].nLifeTime, 54);
    // The image an item link carries: the template id at byte 40, the
    // limit and the amount where the slot object reads them.
    int32_t word = 0;
    std::memcpy(&word, reinterpret_cast<const uint8_t*>(&goods) + 40, 4);
    EXPECT_EQ(word, 22);
    std::memcpy(&word, reinterpret_cast<const uint8_t*>(&goods) + 24, 4);
    EXPECT_EQ(word, 5);
    std::memcpy(&word, reinterpret_cast<const uint8_t*>(&goods) + 172, 4);
    EXPECT_EQ(word, 12);
}

TEST(MallGoodsRowTest, MissingAndLongTextsStayInTheirFields)
{
    // Without preview_item_id the id is 0.
    EXPECT_EQ(MallQueryReadRow("<row goods_id=\"1\"/>").nPreviewItemId, 0);
    // 200 bytes of name keep their first 127.
    const MallGoods longName = MallQueryReadRow("<row goods_name=\"" + std::string(200, 'n') + "\"/>");
    EXPECT_EQ(std::string(longName.szName), std::string(127, 'n'));
    // A two-byte character across the cut is dropped whole.
    const MallGoods cut = MallQueryReadRow("<row goods_name=\"" + std::string(126, 'a') + "\xC3\xA9\"/>");
    EXPECT_EQ(std::string(cut.szName), std::string(126, 'a'));
    const MallGoods longDesc = MallQueryReadRow("<row goods_desc=\"" + std::string(2000, 'd') + "\"/>");
    EXPECT_EQ(std::strlen(longDesc.szDesc), 1023u);
}

TEST(MallGoodsRowTest, EffectivePriceAndPages)
{
    struct PriceCase {
        int32_t price;
        uint8_t discounted;
        int32_t discount;
        int64_t expected;
    };
    const PriceCase prices[] = {
        {100, 1, 29, 28},      // 0.29 x 100 is 28.999...
        {99, 1, 85, 84},       // 84.15
        {1000, 1, 80, 800},    //
        {100, 0, 50, 100},     // not discounted: the full price
        {-1, 1, 50, 2147483647}, // the price is taken unsigned
    };
    for (const PriceCase& c : prices) {
        MallGoods goods{};
        goods.nPrice = c.price;
        goods.bDiscount = c.discounted;
        goods.nDiscount = c.discount;
        EXPECT_EQ(GetMallGoodsPrice(goods), c.expected) << c.price << " at " << c.discount;
    }
    struct PageCase {
        uint32_t amount;
        uint32_t limit;
        uint32_t pages;
    };
    const PageCase pages[] = {{25, 10, 3}, {20, 10, 2}, {0, 10, 0}, {7, 0, 1}};
    for (const PageCase& c : pages) {
        MallQueryHeader header;
        header.nAmount = c.amount;
        header.nLimit = c.limit;
        EXPECT_EQ(GetMallPageCount(header), c.pages) << c.amount << "/" << c.limit;
    }
}

TEST(MallGoodsParserTest, RepliesAndTheirFailures)
{
    CMallGoodsParser parser;
    MallGoodsReply reply;
    ASSERT_EQ(parser.Parse("<query date=\"20260101\" page=\"2\" limit=\"10\" order=\"price\" count=\"3\" amount=\"25\">"
                           "<row goods_id=\"1\"/><other goods_id=\"9\"/><!-- c --><row goods_id=\"2\"/></query>"
                           "<query amount=\"99\"><row goods_id=\"3\"/></query>",
                           reply),
              1);
    EXPECT_EQ(reply.header.nDate, 20260101u);
    EXPECT_EQ(reply.header.nPage, 2);
    EXPECT_EQ(reply.header.nLimit, 10u);
    EXPECT_EQ(reply.header.strOrder, "price");
    EXPECT_EQ(reply.header.nCount, 3u);
    EXPECT_EQ(reply.header.nAmount, 25u); // only the first "query" is read
    ASSERT_EQ(reply.goods.size(), 2u);
    EXPECT_EQ(reply.goods[0].nGoodsId, 1);
    EXPECT_EQ(reply.goods[1].nGoodsId, 2);
    // Failures leave the reply as it was.
    for (const char* body : {"", "<query", "<list><row goods_id=\"5\"/></list>"}) {
        EXPECT_EQ(parser.Parse(body, reply), 0) << body;
        EXPECT_EQ(reply.goods.size(), 2u);
    }
}

class MallQueryManagerTest : public WorldWindowTest {
protected:
    void TearDown() override
    {
        CMallQueryManager::ReleaseInstance();
        WorldWindowTest::TearDown();
    }
    // Waits until the cell's workers have ended, then delivers nothing: the
    // posted notifications are read back as recorded.
    void WaitForCell(CMallQueryCell& cell)
    {
        for (int i = 0; i < 500 && cell.GetRunning() != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(cell.GetRunning(), 0u);
    }
    // The success bits of the {7, 277} posted since the last clear.
    std::vector<uint32_t> Updates() const
    {
        std::vector<uint32_t> flags;
        for (const CRecordedMessage& m : Sent(EMessageRoute::ToClient, 7)) {
            logintest::CFields read(m);
            read.U32();
            if (read.U32() != uint32_t(INLMSG_S2C_MALL_UPDATE))
                continue;
            EXPECT_EQ(read.Remaining(), 1u);
            flags.push_back(uint32_t(read.Bits(1)));
        }
        return flags;
    }
};

TEST_F(MallQueryManagerTest, AQueryAsksItsPageAndPostsItsOutcome)
{
    std::atomic<bool> fail{false};
    HttpFixtureServer server([&fail](const std::string&) {
        if (fail)
            return FixtureReply(200, "");
        return FixtureReply(200, "<query page=\"3\" limit=\"10\" amount=\"25\"><row goods_id=\"41\" price=\"100\" "
                                 "is_discount=\"1\" discount_price=\"29\"/><row goods_id=\"42\"/></query>");
    });
    CMallQueryManager* manager = CMallQueryManager::GetInstance();
    manager->SetBaseUrl(server.Url("").c_str());
    manager->SetBaseUrl(nullptr); // ignored
    CMallQueryCell& cell = manager->GetCell(1, 2);
    EXPECT_EQ(cell.GetMainType(), 1);
    EXPECT_EQ(cell.GetSubType(), 2);
    ClearSent();

    manager->Query(1, 2, 3);
    WaitForCell(cell);
    EXPECT_EQ(cell.GetUrl(), server.Url("/goodsshopquery.php?gt=1&bt=2&p=3"));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].rfind("GET /goodsshopquery.php?gt=1&bt=2&p=3 ", 0), 0u);
    EXPECT_EQ(Updates(), std::vector<uint32_t>{1});
    EXPECT_TRUE(cell.GetSucceeded());
    EXPECT_EQ(GetMallPageCount(cell.GetHeader()), 3u);
    MallGoods found{};
    ASSERT_TRUE(cell.FindGoods(41, found));
    EXPECT_EQ(GetMallGoodsPrice(found), 28);
    EXPECT_FALSE(cell.FindGoods(43, found));
    EXPECT_TRUE(cell.SetCurAmount(42, 6));
    ASSERT_TRUE(cell.FindGoods(42, found));
    EXPECT_EQ(found.nCurAmount, 6);

    // A failed request posts 0 and keeps the page it had.
    ClearSent();
    fail = true;
    manager->Query(1, 2, 4);
    WaitForCell(cell);
    EXPECT_EQ(Updates(), std::vector<uint32_t>{0});
    EXPECT_FALSE(cell.GetSucceeded());
    EXPECT_EQ(cell.GetGoods().size(), 2u);
    EXPECT_EQ(cell.GetHeader().nPage, 3);

    // Indexes outside the grid ask nothing.
    ClearSent();
    const size_t asked = server.Requests().size();
    manager->Query(6, 0, 0);
    manager->Query(0, 5, 0);
    manager->Query(-1, 0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(server.Requests().size(), asked);
    EXPECT_TRUE(Updates().empty());
}

// A page of goods nested deeper than the parser's stack can take, however
// the nesting is disguised, is not read: the cell keeps the page it had.
TEST_F(MallQueryManagerTest, ADeeplyNestedPageLeavesThePageItHad)
{
    std::atomic<const std::string*> served{nullptr};
    const std::string good = "<query page=\"3\" limit=\"10\" amount=\"25\"><row goods_id=\"41\"/></query>";
    served = &good;
    HttpFixtureServer server([&served](const std::string&) { return FixtureReply(200, *served.load()); });
    CMallQueryManager* manager = CMallQueryManager::GetInstance();
    manager->SetBaseUrl(server.Url("").c_str());
    CMallQueryCell& cell = manager->GetCell(1, 2);
    manager->Query(1, 2, 3);
    WaitForCell(cell);
    ASSERT_TRUE(cell.GetSucceeded());
    const auto documents = kyvtest::DeepXmlDocuments("<query page=\"4\" amount=\"25\">");
    for (const kyvtest::DeepXmlDocument& deep : documents) {
        SCOPED_TRACE(deep.name);
        served = &deep.text;
        manager->Query(1, 2, 4);
        // A reply of a few megabytes: more time than a short page needs.
        for (int i = 0; i < 6000 && cell.GetRunning() != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(cell.GetRunning(), 0u);
        EXPECT_EQ(cell.GetGoods().size(), 1u);
        EXPECT_EQ(cell.GetHeader().nPage, 3);
    }
    EXPECT_EQ(server.Requests().size(), documents.size() + 1);
}

TEST_F(MallQueryManagerTest, QueriesOfOneCellRunInTurnAndLongAddressesAreNotSent)
{
    HttpFixtureServer server([](const std::string& request) {
        const bool second = request.find("p=2") != std::string::npos;
        return FixtureReply(200, std::string("<query><row goods_id=\"") + (second ? "2" : "1") + "\"/></query>", "",
                            second ? 0 : 150);
    });
    CMallQueryManager* manager = CMallQueryManager::GetInstance();
    manager->SetBaseUrl(server.Url("").c_str());
    CMallQueryCell& cell = manager->GetCell(0, 0);
    ClearSent();
    manager->Query(0, 0, 1);
    // Once the first query's request is out, its worker holds the cell: the
    // second waits for it, and its page is the one that stays.
    for (int i = 0; i < 200 && server.Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(server.Requests().empty());
    manager->Query(0, 0, 2);
    WaitForCell(cell);
    ASSERT_EQ(cell.GetGoods().size(), 1u);
    EXPECT_EQ(cell.GetGoods()[0].nGoodsId, 2);
    EXPECT_EQ(Updates(), (std::vector<uint32_t>{1, 1}));

    // An address that would be cut is not sent at all.
    ClearSent();
    const size_t asked = server.Requests().size();
    manager->SetBaseUrl((server.Url("/") + std::string(250, 'x')).c_str());
    manager->Query(0, 0, 3);
    EXPECT_EQ(cell.GetRunning(), 0u);
    EXPECT_EQ(server.Requests().size(), asked);
    EXPECT_TRUE(Updates().empty());
}

// While a cell's worker waits for its reply, the window's readers get the
// page it has at once: the worker takes the goods' lock only to swap the
// parsed reply in.
TEST_F(MallQueryManagerTest, ReadersGetThePageTheyHaveWhileARequestIsOut)
{
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    HttpFixtureServer server([&](const std::string& request) {
        if (request.find("p=2") == std::string::npos)
            return FixtureReply(200, "<query page=\"1\" limit=\"10\" amount=\"1\"><row goods_id=\"11\"/></query>");
        held = true;
        for (int i = 0; i < 500 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return FixtureReply(200, "<query page=\"2\" limit=\"10\" amount=\"1\"><row goods_id=\"22\"/></query>");
    });
    CMallQueryManager* manager = CMallQueryManager::GetInstance();
    manager->SetBaseUrl(server.Url("").c_str());
    CMallQueryCell& cell = manager->GetCell(1, 1);
    manager->Query(1, 1, 1);
    WaitForCell(cell);
    manager->Query(1, 1, 2);
    for (int i = 0; i < 300 && !held; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(held);

    // The reads run beside the held request; they end before it is let go.
    std::atomic<bool> read{false};
    std::vector<MallGoods> goods;
    MallQueryHeader header{};
    bool found = false;
    std::thread reader([&] {
        goods = cell.GetGoods();
        header = cell.GetHeader();
        MallGoods one{};
        found = cell.FindGoods(11, one) && cell.SetCurAmount(11, 3);
        read = true;
    });
    for (int i = 0; i < 300 && !read; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool readWhileHeld = read;
    release = true;
    reader.join();
    EXPECT_TRUE(readWhileHeld);
    ASSERT_EQ(goods.size(), 1u);
    EXPECT_EQ(goods[0].nGoodsId, 11);
    EXPECT_EQ(header.nPage, 1);
    EXPECT_TRUE(found);

    WaitForCell(cell);
    ASSERT_EQ(cell.GetGoods().size(), 1u);
    EXPECT_EQ(cell.GetGoods()[0].nGoodsId, 22);
    EXPECT_EQ(cell.GetHeader().nPage, 2);
}

TEST_F(MallQueryManagerTest, ReleasingTheManagerWithASlowReplyPendingJoinsItsWorkers)
{
    HttpFixtureServer server([](const std::string&) { return FixtureReply(200, "<query/>", "", 3000); });
    CMallQueryManager* manager = CMallQueryManager::GetInstance();
    manager->SetBaseUrl(server.Url("").c_str());
    ClearSent();
    manager->Query(2, 1, 0);
    manager->Query(2, 1, 1); // queued behind the first
    manager->Query(3, 4, 0);
    for (int i = 0; i < 200 && server.Requests().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto start = std::chrono::steady_clock::now();
    CMallQueryManager::ReleaseInstance();
    EXPECT_FALSE(CMallQueryManager::HasInstance());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
    // A cancelled query posts nothing.
    EXPECT_TRUE(Updates().empty());
}

} // namespace
