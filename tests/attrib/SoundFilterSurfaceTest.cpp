// The sound filter and surface managers and their editor plug-ins.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "AttribEngine.h"
#include "SoundFilterMgr.h"
#include "SurfaceMgr.h"

namespace {

// Builds the text of one numbered section. Variables and values have separate counts so that a
// test can write a section where they do not match. Value i is written as i.5, so Value1 reads
// back as 1.5.
std::string Filter(int n, const char* name, int vars, int values)
{
    std::string text = "[SoundFilter" + std::to_string(n) + "]\nName = \"" + name + "\"\nFilterName = \"F" +
                       std::to_string(n) + "\"\n";
    for (int i = 0; i < vars; ++i)
        text += "Var" + std::to_string(i) + " = \"v" + std::to_string(i) + "\"\n";
    for (int i = 0; i < values; ++i)
        text += "Value" + std::to_string(i) + " = " + std::to_string(i) + ".5\n";
    return text;
}

// A list of the editor's string buffers.
struct StringList {
    // Storage gets its full size before any address is taken, because the pointers lead straight
    // into the strings. Growing storage later, or copying the whole struct, would leave pointers
    // that do not belong to its own strings.
    explicit StringList(size_t entries, size_t length) : storage(entries, std::string(length, '\0'))
    {
        for (std::string& s : storage)
            pointers.push_back(s.data());
    }
    std::vector<std::string> Names(uint32_t count) const
    {
        std::vector<std::string> out;
        // Building from c_str stops at the first zero byte, so a name comes out without the
        // padding of its buffer.
        for (uint32_t i = 0; i < count; ++i)
            out.emplace_back(storage[i].c_str());
        return out;
    }
    std::vector<std::string> storage;
    std::vector<char*> pointers;
};

using SoundFilters = AttribEngine;

// Sections are read by counting up from 0. Number 2 is absent, so loading ends there with two
// filters and section 3 is not reached; such a gap is a normal end, and Init still returns true.
TEST_F(SoundFilters, SectionsLoadUntilTheFirstMissingNumber)
{
    folder.Write("Game/Attributes/SoundFilters.txt",
                 Filter(0, "Dynamic", 2, 2) + Filter(1, "Underwater", 0, 0) + Filter(3, "Skipped", 0, 0));
    CSoundFilterMgr mgr;
    ASSERT_TRUE(mgr.Init("Attributes//SoundFilters.txt"));
    EXPECT_EQ(g_pSoundFilterMgr, &mgr);
    EXPECT_EQ(mgr.GetNumFilters(), 2);

    const SOUNDFILTER* first = mgr.GetFilterById(0);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->szName, "Dynamic");
    EXPECT_STREQ(first->szFilterName, "F0");
    EXPECT_EQ(first->nNumVars, 2);
    EXPECT_STREQ(first->szVars[1], "v1");
    EXPECT_EQ(first->fValues[1], 1.5f);
    // Ids compare as bytes.
    EXPECT_EQ(mgr.GetFilterById(256), first);
    EXPECT_EQ(mgr.GetFilterById(3), nullptr);
    EXPECT_EQ(mgr.GetFilterByName("UNDERWATER"), mgr.GetFilterById(1));
    EXPECT_EQ(mgr.GetFilterByName("Skipped"), nullptr);
    EXPECT_EQ(mgr.GetFilterByName(nullptr), nullptr);
}

// Section 1 has Var0 but both Value0 and Value1, so its second value has no variable to belong to.
// Init returns false there: the filter loaded before it stays available, the bad one is not
// counted, and section 2 is not loaded.
TEST_F(SoundFilters, AVariableWithoutItsValueStopsLoading)
{
    folder.Write("Game/Attributes/SoundFilters.txt",
                 Filter(0, "Good", 1, 1) + Filter(1, "Bad", 1, 2) + Filter(2, "After", 0, 0));
    CSoundFilterMgr mgr;
    EXPECT_FALSE(mgr.Init("Attributes//SoundFilters.txt"));
    EXPECT_EQ(mgr.GetNumFilters(), 1);
    EXPECT_NE(mgr.GetFilterByName("Good"), nullptr);
}

