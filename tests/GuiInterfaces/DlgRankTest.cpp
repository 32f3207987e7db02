// The ranking window on its layout, against rank replies served over HTTP on
// 127.0.0.1: the groups of the definitions, the rows and their values and
// places, the period buttons, a fetch the player has left behind, the
// requests, and a window destroyed while its fetches run.
#include "WorldWindowTestSupport.h"

#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "DlgPlayerHint.h"
#include "DlgRank.h"
#include "HUDButton.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDMessage.h"
#include "HUDRadioButton.h"
#include "HUDTree.h"
#include "HUDTreeItem.h"
#include "GuiTextFormats.h"
#include "DeepXml.h"
#include "HttpFixtureServer.h"
#include "KyvCodePage.h"
#include "SaleAgentSpec.h"
#include "SpecPointers.h"

namespace {

using logintest::CFields;
using worldtest::WorldWindowTest;

// Gives the window the address of the local server. The pointer returned stays valid until m_Url
// is changed, so a test assigns a new address before it sends the notice.
class CRankTestAgent final : public CSaleAgentSpec {
public:
    std::string m_Url;
    const char* GetUrlAddress() override { return m_Url.c_str(); }
};

// Takes the path from the request line: "GET /q10_0.php HTTP/1.1" gives "/q10_0.php". With fewer
// than two spaces the result is empty, checked before substr could throw on a missing start.
std::string RankTestPath(const std::string& request)
{
    const size_t start = request.find(' ');
    const size_t end = request.find(' ', start + 1);
    return start == std::string::npos || end == std::string::npos ? std::string()
                                                                   : request.substr(start + 1, end - start - 1);
}

// A definition row; the queries of the periods "t0".."t6" unless given.
std::string RankTestDefinition(int id, const char* group, int type = 0, const char* queries = nullptr)
{
    // The order is that of the window's periods: a position here is the index of the period button
    // and the number in the default query's name.
    static const char* const attributes[] = {"today_rank", "yesterday_rank", "week_rank", "last_week_rank",
                                             "month_rank", "last_month_rank", "total_rank"};
    std::string row = "<row rank_id=\"" + std::to_string(id) + "\" rank_group=\"" + group + "\" rank_type=\"" +
                      std::to_string(type) + "\" rank_name=\"R" + std::to_string(id) +
                      "\" rank_val_name=\"Value\" rank_info=\"Info " + std::to_string(id) + "\"";
    for (int period = 0; period < 7; ++period) {
        // In a given string each character is the query of one period, and "-" leaves that
        // period's attribute out: "ab-xcde" has no week_rank. Without a string, ranking 6 gets
        // "q6_5.php" for period 5.
        const std::string query = queries ? std::string(1, queries[period]) == "-" ? "" : std::string(1, queries[period])
                                          : "q" + std::to_string(id) + "_" + std::to_string(period) + ".php";
        if (!query.empty())
            row += std::string(" ") + attributes[period] + "=\"" + query + "\"";
    }
    // The description is XML inside an attribute, so its brackets and quotes are escaped;
    // unescaped they would break the definitions' own document.
    return row + " today_rank_desc=\"&lt;Paragraph&gt;&lt;String text=&quot;D&quot;/&gt;&lt;/Paragraph&gt;\"/>";
}

class DlgRankTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgRank.xml", logintest::ReadSourceFile("DlgRank.xml"));
        g_pSaleAgentSpec = &m_Agent;
        // Sets the last view request's time before zero, so one made by an earlier test cannot
        // count as recent when a view button is clicked.
        LastViewRequestTime() = -10.0f;
        // The handler runs while the test thread may be changing the replies, hence the lock. A
        // path without a reply gets a 404, which the tests use as a failed fetch.
        m_pServer = std::make_unique<HttpFixtureServer>([this](const std::string& request) {
            std::lock_guard<std::mutex> lock(m_ReplyLock);
            auto found = m_Replies.find(RankTestPath(request));
            return found == m_Replies.end() ? FixtureReply(404) : found->second;
        });
        // The port is known only once the server exists, so the address is built after it.
        m_Agent.m_Url = "http://127.0.0.1:" + std::to_string(m_pServer->Port());
        m_pDlg = LoadWorld<DlgRank>("DlgRank.xml");
        ASSERT_NE(m_pDlg, nullptr);
        ClearSent();
    }
    void TearDown() override
    {
        WorldWindowTest::TearDown();
        g_pSaleAgentSpec = nullptr;
        // Members are destroyed in reverse order, which would take m_Replies and m_ReplyLock away
        // before the server whose handler uses them. The server is therefore ended here, after the
        // base's tear-down has had it to talk to.
        m_pServer.reset();
    }
    // Replaces the path's earlier reply and counts for requests that arrive from now on; the delay
    // keeps a fetch running long enough for a test to act meanwhile.
    void Reply(const std::string& path, std::string body, int delayMs = 0)
    {
        std::lock_guard<std::mutex> lock(m_ReplyLock);
        m_Replies[path] = FixtureReply(200, std::move(body), "", delayMs);
    }
    // Takes over what the fetches bring until none runs.
    void Settle()
    {
        // Both fetches are watched because taking over the definitions starts the first ranking's
        // list. The wait gives up silently after 1000 rounds of at least 5 ms, so a stuck fetch
        // shows in the checks that follow.
        for (int i = 0; i < 1000 && (m_pDlg->IsFetchingDefinitions() || m_pDlg->IsFetchingList()); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            m_pDlg->PollFetches();
        }
    }
    std::vector<std::string> Paths()
    {
        std::vector<std::string> paths;
        for (const std::string& request : m_pServer->Requests())
            paths.push_back(RankTestPath(request));
        return paths;
    }
    // Counts the requests that reached the server, whether the path had a reply or ended in a 404.
    size_t Fetches(const std::string& path)
    {
        size_t count = 0;
        for (const std::string& p : Paths())
            count += p == path;
        return count;
    }
    // Returns after the first ranking's list has been fetched too. A list reply set afterwards is
    // therefore not shown until the test asks for the period again.
    void LoadDefinitions(const std::string& rows)
    {
        Reply("/charsortparam.php", "<query>" + rows + "</query>");
        Notify(INLMSG_S2C_NOTIFY_URL);
        Settle();
    }
    CHUDTree* Tree() const { return m_pDlg->GetControls().m_pTree; }
    CHUDListView* List() const { return m_pDlg->GetControls().m_pLstv; }
    std::u16string Cell(int32_t row, int32_t column) const
    {
        CHUDLVItem* item = List()->GetItemAt(row, column);
        auto* label = item ? dynamic_cast<CHUDLabel*>(item->GetWindow()) : nullptr;
        return label ? label->GetCaption() : u"<none>";
    }
    static std::u16string Wide(const char* text)
    {
        std::u16string wide;
        KyvUtf8ToWide(text, std::strlen(text), wide);
        return wide;
    }

    CRankTestAgent m_Agent;
    std::unique_ptr<HttpFixtureServer> m_pServer;
    // Guards m_Replies, which the test writes and the server's handler reads.
    std::mutex m_ReplyLock;
    std::map<std::string, FixtureReply> m_Replies;
    DlgRank* m_pDlg = nullptr;
};

