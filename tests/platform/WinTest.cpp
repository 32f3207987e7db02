/*
 * Checks the Windows-style calls of kyvwin.h: the random sequence, the clock, the critical section
 * and the mapping of backslash paths onto the file system. The clock and the two folder settings
 * are state shared by the whole process, so the code that sets them also puts them back. The path
 * tests build a small folder tree under the temporary directory, name its game folder, and then
 * compare what KyvOpenFile and KyvMapPath find there.
 */
#include <gtest/gtest.h>

#include "kyvwin.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// The Windows generator steps its state to state * 214013 + 2531011 and answers bits 16 to 30:
// from seed 1 the state becomes 2745024, and 2745024 >> 16 is 41.
TEST(WinRand, MatchesTheWindowsRunTime)
{
    win_srand(1);
    EXPECT_EQ(win_rand(), 41);
    EXPECT_EQ(win_rand(), 18467);
    EXPECT_EQ(win_rand(), 6334);
    win_srand(1);
    EXPECT_EQ(win_rand(), 41);
}

TEST(WinClock, ManualClockDrivesEveryTimeSource)
{
    KyvClockSetManual(5000, 1700000000000ULL);
    EXPECT_EQ(timeGetTime(), 5000u);
    EXPECT_EQ(GetTickCount(), 5000u);
    FILETIME ft{};
    GetSystemTimeAsFileTime(&ft);
    const uint64_t v = (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // A FILETIME counts 100-nanosecond units, 10000 to the millisecond, so the epoch offset comes
    // off before the division gives back the Unix milliseconds set above.
    EXPECT_EQ((v - KYV_FILETIME_UNIX_EPOCH) / 10000u, 1700000000000ULL);

    KyvClockAdvance(250);
    EXPECT_EQ(timeGetTime(), 5250u);
    LARGE_INTEGER pc{}, pf{};
    QueryPerformanceCounter(&pc);
    QueryPerformanceFrequency(&pf);
    EXPECT_EQ(pc.QuadPart / (pf.QuadPart / 1000), 5250);
    KyvClockSetReal();
    EXPECT_FALSE(KyvClockIsManual());
}

TEST(WinCriticalSection, IsRecursive)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    // The same thread enters twice, so it has to leave twice.
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    DeleteCriticalSection(&cs);
}

class GameFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test runs side by side out of each other's tree.
        m_root = fs::temp_directory_path() / ("kyvwin-" + std::to_string(::getpid()));
        fs::create_directories(m_root / "Game");
        fs::create_directories(m_root / "data");
        std::ofstream(m_root / "data" / "mapdata_table.XDS") << "xds";
        KyvSetGameFolder((m_root / "Game").c_str());
    }
    void TearDown() override
    {
        // Null drops both settings before the folders they name are removed.
        KyvSetGameFolder(nullptr);
        KyvSetDataFolder(nullptr);
        fs::remove_all(m_root);
    }
    fs::path m_root;
};

TEST_F(GameFolder, BackslashPathsMatchWithoutCase)
{
    FILE* f = KyvOpenFile("..\\data\\MapData_table.xds", "rb");
    ASSERT_NE(f, nullptr);
    char buf[4] = {};
    EXPECT_EQ(fread(buf, 1, 3, f), 3u);
    EXPECT_STREQ(buf, "xds");
    fclose(f);
}

TEST_F(GameFolder, MissingFileKeepsTheMatchedFolder)
{
    EXPECT_EQ(KyvOpenFile("..\\data\\Missing.xds", "rb"), nullptr);
    const std::string mapped = KyvMapPath("..\\DATA\\New.txt");
    EXPECT_NE(mapped.find("/data/New.txt"), std::string::npos) << mapped;
}

// A game folder that holds its tables itself, under another name: the data
// folder names it, and only the game's "..\data\" goes there.
TEST_F(GameFolder, TheDataFolderTakesTheDataPathsOnly)
{
    fs::create_directories(m_root / "Sample" / "HUD");
    std::ofstream(m_root / "Sample" / "MapData_table.xds") << "own";
    KyvSetGameFolder((m_root / "Sample").c_str());
    KyvSetDataFolder((m_root / "Sample").c_str());
    const struct {
        const char* path;
        fs::path expected;
    } cases[] = {
        {"..\\data\\MapData_table.xds", m_root / "Sample" / "MapData_table.xds"},
        {"..\\DATA\\mapdata_table.XDS", m_root / "Sample" / "MapData_table.xds"},
        {"../data", m_root / "Sample"},
        {"HUD\\HUDRes.xml", m_root / "Sample" / "HUD" / "HUDRes.xml"},
        {"..\\database\\x", m_root / "database" / "x"},
        {"..\\Profiles\\SystemSetting.xml", m_root / "Profiles" / "SystemSetting.xml"},
        {"data\\x", m_root / "Sample" / "data" / "x"},
    };
    // The mapped path may still hold ".." steps, so both sides are normalized before they are
    // compared.
    for (const auto& c : cases)
        EXPECT_EQ(fs::path(KyvMapPath(c.path)).lexically_normal(), c.expected.lexically_normal()) << c.path;
    FILE* f = KyvOpenFile("..\\data\\MapData_table.xds", "rb");
    ASSERT_NE(f, nullptr);
    char buf[4] = {};
    EXPECT_EQ(fread(buf, 1, 3, f), 3u);
    EXPECT_STREQ(buf, "own");
    fclose(f);
}
