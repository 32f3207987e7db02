// The navigation-mesh tester's parameter file and clicked points.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "NavMeshTester.h"

namespace {

TEST(NavMeshTesterTest, ParameterLines)
{
    // A value of 0.0f in a case means that its key must not have been taken from the text.
    struct Case {
        const char* name;
        std::string text;
        float cellSize;
        float cellHeight;
    };
    // In the two-key case CellHeight stands first in the text, yet CellSize gets 0.7: the reader's
    // key order decides, not the position in the line. The long line has 16 + 60 = 76 characters,
    // so its 0.9 is dropped, while 0.2 is read despite the trailing carriage return.
    const Case cases[] = {
        {"plain", "CellSize = \"0.3\"\n", 0.3f, 0.0f},
        {"four quotes take the leading number", "CellHeight = \"0.25\" \" more\"\n", 0.0f, 0.25f},
        {"one quote takes the rest", "CellHeight = \"0.5\n", 0.0f, 0.5f},
        {"two keys: the earlier one in the order", "CellHeight CellSize \"0.7\"\n", 0.7f, 0.0f},
        {"no quote: a comment", "// CellSize 9\n", 0.0f, 0.0f},
        {"no key", "Other = \"4\"\n", 0.0f, 0.0f},
        {"a long line is skipped, the next still read",
         "CellSize = \"0.9\"" + std::string(60, ' ') + "\nCellHeight = \"0.2\"\r\n", 0.0f, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in(c.text);
        const NavMeshBuildParams params = ReadNavMeshParams(in);
        EXPECT_FLOAT_EQ(params.fCellSize, c.cellSize);
        EXPECT_FLOAT_EQ(params.fCellHeight, c.cellHeight);
        EXPECT_FLOAT_EQ(params.fDetailSampleMaxError, 0.0f);
    }
    // These lines have no equals sign: a key and a quoted number are enough.
    std::istringstream last("DetailSampleMaxError \"1.5\"\nDetailSampleDist \"6\"\n");
    const NavMeshBuildParams params = ReadNavMeshParams(last);
    EXPECT_FLOAT_EQ(params.fDetailSampleMaxError, 1.5f);
    EXPECT_FLOAT_EQ(params.fDetailSampleDist, 6.0f);
}

TEST(NavMeshTesterTest, ClicksStoreTheEndPointOutsideQueryMode)
{
    // The instance is shared, so it is dropped first to start without points from another test.
    NavMeshTester::DestroyInstance();
    NavMeshTester* tester = NavMeshTester::GetInstance();
    EXPECT_FALSE(tester->IsQueryMode());
    NavMeshLeftClick(LTVector(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(tester->HasEnd());
    EXPECT_FALSE(tester->HasStart());
    EXPECT_FLOAT_EQ(tester->GetEnd().z, 3.0f);
    // Outside query mode the right click leaves point B unset.
    NavMeshRightClick(LTVector(4.0f, 5.0f, 6.0f));
    EXPECT_FALSE(tester->HasQueryPointB());
    NavMeshTester::DestroyInstance();
}

} // namespace
