#include "CommandLine.h"
#include "FreedSecretWatch.h"
#include "KyvSystem.h"
#include "TempGameFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Arguments()
{
    std::vector<std::string> out;
    const CCommandLine& cl = CCommandLine::GetInstance();
    for (int i = 0; i < cl.GetCount(); ++i)
        out.emplace_back(cl.GetArgument(i));
    return out;
}

using Args = std::vector<std::string>;

TEST(CommandLine, SplitsByTheRunTimeRules)
{
    struct Case {
        const char* line;
        Args args;
    };
    const Case cases[] = {
        {"game.exe -acc abc", {"game.exe", "-acc", "abc"}},
        {"  a\t b  ", {"a", "b"}},
        {"\"C:\\Program Files\\x.exe\" -g 1", {"C:\\Program Files\\x.exe", "-g", "1"}},
        {"a\\\"b", {"a\"b"}},              // an escaped quote is literal
        {"\"a\\\\\" b", {"a\\", "b"}},     // two backslashes: one, and the quote closes
        {"a\\\\\\\"b", {"a\\\"b"}},        // three backslashes: one and a literal quote
        {"a\\b\\\\c", {"a\\b\\\\c"}},      // backslashes not before a quote stay
        {"x\"y z\"w", {"xy zw"}},           // quoting mid-argument
        {"\"\"", {""}},
        {"", {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ParseCommandLine(c.line)) << c.line;
        EXPECT_EQ(Arguments(), c.args) << c.line;
    }
}

TEST(CommandLine, OptionsByName)
{
    ASSERT_TRUE(ParseCommandLine("game.exe -acc abc -V 1.2 -token"));
    const CCommandLine& cl = CCommandLine::GetInstance();
    EXPECT_STREQ(cl.GetOption("acc"), "abc");
    EXPECT_STREQ(cl.GetOption("ACC"), "abc");
    EXPECT_STREQ(cl.GetOption("v"), "1.2");
    EXPECT_STREQ(cl.GetOption("token"), "") << "given last: empty, not none";
    EXPECT_EQ(cl.GetOption("g"), nullptr);
    EXPECT_EQ(cl.GetOption(nullptr), nullptr);
    EXPECT_STREQ(cl.GetOptionValue("-acc"), "abc");
    // A name longer than 255 characters is cut, never overruns.
    EXPECT_EQ(cl.GetOption(std::string(1000, 'x').c_str()), nullptr);
    ParseCommandLine("");
    EXPECT_EQ(cl.GetOption("acc"), nullptr);
}

TEST(CommandLine, ArgumentIsCutToItsBuffer)
{
    char out[4];
    size_t pos = 0;
    EXPECT_EQ(ParseArgument("abcdef rest", pos, out, sizeof(out)), 6u);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(pos, 6u);
    // Arguments longer than the counting buffer keep their full text.
    std::string longArg(400, 'q');
    ASSERT_TRUE(ParseCommandLine(("a " + longArg + " b").c_str()));
    EXPECT_EQ(Arguments(), (Args{"a", longArg, "b"}));
}

class CommandFile : public ::testing::Test {
protected:
    TempGameFolder folder;
    void SetUp() override { KyvResetMessageBoxRecord(); }
};

TEST_F(CommandFile, ContentReplacesTheOptionAndFileName)
{
    folder.Write("args.txt", "-acc abc\r\n-token \"t k\"\n");
    ASSERT_TRUE(ParseCommandLine("game.exe -g 1 -cmdfile args.txt -v 9"));
    EXPECT_EQ(Arguments(), (Args{"game.exe", "-g", "1", "-acc", "abc", "-token", "t k", "-v", "9"}));
    EXPECT_EQ(KyvGetMessageBoxRecord().count, 0);

    // Nested files, and the same file twice side by side, are fine.
    folder.Write("outer.txt", "-cmdfile args.txt -x");
    ASSERT_TRUE(ParseCommandLine("g -cmdfile outer.txt -cmdfile args.txt"));
    EXPECT_EQ(Arguments(), (Args{"g", "-acc", "abc", "-token", "t k", "-x", "-acc", "abc", "-token", "t k"}));

    // "-cmdfile" given last stays an argument.
    ASSERT_TRUE(ParseCommandLine("game.exe -CMDFILE"));
    EXPECT_EQ(Arguments(), (Args{"game.exe", "-CMDFILE"}));
}

TEST_F(CommandFile, MissingFileFailsAndKeepsTheList)
{
    ASSERT_TRUE(ParseCommandLine("game.exe -acc kept"));
    EXPECT_FALSE(ParseCommandLine("game.exe -cmdfile missing.txt"));
    KyvMessageBoxRecord box = KyvGetMessageBoxRecord();
    EXPECT_EQ(box.count, 1);
    EXPECT_EQ(box.text, "Error opening the command file missing.txt for reading");
    EXPECT_EQ(box.caption, "Error");
    EXPECT_STREQ(CCommandLine::GetInstance().GetOption("acc"), "kept");
}

TEST_F(CommandFile, FileIncludingItselfIsRefused)
{
    folder.Write("self.txt", "-a -cmdfile self.txt");
    folder.Write("ping.txt", "-cmdfile pong.txt");
    folder.Write("pong.txt", "-cmdfile PING.TXT");
    ASSERT_TRUE(ParseCommandLine("game.exe -acc kept"));
    EXPECT_FALSE(ParseCommandLine("game.exe -cmdfile self.txt"));
    EXPECT_FALSE(ParseCommandLine("game.exe -cmdfile ping.txt"));
    EXPECT_STREQ(CCommandLine::GetInstance().GetOption("acc"), "kept");
}

// The line may carry a sign-on token, also through a command file: the
// copies the reading makes (the line as command files expand it, the
// file's content, the parsed texts) are wiped before they go back.
TEST_F(CommandFile, ReadingTheLineLeavesNoCopyOfTheTokenBehind)
{
    const std::string token = "TKN-77c0e5a9d4f21b38";
    folder.Write("args.txt", "-acc abc -token " + token + "\n");
    const std::string direct = "game.exe -g 1 -token " + token + " -v 9";
    const std::string throughFile = "game.exe -g 1 -cmdfile args.txt -v 9";
    for (const std::string* line : {&direct, &throughFile}) {
        SCOPED_TRACE(*line);
        {
            CFreedSecretWatch watch(token);
            ASSERT_TRUE(ParseCommandLine(line->c_str()));
            EXPECT_GT(watch.BlocksFreed(), 0u);
            EXPECT_EQ(watch.BlocksHoldingTheSecret(), 0u);
        }
        EXPECT_EQ(std::string(CCommandLine::GetInstance().GetOption("token")), token);
    }
    ASSERT_TRUE(ParseCommandLine("game.exe"));
}

// The texts of a list that is replaced, and of a command line that goes,
// are wiped before the heap takes them back.
TEST(CommandLineSet, TheTokenIsWipedWhenTheListIsReplacedAndWhenItGoes)
{
    const std::string token = "TKN-4b1e9d07c2a85f36";
    const char* withToken[] = {"game.exe", "-token", token.c_str()};
    const char* other[] = {"game.exe", "-g", "light"};
    auto line = std::make_unique<CCommandLine>();
    line->Set(3, withToken);
    {
        CFreedSecretWatch watch(token);
        line->Set(3, other);
        EXPECT_EQ(watch.BlocksFreed(), 1u);
        EXPECT_EQ(watch.BlocksHoldingTheSecret(), 0u);
    }
    EXPECT_STREQ(line->GetOption("g"), "light");
    line->Set(3, withToken);
    {
        CFreedSecretWatch watch(token);
        line.reset();
        EXPECT_EQ(watch.BlocksFreed(), 3u); // the texts, the list and the object
        EXPECT_EQ(watch.BlocksHoldingTheSecret(), 0u);
    }
}

TEST(CommandLineSet, CopiesTheTexts)
{
    CCommandLine cl;
    std::string a = "one", b = "two";
    const char* args[] = {a.c_str(), b.c_str()};
    cl.Set(2, args);
    a = "xxx";
    EXPECT_STREQ(cl.GetOption("ne"), nullptr);
    EXPECT_STREQ(cl.GetOptionValue("ONE"), "two");
    cl.Set(0, args);
    EXPECT_EQ(cl.GetCount(), 0);
}

} // namespace
