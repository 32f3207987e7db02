// Libraries, environment, initialisation files and the shell.
#include <gtest/gtest.h>

#include "kyvwin.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(Library, ALibraryBesideTheCallerGivesItsEntryPoint)
{
    HMODULE module = LoadLibraryA("KyvTestLibrary.dll");
    ASSERT_NE(module, nullptr);
    auto entry = reinterpret_cast<int (*)(int)>(GetProcAddress(module, "KyvTestEntry"));
    ASSERT_NE(entry, nullptr);
    // KyvTestEntry gives value * 3 + 1, so 4 becomes 13. The right number shows that the address
    // really is that function's.
    EXPECT_EQ(entry(4), 13);
    EXPECT_EQ(GetProcAddress(module, "Missing"), nullptr);
    char path[512];
    const DWORD n = GetModuleFileNameA(module, path, sizeof(path));
    EXPECT_GT(n, 0u);
    EXPECT_NE(std::strstr(path, "libKyvTestLibrary.so"), nullptr) << path;
    EXPECT_TRUE(FreeLibrary(module));

    // A folder part of the name is not followed.
    module = LoadLibraryA("..\\elsewhere\\KyvTestLibrary.dll");
    EXPECT_NE(module, nullptr);
    FreeLibrary(module);
}

TEST(Library, AMissingLibraryIsAnAbsentFeature)
{
    EXPECT_EQ(LoadLibraryA("ProfileTicks.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    // Only the caller's folder counts: a system library is not found by name.
    EXPECT_EQ(LoadLibraryA("c.dll"), nullptr);
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    EXPECT_EQ(GetProcAddress(nullptr, "KyvTestEntry"), nullptr);
}

TEST(Library, WideNamesLoadTheSameWayAndEveryCallIsCounted)
{
    // The counter covers the whole process, so the test compares with its value at the start. Four
    // wide calls and one narrow call follow, and each one counts, also those with a missing, empty
    // or null name: before + 5.
    const uint32_t before = KyvGetLibraryLoadCalls();
    HMODULE module = LoadLibraryW(u"KyvTestLibrary.dll");
    ASSERT_NE(module, nullptr);
    auto entry = reinterpret_cast<int (*)(int)>(GetProcAddress(module, "KyvTestEntry"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(1), 4);
    FreeLibrary(module);
    EXPECT_EQ(LoadLibraryW(u"Widget.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryW(u""), nullptr);
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
    EXPECT_EQ(LoadLibraryA("Widget.dll"), nullptr);
    EXPECT_EQ(KyvGetLibraryLoadCalls(), before + 5);
}

TEST(Library, ErrorModeAndAutomationStrings)
{
    // SetErrorMode returns the mode it replaces. The second call therefore both checks the first
    // and puts the old mode back.
    const UINT first = SetErrorMode(SEM_NOOPENFILEERRORBOX);
    EXPECT_EQ(SetErrorMode(first), SEM_NOOPENFILEERRORBOX);
    BSTR text = SysAllocString(u"http://a/\u4e2d");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), u"http://a/\u4e2d");
    uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<const uint8_t*>(text) - 4, 4);
    EXPECT_EQ(bytes, 20u);
    SysFreeString(text);
    SysFreeString(nullptr);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
}

TEST(Library, ModuleFileNameIsCutToTheBuffer)
{
    char path[512];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof(path));
    ASSERT_GT(n, 0u);
    EXPECT_EQ(std::strlen(path), n);
    char small[5] = {'x', 'x', 'x', 'x', 'x'};
    // With room for 4 the path is cut to three characters and a NUL, and the result is the buffer
    // size instead of a length. The fifth byte is a guard that must stay 'x'.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, 4), 4u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(small[3], '\0');
    EXPECT_EQ(small[4], 'x');
}

// Only its address matters: it lies in the test program, so the lookup has to give the program's
// folder.
void OwnFolderMarker() {}

// The child of the next test: started by a relative path, it moves to
// another folder and reports the folder of its program.
TEST(Library, DISABLED_ReportsItsFolderAfterAFolderChange)
{
    // From here on a relative start path would lead to the wrong place if the folder were worked
    // out from it only now.
    fs::current_path("/");
    char folder[4096] = {};
    ASSERT_TRUE(KyvGetModuleFolderOf(reinterpret_cast<const void*>(&OwnFolderMarker), folder, sizeof(folder)));
    // The parent test searches the output for this exact line, so the two texts must change
    // together.
    std::printf("own folder: %s\n", folder);
}

// What a module beside the program is looked up by: the program's own
// folder, however it was started and wherever it went since.
TEST(Library, AProgramStartedByARelativePathKnowsItsFolderAfterAFolderChange)
{
    // The link holds the program's absolute path. The command goes to the folder above the
    // program's and starts it from there: for /a/b/tests it is cd '/a' and then ./b/tests.
    const fs::path self = fs::read_symlink("/proc/self/exe");
    // The child runs its one test whatever share of the tests this run has.
    const std::string command = "cd '" + self.parent_path().parent_path().string() +
                                "' && env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX -u GTEST_SHARD_STATUS_FILE ./" +
                                (self.parent_path().filename() / self.filename()).string() +
                                " --gtest_also_run_disabled_tests"
                                " --gtest_filter=Library.DISABLED_ReportsItsFolderAfterAFolderChange 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0) << output;
    // The newline is part of the search, so a longer path that merely begins with the right folder
    // does not match.
    EXPECT_NE(output.find("own folder: " + self.parent_path().string() + "\n"), std::string::npos) << output;
}

TEST(Environment, SetGetRemoveWithoutRegardToCase)
{
    char buf[8];
    EXPECT_EQ(GetEnvironmentVariableA("env_region_tag", buf, sizeof(buf)), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
    ASSERT_TRUE(SetEnvironmentVariableA("env_region_tag", "south"));
    // On success the length comes without the NUL, 5 for "south". The call with the buffer of 3
    // gives 6, as the needed size includes it.
    EXPECT_EQ(GetEnvironmentVariableA("ENV_REGION_TAG", buf, sizeof(buf)), 5u);
    EXPECT_STREQ(buf, "south");
    // Too small: the size needed with the NUL, and nothing written.
    char tiny[3] = {'q', 'q', 'q'};
    EXPECT_EQ(GetEnvironmentVariableA("env_region_tag", tiny, 3), 6u);
    EXPECT_EQ(tiny[0], 'q');
    // A null value removes the variable, which also lets a repeated run start without it.
    ASSERT_TRUE(SetEnvironmentVariableA("env_region_tag", nullptr));
    EXPECT_EQ(GetEnvironmentVariableA("env_region_tag", buf, sizeof(buf)), 0u);
    // An equals sign ends the name in an environment entry, so a name cannot contain one, nor can
    // it be empty.
    EXPECT_FALSE(SetEnvironmentVariableA("a=b", "c"));
    EXPECT_FALSE(SetEnvironmentVariableA("", "c"));

    // The starting environment shows through, and can be hidden. Hiding
    // lasts for the process, so a repeated run takes a name of its own.
    static int run = 0;
    const std::string upper = "KYV_START_VAR_" + std::to_string(++run);
    std::string lower = upper;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    ::setenv(upper.c_str(), "1", 1);
    EXPECT_EQ(GetEnvironmentVariableA(lower.c_str(), buf, sizeof(buf)), 1u);
    SetEnvironmentVariableA(upper.c_str(), nullptr);
    // The variable is still in the process's own environment at this point, so the removal has to
    // hide it and not just forget a value set earlier.
    EXPECT_EQ(GetEnvironmentVariableA(upper.c_str(), buf, sizeof(buf)), 0u);
    ::unsetenv(upper.c_str());
}

// Builds a small tree with bin as the game folder and the settings file in update beside it. Tests
// name the file through m_file, which has backslashes, a step up and the wrong letter case, so
// each call also depends on that path being resolved.
class IniFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time out of each other's folder.
        m_root = fs::temp_directory_path() / ("kyvini-" + std::to_string(::getpid()));
        fs::create_directories(m_root / "update");
        fs::create_directories(m_root / "bin");
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before a test reads it. Binary mode keeps the line ends as written, which the exact
        // comparisons need.
        std::ofstream(m_root / "update" / "config.ini", std::ios::binary)
            << "; updater settings\r\n"
               "[Company]\r\n"
               "  Name = \"Kyv Games\"  \r\n"
               "empty=\r\n"
               "[version]\r\n"
               "id=1.0.8\r\n"
               "hex=0x1F\r\n"
               "neg=-7\r\n"
               "junk=12abc\r\n";
        KyvSetGameFolder((m_root / "bin").c_str());
    }
    void TearDown() override
    {
        // The game folder is a setting of the whole process and would otherwise still point to the
        // removed tree in later tests.
        KyvSetGameFolder(nullptr);
        fs::remove_all(m_root);
    }
    // Reads the raw bytes without the profile calls, so that spacing, comments and line ends can
    // be checked as well.
    std::string Contents()
    {
        std::ifstream in(m_root / "update" / "config.ini", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path m_root;
    const char* m_file = "..\\Update\\CONFIG.ini";
};

TEST_F(IniFile, ReadsValuesListsAndDefaults)
{
    char buf[64];
    // The rows cover, in order: quotes and outer blanks taken off, a present but empty value that
    // wins over the default, a plain value, a default that loses its trailing blanks, and a null
    // default that counts as empty.
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        const char* want;
    } cases[] = {
        {"company", "name", "x", "Kyv Games"},
        {"COMPANY", "EMPTY", "x", ""},
        {"version", "id", "", "1.0.8"},
        {"version", "name", "fallback  ", "fallback"},
        {"missing", "id", nullptr, ""},
    };
    for (const Case& c : cases) {
        const DWORD n = GetPrivateProfileStringA(c.section, c.key, c.def, buf, sizeof(buf), m_file);
        EXPECT_STREQ(buf, c.want) << c.section << "/" << c.key;
        EXPECT_EQ(n, std::strlen(c.want));
    }
    // A buffer of 4 holds three characters and the NUL, and the result counts only the three.
    EXPECT_EQ(GetPrivateProfileStringA("company", "name", "", buf, 4, m_file), 3u);
    EXPECT_STREQ(buf, "Kyv");

    // A null section lists the section names, each with its NUL, and one more NUL ends the list.
    // "Company" and "version" take 8 bytes each, so the result is 16, without that last NUL.
    ASSERT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof(buf), m_file), 16u);
    EXPECT_EQ(std::string(buf, 17), std::string("Company\0version\0\0", 17));
    ASSERT_EQ(GetPrivateProfileStringA("company", nullptr, "", buf, sizeof(buf), m_file), 11u);
    EXPECT_EQ(std::string(buf, 12), std::string("Name\0empty\0\0", 12));
    // A list that does not fit is cut so that two NULs still end it: of 8 bytes 6 are left,
    // "Name", its NUL and "e".
    ASSERT_EQ(GetPrivateProfileStringA("company", nullptr, "", buf, 8, m_file), 6u);
    EXPECT_EQ(std::string(buf, 8), std::string("Name\0e\0\0", 8));
}

