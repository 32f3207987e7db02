// The server list's data side: the list and level formats, the downloads
// from a web fixture on 127.0.0.1, and the local level file of
// "TestSvrLevel".
#include "GuiTestSupport.h"
#include "HttpFixtureServer.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "ChatMgr.h"
#include "DeepXml.h"
#include "Datalayer.h"
#include "DlgServerList.h"
#include "InlMsg.h"
#include "GameOptionStore.h"
#include "HUDFactoryMgr.h"
#include "LoginProfiles.h"
#include "LoginSpec.h"
#include "SpecPointers.h"
#include "UserProfile.h"
#include "KyvSystem.h"
#include "LoginScreenHooks.h"
#include "kyvwin.h"

namespace {

// Only the first two of the four entries survive a parse: id 11 has no port, which ends the list
// there, so id 12 is dropped although it is complete. The first entry sets every attribute the
// tests look at, and the second leaves out the optional ones so that their defaults show. The name
// bytes are UTF-8: E9 9D 92 gives U+9752 and E4 BA 91 gives U+4E91.
const char kThreeServers[] =
    "<ServerList>"
    "<ServerInfo id=\"7\" name=\"\xe9\x9d\x92\xe4\xba\x91\" ip=\"10.0.0.7\" port=\"9001\" workload=\"2\" isnew=\"1\" "
    "Lv=\"12abc\" agent=\"4\" opentime=\"8:00\" desc=\"new\" noopentip=\"soon\"/>"
    "<ServerInfo id=\"9\" name=\"B\" ip=\"10.0.0.9\" port=\"9002\"/>"
    "<ServerInfo id=\"11\" name=\"C\" ip=\"10.0.0.11\"/>"
    "<ServerInfo id=\"12\" name=\"D\" ip=\"10.0.0.12\" port=\"9004\"/>"
    "</ServerList>";

// Each test drives one dialog, made at the first List() call. The region tag is an environment
// variable of the whole process, so it is cleared on both sides of a test.
class DlgServerListTest : public guitest::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // With the clock held still, the time in the list's request is a known number:
        // 1700000000000 milliseconds become 1700000000 seconds.
        KyvClockSetManual(1000, 1700000000000ull);
        SetEnvVar("env_region_tag", nullptr);
    }
    void TearDown() override
    {
        // The dialog has to go before the base class takes the GUI down. Left to the member's own
        // destructor, it would outlive GuiTest::TearDown.
        m_pList.reset();
        SetEnvVar("env_region_tag", nullptr);
        GuiTest::TearDown();
        KyvClockSetReal();
    }
    // Resetting m_pList and calling this again gives a fresh dialog with no records, which the
    // tests with several cases use between rounds.
    DlgServerList& List()
    {
        if (!m_pList)
            m_pList = std::make_unique<DlgServerList>(nullptr, 300, HUD_RECT(0, 0, 400, 300));
        return *m_pList;
    }
    // Collects as the window's frames do until both downloads have ended.
    bool CollectAll()
    {
        // The deadline uses the steady clock because the manual clock set in SetUp can't measure
        // the wait. A download that hangs makes this return false after 20 seconds, and the
        // callers assert on that.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (List().IsListDownloadRunning() || List().IsLevelDownloadRunning()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            List().CollectDownloads();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    std::unique_ptr<DlgServerList> m_pList;
};

