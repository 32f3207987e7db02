// The world road's coverage table (tests/specs/WorldRoadCoverage.txt): every
// window the world screen and the big map screen make on the sample game
// folder is listed once, with the road's step that opens it, what shows it
// from the world's entry, the opener the road does not take yet, or why no
// player can open it. The table is read against the screens' own window
// lists and the road's own steps, so that neither can drift from it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ClientWorldRoad.h"
#include "GuiFactories.h"
#include "GuiScreens.h"
#include "HUDFactoryMgr.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

namespace {

struct CoverageRow {
    std::string window;
    std::string kind; // road, start, later, none
    std::string how;
    int line = 0;
};

// "<window> <kind>: <how>", one a line; '#' starts a comment line.
std::vector<CoverageRow> ReadTable(const std::string& path, std::vector<std::string>& errors)
{
    std::ifstream file(path);
    std::vector<CoverageRow> rows;
    std::string text;
    for (int line = 1; std::getline(file, text); ++line) {
        if (text.empty() || text[0] == '#')
            continue;
        std::istringstream words(text);
        CoverageRow row;
        row.line = line;
        words >> row.window >> row.kind;
        std::getline(words, row.how);
        row.how.erase(0, row.how.find_first_not_of(' '));
        if (row.kind.empty() || row.kind.back() != ':' || row.how.empty()) {
            errors.push_back("line " + std::to_string(line) + ": not \"<window> <kind>: <how>\"");
            continue;
        }
        row.kind.pop_back();
        rows.push_back(row);
    }
    return rows;
}

std::set<std::string> WindowNames(CHUDScreen* screen)
{
    std::set<std::string> names;
    for (CHUDWindow* window : screen->GetTopWindows())
        names.insert(window->GetWindowName());
    return names;
}

} // namespace

TEST(WorldRoadCoverageTest, EveryWindowOfTheWorldIsListedWithItsStepOrWhyNot)
{
    CHudTestBed::Options options;
    options.width = 1024;
    options.height = 768;
    options.gameFolder = KYV_SAMPLE_GAME_FOLDER;
    options.boot = false;
    CHudTestBed bed(options);
    ASSERT_EQ(bed.Boot(), 1);
    RegisterGuiFactories(*GetFactoryMgr());
    auto* world = new ScreenWorld();
    GetWindowManager()->AddScreen(world);
    ASSERT_EQ(world->CreateDialogs(), 1);
    auto* bigMap = new ScreenBigMap();
    GetWindowManager()->AddScreen(bigMap);
    ASSERT_EQ(bigMap->CreateDialogs(), 1);
    std::set<std::string> windows = WindowNames(world);
    for (const std::string& name : WindowNames(bigMap))
        windows.insert(name);
    ASSERT_GE(windows.size(), 136u);

    std::vector<std::string> errors;
    const std::vector<CoverageRow> rows = ReadTable(KYV_WORLD_ROAD_COVERAGE, errors);
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);

    // The road's steps, by window.
    std::map<std::string, std::set<std::string>> steps;
    for (const auto& [window, action] : CClientWorldRoad(true).ListSteps())
        steps[window].insert(action);

    std::set<std::string> listed;
    std::map<std::string, int> totals;
    for (const CoverageRow& row : rows) {
        const std::string where = "line " + std::to_string(row.line) + ": " + row.window;
        EXPECT_TRUE(listed.insert(row.window).second) << where << " is listed twice";
        EXPECT_TRUE(windows.count(row.window)) << where << " is no window of the world";
        ++totals[row.kind];
        if (row.kind == "road") {
            // The step the table names is one of the road's.
            EXPECT_TRUE(steps[row.window].count(row.how)) << where << ": the road has no step \"" << row.how << "\"";
        } else {
            EXPECT_TRUE(row.kind == "start" || row.kind == "later" || row.kind == "none")
                << where << ": unknown kind " << row.kind;
            // A window the road visits is listed with its step.
            EXPECT_FALSE(steps.count(row.window)) << where << " is on the road: list its opening step";
        }
    }
    for (const std::string& window : windows)
        EXPECT_TRUE(listed.count(window)) << window << " is not in the table";
    EXPECT_EQ(totals["road"] + totals["start"] + totals["later"] + totals["none"], int(windows.size()));
    GetWindowManager()->DeleteAllScreens();
}