TEST_F(SoundFilters, ADamagedFileFailsWithTheParsersLine)
{
    PassInterfaceCheck();
    folder.Write("Attributes/SoundFilters.txt", Filter(0, "Good", 0, 0) + "Name = \"broken\n");
    CSoundFilterMgr mgr;
    EXPECT_FALSE(mgr.Init("Attributes//SoundFilters.txt"));
    EXPECT_STREQ(mgr.GetButeMgr().GetErrorString(),
                 "ButeMgr (Game\\Attributes//SoundFilters.txt, 4):  Bad symbol encountered.");
    EXPECT_EQ(mgr.GetNumFilters(), 0);
}

// The plug-in takes its names from a manager that has already loaded, so it fails until Init has
// run, and it also refuses a null list. "Dynamic" has 7 characters and fits a maximum of 8 with
// its terminator; "LongerName" has 10 and is left out.
TEST_F(SoundFilters, PluginListsNamesThatFit)
{
    folder.Write("Game/Attributes/SoundFilters.txt", Filter(0, "Dynamic", 0, 0) + Filter(1, "", 0, 0) +
                                                          Filter(2, "Cave", 0, 0) + Filter(3, "LongerName", 0, 0) +
                                                          Filter(4, "Hall", 0, 0));
    CSoundFilterMgrPlugin plugin;
    StringList list(8, 8);
    uint32_t count = 0;
    EXPECT_FALSE(plugin.FillFilterNames(list.pointers.data(), &count, 8, 8)); // nothing loaded yet

    CSoundFilterMgr mgr;
    ASSERT_TRUE(mgr.Init("Attributes//SoundFilters.txt"));
    EXPECT_FALSE(plugin.FillFilterNames(nullptr, &count, 8, 8));
    // A list of at most 3 takes 2 names; names as long as the maximum are left out.
    EXPECT_TRUE(plugin.FillFilterNames(list.pointers.data(), &count, 3, 8));
    // Filter 1 has an empty name and uses up no place, so "Cave" is the second of the two names.
    EXPECT_EQ(list.Names(count), (std::vector<std::string>{"Dynamic", "Cave"}));
    count = 0;
    EXPECT_TRUE(plugin.FillFilterNames(list.pointers.data(), &count, 8, 8));
    EXPECT_EQ(list.Names(count), (std::vector<std::string>{"Dynamic", "Cave", "Hall"}));
}

// No manager exists in this test, so the call itself has to create one, load
// Attributes/SoundFilters.txt below the given folder and set g_pSoundFilterMgr. It returns
// LT_UNSUPPORTED although the load succeeds, so the return value does not tell whether filters are
// available.
TEST_F(SoundFilters, PluginLoadsItsOwnManagerFromTheResourceFolder)
{
    folder.Write("Game/Res/Attributes/SoundFilters.txt", Filter(0, "Editor", 0, 0));
    CSoundFilterMgrPlugin plugin;
    uint32_t count = 0;
    EXPECT_EQ(plugin.GetPropertyStrings("Res", "SoundFilter", nullptr, &count, 0, 0), LT_UNSUPPORTED);
    ASSERT_NE(g_pSoundFilterMgr, nullptr);
    EXPECT_NE(g_pSoundFilterMgr->GetFilterByName("Editor"), nullptr);
}

// ---------------------------------------------------------------------------
// Surfaces
// ---------------------------------------------------------------------------
const char* kSurfaces =
    "[Surface0]\n"
    "Name = \"Default\"\n"
    "Id = 0\n"
    "ShowsMark = 1\n"
    "BulletHoleSpr = \"Spr\\hole.spr\"\n"
    "BulletHoleMinScale = 0.25\n"
    "RtFootSnd1 = \"rt1.wav\"\n"
    "RtFootSnd2 = \"rt2.wav\"\n"
    "ShellImpactSnd1 = \"shell.wav\"\n"
    "Hardness = 3\n"
    "[Surface1]\n"
    "Name = \"Stone\"\n"
    "Id = 10\n"
    "[Surface2]\n"
    "Name = \"Wood\"\n"
    "Id = 20\n";

