// The game attribute manager: where files come from, and sections that
// inherit from their parents.
#include <gtest/gtest.h>

#include <string>

#include "AttribEngine.h"
#include "GameButeMgr.h"

namespace {

using GameButeMgr = AttribEngine;

TEST_F(GameButeMgr, BeforeTheInterfaceCheckFilesComeFromTheGameFolder)
{
    folder.Write("Game/Attributes/SoundButes.txt", "[A]\nk = 1\n\nz = ;\n");
    CHierarchicalButeMgr mgr;
    EXPECT_FALSE(mgr.Init("Attributes//SoundButes.txt"));
    EXPECT_STREQ(mgr.GetAttributeFile(), "Game\\Attributes//SoundButes.txt");
    EXPECT_STREQ(mgr.GetButeMgr().GetErrorString(),
                 "ButeMgr (Game\\Attributes//SoundButes.txt, 4):  Bad symbol encountered.");
    EXPECT_EQ(mgr.GetInt("A", "k", 0), 1); // what was read before the error stays
}

TEST_F(GameButeMgr, AfterTheInterfaceCheckTheEngineOpensTheFile)
{
    PassInterfaceCheck();
    folder.Write("Attributes/SoundButes.txt", "[A]\r\nk = 2\r\nz = (DWORD)-1\r\n");
    CHierarchicalButeMgr mgr;
    EXPECT_FALSE(mgr.Init("Attributes//SoundButes.txt"));
    EXPECT_STREQ(mgr.GetAttributeFile(), "Attributes//SoundButes.txt");
    EXPECT_STREQ(mgr.GetButeMgr().GetErrorString(),
                 "ButeMgr (Game\\Attributes//SoundButes.txt, 3):  "
                 "A formatting error in the attribute file was encountered");
    EXPECT_EQ(mgr.GetInt("A", "k", 0), 2);
}

// Init fails at either level; the level decides only whether a line is printed. It is compared as
// a fraction, since 4.9 stays below the limit.
TEST_F(GameButeMgr, MissingFileIsReportedOnlyFromDebugLevelFive)
{
    PassInterfaceCheck();
    CHierarchicalButeMgr mgr;
    SetDebugLevel("4.9");
    EXPECT_FALSE(mgr.Init("Attributes//None.txt"));
    EXPECT_TRUE(Console().empty());
    SetDebugLevel("5");
    EXPECT_FALSE(mgr.Init("Attributes//None.txt"));
    // The whole console is compared, so this also shows that the second attempt printed exactly
    // one line.
    EXPECT_EQ(Console(), std::vector<std::string>{"ERROR CGameButeMgr couldn't open file Attributes//None.txt!"});
    EXPECT_FALSE(mgr.Init(nullptr));
}

TEST_F(GameButeMgr, EmptyFileThroughTheEngineIsValid)
{
    PassInterfaceCheck();
    folder.Write("Empty.txt", "");
    CHierarchicalButeMgr mgr;
    EXPECT_TRUE(mgr.Init("Empty.txt"));
    EXPECT_TRUE(Console().empty());
}

TEST_F(GameButeMgr, ParsingTwiceWithoutTermFails)
{
    folder.Write("Game/A.txt", "[A]\nk = 1\n");
    CHierarchicalButeMgr mgr;
    EXPECT_TRUE(mgr.Init("A.txt"));
    EXPECT_FALSE(mgr.Init("A.txt"));
    EXPECT_STREQ(mgr.GetButeMgr().GetErrorString(), "ButeMgr (Game\\A.txt, 1):  Duplicate tag encountered - A");
    mgr.Term();
    EXPECT_TRUE(mgr.Init("A.txt"));
}

// Saving turns "k=+1" into "k= 1": the plus sign gives way to a blank and the rest of the text is
// kept. A manager that was never given a file has no path to write to, so its Save returns false.
TEST_F(GameButeMgr, SaveWritesOverTheFileItCameFrom)
{
    folder.Write("Game/A.txt", "[A]\nk=+1\n");
    CHierarchicalButeMgr mgr;
    ASSERT_TRUE(mgr.Init("A.txt"));
    EXPECT_TRUE(mgr.Save());
    EXPECT_EQ(folder.Read("Game/A.txt"), "[A]\nk= 1\n");
    CHierarchicalButeMgr unnamed;
    EXPECT_FALSE(unnamed.Save());
}

// A chain Level0 -> Level1 -> ... -> Level{depth}; only the last holds the keys.
std::string Chain(int depth)
{
    std::string text;
    // The parent is written "level1" while the section is "[Level1]", so a chain resolves only if
    // tags are matched without regard to case.
    for (int i = 0; i < depth; ++i)
        text += "[Level" + std::to_string(i) + "]\nParent = \"level" + std::to_string(i + 1) + "\"\n";
    text += "[Level" + std::to_string(depth) + "]\nInt = 7\nReal = 2.5\nText = \"deep\"\n";
    return text;
}

// Ten steps up must still resolve without the recursion message, which the empty console at the
// end confirms. Each depth gets a new manager, because parsing a second file with the same tags
// into one manager would fail as a duplicate.
TEST_F(GameButeMgr, ChainsResolveAtDepthOneToTen)
{
    for (int depth = 1; depth <= 10; ++depth) {
        SCOPED_TRACE(depth);
        folder.Write("Game/Chain.txt", Chain(depth));
        CHierarchicalButeMgr mgr;
        ASSERT_TRUE(mgr.Init("Chain.txt"));
        EXPECT_EQ(mgr.GetInt("Level0", "Int", -1), 7);
        EXPECT_TRUE(mgr.WasFound());
        EXPECT_EQ(mgr.GetFloat("Level0", "Real", -1.0), 2.5);
        EXPECT_STREQ(mgr.GetString("Level0", "Text", "none"), "deep");
        // A missing key has to climb the whole chain before the default is returned. WasFound
        // describes the latest lookup, so it turns false here after the earlier hits.
        EXPECT_EQ(mgr.GetInt("Level0", "Missing", -1), -1);
        EXPECT_FALSE(mgr.WasFound());
    }
    EXPECT_TRUE(Console().empty());
}

// A lookup tries the section itself before its parent, so Child gives 2 for Int and gets Only = 5
// from Base. "SELF" names its own section in another case; that ends the chain quietly, as does a
// parent that does not exist.
TEST_F(GameButeMgr, ChildWinsOverParentAndSelfParentEndsTheChain)
{
    folder.Write("Game/H.txt",
                 "[Base]\nInt = 1\nOnly = 5\n"
                 "[Child]\nParent = \"Base\"\nInt = 2\n"
                 "[Self]\nParent = \"SELF\"\n"
                 "[Orphan]\nParent = \"Nowhere\"\n");
    CHierarchicalButeMgr mgr;
    ASSERT_TRUE(mgr.Init("H.txt"));
    EXPECT_EQ(mgr.GetInt("Child", "Int", 0), 2);
    EXPECT_EQ(mgr.GetInt("Child", "Only", 0), 5);
    EXPECT_EQ(mgr.GetInt("Self", "Int", -3), -3);
    EXPECT_FALSE(mgr.WasFound());
    EXPECT_EQ(mgr.GetInt("Orphan", "Int", -4), -4);
    // An empty or null tag, or a null key, gives back the caller's default and prints nothing.
    EXPECT_EQ(mgr.GetInt("", "Int", -5), -5);
    EXPECT_EQ(mgr.GetInt(nullptr, "Int", -6), -6);
    EXPECT_EQ(mgr.GetString("Child", nullptr, "d"), std::string("d"));
    EXPECT_TRUE(Console().empty());
}

// A and B name each other as parent, so a missing key would climb forever without a depth limit.
// Reaching the limit gives the default and one line for that lookup, and the line names the
// section first asked for. Two failed lookups therefore leave two lines.
TEST_F(GameButeMgr, CycleGivesTheDefaultAndTheRecursionMessage)
{
    folder.Write("Game/C.txt", "[A]\nParent = \"B\"\n[B]\nParent = \"A\"\nHere = 1\n");
    CHierarchicalButeMgr mgr;
    ASSERT_TRUE(mgr.Init("C.txt"));
    EXPECT_EQ(mgr.GetInt("A", "Missing", -1), -1);
    EXPECT_FALSE(mgr.WasFound());
    EXPECT_EQ(mgr.GetString("A", "Missing", "d"), std::string("d"));
    // The next lookup starts again at the bottom.
    EXPECT_EQ(mgr.GetInt("A", "Here", -1), 1);
    EXPECT_EQ(Console(), (std::vector<std::string>{
                             "Max recursion level reached for [A]:Missing.  Circular reference in Parent?",
                             "Max recursion level reached for [A]:Missing.  Circular reference in Parent?"}));
}

} // namespace
