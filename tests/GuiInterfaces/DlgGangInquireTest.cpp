// The gang inquiry window on the world windows' bed with its product layout
// and a local web service: the query address of each page, sort and filter,
// the paging of a reply, selection, join and the menu, and a window
// destroyed while its worker waits.
#include "GangPostsTestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "DlgGangInquire.h"
#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDMessage.h"
#include "DeepXml.h"
#include "HttpFixtureServer.h"
#include "iltmessage.h"

namespace {

using gangtest::GangAction;
using paneltest::Fire;

// Shared ground for the inquiry tests. Each networked test writes its local server's address into
// m_Sale.m_Url before showing the window, because a show starts the query at once; Settle then
// steps frames until the reply is in, and only after that are rows and buttons compared.
class GangInquireTest : public gangtest::GangWindowTest {
protected:
    void SetUp() override
    {
        GangWindowTest::SetUp();
        // The window's query address is built on the m_Url of this spec, so pointing the global at
        // the fixture's own object lets a test redirect queries by assigning one field.
        g_pSaleAgentSpec = &m_Sale;
    }
    // Steps frames until the window's query has been taken.
    void Settle(DlgGangInquire* inquire)
    {
        // The 20 seconds only bound the wait. Running out fails nothing here, so a query that
        // never ends shows up in the caller's next expectations.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (inquire->IsQuerying() && std::chrono::steady_clock::now() < until) {
            m_pBed->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // One more frame runs even if the query was already over on entry.
        m_pBed->Frame();
    }
    static void ClickHeader(CHUDListView* list, uint32_t headerId)
    {
        // The header id travels in word 0 of the message, which the lambda builds for event 121.
        list->RaiseEvent(121, [list, headerId] {
            CHUDNotifyMessage message(121, list, list->GetID());
            message.SetWord(0, headerId);
            return message;
        });
    }
    static void Check(CHUDCheckBox* box)
    {
        // The box is ticked before event 109 goes out, so whatever handles the event finds the new
        // state.
        box->SetCheck(1);
        Fire(box, 109);
    }
    static std::u16string Caption(CHUDListView* list, int32_t row, int32_t column)
    {
        CHUDLVItem* cell = list->GetItemAt(row, column);
        auto* label = cell ? dynamic_cast<CHUDLabel*>(cell->GetWindow()) : nullptr;
        return label ? label->GetCaption() : u"<none>";
    }
};

TEST_F(GangInquireTest, ParsingKeepsRowsWithAnId)
{
    GangInquireReply reply;
    // Of the three rows only Oak survives: the second has no guild_id and the third has one that
    // is not a number.
    DlgGangInquire::ParseReply("<query amount=\"9\" count=\"45\" page=\"1\" limit=\"20\">"
                               "<row guild_id=\"5\" name=\"Oak\" leader_name=\"Lee\" level=\"3\" man_num=\"12\"/>"
                               "<row name=\"NoId\"/><row guild_id=\"x\"/></query>",
                               reply);
    EXPECT_EQ(reply.amount, 9);
    EXPECT_EQ(reply.count, 45);
    EXPECT_EQ(reply.page, 1);
    EXPECT_EQ(reply.limit, 20);
    ASSERT_EQ(reply.rows.size(), 1u);
    EXPECT_EQ(reply.rows[0].leaderName, "Lee");
    EXPECT_EQ(reply.rows[0].demesneName, "");
    // An unfinished document leaves the earlier reply untouched: count stays 45 and does not
    // become 1.
    DlgGangInquire::ParseReply("<query count=\"1\"", reply);
    EXPECT_EQ(reply.count, 45);
}

TEST_F(GangInquireTest, PagesSortsAndJoins)
{
    // The handler reports page 2 only for a request with p=2 and page 0 for anything else, so the
    // p=1 query is answered with the "wrong" page. The second Next still reaches page 2, which
    // shows that the window steps from its own page number and not from the reply's.
    HttpFixtureServer server([](const std::string& request) {
        const bool third = request.find("p=2") != std::string::npos;
        return FixtureReply(200, std::string("<query amount=\"1\" count=\"45\" limit=\"20\" page=\"") +
                                     (third ? "2" : "0") +
                                     "\"><row guild_id=\"5\" name=\"Oak\" leader_name=\"Lee\" level=\"3\" "
                                     "man_num=\"12\" demesne_name=\"Vale\"/><row guild_id=\"6\" name=\"Elm\" "
                                     "leader_name=\"Kim\"/></query>");
    });
    m_Sale.m_Url = server.Url("");
    // A non-zero gang id makes the player a gang member, which keeps the join button disabled
    // until the id is set to 0 further down.
    m_World.m_Player.nGangId = 900;
    auto* inquire = LoadWorld<DlgGangInquire>("DlgGang_Inquire.xml");
    ASSERT_NE(inquire, nullptr);
    EXPECT_FALSE(inquire->GetEnterButton()->IsEnable());
    Notify(INLMSG_GANG_INQUIRE_SHOW, [](IMessageWriter& w) { w.WriteBits(1, 32); });
    ASSERT_TRUE(inquire->IsVisible());
    // Checked before Settle, as the address is ready once the show is handled. The p value counts
    // pages from 0, s is the sort column, o its order (1 ascending, 0 descending) and m the
    // filter.
    EXPECT_EQ(inquire->GetQueryAddress(), server.Url("/guilddataquery.php?p=0&s=3&o=0&m=0"));
    Settle(inquire);
    CHUDListView* list = inquire->GetList();
    ASSERT_EQ(list->GetRowCount(), 2);
    EXPECT_EQ(Caption(list, 0, 0), u"Oak");
    EXPECT_EQ(Caption(list, 0, 4), u"Vale");
    EXPECT_EQ(Caption(list, 1, 4), Text("IDS_NULL"));
    // Elm's row carries neither level nor man_num; an absent number shows as 0, while the absent
    // demesne_name above shows the IDS_NULL text.
    EXPECT_EQ(Caption(list, 1, 2), u"0");
    // 45 gangs, 20 a page: 3 pages; on page 0 only Next.
    EXPECT_TRUE(inquire->GetNextButton()->IsEnable());
    EXPECT_FALSE(inquire->GetPrevButton()->IsEnable());
    Fire(inquire->GetNextButton(), 107);
    // This wait is needed: a page step is ignored while a query is running, so an immediate second
    // Next would be lost.
    Settle(inquire);
    Fire(inquire->GetNextButton(), 107);
    // The label counts from 1, so page 2 reads "3", and it changes before the reply arrives.
    EXPECT_EQ(inquire->GetPageLabel()->GetCaption(), u"3");
    Settle(inquire);
    EXPECT_FALSE(inquire->GetNextButton()->IsEnable());
    EXPECT_TRUE(inquire->GetPrevButton()->IsEnable());

    // Header clicks: the level column twice flips its order; another column starts ascending.
    const struct {
        // The entries build on each other and must keep their order. The window starts at s=3&o=0,
        // so the first click on 5102 gives o=1 and the second o=0; 5100 then moves to s=1.
        // Clicking 5104 changes nothing, hence the null. The page stays at 2 throughout.
        uint32_t header;
        const char* expected;
    } clicks[] = {{5102, "s=3&o=1"}, {5102, "s=3&o=0"}, {5100, "s=1&o=1"}, {5104, nullptr}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.header);
        const std::string before = inquire->GetQueryAddress();
        ClickHeader(list, click.header);
        if (click.expected)
            EXPECT_NE(inquire->GetQueryAddress().find(std::string("p=2&") + click.expected), std::string::npos)
                << inquire->GetQueryAddress();
        else
            EXPECT_EQ(inquire->GetQueryAddress(), before);
        Settle(inquire);
    }
    // The filter starts again from page 0.
    Check(inquire->GetFilterBox());
    // Only the page is reset; the s=1&o=1 left by the last effective header click is kept.
    EXPECT_EQ(inquire->GetQueryAddress(), server.Url("/guilddataquery.php?p=0&s=1&o=1&m=1"));
    Settle(inquire);