TEST_F(IniFile, ReadsIntegers)
{
    // Hexadecimal is understood, 0x1F being 31. The next checks take the sign into account and
    // stop at the first character that is no digit, so "12abc" is 12.
    EXPECT_EQ(GetPrivateProfileIntA("version", "hex", 5, m_file), 31u);
    EXPECT_EQ(int(GetPrivateProfileIntA("version", "neg", 5, m_file)), -7);
    EXPECT_EQ(GetPrivateProfileIntA("version", "junk", 5, m_file), 12u);
    // An empty value counts as absent and gives the default, while text without a leading number
    // gives 0 and not the default.
    EXPECT_EQ(GetPrivateProfileIntA("company", "empty", 5, m_file), 5u);
    EXPECT_EQ(GetPrivateProfileIntA("company", "name", 5, m_file), 0u);
    EXPECT_EQ(GetPrivateProfileIntA("version", "absent", 9, m_file), 9u);
    EXPECT_EQ(GetPrivateProfileIntA("VendorSet", "UseVendorCfg", 0, "..\\update\\missing.ini"), 0u);
}

TEST_F(IniFile, WritesKeepTheRestOfTheFile)
{
    // The key is found whatever its case, and its line is rewritten in place with the caller's
    // spelling, so id=1.0.8 becomes ID=2.0.
    ASSERT_TRUE(WritePrivateProfileStringA("version", "ID", "2.0", m_file));
    // A new key goes to the end of its own section, before [version], and a new section goes to
    // the end of the file. A null value removes the key's line.
    ASSERT_TRUE(WritePrivateProfileStringA("company", "extra", "1", m_file));
    ASSERT_TRUE(WritePrivateProfileStringA("new", "k", "v", m_file));
    ASSERT_TRUE(WritePrivateProfileStringA("version", "hex", nullptr, m_file));
    ASSERT_TRUE(WritePrivateProfileStringA("version", "junk", nullptr, m_file));
    ASSERT_TRUE(WritePrivateProfileStringA("version", "neg", nullptr, m_file));
    EXPECT_EQ(Contents(), "; updater settings\r\n"
                          "[Company]\r\n"
                          "  Name = \"Kyv Games\"  \r\n"
                          "empty=\r\n"
                          "extra=1\r\n"
                          "[version]\r\n"
                          "ID=2.0\r\n"
                          "[new]\r\n"
                          "k=v\r\n");
    // A null key removes the whole section, so the read below falls back to the default "gone", 4
    // characters long.
    ASSERT_TRUE(WritePrivateProfileStringA("company", nullptr, nullptr, m_file));
    char buf[16];
    EXPECT_EQ(GetPrivateProfileStringA("company", "name", "gone", buf, sizeof(buf), m_file), 4u);
    EXPECT_FALSE(WritePrivateProfileStringA(nullptr, nullptr, nullptr, nullptr));
    // A missing folder is not created for the file, so the write fails.
    EXPECT_FALSE(WritePrivateProfileStringA("a", "b", "c", "..\\nofolder\\x.ini"));
}