TEST_F(DlgRankTest, AMissingControlFailsTheWindow)
{
    EXPECT_EQ(g_pDlgRank, m_pDlg);
    // The control names and the member names are listed in pairs because they do not follow from
    // each other: DlgRank_LstvBtn belongs to m_pBtnObserver.
    const struct {
        const char* control;
        const char* member;
    } cases[] = {
        {"DlgRank_RadToday", "m_ui.m_pRadToday"},       {"DlgRank_RadTotalRank", "m_ui.m_pRadTotalRank"},
        {"DlgRank_RblReward", "m_ui.m_pRblReward"},     {"DlgRank_BtnGetReward", "m_ui.m_pBtnGetReward"},
        {"DlgRank_Lstv", "m_ui.m_pLstv"},               {"DlgRank_Tree", "m_ui.m_pTree"},
        {"DlgRank_LstvBtn", "m_ui.m_pBtnObserver"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        m_pBed->Engine().ClearConsoleLines();
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgRank.xml", c.control));
        EXPECT_EQ(LoadWorld<DlgRank>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + c.member + ", File DlgRank, Line "));
    }
    // The periods start disabled.
    for (CHUDRadioButton* radio : m_pDlg->GetControls().m_pRadPeriods)
        EXPECT_FALSE(radio->IsEnable());
}