using Surfaces = AttribEngine;

// The section number and the Id are separate: Surface1 carries Id 10, and that is what ends up in
// eType. Names are found without regard to case.
TEST_F(Surfaces, RecordsReadEveryKeyAndFindByName)
{
    folder.Write("Game/Attributes/Surface.txt", kSurfaces);
    CSurfaceMgr mgr;
    ASSERT_TRUE(mgr.Init("Attributes\\Surface.txt"));
    EXPECT_EQ(g_pSurfaceMgr, &mgr);
    EXPECT_EQ(mgr.GetNumSurfaces(), 3);

    SURFACE* stone = mgr.GetSurfaceByName("stone");
    ASSERT_NE(stone, nullptr);
    EXPECT_EQ(stone->eType, 10);
    // Keys a section lacks take the parser's missing values.
    EXPECT_EQ(stone->bShowsMark, INT_MIN);
    EXPECT_EQ(stone->fHardness, 0.0f);
    EXPECT_STREQ(stone->szBulletHoleSpr, "");
    EXPECT_STREQ(mgr.GetButeMgr().GetErrorString(), "ButeMgr (Game\\Attributes\\Surface.txt, 17):  "
                                                    "Symbol not found - [Surface2]:SnowmobileImpactFXName");

    SURFACE* def = mgr.GetDefaultSurface();
    ASSERT_NE(def, nullptr);
    EXPECT_STREQ(def->szName, "Default");
    EXPECT_EQ(def->bShowsMark, 1);
    EXPECT_STREQ(def->szBulletHoleSpr, "Spr\\hole.spr");
    EXPECT_EQ(def->fBulletHoleMinScale, 0.25f);
    // The keys count from 1 and the arrays from 0, so RtFootSnd1 is stored at index 0 and
    // RtFootSnd2 at index 1.
    EXPECT_STREQ(def->szRtFootSnds[0], "rt1.wav");
    EXPECT_STREQ(def->szRtFootSnds[1], "rt2.wav");
    EXPECT_STREQ(def->szShellImpactSnds[0], "shell.wav");
    EXPECT_EQ(def->fHardness, 3.0f); // an integer read as a real

    // A null name gives null and prints nothing, unlike an unknown name, which gets the default
    // surface. The console is checked before that second case adds its line.
    EXPECT_EQ(mgr.GetSurfaceByName(nullptr), nullptr);
    EXPECT_TRUE(Console().empty());
    // An unknown name falls back to the surface of id 0, with a line.
    EXPECT_EQ(mgr.GetSurfaceByName("Lava"), def);
    EXPECT_EQ(Console(), std::vector<std::string>{"Could not find Surface Type: Lava"});
}

// Constructing a manager is not enough for the plug-in: the first call fails because Init has not
// yet read the file.
TEST_F(Surfaces, PluginListsNamesInListOrder)
{
    CSurfaceMgrPlugin plugin;
    StringList list(4, 32);
    uint32_t count = 0;
    folder.Write("Game/Attributes/Surface.txt", kSurfaces);
    CSurfaceMgr mgr;
    EXPECT_FALSE(plugin.FillSurfaceNames(list.pointers.data(), &count, 4, 32)); // not loaded
    ASSERT_TRUE(mgr.Init("Attributes\\Surface.txt"));
    EXPECT_TRUE(plugin.FillSurfaceNames(list.pointers.data(), &count, 4, 32));
    EXPECT_EQ(list.Names(count), (std::vector<std::string>{"Default", "Stone", "Wood"}));
    count = 0;
    // A name needs room for its terminator within the maximum. With 5, "Wood" takes 4 characters
    // and the zero byte and fits, while "Stone" and "Default" are skipped and leave no gap in the
    // list.
    EXPECT_TRUE(plugin.FillSurfaceNames(list.pointers.data(), &count, 4, 5)); // "Stone" is as long as 5
    EXPECT_EQ(list.Names(count), (std::vector<std::string>{"Wood"}));
}

} // namespace
