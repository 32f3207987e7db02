// The HUD resources of the sample game folder (data/HUD, with the textures
// and the font of data/built.txt): the resource list, string table, resource
// ids and the four style sheets load through the toolkit's start.
#include "HUDRes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "HudTestBed.h"

namespace {

TEST(SampleHudResources, TheSampleSheetsLoadThroughTheToolkitsStart)
{
    CHudTestBed::Options options;
    options.boot = false;
    CHudTestBed bed(options);
    namespace fs = std::filesystem;
    // The sample's files in place of the bed's fixtures.
    const fs::path game = bed.GameFolder();
    fs::remove_all(game / "HUD");
    fs::remove_all(game / "Fonts");
    for (const char* folder : {"HUD", "Fonts"})
        fs::copy(fs::path(KYV_SAMPLE_GAME_FOLDER) / folder, game / folder, fs::copy_options::recursive);
    bed.Engine().ClearConsoleLines();

    ASSERT_EQ(bed.Boot(), 1);
    for (const std::string& line : bed.Engine().GetConsoleLines())
        EXPECT_EQ(line.find("Failed"), std::string::npos) << line;
    EXPECT_EQ(GetHUDString("IDS_OK"), u"OK");
    EXPECT_EQ(GetHUDString("IDS_TIME_HOUR"), u"h");

    // Every sheet has its default style; the textures are the built ones.
    const CHUDRes& res = *GetHUDRes();
    EXPECT_NE(res.GetColorStyle(10000), nullptr);
    EXPECT_NE(res.GetFontStyle(10000), nullptr);
    EXPECT_NE(res.GetFontStyle(10003), nullptr);
    // The cover over a far team member's picture is the sample's own grey,
    // see-through, not the default text colour filled over the picture.
    EXPECT_NE(res.GetColorStyle(1306), res.GetColorStyle(10000));
    EXPECT_LT(res.GetColor(1306) >> 24, 0xFFu);
    const HUDBGStyle* bg = res.GetBGStyle(10000);
    ASSERT_NE(bg, nullptr);
    ASSERT_NE(bg->sets[0].states[kStateNormal].texture, nullptr);
    const HUD_SIZE size = GetHUDSystem()->GetTextureSize(bg->sets[0].states[kStateNormal].texture);
    EXPECT_EQ(size.width, 32);
    EXPECT_EQ(size.height, 32);
    for (int32_t id : {10000, 1000, 1003, 1004, 1005, 2110, 2111, 2112}) {
        const HUDSplitStyle* split = res.GetSplitStyle(id);
        ASSERT_NE(split, nullptr) << id;
        EXPECT_NE(split->states[kStateNormal][4].texture, nullptr) << id;
    }
}

// Windows built on separate branches add their strings to one table: a key
// given twice would show whichever entry the loader keeps.
TEST(SampleHudResources, TheStringTableNamesEachKeyOnce)
{
    std::ifstream file(std::filesystem::path(KYV_SAMPLE_GAME_FOLDER) / "HUD" / "StringTable.xml");
    ASSERT_TRUE(file);
    std::stringstream text;
    text << file.rdbuf();
    const std::string table = text.str();
    const std::regex key("<String id=\"([^\"]+)\"");
    std::set<std::string> seen;
    size_t count = 0;
    for (auto it = std::sregex_iterator(table.begin(), table.end(), key); it != std::sregex_iterator(); ++it) {
        ++count;
        EXPECT_TRUE(seen.insert((*it)[1]).second) << (*it)[1];
    }
    EXPECT_GT(count, 500u);
}

} // namespace