TEST_F(DlgServerListTest, ListFormat)
{
    struct Case {
        const char* name;
        std::string text;
        int32_t result;
        std::vector<int32_t> ids; // the records afterwards
    } cases[] = {
        {"a server without port ends the list", kThreeServers, 1, {7, 9}},
        {"empty list", "<ServerList/>", 1, {}},
        {"not XML keeps the records", "<ServerList><ServerInfo", 0, {1}},
        {"no ServerList keeps the records", "<Servers/>", 0, {1}},
        {"a server without id ends the list", "<ServerList><ServerInfo name=\"A\" ip=\"1\" port=\"2\"/></ServerList>",
         1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_pList.reset();
        // One record is put in first so that the two outcomes can be told apart. A text that fails
        // returns 0 and leaves {1}, while a readable list returns 1 and replaces it, even with
        // nothing.
        ASSERT_EQ(List().ParseServerList("<ServerList><ServerInfo id=\"1\" name=\"A\" ip=\"a\" port=\"1\"/></ServerList>"),
                  1);
        EXPECT_EQ(List().ParseServerList(c.text), c.result);
        std::vector<int32_t> ids;
        for (const ServerInfo& server : List().GetServers())
            ids.push_back(server.id);
        EXPECT_EQ(ids, c.ids);
    }

    List().ParseServerList(kThreeServers);
    const ServerInfo& first = List().GetServers()[0];
    EXPECT_EQ(first.name, u"\u9752\u4e91");
    EXPECT_EQ(first.ip, "10.0.0.7");
    EXPECT_EQ(first.port, "9001");
    EXPECT_EQ(first.workload, 2);
    EXPECT_EQ(first.isnew, 1);
    // Digits are read up to the first other character, so "12abc" counts as 12.
    EXPECT_EQ(first.Lv, 12);
    EXPECT_EQ(first.agent, 4);
    EXPECT_EQ(first.opentime, u"8:00");
    EXPECT_EQ(first.desc, u"new");
    EXPECT_EQ(first.noopentip, u"soon");
    const ServerInfo& second = List().GetServers()[1];
    // Attributes missing from the second entry read as zero or empty text instead of ending the
    // list, unlike a missing id or port.
    EXPECT_EQ(second.workload, 0);
    EXPECT_EQ(second.Lv, 0);
    EXPECT_TRUE(second.desc.empty());
}

TEST_F(DlgServerListTest, LevelFormatAndWorkloadTable)
{
    EXPECT_TRUE(List().ParseServerLevels("<L><I lv=\"1\" dsc=\"a\"/><I lv=\"2\"/><I dsc=\"c\"/><X lv=\"3\" dsc=\"x\"/>"
                                         "<I lv=\"4\" dsc=\"&lt;String&gt;d&lt;/String&gt;\"/></L>"));
    std::vector<ServerLevelInfo> levels = List().GetServerLevels();
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].lv, 1);
    EXPECT_EQ(levels[0].dsc, "a");
    EXPECT_EQ(levels[1].lv, 4);
    EXPECT_EQ(levels[1].dsc, "<String>d</String>");
    EXPECT_FALSE(List().ParseServerLevels("<L><I"));
    EXPECT_FALSE(List().ParseServerLevels(""));
    EXPECT_EQ(List().GetServerLevels().size(), 2u) << "a failed parse keeps the table";

    // Workloads 1 and 4 follow 1200 + workload - 1, and 5 has a style of its own. Zero, negative
    // and too large values all fall back to 10000.
    const std::pair<int32_t, int32_t> styles[] = {{0, 10000}, {1, 1200}, {4, 1203}, {5, 1314}, {7, 10000}, {-1, 10000}};
    for (const auto& [workload, style] : styles)
        EXPECT_EQ(GetServerWorkloadColorStyle(workload), style) << workload;
    EXPECT_STREQ(GetServerWorkloadTextKey(7), "IDS_EMPTY");
    EXPECT_STREQ(GetServerWorkloadTextKey(5), "IDS_DLG_SERVERLIST_WORKLOAD05");
}