TEST_F(DlgRankTest, GroupsComeInTheOrderTheyFirstAppearWithTheirRankings)
{
    // The ids are 10 plus the position, so the repeated "Level" joins 13 to the group of 10 and
    // the repeated "Wealth" joins 16 to that of 11.
    const char* groups[] = {"Level", "Wealth", "Honour", "Level", "Pets", "Gangs", "Wealth", "Arena"};
    std::string rows;
    for (int i = 0; i < 8; ++i)
        rows += RankTestDefinition(10 + i, groups[i]);
    // Rows without an id or a group are skipped.
    rows += "<row rank_group=\"Level\" rank_name=\"NoId\"/><row rank_id=\"99\" rank_name=\"NoGroup\"/>";
    LoadDefinitions(rows);

    const std::vector<std::vector<int>> expected = {{10, 13}, {11, 16}, {12}, {14}, {15}, {17}};
    const char* names[] = {"Level", "Wealth", "Honour", "Pets", "Gangs", "Arena"};
    ASSERT_EQ(Tree()->GetItemCount(), 6);
    for (int32_t g = 0; g < 6; ++g) {
        CHUDTreeItem* group = Tree()->GetItem(g);
        EXPECT_EQ(group->GetCaption(), Wide(names[g]));
        ASSERT_EQ(Tree()->GetChildCount(group), int32_t(expected[size_t(g)].size()));
        // A ranking's tree item carries its id as data, which is how a click finds the definition
        // again.
        for (size_t c = 0; c < expected[size_t(g)].size(); ++c)
            EXPECT_EQ(int(Tree()->GetChildItem(group, int32_t(c))->GetData()), expected[size_t(g)][c]);
    }
    // The first ranking of the first group is shown, today, and its list fetched once.
    EXPECT_EQ(m_pDlg->GetCurrentRankId(), 10);
    EXPECT_EQ(m_pDlg->GetCurrentPeriod(), DlgRank::kToday);
    EXPECT_EQ(m_pDlg->GetControls().m_pRadPeriods[0]->GetCheck(), 1);
    EXPECT_EQ(m_pDlg->GetControls().m_pLblDesc->GetCaption(), u"Info 10");
    // Exactly one request shows that choosing the first ranking while the tree is filled does not
    // start its list twice.
    EXPECT_EQ(Fetches("/q10_0.php"), 1u);
    // No rank reward in the tables: the button is hidden.
    EXPECT_FALSE(m_pDlg->GetControls().m_pBtnGetReward->IsVisible());

    // A click on a group item selects nothing; on the ranking shown, nothing is fetched again.
    m_pDlg->OnTreeItem(Tree()->GetItem(1));
    EXPECT_EQ(m_pDlg->GetCurrentRankId(), 10);
    m_pDlg->OnTreeItem(Tree()->GetChildItem(Tree()->GetItem(0), 0));
    Settle();
    EXPECT_EQ(Fetches("/q10_0.php"), 1u);
    // The second child of the second group is "Wealth" with id 16, so its fetch goes to a path not
    // asked for before.
    m_pDlg->OnTreeItem(Tree()->GetChildItem(Tree()->GetItem(1), 1));
    Settle();
    EXPECT_EQ(m_pDlg->GetCurrentRankId(), 16);
    EXPECT_EQ(Fetches("/q16_0.php"), 1u);
}

