// The partner log against a loopback web service: the query's address, the
// lines of each operation, the names as escaped links with their menu, the
// scroll bar, failures that keep the display, a second query while one runs,
// and the window destroyed while a slow reply is still on its way.
#include "WorldWindowTestSupport.h"

#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <thread>

#include <DataRecords.h>

#include "DlgFellowLog.h"
#include "GuiTestSupport.h"
#include "GuiTextFormats.h"
#include "HUDRichLabel.h"
#include "HUDScrollBar.h"
#include "HUDSystem.h"
#include "DeepXml.h"
#include "HttpFixtureServer.h"
#include "KyvText.h"
#include "RichLabelElements.h"
#include "SaleAgentSpec.h"
#include "SpecPointers.h"

namespace {

using worldtest::WorldWindowTest;

// Gives the log the base address of its web service. The returned pointer refers to m_Url, so the
// string must not change while a caller still uses it.
class CFellowLogSaleAgent final : public CSaleAgentSpec {
public:
    std::string m_Url;
    const char* GetUrlAddress() override { return m_Url.c_str(); }
};

// Game data with refine templates added. An unknown id gives null, which the log must cope with
// when a record names such a refine.
class CFellowLogData final : public guitest::CFakeGuiData {
public:
    // A map keeps its elements in place, so a pointer handed out stays valid when further
    // templates are added.
    std::map<uint32_t, RefineTemplate> m_Refines;
    const RefineTemplate* GetRefineTemplate(uint32_t id) const override
    {
        auto it = m_Refines.find(id);
        return it == m_Refines.end() ? nullptr : &it->second;
    }
};

// The texts of the content's paragraphs (elements joined).
std::vector<std::string> FellowLogLines(const std::string& content)
{
    // The match is non-greedy so that neighbouring paragraphs stay apart. A dot does not match a
    // line break, so a paragraph containing one would not be found.
    static const std::regex kParagraph("<Paragraph>(.*?)</Paragraph>");
    static const std::regex kTag("<[^>]*>");
    std::vector<std::string> lines;
    for (auto p = std::sregex_iterator(content.begin(), content.end(), kParagraph); p != std::sregex_iterator(); ++p)
        lines.push_back(std::regex_replace((*p)[1].str(), kTag, ""));
    // Only tags are removed; entities such as &amp; stay escaped in the returned lines.
    return lines;
}

// Builds one record of the reply. Name and params go in unescaped, so a caller must pass text that
// is already valid inside an XML attribute.
std::string FellowLogRow(int32_t op, const std::string& name, const std::string& params, int32_t time = 0)
{
    return "<row char_oid=\"5\" time=\"" + std::to_string(time) + "\" char_name=\"" + name + "\" op_type=\"" +
           std::to_string(op) + "\" params=\"" + params + "\"/>";
}

// Fixture for queries that run in the background. A test sets the reply, calls QueryOwner, and
// then Finish polls until the result has been taken over; the content and record count are read
// only after that.
class DlgFellowLogTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        // Both layouts are needed, since the window does not load without its menu either.
        for (const char* layout : {"DlgFellow_Note.xml", "MenuFellowLog.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        g_pDataTemplate = &m_LogData;
        g_pSaleAgentSpec = &m_Sale;
        // Refine 12 ties the records to items: in a group, the second field is the naza, the
        // fourth the count of item 601 and the fifth the count of 602. So "12,0,0,0,3,0,0" reads
        // as three Ore.
        RefineTemplate& refine = m_LogData.m_Refines[12] = guitest::Zeroed<RefineTemplate>();
        refine.nRefineId = 12;
        refine.nProduceItemId1 = 601;
        refine.nProduceItemId2 = 602;
        m_LogData.AddItem(601, "Gem", 3);
        m_LogData.AddItem(602, "Ore", 3);
        // The server may ask for the reply while the test is setting the next one, hence the lock.
        // The reply is returned as a copy, so the lock is not held during a delay.
        m_pServer = std::make_unique<HttpFixtureServer>([this](const std::string&) {
            std::lock_guard<std::mutex> guard(m_ReplyLock);
            return m_Reply;
        });
        m_Sale.m_Url = m_pServer->Url("");
        m_pLog = LoadWorld<DlgFellowLog>("DlgFellow_Note.xml");
        ASSERT_NE(m_pLog, nullptr);
        ASSERT_EQ(g_pDlgFellowLog, m_pLog);
        // Sent once the server's address is set and the window exists, so that the log can act on
        // it.
        Notify(INLMSG_S2C_NOTIFY_URL);
    }
    void TearDown() override
    {
        // The window goes with the toolkit, before the server.
        WorldWindowTest::TearDown();
        m_pServer.reset();
        // The global points at a member of this fixture and would dangle once the test object is
        // gone.
        g_pSaleAgentSpec = nullptr;
    }
    // Wraps the rows in a well-formed document. The reply stays in force for every later request
    // until it is replaced.
    void Reply(const std::string& rows, int status = 200, int delayMs = 0)
    {
        std::lock_guard<std::mutex> guard(m_ReplyLock);
        m_Reply = FixtureReply(status, "<?xml version=\"1.0\" encoding=\"utf-8\"?><query>" + rows + "</query>", "",
                               delayMs);
    }
    // Sends the body exactly as given, for replies that are not a proper log.
    void ReplyBody(const std::string& body)
    {
        std::lock_guard<std::mutex> guard(m_ReplyLock);
        m_Reply = FixtureReply(200, body);
    }
    // Polls as the render step does until the query has ended.
    void Finish()
    {
        // The limit turns a query that never ends into a failed test instead of a hang.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_pLog->IsQueryRunning() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            m_pLog->Poll();
        }
        // A fatal assertion leaves only this helper; the calling test goes on to its own checks.
        ASSERT_FALSE(m_pLog->IsQueryRunning());
    }
    std::vector<std::string> Lines() const { return FellowLogLines(m_pLog->GetContent()); }
    // Expected times come from FormatDateTime rather than from fixed text, so the tests do not
    // depend on how a time is written.
    std::string Time(int32_t seconds) const
    {
        std::u16string text;
        FormatDateTime(text, seconds);
        std::string utf8;
        WStringToMultiByte(text, utf8, true);
        return utf8;
    }

