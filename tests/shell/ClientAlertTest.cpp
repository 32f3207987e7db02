// The client's alerts, pack-file checks and click statistics.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "ClientAlertMgr.h"
#include "ConsoleCommands.h"
#include "HUDWindow.h"
#include "ShellTestSupport.h"

namespace shelltest {
namespace {

// Sends server notices to an alert manager and moves a fake clock, then checks the full-screen
// effects, the timers and the messages sent back to the server. Pack checks read a list file in
// the working folder and match its lines against the map table, so a test writes both before it
// starts a check. Click statistics arrive by another way, through the global event hook that a
// control calls.
class ClientAlertTest : public ClientTest {
protected:
    // The pack list is read from the working folder: each test gets its own,
    // since tests run side by side.
    void SetUp() override
    {
        // Kept so that TearDown can leave the temporary folder before deleting it.
        m_SavedFolder = std::filesystem::current_path();
        // The process id separates test runs going on at once, and the test name separates tests
        // within one process.
        m_Folder = std::filesystem::temp_directory_path() /
                   ("kyv-alerts-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_Folder);
        std::filesystem::current_path(m_Folder);
        ClientTest::SetUp();
        m_Alerts = std::make_unique<CClientAlertMgr>();
    }
    void TearDown() override
    {
        // The manager goes first, while the base fixture is still set up.
        m_Alerts.reset();
        ClientTest::TearDown();
        std::filesystem::current_path(m_SavedFolder);
        std::error_code ignored;
        // The error code overload reports a failed delete through its argument instead of
        // throwing, so leftovers do not fail the test.
        std::filesystem::remove_all(m_Folder, ignored);
    }
    std::filesystem::path m_SavedFolder;
    std::filesystem::path m_Folder;
    // Moves the clock in one jump and updates the timers once, so a timer sees the whole span at a
    // single update.
    void Advance(uint32_t ms)
    {
        KyvClockAdvance(ms);
        CTimerList::GetInstance()->Update();
    }
    MapData& AddMap(uint32_t id, const char* pack)
    {
        MapData map;
        std::memset(&map, 0, sizeof(map));
        map.nMapId = id;
        std::strncpy(map.szPackName, pack, sizeof(map.szPackName) - 1);
        m_Data.m_Maps.push_back(map);
        return m_Data.m_Maps.back();
    }
    // The map ids of each INLMSG_NEW_MAP_FILE request sent.
    std::vector<std::vector<uint32_t>> MapRequests() const
    {
        std::vector<std::vector<uint32_t>> requests;
        for (const CRecordedMessage& m : SentToServer(6)) {
            // Other events share this message id and are skipped.
            if (m.GetEventId() != INLMSG_NEW_MAP_FILE)
                continue;
            CRecordReader r(m, 64);
            // The record holds a count and then that many ids: 2, 11, 12 reads as {11, 12}. A
            // count of 0 gives an empty list, which is kept as a request.
            std::vector<uint32_t> ids(r.U32());
            for (uint32_t& id : ids)
                id = r.U32();
            requests.push_back(ids);
        }
        return requests;
    }

    std::unique_ptr<CClientAlertMgr> m_Alerts;
};

TEST_F(ClientAlertTest, HarmfulSpellsKeepTheEffectUntilThreeSecondsAfterTheLast)
{
    CKyvClientShell& shell = *GetLoadedClientShell();
    Notify(INLMSG_ON_NEGETIVE_SPELL);
    EXPECT_EQ(shell.GetFullScreenEffect(), 62);
    Advance(2000);
    // Restarts the three seconds; counted from the first spell, the effect would be gone at the
    // next check.
    Notify(INLMSG_ON_NEGETIVE_SPELL);
    Advance(2000); // 4 s after the first, 2 s after the second
    EXPECT_EQ(shell.GetFullScreenEffect(), 62);
    // Now 3001 ms after the second spell, just past the limit.
    Advance(1001);
    EXPECT_EQ(shell.GetFullScreenEffect(), CKyvClientShell::kNoFullScreenEffect);
    // Removed once: the one-shot timer does not come back.
    shell.AddFullScreenEffect(62);
    // The effect was put back by hand, so a repeating timer would have removed it within these
    // five seconds.
    Advance(5000);
    EXPECT_EQ(shell.GetFullScreenEffect(), 62);
    shell.ClearFullScreenEffects();
}

TEST_F(ClientAlertTest, DeathRebirthAndLogoutDriveTheDeadEffect)
{
    CKyvClientShell& shell = *GetLoadedClientShell();
    // Alive at character data: nothing.
    m_Objects.m_bHasPlayer = true;
    Notify(INLMSG_CHAR_DATA_INIT);
    EXPECT_EQ(shell.GetFullScreenEffect(), CKyvClientShell::kNoFullScreenEffect);
    Notify(INLMSG_S2C_PLAYER_DEAD);
    EXPECT_EQ(shell.GetFullScreenEffect(), 60);
    Notify(INLMSG_S2C_REBIRTH);
    EXPECT_EQ(shell.GetFullScreenEffect(), CKyvClientShell::kNoFullScreenEffect);
    Notify(INLMSG_S2C_PLAYER_DEAD);
    // Two effects are now on, and logout has to clear both, not just the dead effect.
    Notify(INLMSG_ON_NEGETIVE_SPELL);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_EQ(shell.GetFullScreenEffect(), CKyvClientShell::kNoFullScreenEffect);
}

TEST_F(ClientAlertTest, PackListsReportOnlyNewLines)
{
    // Four lines go in, one ending in a carriage return and one of 600 characters. The reading
    // stops at the long one, so c.pak is not reached.
    std::istringstream text("a.pak\nb.pak\r\n" + std::string(600, 'x') + "\nc.pak\n");
    const std::vector<std::string> lines = ReadPackFileLines(text);
    ASSERT_EQ(lines.size(), 2u); // the long line ends the reading
    // Returns the entries of the first list that the second lacks, in order. An empty second list
    // makes them all new.
    EXPECT_EQ(NewPackEntries({"a", "b", "c"}, {"a", "b"}), (std::vector<std::string>{"c"}));
    EXPECT_EQ(NewPackEntries({"a", "b"}, {"a", "b"}), (std::vector<std::string>{}));
    EXPECT_EQ(NewPackEntries({"a", "b"}, {}), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ClientAlertTest, TheFirstCheckReportsEveryLineTheSecondNone)
{
    AddMap(11, "Forest.PAK");
    AddMap(12, "forest.pak");
    AddMap(13, "desert.pak");
    // Lines match pack names without regard to case, so forest.pak finds maps 11 and 12. A pack
    // with no map still sends a request, with no ids, and the last line counts without a newline.
    std::ofstream(CClientAlertMgr::kPackListFile) << "forest.pak\nnone.pak\ndesert.pak";
    m_Alerts->CheckPackFiles();
    EXPECT_EQ(MapRequests(),
              (std::vector<std::vector<uint32_t>>{{11, 12}, {}, {13}}));
    // Clears the first three requests, so anything found below comes from the second check of the
    // unchanged file.
    m_Engine.ClearRecordedMessages();
    m_Alerts->CheckPackFiles();
    EXPECT_TRUE(MapRequests().empty());
}

TEST_F(ClientAlertTest, TheUpdateResCommandRereadsThePackList)
{
    RegisterConsoleCommands();
    AddMap(31, "coast.pak");
    // The manager is new and has not read a list yet, so this one line counts as new when the
    // command runs.
    std::ofstream(CClientAlertMgr::kPackListFile) << "coast.pak\n";
    ASSERT_TRUE(m_Engine.RunConsoleCommand("UpdateRes"));
    EXPECT_EQ(MapRequests(), (std::vector<std::vector<uint32_t>>{{31}}));
    UnregisterConsoleCommands();
}

TEST_F(ClientAlertTest, TheCheckTimerRunsBetweenBeginAndStop)
{
    Notify(INLMSG_BEGIN_TIMER4CHECK_MAP);
    CTimer* first = m_Alerts->GetCheckTimer();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->IsOneShot());
    // Taken with one check timer running. An equal count after the second begin shows that the old
    // timer left the list.
    const size_t listed = CTimerList::GetInstance()->GetCount();
    // A second begin replaces the check timer.
    Notify(INLMSG_BEGIN_TIMER4CHECK_MAP);
    EXPECT_EQ(CTimerList::GetInstance()->GetCount(), listed);
    AddMap(21, "late.pak");
    std::ofstream(CClientAlertMgr::kPackListFile) << "late.pak\n";
    // One millisecond past ten minutes. The list was written after the timer began and no check is
    // called directly, so the request must come from the timer.
    Advance(600001);
    EXPECT_EQ(MapRequests(), (std::vector<std::vector<uint32_t>>{{21}}));
    Notify(INLMSG_STOP_TIMER4CHECK_MAP);
    EXPECT_EQ(m_Alerts->GetCheckTimer(), nullptr);
    EXPECT_EQ(CTimerList::GetInstance()->GetCount(), listed - 1);
}

TEST_F(ClientAlertTest, OnlyMarkedControlsReportTheirClicks)
{
    // Clicks reach the manager through the toolkit's hook, as a clicked
    // control calls it; the GUI root's hook hands them on like this one.
    SetGlobalEventHook(&CClientAlertMgr::OnControlClicked);
    CHUDWindow plain(2, nullptr, 1, HUD_RECT());
    // A control without the LGS property and one with it set to 0 both stay silent.
    plain.CallGlobalEventHook(127);
    plain.GetProperties().SetBool("LGS", 0);
    plain.CallGlobalEventHook(127);
    EXPECT_TRUE(SentToServer(6).empty());

    CHUDWindow marked(2, nullptr, 2, HUD_RECT());
    marked.SetWindowName("BtnMall");
    marked.GetProperties().SetBool("LGS", 1);
    marked.CallGlobalEventHook(127);
    const std::vector<CRecordedMessage> sent = SentToServer(6);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].GetEventId(), uint32_t(INLMSG_SEND_UICLICK_STAT));
    CRecordReader r(sent[0], 64);
    EXPECT_EQ(r.U32(), 8u);
    EXPECT_EQ(r.Text(), "BtnMall");

    // Without the manager a click reports nothing.
    m_Alerts.reset();
    m_Engine.ClearRecordedMessages();
    marked.CallGlobalEventHook(127);
    EXPECT_TRUE(SentToServer(6).empty());
    // The hook is global and would otherwise stay in place after this test.
    SetGlobalEventHook(nullptr);
}

} // namespace
} // namespace shelltest