TEST_F(DlgServerListTest, DownloadsFromTheRegionAddress)
{
    HttpFixtureServer web([](const std::string& request) {
        if (request.rfind("GET /region/server.html", 0) == 0)
            return FixtureReply(200, kThreeServers, "", 300);
        // The space after the name makes this match only a request without a query, while the
        // list's address above carries one.
        if (request.rfind("GET /region/svrlevel.xml ", 0) == 0)
            return FixtureReply(200, "<L><I lv=\"12\" dsc=\"hi\"/></L>");
        return FixtureReply(404);
    });
    SetEnvVar("env_region_tag", web.Url("/region/").c_str());
    EXPECT_EQ(List().Refresh(), 1);
    EXPECT_TRUE(List().IsListDownloadRunning());
    EXPECT_TRUE(List().IsLevelDownloadRunning());
    // A second refresh while both run starts nothing.
    List().Refresh();
    ASSERT_TRUE(CollectAll());

    // Two requests in all, one for each file, show that the second Refresh sent nothing.
    const std::vector<std::string> requests = web.Requests();
    ASSERT_EQ(requests.size(), 2u);
    size_t listRequests = 0;
    for (const std::string& request : requests) {
        if (request.rfind("GET /region/server.html?time=%22", 0) != 0)
            continue;
        ++listRequests;
        const size_t end = request.find("%22 HTTP/1.1");
        ASSERT_NE(end, std::string::npos) << request;
        // The prefix checked above is 32 characters long, so the digits start at 32 and run up to
        // the closing %22.
        const std::string seconds = request.substr(32, end - 32);
        EXPECT_EQ(seconds, "1700000000") << "the clock's seconds since 1970";
    }
    // Without this count, a changed address would skip the checks in the loop and still pass.
    EXPECT_EQ(listRequests, 1u);
    ASSERT_EQ(List().GetServers().size(), 2u);
    ASSERT_EQ(List().GetServerLevels().size(), 1u);
    EXPECT_EQ(List().GetServerLevels()[0].dsc, "hi");
    EXPECT_NE(List().GetRefreshTimer(), nullptr);
}

TEST_F(DlgServerListTest, FailedDownloadsLeaveNothing)
{
    HttpFixtureServer web([](const std::string&) { return FixtureReply(404); });
    SetEnvVar("env_region_tag", web.Url("/").c_str());
    // The table gets an entry first, since an empty one could not show whether the failed download
    // left it alone.
    List().ParseServerLevels("<L><I lv=\"1\" dsc=\"old\"/></L>");
    List().Refresh();
    // The list's failure box ends the application; without an engine the
    // box is all there is.
    ASSERT_TRUE(CollectAll());
    EXPECT_TRUE(List().GetServers().empty());
    EXPECT_EQ(List().GetServerLevels().size(), 1u) << "a failed level download keeps the table";
}

// A server list or level table nested deeper than the parser's stack can
// take, however the nesting is disguised, fails like a broken download.
TEST_F(DlgServerListTest, DeeplyNestedDownloadsFailLikeBrokenOnes)
{
    // The handler reads these pointers while serving, so they are atomic. The test changes them
    // only before a Refresh, when the previous round's downloads have ended.
    std::atomic<const std::string*> list{nullptr}, levels{nullptr};
    HttpFixtureServer web([&](const std::string& request) {
        return FixtureReply(200, request.rfind("GET /server.html", 0) == 0 ? *list.load() : *levels.load());
    });
    SetEnvVar("env_region_tag", web.Url("/").c_str());
    const auto deepLists = kyvtest::DeepXmlDocuments("<ServerList>");
    const auto deepLevels = kyvtest::DeepXmlDocuments("<L>");
    // One index serves both sets, so list and levels are nested in the same way in a round.
    for (size_t i = 0; i < deepLists.size(); ++i) {
        SCOPED_TRACE(deepLists[i].name);
        list = &deepLists[i].text;
        levels = &deepLevels[i].text;
        m_pList.reset();
        List().ParseServerLevels("<L><I lv=\"1\" dsc=\"old\"/></L>");
        List().Refresh();
        ASSERT_TRUE(CollectAll());
        EXPECT_TRUE(List().GetServers().empty());
        ASSERT_EQ(List().GetServerLevels().size(), 1u);
        EXPECT_EQ(List().GetServerLevels()[0].dsc, "old");
    }
}