    CFellowLogData m_LogData;
    CFellowLogSaleAgent m_Sale;
    // The lock and the reply are declared before the server, so they are destroyed after it and
    // outlive its handler.
    std::mutex m_ReplyLock;
    FixtureReply m_Reply;
    std::unique_ptr<HttpFixtureServer> m_pServer;
    // Not owned here: the window is destroyed with the toolkit, or by a test that removes it and
    // then clears this pointer.
    DlgFellowLog* m_pLog = nullptr;
};

TEST_F(DlgFellowLogTest, EveryControlIsBound)
{
    for (const char* control : {"DlgFellow_Note_Frm", "DlgFellow_Note_FrmBG", "DlgFellow_Note_BtnClose",
                                "DlgFellow_Note_BtnCloseMini", "DlgFellow_Note_Rbl"}) {
        SCOPED_TRACE(control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgFellow_Note.xml", control));
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgFellowLog>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas("Load Control Failed "));
    }
    // The menu is broken only after the loop; done earlier, it would make every load fail whatever
    // control was left out.
    m_pBed->WriteFile("HUD/MenuFellowLog.xml", "<ChildMenu/>");
    m_pBed->Engine().ClearConsoleLines();
    EXPECT_EQ(LoadWorld<DlgFellowLog>("DlgFellow_Note.xml"), nullptr);
    EXPECT_TRUE(ConsoleHas("m_ui.m_pMenu"));
}