    // Only a player without a gang may join by the button; the menu joins
    // either way.
    list->SetSelectedRow(list->GetItemAt(0, 0));
    // Selecting the row is followed by event 117, after which the window holds gang 5 and its menu
    // is headed by the leader's name.
    Fire(list, 117);
    EXPECT_EQ(inquire->GetSelectedGang(), 5u);
    EXPECT_EQ(inquire->GetMenu()->GetItem(0)->GetCaption(), u"Lee");
    EXPECT_FALSE(inquire->GetJoinButton()->IsEnable());
    m_World.m_Player.nGangId = 0;
    Notify(INLMSG_GANG_PLAYER_MEMBER_NOTIFY);
    EXPECT_TRUE(inquire->GetJoinButton()->IsEnable());
    ClearSent();
    Fire(inquire->GetJoinButton(), 107);
    inquire->RunMenuCommand(3);
    inquire->RunMenuCommand(6);
    // Both gang actions name the leader, Lee, whereas the third request below carries the gang's
    // id, 5.
    EXPECT_EQ(Actions(), (std::vector<GangAction>{{"Own", "Lee", 516, 0, ""}, {"Own", "Lee", 257, 0, ""}}));
    const auto words = RequestWords();
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[2], (std::vector<uint32_t>{6, uint32_t(INLMSG_ENTER_GUILD_BASE_REQ), 5}));
    // Hiding tells the server {6, 213, u64 256, u8 2}.
    ClearSent();
    Notify(INLMSG_GANG_INQUIRE_SHOW, [](IMessageWriter& w) { w.WriteBits(0, 32); });
    EXPECT_FALSE(inquire->IsVisible());
    const auto sent = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(sent.size(), 1u);
    logintest::CFields read(sent[0]);
    EXPECT_EQ(read.U32(), 6u);
    EXPECT_EQ(read.U32(), uint32_t(INLMSG_C2D_REQUEST_GUICONTROL));
    // The 64-bit 256 is read as two 32-bit words, low word first.
    EXPECT_EQ(read.U32(), 256u);
    EXPECT_EQ(read.U32(), 0u);
    EXPECT_EQ(read.Bits(8), 2u);
    EXPECT_EQ(read.Remaining(), 0u);
    // Hiding also drops the selection, which was gang 5 until now.
    EXPECT_EQ(inquire->GetSelectedGang(), 0u);
    // A hidden window does not tell it again at logout.
    ClearSent();
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_TRUE(Sent(EMessageRoute::ToServer, 6).empty());
}