// An "env_region_tag" longer than an address may be is no address: the list
// comes from the region file's address instead.
TEST_F(DlgServerListTest, ARegionTagTooLongForAnAddressFallsBackToTheRegionFile)
{
    HttpFixtureServer web([](const std::string& request) {
        if (request.rfind("GET /nfo/server.html", 0) == 0)
            return FixtureReply(200, kThreeServers);
        return FixtureReply(404);
    });
    const std::filesystem::path update = std::filesystem::path(m_pBed->GameFolder()).parent_path() / "update";
    std::filesystem::create_directories(update);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // first Refresh reads it.
    std::ofstream(update / "region.nfo") << "[PROVINCE1]\nADDRESS=" << web.Url("/nfo/") << "\n";
    for (size_t length : {261u, 300u, 1000u}) {
        SCOPED_TRACE(length);
        m_pList.reset();
        SetEnvVar("env_region_tag", std::string(length, 'x').c_str());
        EXPECT_EQ(List().Refresh(), 1);
        EXPECT_TRUE(List().IsListDownloadRunning());
        ASSERT_TRUE(CollectAll());
        EXPECT_EQ(List().GetServers().size(), 2u);
    }
    size_t fromTheFile = 0;
    // Each match adds 1. Three lengths with one list request each give 3, and the level requests
    // are not counted.
    for (const std::string& request : web.Requests())
        fromTheFile += request.rfind("GET /nfo/server.html?time=", 0) == 0;
    EXPECT_EQ(fromTheFile, 3u);
    std::filesystem::remove_all(update);
}

// SetUp has cleared the tag and this test writes no region file, so there is no address to load
// from.
TEST_F(DlgServerListTest, NoBaseAddressStartsNoDownload)
{
    List().Refresh();
    EXPECT_FALSE(List().IsListDownloadRunning());
    EXPECT_FALSE(List().IsLevelDownloadRunning());
}

TEST_F(DlgServerListTest, TestSvrLevelReadsTheFileBesideTheExecutable)
{
    char exe[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, exe, sizeof(exe));
    const std::filesystem::path file =
        std::filesystem::path(std::string(exe, length)).parent_path() / "svrlevel.xml";
    std::ofstream(file) << "<L><I lv=\"3\" dsc=\"local\"/></L>";
    // This has to come before the first List() call, because making the dialog sets the hook.
    EXPECT_EQ(GetLoginScreenHooks().testLocalServerLevel, nullptr) << "no server list, no hook";
    List();
    ASSERT_NE(GetLoginScreenHooks().testLocalServerLevel, nullptr);
    // The hook starts an ordinary level download, so CollectAll also finishes this one.
    GetLoginScreenHooks().testLocalServerLevel();
    EXPECT_TRUE(List().IsLevelDownloadRunning());
    ASSERT_TRUE(CollectAll());
    // Removed before the checks on the levels, so that a failure there leaves no file beside the
    // executable.
    std::filesystem::remove(file);
    ASSERT_EQ(List().GetServerLevels().size(), 1u);
    EXPECT_EQ(List().GetServerLevels()[0].dsc, "local");
    m_pList.reset();
    EXPECT_EQ(GetLoginScreenHooks().testLocalServerLevel, nullptr);
}

// Stands in for the login spec with an account name the test can set. The returned pointer holds
// only until m_Account changes.
class CAccountSpec final : public CLoginSpec {
public:
    std::string m_Account;
    const char* GetAccountName() override { return m_Account.c_str(); }
};