TEST_F(DlgFellowLogTest, EachOperationGivesItsLines)
{
    Reply(FellowLogRow(4, "Ann", "2", 1000) + FellowLogRow(6, "Bob", "12,100,0,1,0,0,0", 2000) +
          FellowLogRow(6, "Cy", "12,0,0,2,0,0,0;9,1,1,1,1,1,1;12,0,5,0,0,0,0") + FellowLogRow(7, "Dee", "x") +
          FellowLogRow(100, "Eve", "1") + FellowLogRow(6, "Fay", "1,2;12,0,0,0,3,0,0"));
    m_pLog->QueryOwner(55);
    Finish();
    ASSERT_EQ(m_pServer->Requests().size(), 1u);
    // The space after 55 ends the address, so a longer owner id such as 550 would not match.
    EXPECT_NE(m_pServer->Requests()[0].find("GET /partnerrecordquery.php?o=55 "), std::string::npos);
    EXPECT_EQ(m_pLog->GetAddress(), m_pServer->Url("/partnerrecordquery.php?o=55"));
    // All six records count, including Dee's, which adds no line to the display.
    EXPECT_EQ(m_pLog->GetRecordCount(), 6u);
    // Cy's first group gives two Gem. His second names refine 9, which has no template, and
    // reading stops there, whereas Fay's short group is merely passed over and her next one still
    // gives three Ore.
    const std::vector<std::string> expected = {
        Time(1000) + "[Ann] cured the furnace's first need",
        Time(2000) + "[Bob]",
        // Naza and item joined by the comma text.
        "took 100 naza, took Gem x1",
        Time(0) + "[Cy]",
        // The second group's refine is unknown: the third is not read.
        "took Gem x2",
        // Operation 7 leaves nothing.
        Time(0) + "[Eve] fed the partner",
        Time(0) + "[Fay]",
        // A group of two fields is skipped.
        "took Ore x3",
    };
    EXPECT_EQ(Lines(), expected);
}

// A query the refining panel starts while the log is closed is taken by
// the closed log's frames when it ends; then the log is left out of them.
TEST_F(DlgFellowLogTest, AClosedLogTakesItsRecordsOnItsFrames)
{
    ASSERT_FALSE(m_pLog->IsVisible());
    EXPECT_EQ(HiddenVisitsOf(m_pLog), 0u);
    // The delay of 200 ms keeps the query running long enough for the two checks that follow it.
    Reply(FellowLogRow(4, "Ann", "2", 1000), 200, 200);
    m_pLog->QueryOwner(55);
    ASSERT_TRUE(m_pLog->IsQueryRunning());
    EXPECT_EQ(HiddenVisitsOf(m_pLog), 1u);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_pLog->IsQueryRunning() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // A whole frame is run instead of calling Poll, since the point is that the frame itself
        // reaches the hidden log.
        m_pBed->Frame();
    }
    EXPECT_EQ(m_pLog->GetRecordCount(), 1u);
    EXPECT_EQ(HiddenVisitsOf(m_pLog), 0u);
}

TEST_F(DlgFellowLogTest, NamesAreEscapedLinksAndTheMenuCopiesThem)
{
    // Escaped for the reply's attribute; parsing turns it into A&B <i>, which the log must escape
    // again when it builds its content.
    const std::string name = "A&amp;B &lt;i&gt;";
    Reply(FellowLogRow(4, name, "1"));
    m_pLog->QueryOwner(1);
    Finish();
    // The name stays text: no element of its own.
    EXPECT_EQ(m_pLog->GetContent().find("<i>"), std::string::npos);
    // Walks all the elements and keeps the last link. One record with one name leaves just one
    // candidate.
    CHUDRichLabelLink* link = nullptr;
    for (CHUDRichLabelParagraph* paragraph : m_pLog->GetLabel()->GetParagraphs())
        for (CHUDRichLabelElement* element : paragraph->GetElements())
            if (auto* found = dynamic_cast<CHUDRichLabelLink*>(element))
                link = found;
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetId(), "A&B <i>");
    // A right click on the link is what records the chosen name, so it must come before the menu
    // commands that use it.
    link->OnRButtonDown(nullptr);
    link->OnRButtonUp(nullptr);
    EXPECT_EQ(m_pLog->GetChosenName(), "A&B <i>");
    // Emptied first, so that text left from before cannot pass for the copied name.
    GetHUDSystem()->SetClipboardText(u"");
    m_pLog->OnMenuCommand(5);
    std::u16string copied;
    GetHUDSystem()->GetClipboardText(copied);
    EXPECT_EQ(copied, u"A&B <i>");
    // Social requests name the character.
    ClearSent();
    m_pLog->OnMenuCommand(3);
    EXPECT_EQ(RequestIds().size(), 1u);
}