// The server's web address starts the fetches while the window is closed:
// the closed window's frames take the rankings, fetch the first one's list,
// and leave the window out once no fetch runs.
TEST_F(DlgRankTest, TheClosedWindowsFramesTakeTheFetchesOfTheEntry)
{
    ASSERT_FALSE(m_pDlg->IsVisible());
    EXPECT_EQ(HiddenVisitsOf(m_pDlg), 0u);
    // The delay of 100 ms keeps the fetch running while the checks below look at it.
    Reply("/charsortparam.php", "<query>" + RankTestDefinition(10, "Level") + "</query>", 100);
    Notify(INLMSG_S2C_NOTIFY_URL);
    ASSERT_TRUE(m_pDlg->IsFetchingDefinitions());
    // A running fetch is the reason for a hidden window to be visited by the frames; before the
    // notice the count was 0.
    EXPECT_EQ(HiddenVisitsOf(m_pDlg), 1u);
    for (int i = 0; i < 1000 && (m_pDlg->IsFetchingDefinitions() || m_pDlg->IsFetchingList()); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Runs whole frames and does not call PollFetches, because the point is that the frames
        // reach the closed window.
        m_pBed->Frame();
    }
    EXPECT_EQ(Tree()->GetItemCount(), 1);
    EXPECT_EQ(Fetches("/q10_0.php"), 1u);
    EXPECT_EQ(HiddenVisitsOf(m_pDlg), 0u);
}