TEST_F(DlgServerListTest, AccountProfilesStayInTheServerFolder)
{
    // Separators, a colon, an empty or null name and two dots in a row are refused, even inside a
    // name as in "a..b". A single dot is fine.
    struct NameCase {
        const char* name;
        bool accepted;
    } names[] = {{"hero", true}, {"", false}, {"a\\b", false}, {"a/b", false}, {"c:x", false}, {"..", false},
                 {"a..b", false}, {"a.b", true}, {nullptr, false}};
    for (const NameCase& c : names)
        EXPECT_EQ(IsProfileAccountName(c.name), c.accepted) << (c.name ? c.name : "null");

    std::ifstream layoutFile(std::string(KYV_DATA_SOURCE_DIR) + "/HUD/DlgServerList.xml", std::ios::binary);
    std::stringstream layout;
    layout << layoutFile.rdbuf();
    // The shipped layout is copied into the test's game folder, because filling the list and
    // reading its selection need the real controls.
    m_pBed->WriteFile("HUD/DlgServerList.xml", layout.str());
    ASSERT_TRUE(GetFactoryMgr()->LoadDialogLayout(&List(), "DlgServerList.xml"));
    List().ParseServerList("<ServerList><ServerInfo id=\"7\" name=\"A\" ip=\"1\" port=\"2\"/></ServerList>");
    List().FillList();
    ServerInfo chosen;
    // LoadAccountProfile works for the selected server. Its id 7 gives the folder name "Server07"
    // checked below.
    ASSERT_TRUE(List().GetSelectedServer(chosen));

    const std::filesystem::path profiles = std::filesystem::path(m_pBed->GameFolder()).parent_path() / "Profiles";
    std::filesystem::create_directories(profiles);
    UserProfile defaults;
    ASSERT_TRUE(defaults.Create("..\\Profiles\\DefAccountSetting.xml"));
    defaults.SetSetting("Volume", 3);
    defaults.SetSetting("AutoActiveXP", 0);
    defaults.SetSetting("ChatViewBottom_Channel", 4);
    ASSERT_TRUE(defaults.Save());

    CAccountSpec spec;
    g_pLoginSpec = &spec;
    // The refused name is tried first, because the accepted one creates Server07 and would hide a
    // folder made by mistake.
    spec.m_Account = "..\\..\\evil";
    List().LoadAccountProfile();
    EXPECT_FALSE(std::filesystem::exists(profiles / "Server07")) << "a name that leaves its folder loads nothing";

    spec.m_Account = "hero";
    List().LoadAccountProfile();
    // The spec is a local variable, so the global pointer is cleared as soon as the last load is
    // done.
    g_pLoginSpec = nullptr;
    EXPECT_TRUE(std::filesystem::exists(profiles / "Server07" / "hero.xml")) << "copied from the defaults";
    int volume = 0;
    // The account had no file of its own, so the 3 can only come from the defaults saved above.
    EXPECT_TRUE(g_ProfileAccount.GetSetting("Volume", volume));
    EXPECT_EQ(volume, 3);
    EXPECT_TRUE(g_ProfileDefAccount.IsLoaded());
    // The option stores are bound to both profiles and loaded.
    EXPECT_EQ(g_DefGameOptionStore.m_pProfile, &g_ProfileDefAccount);
    EXPECT_EQ(g_GameOptionStore.m_pProfile, &g_ProfileAccount);
    EXPECT_EQ(g_GameOptionStore.m_nAutoActiveXP, 0);

    // The account's login applies its chat settings.
    CChatMgr::GetInstance()->Reset();
    Datalayer::GetInstance()->Dispatch(INLMSG_S2C_ACCOUNT_LOGIN, nullptr);
    // The mask was reset just before the login message, so the 4 comes from ChatViewBottom_Channel
    // in the copied profile.
    EXPECT_EQ(CChatMgr::GetInstance()->GetBottomMask(), 4u);
    CChatMgr::GetInstance()->Reset();
    // The chat manager and both stores are global, so they are put back to keep this account's
    // settings and profile pointers out of later tests.
    g_DefGameOptionStore = GameOptionStore();
    g_GameOptionStore = GameOptionStore();
    std::filesystem::remove_all(profiles);
}

} // namespace