// A write goes to a file beside the old one, which then takes its place in
// one step: a reader that opened the file before reads the old file whole,
// another name for the old file keeps it, and nothing is left beside it.
TEST_F(IniFile, AWriteReplacesTheFileInOneStep)
{
    const fs::path file = m_root / "update" / "config.ini";
    const fs::path other = m_root / "update" / "other-name.ini";
    // Both names now lead to the same file on disk. Writing into that file would show under the
    // second name, while putting a new file in its place would not.
    fs::create_hard_link(file, other);
    const std::string before = Contents();
    // Opened before the write but read after it, so it shows which contents an earlier reader
    // gets.
    std::ifstream reader(file, std::ios::binary);
    ASSERT_TRUE(reader.is_open());
    ASSERT_TRUE(WritePrivateProfileStringA("version", "ID", "2.0", m_file));
    std::stringstream seen;
    seen << reader.rdbuf();
    EXPECT_EQ(seen.str(), before);
    std::stringstream kept;
    kept << std::ifstream(other, std::ios::binary).rdbuf();
    EXPECT_EQ(kept.str(), before);
    EXPECT_NE(Contents(), before);
    char value[16] = {};
    EXPECT_EQ(GetPrivateProfileStringA("version", "id", "", value, sizeof(value), m_file), 3u);
    EXPECT_STREQ(value, "2.0");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_root / "update"))
        names.push_back(entry.path().filename().string());
    // A folder is listed in no fixed order, so the names are sorted before the comparison. A
    // temporary file left behind would appear as an extra name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"config.ini", "other-name.ini"}));
}

