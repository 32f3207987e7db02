// The attribute files of the sample game folder (data/Attributes, copied into
// the build's game folder): every file parses, and each manager that reads
// one at start-up finds every key it asks for.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AttribEngine.h"
#include "ButeMgr.h"
#include "PropTypeMgr.h"
#include "SampleGameCopy.h"
#include "SkillButeMgr.h"
#include "SoundButeMgr.h"
#include "SoundFilterMgr.h"
#include "SurfaceMgr.h"
#include "WeskGameSoundMgr.h"

namespace {

// Members are constructed before the constructor body runs, so m_Sample exists by the time
// PassInterfaceCheck is called. With the check passed, the managers in these tests open their
// files through the engine and take names without the "Game\" prefix.
class SampleAttributes : public AttribEngine {
protected:
    SampleAttributes() { PassInterfaceCheck(); }

    CSampleGameCopy m_Sample{KYV_SAMPLE_GAME_FOLDER};
};

TEST_F(SampleAttributes, EveryFileParsesWithoutAnError)
{
    const std::filesystem::path folder = std::filesystem::path(m_Sample.Folder()) / "Attributes";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".txt")
            continue;
        SCOPED_TRACE(entry.path().string());
        // A new parser for each file keeps the tags of one from being reported as duplicates in
        // the next.
        ButeMgr parser;
        EXPECT_TRUE(parser.ParseFile(entry.path().c_str(), 0));
        EXPECT_STREQ(parser.GetErrorString(), "");
        ++files;
    }
    // Without a lower bound, an empty folder would pass, since the loop would then check nothing.
    EXPECT_GE(files, 7);
}

// Two kinds of evidence are gathered: the parser's error string, which keeps a report of a missing
// key even when Init succeeds, and the console, which has to stay empty to the end.
TEST_F(SampleAttributes, TheManagersFindEveryKeyTheyRead)
{
    CSoundFilterMgr filters;
    ASSERT_TRUE(filters.Init("Attributes//SoundFilters.txt"));
    EXPECT_EQ(filters.GetNumFilters(), 3);
    ASSERT_NE(filters.GetFilterByName("Meadow"), nullptr);
    EXPECT_EQ(filters.GetFilterByName("Meadow")->nNumVars, 2);

    CSoundButeMgr sounds;
    ASSERT_TRUE(sounds.Init("Attributes//SoundButes.txt"));
    const int32_t footstep = sounds.FindSoundRecord("FootstepGrass");
    // A negative index means the record was not found, so the test stops here before using it to
    // fetch the file list and record.
    ASSERT_GE(footstep, 0);
    ASSERT_NE(sounds.GetFileList(footstep), nullptr);
    EXPECT_EQ(sounds.GetFileList(footstep)->m_nNumFiles, 2u);
    EXPECT_STREQ(sounds.GetFileList(footstep)->m_szRootName, "BaseSound");
    EXPECT_FLOAT_EQ(sounds.GetSoundRecord(footstep)->m_fOuterRadius, 800.0f);
    // Inherited through two parents.
    const int32_t click = sounds.FindSoundRecord("ButtonClick");
    ASSERT_GE(click, 0);
    EXPECT_FLOAT_EQ(sounds.GetSoundRecord(click)->m_fOuterRadius, 1500.0f);

    // The two files go through separate managers, and their names use different separators, "//"
    // and "\\", both of which must open.
    for (const char* file : {"Attributes//ServerSnd.txt", "Attributes\\ClientSnd.txt"}) {
        CServerSoundMgr manager;
        EXPECT_TRUE(manager.Init(file)) << file;
    }

    // Every surface key is read without a default: a missing one would leave
    // the parser's report.
    CSurfaceMgr surfaces;
    ASSERT_TRUE(surfaces.Init("Attributes\\Surface.txt"));
    EXPECT_EQ(surfaces.GetNumSurfaces(), 4);
    EXPECT_STREQ(surfaces.GetButeMgr().GetErrorString(), "");
    ASSERT_NE(surfaces.GetSurfaceByName("Grass"), nullptr);

    CSkillButeMgr skills;
    ASSERT_TRUE(skills.Init("Attributes//Skills.txt"));
    EXPECT_EQ(skills.GetActionCount(), 3);
    EXPECT_STREQ(skills.GetFireAction(2), "cast1");
    const SkillProjectileInfo bolt = skills.GetProjectileInfo(2);
    EXPECT_FLOAT_EQ(bolt.fSpeed, 1200.0f);
    EXPECT_EQ(bolt.nCount, 1);
    EXPECT_STREQ(bolt.szBindFX, "bolt_fire");
    // The skill keys are checked the same way as the surface keys: a key read without a default
    // and not found would leave its report here, even after a successful Init.
    EXPECT_STREQ(skills.GetButeMgr().GetErrorString(), "");

    CPropTypeMgr props;
    // This Init returns a number, with 1 for success, so it is compared by value.
    ASSERT_EQ(props.Init("Attributes\\PropTypes.txt"), 1);
    EXPECT_EQ(props.GetNumTypes(), 2);
    EXPECT_NE(props.FindType("signpost"), nullptr);
    EXPECT_STREQ(props.GetButeMgr().GetErrorString(), "");

    // Each console line becomes a failure of its own, so the output shows which manager complained
    // and about what.
    for (const std::string& line : Console())
        ADD_FAILURE() << line;
}

} // namespace