// A web service that takes the request and never answers holds the fetch
// only for its time-out: the frames then find it failed, and the next
// address fetches the rankings again (here from a service that answers).
TEST_F(DlgRankTest, AServiceThatNeverAnswersHoldsTheFetchOnlyForItsTimeOut)
{
    // The reply is held back 30 seconds longer than the time-out, so the fetch can end only by
    // giving up.
    Reply("/charsortparam.php", "<query/>", (DlgRank::kFetchTimeoutSeconds + 30) * 1000);
    Notify(INLMSG_S2C_NOTIFY_URL);
    ASSERT_TRUE(m_pDlg->IsFetchingDefinitions());
    const auto start = std::chrono::steady_clock::now();
    // This loop really waits for the time-out to pass. The ten seconds on top bound it if the
    // fetch should never end.
    while (m_pDlg->IsFetchingDefinitions() &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(DlgRank::kFetchTimeoutSeconds + 10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_pBed->Frame();
    }
    EXPECT_FALSE(m_pDlg->IsFetchingDefinitions());
    EXPECT_EQ(Tree()->GetItemCount(), 0);

    // A second server on its own port, so the new fetch does not depend on the one that still
    // holds the late reply. It gives the definitions for any path, the ranking's list included.
    HttpFixtureServer answering([](const std::string&) {
        return FixtureReply(200, "<query>" + RankTestDefinition(10, "Level") + "</query>");
    });
    m_Agent.m_Url = "http://127.0.0.1:" + std::to_string(answering.Port());
    Notify(INLMSG_S2C_NOTIFY_URL);
    ASSERT_TRUE(m_pDlg->IsFetchingDefinitions());
    for (int i = 0; i < 1000 && m_pDlg->IsFetchingDefinitions(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        m_pBed->Frame();
    }
    EXPECT_EQ(Tree()->GetItemCount(), 1);
    // The first ranking's list may still be on its way. It is waited for here because the local
    // server goes away at the end of the test.
    Settle();
}

TEST_F(DlgRankTest, ASecondAddressWhileTheDefinitionsRunStartsNothing)
{
    // The 300 ms make sure that the second notice arrives while the first fetch is still running.
    Reply("/charsortparam.php", "<query>" + RankTestDefinition(1, "A") + "</query>", 300);
    Notify(INLMSG_S2C_NOTIFY_URL);
    Notify(INLMSG_S2C_NOTIFY_URL);
    EXPECT_TRUE(m_pDlg->IsFetchingDefinitions());
    Settle();
    EXPECT_EQ(Fetches("/charsortparam.php"), 1u);
    EXPECT_EQ(Tree()->GetItemCount(), 1);
    // A reply that does not parse leaves the tree empty.
    Reply("/charsortparam.php", "<query><row");
    // The tree had one group before this notice, so a broken reply has to remove the old rankings
    // and not just fail to add new ones.
    Notify(INLMSG_S2C_NOTIFY_URL);
    Settle();
    EXPECT_EQ(Tree()->GetItemCount(), 0);
    EXPECT_TRUE(m_pDlg->GetDefinitions().empty());
}

// Rankings and their lists nested deeper than the parser's stack can take,
// however the nesting is disguised, fail like broken replies: no rows, no
// rankings.
TEST_F(DlgRankTest, DeeplyNestedRepliesFailLikeBrokenOnes)
{
    LoadDefinitions(RankTestDefinition(1, "A"));
    const auto documents = kyvtest::DeepXmlDocuments("<query>");
    for (const kyvtest::DeepXmlDocument& deep : documents) {
        SCOPED_TRACE(deep.name);
        Reply("/q1_0.php", deep.text);
        // Choosing the period already shown fetches its list again, unlike a click on the ranking
        // already shown, so each document gets its own request.
        m_pDlg->OnPeriod(DlgRank::kToday);
        // Replies of a few megabytes: more time than a short list needs.
        for (int i = 0; i < 12 && m_pDlg->IsFetchingList(); ++i)
            Settle();
        ASSERT_FALSE(m_pDlg->IsFetchingList());
        EXPECT_EQ(List()->GetRowCount(), 0);
    }
    // One request more than there are documents: the first came with the definitions, when the
    // path still answered 404.
    EXPECT_EQ(Fetches("/q1_0.php"), documents.size() + 1);
    // The definitions come second because a broken reply empties the tree, after which there would
    // be no ranking left whose list could be fetched.
    for (const kyvtest::DeepXmlDocument& deep : documents) {
        SCOPED_TRACE(deep.name);
        Reply("/charsortparam.php", deep.text);
        Notify(INLMSG_S2C_NOTIFY_URL);
        for (int i = 0; i < 12 && (m_pDlg->IsFetchingDefinitions() || m_pDlg->IsFetchingList()); ++i)
            Settle();
        ASSERT_FALSE(m_pDlg->IsFetchingDefinitions());
        EXPECT_EQ(Tree()->GetItemCount(), 0);
        EXPECT_TRUE(m_pDlg->GetDefinitions().empty());
    }
}

TEST_F(DlgRankTest, RowsShowPlaceNameProfessionClanAndValue)
{
    // Type 4 shows its values in hundredths and type 0 as they came, so the same 12345 is expected
    // as 123 in one ranking and 12345 in the other.
    LoadDefinitions(RankTestDefinition(1, "A", 4) + RankTestDefinition(2, "A", 0));
    // The rows lose more fields one after another: the first is complete, the second lacks
    // char_oid, and the third has just a name.
    Reply("/q1_0.php", "<query><row char_oid=\"7\" owner_oid=\"8\" name=\"Ann\" race_id=\"2\" clan_name=\"Oak\" "
                       "rank_val=\"12345\"/><row owner_oid=\"8\" name=\"Bo\" rank_val=\"20000000000\"/>"
                       "<row name=\"Cy\"/></query>");
    Reply("/q2_0.php", "<query><row char_oid=\"9\" name=\"Di\" rank_val=\"12345\"/></query>");
    // The definitions chose ranking 1 before its reply was there: fetch again.
    m_pDlg->OnPeriod(DlgRank::kToday);
    Settle();
    ASSERT_EQ(List()->GetRowCount(), 3);
    EXPECT_EQ(Cell(0, 0), u"1");
    EXPECT_EQ(Cell(0, 2), u"Ann");
    EXPECT_EQ(Cell(0, 3), GetProfessionName(2));
    EXPECT_EQ(Cell(0, 4), u"Oak");
    EXPECT_EQ(Cell(0, 5), u"123");
    // 20000000000 does not fit in 32 bits; its hundredth, 200000000, is above the highest value
    // shown and is cut to 99999999.
    EXPECT_EQ(Cell(1, 5), u"99999999");
    EXPECT_EQ(Cell(2, 0), u"3");
    // A row without rank_val leaves the cell empty, whereas ScaleRankValue turns an empty text
    // into "0".
    EXPECT_EQ(Cell(2, 5), u"");
    EXPECT_EQ(List()->GetColumn(5).caption, u"Value");
    // The view buttons carry the character ids: "owner_oid" stands in, then 0.
    const uint32_t ids[] = {7, 8, 0};
    for (int32_t row = 0; row < 3; ++row) {
        auto* button = dynamic_cast<CHUDButton*>(List()->GetItemAt(row, 1)->GetWindow());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetWindowData(), ids[row]);
    }
    // A view button asks to view that character by name.
    ClearSent();
    // The request is made from the second row, whose name "Bo" is read back below up to its
    // closing zero.
    dynamic_cast<CHUDButton*>(List()->GetItemAt(1, 1)->GetWindow())->Click();
    const auto sent = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(sent.size(), 1u);
    CFields read(sent[0]);
    read.U32();
    EXPECT_EQ(read.U32(), uint32_t(INLMSG_OBSERVER_REQUEST));
    std::string name;
    for (char c; read.Remaining() >= 8 && (c = char(read.Bits(8))) != 0;)
        name += c;
    EXPECT_EQ(name, "Bo");

    // Other rank types show the value as it came.
    m_pDlg->OnTreeItem(Tree()->GetChildItem(Tree()->GetItem(0), 1));
    Settle();
    ASSERT_EQ(List()->GetRowCount(), 1);
    EXPECT_EQ(Cell(0, 5), u"12345");
}

TEST_F(DlgRankTest, ValuesInHundredthsAndPlaceColours)
{
    // 123.45 becomes 123 and 123.5 becomes 124, while -2.5 becomes -2 and not -3. The third value
    // exceeds the upper limit, and an empty text counts as 0.
    const struct {
        const char* text;
        const char* shown;
    } values[] = {{"12345", "123"}, {"12350", "124"}, {"20000000000", "99999999"}, {"-250", "-2"}, {"", "0"}};
    for (const auto& v : values)
        EXPECT_EQ(DlgRank::ScaleRankValue(v.text), v.shown) << v.text;
    // The pairs stand on both sides of the borders: place 1 has a style of its own, then come 2 to
    // 10, 11 to 20, and 21 onwards.
    const int32_t places[][2] = {{1, 1242}, {2, 1243}, {10, 1243}, {11, 1244}, {20, 1244}, {21, 1245}, {99, 1245}};
    for (const auto& p : places)
        EXPECT_EQ(DlgRank::PlaceColourStyle(p[0]), p[1]) << p[0];
    EXPECT_EQ(DlgRank::EncodeQuery("rank.php?t=1&p=2"), "rank.php?t=1&p=2");
    // Spaces, control characters and bytes from 0x7F up are escaped byte by byte, so the two-byte
    // character at the end gives two escapes. An unescaped line break would end the request line
    // and let the rest pass for a header.
    EXPECT_EQ(DlgRank::EncodeQuery("a b\r\nHost:\x7f\xC3\xA9"), "a%20b%0D%0AHost:%7F%C3%A9");
}

TEST_F(DlgRankTest, PeriodsWithoutAQueryAreDisabledAndTheRewardRequestCarriesTypeAndPeriod)
{
    // Ranking 5 has six queries of one character and none for the week, so no period is usable;
    // ranking 6 has the default queries, and choosing it must enable the buttons again.
    LoadDefinitions(RankTestDefinition(5, "A", 3, "ab-xcde") + RankTestDefinition(6, "A", 3));
    // Single-character queries and a missing one disable their periods.
    for (CHUDRadioButton* radio : m_pDlg->GetControls().m_pRadPeriods)
        EXPECT_FALSE(radio->IsEnable());
    m_pDlg->OnTreeItem(Tree()->GetChildItem(Tree()->GetItem(0), 1));
    Settle();
    for (CHUDRadioButton* radio : m_pDlg->GetControls().m_pRadPeriods)
        EXPECT_TRUE(radio->IsEnable());
    // The radio buttons' selection picks the period.
    m_pDlg->GetControls().m_pRadPeriods[DlgRank::kLastMonth]->RaiseEvent(109, [] { return CHUDMessage(109, nullptr, 0); });
    Settle();
    EXPECT_EQ(m_pDlg->GetCurrentPeriod(), DlgRank::kLastMonth);
    // Period 5 of ranking 6, which shows that the button's place in the array and the attribute's
    // place in the definition agree.
    EXPECT_EQ(Fetches("/q6_5.php"), 1u);
    ClearSent();
    m_pDlg->GetControls().m_pBtnGetReward->Click();
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    // After the message id come the ranking's type, 3, and the period, not the ranking's id, 6.
    EXPECT_EQ(requests[0].words, (std::vector<uint32_t>{6, INLMSG_REQ_RANK_REWARD, 3, DlgRank::kLastMonth}));
    EXPECT_EQ(requests[0].restBits, 0u);

    // A logout clears the choice and the list and hides the window; the definitions stay.
    m_pDlg->Show(true);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_FALSE(m_pDlg->IsVisible());
    EXPECT_EQ(m_pDlg->GetCurrentRankId(), 0);
    EXPECT_EQ(List()->GetRowCount(), 0);
    // The group still in the tree lets the player choose a ranking after the next login without
    // fetching the definitions again.
    EXPECT_EQ(Tree()->GetItemCount(), 1);
    for (CHUDRadioButton* radio : m_pDlg->GetControls().m_pRadPeriods)
        EXPECT_FALSE(radio->IsEnable());
}

TEST_F(DlgRankTest, AFetchThePlayerLeftBehindNeverShowsItsRowsAndTheLatestChoiceFollows)
{
    // The slow reply leaves 300 ms in which the player can move on; its single row "Old" would
    // give it away in the checks below.
    Reply("/q1_0.php", "<query><row name=\"Old\"/></query>", 300);
    Reply("/q1_1.php", "<query><row name=\"Middle\"/></query>");
    Reply("/q1_2.php", "<query><row name=\"New\"/><row name=\"Newer\"/></query>");
    Reply("/charsortparam.php", "<query>" + RankTestDefinition(1, "A") + "</query>");
    Notify(INLMSG_S2C_NOTIFY_URL);
    // Waits for the definitions alone. Settle would also wait for the slow list, and there would
    // be no running fetch to leave behind.
    for (int i = 0; i < 1000 && m_pDlg->IsFetchingDefinitions(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        m_pDlg->PollFetches();
    }
    // The first list runs slowly; the player picks two other periods meanwhile.
    ASSERT_TRUE(m_pDlg->IsFetchingList());
    // While a list is being fetched a new choice is only remembered, and the second overwrites the
    // first. When the slow fetch ends its rows are dropped and the week's list is asked for, so
    // yesterday's path is never requested.
    m_pDlg->OnPeriod(DlgRank::kYesterday);
    m_pDlg->OnPeriod(DlgRank::kThisWeek);
    Settle();
    ASSERT_EQ(List()->GetRowCount(), 2);
    EXPECT_EQ(Cell(0, 2), u"New");
    EXPECT_EQ(Fetches("/q1_0.php"), 1u);
    EXPECT_EQ(Fetches("/q1_1.php"), 0u);
    EXPECT_EQ(Fetches("/q1_2.php"), 1u);
    // A failed fetch shows nothing.
    m_pDlg->OnPeriod(DlgRank::kTotal);
    // The total's path, /q1_6.php, has no reply and answers 404; the two rows of the week must not
    // stay under the new period.
    Settle();
    EXPECT_EQ(List()->GetRowCount(), 0);
}

TEST_F(DlgRankTest, AWindowDestroyedWhileItsFetchesRunWaitsForThem)
{
    // The reply takes 2000 ms and the test allows 1500, so a destructor that waited for the whole
    // reply would fail it.
    Reply("/charsortparam.php", "<query>" + RankTestDefinition(1, "A") + "</query>", 2000);
    Notify(INLMSG_S2C_NOTIFY_URL);
    ASSERT_TRUE(m_pDlg->IsFetchingDefinitions());
    const auto start = std::chrono::steady_clock::now();
    GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(m_pDlg, true);
    // The window is gone, so the fixture's pointer is cleared before anything can use it.
    m_pDlg = nullptr;
    EXPECT_EQ(g_pDlgRank, nullptr);
    // Cancelled through the transfer, not waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
}

} // namespace