TEST(Shell, RequestsAreRecordedAndNeverRun)
{
    // The record is shared by the whole process, so it is emptied before the counting starts and
    // again at the end.
    KyvShellRequestsClear();
    HINSTANCE r = ShellExecuteA(nullptr, "open", "PopUp.exe", "--notice 3", nullptr, SW_SHOWNORMAL);
    // ShellExecute reports success by a value above 32, so callers see a start that worked
    // although only a request was recorded.
    EXPECT_GT(reinterpret_cast<intptr_t>(r), 32);
    ShellExecuteA(nullptr, nullptr, "http://127.0.0.1/", nullptr, nullptr, SW_SHOW);
    ASSERT_EQ(KyvShellRequestCount(), 2u);
    KyvShellRequest request;
    ASSERT_TRUE(KyvShellRequestAt(0, &request));
    EXPECT_EQ(request.operation, "open");
    EXPECT_EQ(request.file, "PopUp.exe");
    EXPECT_EQ(request.parameters, "--notice 3");
    EXPECT_EQ(request.showCommand, SW_SHOWNORMAL);
    // The null operation of the second request is recorded as an empty string. An index equal to
    // the count is refused.
    ASSERT_TRUE(KyvShellRequestAt(1, &request));
    EXPECT_EQ(request.operation, "");
    EXPECT_FALSE(KyvShellRequestAt(2, &request));
    KyvShellRequestsClear();
    EXPECT_EQ(KyvShellRequestCount(), 0u);
}

} // namespace
