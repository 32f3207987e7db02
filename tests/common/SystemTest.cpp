/*
 * Checks the file, path, environment, shell, message box and INI helpers through what they return
 * and what they leave on disk or in records. The SystemFiles fixture gives each of its tests a
 * temporary folder set as the game folder, so relative Windows-style paths such as
 * "Profiles\\file.xml" are looked up there. The shell and message box tests read recorded requests
 * instead of opening anything, and clear those records before and after use because they are
 * shared by the whole process.
 */
#include "KyvSystem.h"

#include "kyvwin.h"
#include "kyverrormode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each test gets a new folder holding Profiles/Server01 and the one-byte file Profiles/file.xml.
// Tests address it with backslashes through the helpers and check it with forward slashes through
// std::filesystem.
class SystemFiles : public ::testing::Test {
protected:
    std::string root;
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/kyv_common_XXXXXX";
        root = ::mkdtemp(pattern);
        KyvSetGameFolder(root.c_str());
        fs::create_directories(root + "/Profiles/Server01");
        std::FILE* f = std::fopen((root + "/Profiles/file.xml").c_str(), "wb");
        std::fputs("x", f);
        std::fclose(f);
    }
    void TearDown() override
    {
        // The game folder setting is dropped before the folder it names is deleted, so it does not
        // outlive the test.
        KyvSetGameFolder(nullptr);
        fs::remove_all(root);
    }
};

// The existence test asks with critical errors failing and no open-file
// box (no system dialog for an empty removable drive), then gives the
// caller's error mode back, found or not.
TEST_F(SystemFiles, PathExistsAsksWithoutASystemDialogAndRestoresTheErrorMode)
{
    // SetErrorMode returns the previous mode, which is kept here and put back at the end so that
    // later tests are not affected.
    const UINT before = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    for (const char* path : {"Profiles\\file.xml", "Nothing"}) {
        SCOPED_TRACE(path);
        PathExists(path);
        EXPECT_EQ(KyvGetErrorModeAtLastFileQuery(), SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
        EXPECT_EQ(KyvGetErrorMode(), SEM_NOOPENFILEERRORBOX);
    }
    SetErrorMode(before);
}

// PathExists accepts files and directories, with or without a closing backslash and in any letter
// case. FileExists accepts only regular files, so a directory and a device both give false.
TEST_F(SystemFiles, PathAndFileTests)
{
    EXPECT_TRUE(PathExists("Profiles"));
    EXPECT_TRUE(PathExists("Profiles\\"));
    EXPECT_TRUE(PathExists("profiles\\server01"));
    EXPECT_TRUE(PathExists("Profiles\\file.xml"));
    EXPECT_FALSE(PathExists(""));
    EXPECT_FALSE(PathExists(nullptr));
    EXPECT_FALSE(PathExists("Nothing"));

    EXPECT_TRUE(FileExists("Profiles\\FILE.xml"));
    EXPECT_FALSE(FileExists("Profiles"));
    EXPECT_FALSE(FileExists("Profiles\\none.xml"));
    EXPECT_FALSE(FileExists("/dev/null")); // no file, though it opens
    EXPECT_FALSE(FileExists(""));
}

TEST_F(SystemFiles, CreateDirectoryPath)
{
    EXPECT_TRUE(CreateDirectoryPath("Profiles\\Server01\\Account"));
    EXPECT_TRUE(fs::is_directory(root + "/Profiles/Server01/Account"));
    // The leading, doubled and closing backslashes make empty components, which are skipped. The
    // path therefore creates New and then Deep under the game folder.
    EXPECT_TRUE(CreateDirectoryPath("\\\\New\\\\Deep\\"));
    EXPECT_TRUE(fs::is_directory(root + "/New/Deep"));
    EXPECT_FALSE(CreateDirectoryPath("Q:"));
    // Existing components are found without regard to case.
    EXPECT_TRUE(CreateDirectoryPath("PROFILES\\server01\\Mail"));
    EXPECT_TRUE(fs::is_directory(root + "/Profiles/Server01/Mail"));
    // A component that cannot be made (a file stands in the way) fails, and
    // the earlier components stay.
    EXPECT_FALSE(CreateDirectoryPath("Profiles\\file.xml\\Sub"));
    EXPECT_TRUE(fs::is_directory(root + "/Profiles/Server01"));
}

// The result runs up to and including the last separator of either kind. Without a separator a
// drive prefix is kept, so "C:game.exe" gives "C:", and a bare name gives an empty string.
TEST(SystemPaths, DriveAndDirectory)
{
    EXPECT_EQ(SplitDriveAndDirectory("C:\\Game\\bin\\game.exe"), "C:\\Game\\bin\\");
    EXPECT_EQ(SplitDriveAndDirectory("/opt/game/host"), "/opt/game/");
    EXPECT_EQ(SplitDriveAndDirectory("game.exe"), "");
    EXPECT_EQ(SplitDriveAndDirectory("C:game.exe"), "C:");
    EXPECT_EQ(SplitDriveAndDirectory("D:\\"), "D:\\");
    EXPECT_EQ(SplitDriveAndDirectory(""), "");
    EXPECT_EQ(SplitDriveAndDirectory(nullptr), "");
    // The folder of the program that runs, with its separator.
    std::string dir = GetModuleDirectory();
    // This must stop the test when it fails, since back() on an empty string is undefined.
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(dir.back() == '/' || dir.back() == '\\');
    EXPECT_EQ(dir, fs::read_symlink("/proc/self/exe").parent_path().string() + "/");
}

} // namespace