TEST_F(GangInquireTest, NoGangsStillOffersNextAndAFailedQueryNeither)
{
    // An empty but well-formed reply keeps Next usable, while an error status and a cut-off
    // document both count as failures and disable it.
    const struct {
        int status;
        const char* body;
        bool next;
    } cases[] = {
        {200, "<query count=\"0\" limit=\"20\" page=\"0\"/>", true},
        {500, "", false},
        {200, "<query", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        HttpFixtureServer server([&c](const std::string&) { return FixtureReply(c.status, c.body); });
        m_Sale.m_Url = server.Url("");
        auto* inquire = LoadWorld<DlgGangInquire>("DlgGang_Inquire.xml");
        ASSERT_NE(inquire, nullptr);
        inquire->Show(true);
        Settle(inquire);
        EXPECT_EQ(inquire->GetNextButton()->IsEnable(), c.next);
        EXPECT_FALSE(inquire->GetPrevButton()->IsEnable());
        EXPECT_EQ(inquire->GetList()->GetRowCount(), 0);
        // The window is destroyed before this round's server goes out of scope, and the next round
        // starts with a fresh one.
        GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(inquire, true);
    }
}

// A gang list nested deeper than the parser's stack can take, however the
// nesting is disguised, fails like a broken reply: nothing listed, no pages.
TEST_F(GangInquireTest, ADeeplyNestedReplyFailsLikeABrokenOne)
{
    const auto documents = kyvtest::DeepXmlDocuments("<query amount=\"2\" count=\"1\" limit=\"20\" page=\"0\">");
    // One server hands out every document in turn. The pointer is null until the loop stores the
    // first text, so no window may query before that; being atomic, it can be read by a handler on
    // another thread.
    std::atomic<const std::string*> served{nullptr};
    HttpFixtureServer server([&served](const std::string&) { return FixtureReply(200, *served.load()); });
    m_Sale.m_Url = server.Url("");
    for (const kyvtest::DeepXmlDocument& deep : documents) {
        SCOPED_TRACE(deep.name);
        served = &deep.text;
        auto* inquire = LoadWorld<DlgGangInquire>("DlgGang_Inquire.xml");
        ASSERT_NE(inquire, nullptr);
        inquire->Show(true);
        Settle(inquire);
        EXPECT_EQ(inquire->GetList()->GetRowCount(), 0);
        EXPECT_FALSE(inquire->GetNextButton()->IsEnable());
        GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(inquire, true);
    }
}

// The server's show starts the query; closed before the reply comes, the
// window still fills its list from it, and is left out of the frames once
// it has.
TEST_F(GangInquireTest, AReplyThatComesWhileHiddenFillsTheList)
{
    HttpFixtureServer server([](const std::string&) {
        return FixtureReply(200,
                            "<query amount=\"1\" count=\"1\" limit=\"20\" page=\"0\"><row guild_id=\"5\" "
                            "name=\"Oak\" leader_name=\"Lee\"/></query>",
                            "", 200);
    });
    m_Sale.m_Url = server.Url("");
    auto* inquire = LoadWorld<DlgGangInquire>("DlgGang_Inquire.xml");
    ASSERT_NE(inquire, nullptr);
    EXPECT_EQ(HiddenVisitsOf(inquire), 0u);
    // Baseline for a frame while the hidden window has nothing pending; the later counts are
    // compared with it.
    const uint64_t idle = HiddenVisitsOfAFrame();
    Notify(INLMSG_GANG_INQUIRE_SHOW, [](IMessageWriter& w) { w.WriteBits(1, 32); });
    ASSERT_TRUE(inquire->IsQuerying());
    Notify(INLMSG_GANG_INQUIRE_SHOW, [](IMessageWriter& w) { w.WriteBits(0, 32); });
    ASSERT_FALSE(inquire->IsVisible());
    // The one extra visit is this window: hidden, it must still be stepped while its query runs,
    // or the reply would never be taken.
    EXPECT_EQ(HiddenVisitsOfAFrame(), idle + 1);
    Settle(inquire);
    EXPECT_EQ(inquire->GetList()->GetRowCount(), 1);
    EXPECT_EQ(Caption(inquire->GetList(), 0, 0), u"Oak");
    // With the reply taken, the count falls back to the baseline.
    EXPECT_EQ(HiddenVisitsOfAFrame(), idle);
    EXPECT_EQ(HiddenVisitsOf(inquire), 0u);
}

TEST_F(GangInquireTest, DestroyedMidQueryStopsItsWorker)
{
    HttpFixtureServer server([](const std::string&) { return FixtureReply(200, "<query/>", "", 3000); });
    m_Sale.m_Url = server.Url("");
    auto* inquire = LoadWorld<DlgGangInquire>("DlgGang_Inquire.xml");
    ASSERT_NE(inquire, nullptr);
    inquire->Show(true);
    ASSERT_TRUE(inquire->IsQuerying());
    // Paging while the worker runs asks nothing more.
    inquire->StepPage(1);
    // The step is dropped, not queued: the page number itself stays at 0.
    EXPECT_EQ(inquire->GetPage(), 0);
    const auto start = std::chrono::steady_clock::now();
    GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(inquire, true);
    // Removal has to finish in less than the 3000 milliseconds the reply is held back, so a
    // destructor that simply waited for the answer would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // Destroying the window also clears the global pointer to it.
    EXPECT_EQ(g_pDlgGangInquire, nullptr);
}

} // namespace
