/*
 * Runs UserProfile against real files in a temporary game folder: a profile is created or loaded,
 * changed and saved, and then its file is read as text or loaded into a second object. Getters and
 * setters answer 1 or 0, and getters hand values back through reference arguments. Further tests
 * cover incomplete, broken and too deeply nested XML, and check that a failed load keeps the
 * profile already held.
 */
#include "UserProfile.h"

#include "DeepXml.h"
#include "TempGameFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// Each test gets its own fixture object and so a fresh folder, which is removed when the test
// ends.
class UserProfileTest : public ::testing::Test {
protected:
    TempGameFolder folder;
    // Returns the raw text of a file, so a test can check the saved XML without going through
    // UserProfile. A file that cannot be opened gives an empty string.
    std::string Read(const std::string& relative)
    {
        std::ifstream in(folder.Game() + "/" + relative);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(UserProfileTest, NeverLoadedAnswersZero)
{
    UserProfile p;
    // The starting values are not zero or empty, so a failed getter that wrote to its arguments
    // would show below.
    int a = 7, b = 8;
    std::string s = "keep";
    std::vector<std::string> list;
    EXPECT_EQ(p.GetSetting("x", a), 0);
    EXPECT_EQ(p.SetSetting("x", 1), 0);
    EXPECT_EQ(p.GetPosition("x", a, b), 0);
    EXPECT_EQ(p.SetPosition("x", 1, 2), 0);
    EXPECT_EQ(p.GetSize("x", a, b), 0);
    EXPECT_EQ(p.GetStrSetting("x", s), 0);
    EXPECT_EQ(p.SetStrSetting("x", "v"), 0);
    EXPECT_EQ(p.SetStringList("x", {"a"}), 0);
    EXPECT_EQ(p.GetStringList("x", list), 0);
    EXPECT_EQ(p.SetUIState(1, "x", "v"), 0);
    EXPECT_FALSE(p.Save());
    EXPECT_EQ(a, 7);
    EXPECT_EQ(s, "keep");
    EXPECT_EQ(p.Load("Profiles\\missing.xml"), 0);
    EXPECT_FALSE(p.IsLoaded());
}

TEST_F(UserProfileTest, CreateSetSaveAndLoadBack)
{
    {
        // The inner scope destroys this profile before the second one loads, so the values read
        // later can come only from the file.
        UserProfile p;
        ASSERT_EQ(p.Create("SystemSetting.xml"), 1);
        EXPECT_TRUE(p.IsLoaded());
        EXPECT_EQ(p.SetSetting("Volume", 3), 1);
        EXPECT_EQ(p.SetSetting("Volume", 5), 1);
        EXPECT_EQ(p.SetPosition("DlgBag", 10, -20), 1);
        EXPECT_EQ(p.SetSize("DlgBag", 300, 200), 1);
        EXPECT_EQ(p.SetStrSetting("LAST_GAME_VERSION", "1.0.1"), 1);
        EXPECT_EQ(p.SetStringList("Accounts", {"a", "b"}), 1);
        EXPECT_EQ(p.SetStringList("Empty", {}), 1);
        // A UI state is identified by its number and name together: the second call replaces
        // 5/Tab, while 6/Tab is an entry of its own.
        EXPECT_EQ(p.SetUIState(5, "Tab", "1"), 1);
        EXPECT_EQ(p.SetUIState(5, "Tab", "2"), 1);
        EXPECT_EQ(p.SetUIState(6, "Tab", "3"), 1);
        ASSERT_TRUE(p.Save());
    }
    std::string text = Read("SystemSetting.xml");
    // The first and last match share a position only if there is no second one. They would also
    // agree if both found nothing, but the load further down shows that the setting is there.
    EXPECT_EQ(text.find("<Setting name=\"Volume\""), text.rfind("<Setting name=\"Volume\"")) << "one element";
    EXPECT_NE(text.find("<UIState PPI=\"5\" name=\"Tab\" value=\"2\""), std::string::npos);
    EXPECT_NE(text.find("<UIState PPI=\"6\" name=\"Tab\" value=\"3\""), std::string::npos);
    EXPECT_NE(text.find("<StringList name=\"Empty\""), std::string::npos);

    UserProfile p;
    // The case differs from the name given to Create: file names are matched without regard to
    // case, unlike the setting names below.
    ASSERT_EQ(p.Load("systemsetting.XML"), 1);
    int v = 0, x = 0, y = 0;
    EXPECT_EQ(p.GetSetting("Volume", v), 1);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(p.GetSetting("volume", v), 0) << "names are case-sensitive";
    EXPECT_EQ(p.GetPosition("DlgBag", x, y), 1);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, -20);
    EXPECT_EQ(p.GetSize("DlgBag", x, y), 1);
    EXPECT_EQ(x, 300);
    std::string s;
    EXPECT_EQ(p.GetStrSetting("LAST_GAME_VERSION", s), 1);
    EXPECT_EQ(s, "1.0.1");
    std::vector<std::string> list = {"kept"};
    EXPECT_EQ(p.GetStringList("Accounts", list), 1);
    // The strings are appended, so what the list held before stays in front.
    EXPECT_EQ(list, (std::vector<std::string>{"kept", "a", "b"}));
    EXPECT_EQ(p.GetStringList("Nope", list), 0);
}

// A save puts a whole new file in the profile's place: a reader that opened
// the file before (another client of the machine loading it) reads the
// whole old one, never a cut one, and the next reader the whole new one.
// The file keeps its permissions, and nothing is left beside it.
TEST_F(UserProfileTest, ASaveReplacesTheFileInOneStep)
{
    UserProfile p;
    ASSERT_EQ(p.Create("SystemSetting.xml"), 1);
    ASSERT_EQ(p.SetSetting("Volume", 3), 1);
    ASSERT_TRUE(p.Save());
    const std::string path = folder.Game() + "/SystemSetting.xml";
    ::chmod(path.c_str(), 0640);
    const std::string before = Read("SystemSetting.xml");
    // Opened before the second save but not read until after it. A save that rewrote the file in
    // place would show its new text through this stream; when a new file takes the name, the open
    // stream still reads the old one.
    std::ifstream reader(path, std::ios::binary);
    ASSERT_TRUE(reader.is_open());

    ASSERT_EQ(p.SetSetting("Volume", 5), 1);
    ASSERT_TRUE(p.Save());
    std::stringstream old;
    old << reader.rdbuf();
    EXPECT_EQ(old.str(), before);
    EXPECT_NE(Read("SystemSetting.xml").find("<Setting name=\"Volume\" value=\"5\" />"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits from st_mode. The mode set by chmod has to be carried over
    // to the new file.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // Counts the entries in the folder; a temporary file left by the save would make it 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Game()), std::filesystem::directory_iterator()),
              1);
}

TEST_F(UserProfileTest, LoadRepairsSectionsAndEntries)
{
    folder.Write("p1.xml",
                 "<Profile><Settings><Setting name=\"a\" value=\"1\"/><Setting value=\"2\"/></Settings></Profile>");
    UserProfile p;
    // The load succeeds although only one section is present and the second Setting has no name.
    ASSERT_EQ(p.Load("p1.xml"), 1);
    ASSERT_TRUE(p.Save());
    std::string text = Read("p1.xml");
    // The five missing sections come after Settings, in order.
    size_t settings = text.find("<Settings>");
    size_t positions = text.find("<Positions");
    size_t uiStates = text.find("<UIStates");
    EXPECT_LT(settings, positions);
    EXPECT_LT(text.find("<StringLists"), uiStates);
    EXPECT_NE(uiStates, std::string::npos);

    folder.Write("p2.xml", "<Other/>");
    UserProfile q;
    // A root element of another name does not fail the load; a Profile element is added beside it,
    // and settings work at once.
    ASSERT_EQ(q.Load("p2.xml"), 1);
    EXPECT_EQ(q.SetSetting("s", 1), 1);
    ASSERT_TRUE(q.Save());
    text = Read("p2.xml");
    EXPECT_NE(text.find("<Other />"), std::string::npos) << "the old root stays";
    EXPECT_NE(text.find("<Profile>"), std::string::npos);

    folder.Write("p3.xml",
                 "<Profile><Positions><Position name=\"w\" pos_X=\"5\" pos_Y=\"high\"/></Positions></Profile>");
    UserProfile r;
    ASSERT_EQ(r.Load("p3.xml"), 1);
    int x = -1, y = -1;
    // pos_Y is not a number, so the call fails as a whole: x stays at -1 although pos_X holds a
    // readable 5.
    EXPECT_EQ(r.GetPosition("w", x, y), 0);
    EXPECT_EQ(x, -1);
}

TEST_F(UserProfileTest, FailedLoadKeepsTheLoadedProfile)
{
    UserProfile p;
    ASSERT_EQ(p.Create("good.xml"), 1);
    p.SetSetting("kept", 4);
    folder.Write("bad.xml", "<Profile><Settings>");
    // The file ends with its elements still open. The failed load must not touch the setting made
    // above, which exists only in memory.
    EXPECT_EQ(p.Load("bad.xml"), 0);
    int v = 0;
    EXPECT_EQ(p.GetSetting("kept", v), 1);
    EXPECT_EQ(v, 4);
    EXPECT_EQ(p.GetPath(), "good.xml");
    // A file that ends inside a UTF-8 character fails like any broken file.
    for (const char* cut : {"<Profile a=\"\xF0", "<Profile>\xE6\x97", "<Profile><!-- \xC3"}) {
        // Each text stops inside a character: F0 begins one of four bytes, E6 97 is two bytes of
        // three, and C3 is one of two.
        folder.Write("cut.xml", cut);
        EXPECT_EQ(p.Load("cut.xml"), 0) << cut;
        EXPECT_EQ(p.GetPath(), "good.xml");
    }
}

// A profile nested deeper than the parser's stack can take, however the
// nesting is disguised, fails like any broken file, unparsed.
TEST_F(UserProfileTest, DeeplyNestedFilesFailToLoad)
{
    UserProfile p;
    ASSERT_EQ(p.Create("good.xml"), 1);
    // One profile object takes all the documents in turn, so each refusal must leave good.xml in
    // place.
    for (const kyvtest::DeepXmlDocument& deep : kyvtest::DeepXmlDocuments("<Profile><Settings>")) {
        folder.Write("deep.xml", deep.text);
        EXPECT_EQ(p.Load("deep.xml"), 0) << deep.name;
        EXPECT_EQ(p.GetPath(), "good.xml");
    }
}

TEST_F(UserProfileTest, WindowsLineEndsLoadAsPlainOnes)
{
    // Mixes CR LF pairs with a lone CR after the Settings tag.
    folder.Write("crlf.xml", "<Profile>\r\n<Settings>\r<Setting name=\"v\" value=\"7\"/>\r\n</Settings>\r\n</Profile>\r\n");
    UserProfile p;
    ASSERT_EQ(p.Load("crlf.xml"), 1);
    int v = 0;
    EXPECT_EQ(p.GetSetting("v", v), 1);
    EXPECT_EQ(v, 7);
}

} // namespace