namespace {

TEST(SystemEnvironment, SetAndGet)
{
    char buffer[32];
    EXPECT_EQ(GetEnvVar("kyv_test_unset_var", buffer, sizeof(buffer)), 0u);
    ASSERT_TRUE(SetEnvVar("env_up_enable", "true"));
    EXPECT_EQ(GetEnvVar("env_up_enable", buffer, sizeof(buffer)), 4u);
    EXPECT_STREQ(buffer, "true");
    char tiny[2];
    // When the buffer is too small the result is the size needed, terminator included: 4 letters
    // plus 1. On success it is the length without the terminator, 4, so a caller tells the two
    // apart by comparing with the buffer size.
    EXPECT_EQ(GetEnvVar("env_up_enable", tiny, sizeof(tiny)), 5u);
}

TEST(SystemShell, OpenIsRecordedNeverRun)
{
    KyvShellRequestsClear();
    ShellOpen("http://127.0.0.1/help.html");
    // The count is asserted first because the next lines read request 0.
    ASSERT_EQ(KyvShellRequestCount(), 1u);
    KyvShellRequest r;
    ASSERT_TRUE(KyvShellRequestAt(0, &r));
    EXPECT_EQ(r.operation, "open");
    EXPECT_EQ(r.file, "http://127.0.0.1/help.html");
    EXPECT_EQ(r.window, nullptr);
    KyvShellRequestsClear();
}

TEST(SystemMessageBox, ShowsAnOkBoxWithoutOwner)
{
    KyvResetMessageBoxRecord();
    ShowSystemMessageBox("Cannot open the file", "Error");
    const KyvMessageBoxRecord box = KyvGetMessageBoxRecord();
    EXPECT_EQ(box.count, 1);
    EXPECT_EQ(box.window, nullptr);
    EXPECT_EQ(box.text, "Cannot open the file");
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.type, MB_OK);
    KyvResetMessageBoxRecord();
}

// The result is the number of characters copied without the terminator, 3 for "Kyv". A missing key
// copies the default text and returns its length, 4 for "dflt".
TEST_F(SystemFiles, IniValues)
{
    std::FILE* f = std::fopen((root + "/config.ini").c_str(), "wb");
    std::fputs("[company]\nname=Kyv\n[version]\nid=1.0.1\n", f);
    std::fclose(f);
    char buffer[64];
    EXPECT_EQ(ReadIniString("company", "name", "", buffer, sizeof(buffer), "config.ini"), 3u);
    EXPECT_STREQ(buffer, "Kyv");
    EXPECT_EQ(ReadIniString("version", "missing", "dflt", buffer, sizeof(buffer), "config.ini"), 4u);
    EXPECT_STREQ(buffer, "dflt");
}

} // namespace