TEST_F(DlgFellowLogTest, FailuresKeepTheDisplayAndAnEmptyReplyClearsIt)
{
    Reply(FellowLogRow(4, "Ann", "1"));
    m_pLog->QueryOwner(1);
    Finish();
    ASSERT_EQ(Lines().size(), 1u);
    // A wrong root, no body and a document cut short. All three arrive with status 200, so the log
    // has to detect the failure from the body.
    for (const std::string& body : {std::string("<other/>"), std::string(""), std::string("<query><row")}) {
        SCOPED_TRACE(body);
        ReplyBody(body);
        m_pLog->QueryOwner(1);
        Finish();
        EXPECT_EQ(Lines().size(), 1u);
        EXPECT_EQ(m_pLog->GetRecordCount(), 1u);
    }
    // Unlike the empty body above, this is a valid document without rows: a successful answer,
    // which therefore replaces the old record with nothing.
    Reply("");
    m_pLog->QueryOwner(1);
    Finish();
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(m_pLog->GetRecordCount(), 0u);
    EXPECT_FALSE(m_pLog->GetScrollBar()->IsVisible());
}

// A log nested deeper than the parser's stack can take, however the nesting
// is disguised, fails like a broken reply: the display is kept.
TEST_F(DlgFellowLogTest, ADeeplyNestedLogFailsLikeABrokenOne)
{
    Reply(FellowLogRow(4, "Ann", "1"));
    m_pLog->QueryOwner(1);
    Finish();
    ASSERT_EQ(Lines().size(), 1u);
    // Each document is built for the root the log expects, so it is not turned down merely for a
    // foreign root like "<other/>" above.
    for (const kyvtest::DeepXmlDocument& deep : kyvtest::DeepXmlDocuments("<query>")) {
        SCOPED_TRACE(deep.name);
        ReplyBody(deep.text);
        m_pLog->QueryOwner(1);
        Finish();
        EXPECT_EQ(Lines().size(), 1u);
        EXPECT_EQ(m_pLog->GetRecordCount(), 1u);
    }
}

TEST_F(DlgFellowLogTest, ALongLogScrollsAndLogoutEmptiesEverything)
{
    std::string rows;
    // Forty records of one line each are more than the label can show at once, which brings up the
    // scroll bar.
    for (int i = 0; i < 40; ++i)
        rows += FellowLogRow(4, "Name" + std::to_string(i), "1");
    Reply(rows);
    m_pLog->QueryOwner(1);
    // A second query while the first runs is ignored.
    m_pLog->QueryOwner(2);
    Finish();
    // One request in all: the query for owner 2 was dropped, not queued until the first had ended.
    EXPECT_EQ(m_pServer->Requests().size(), 1u);
    CHUDScrollBar* bar = m_pLog->GetScrollBar();
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->GetStep(), 10);
    // The window must be visible for the mouse to reach its label.
    m_pLog->Show(true);
    const HUD_POSITION at = m_pLog->GetLabel()->GetScreenPos();
    m_pBed->MouseMove(at.x + 20, at.y + 20);
    m_pBed->Wheel(-30);
    // Position and offset have opposite signs: scrolling down by 30 moves the content up by 30.
    EXPECT_EQ(bar->GetScrollPos(), 30);
    EXPECT_EQ(m_pLog->GetLabel()->GetClientOffset().y, -30);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_TRUE(m_pLog->GetContent().empty());
    EXPECT_TRUE(m_pLog->GetAddress().empty());
    EXPECT_EQ(m_pLog->GetRecordCount(), 0u);
    // The offset has to return to 0 as well, or the next log would start out scrolled.
    EXPECT_EQ(m_pLog->GetLabel()->GetClientOffset().y, 0);
}

TEST_F(DlgFellowLogTest, DestroyingTheWindowDuringASlowReplyIsClean)
{
    // Three seconds is far longer than the test takes to remove the window, so the reply is
    // certainly still outstanding then.
    Reply(FellowLogRow(4, "Ann", "1"), 200, 3000);
    m_pLog->QueryOwner(1);
    ASSERT_TRUE(m_pLog->IsQueryRunning());
    // Gives the request time to get under way, so that the window goes during the exchange and not
    // before it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(m_pLog, true);
    // The window is destroyed by now, so the fixture must not keep a pointer to it.
    m_pLog = nullptr;
    EXPECT_EQ(g_pDlgFellowLog, nullptr);
}

} // namespace
