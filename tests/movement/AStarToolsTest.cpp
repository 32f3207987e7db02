// The grid path finder: loading the walk bitmap and the adjustment file, the
// search and its corner rule, the thinning into corners, and the ends moved
// off blocked cells.
#include "PathFinderTestSupport.h"

#include "AStarTools.h"
#include "MapFileWriter.h"
#include "WalkGrid.h"

namespace {

LTVector Centre(int col, int row)
{
    return LTVector(CellCentre(col), 0.0f, CellCentre(row));
}

const std::vector<std::string> kOpen8 = {
    "........", "........", "........", "........", "........", "........", "........", "........",
};

class AStarToolsTest : public PathFinderTest {
protected:
    CAStarTools& Tools() { return CAStarTools::GetInstance(); }

    void WriteBitmap(const std::string& name, const PaletteImage& image)
    {
        Write("game/Maps/" + name + "_mono.bmp", EncodeBmp(image));
    }
    void WriteAdjust(const std::string& name, const std::vector<CellAdjustment>& records, int32_t count)
    {
        Write("Maps/" + name + "_mono.adj", EncodeAdjustFile(records, count));
    }
    // Loads the picture as a map of its own (a map already loaded under the
    // same name would be kept).
    bool Load(const std::vector<std::string>& picture)
    {
        const std::string name = "map" + std::to_string(++m_nMaps);
        WriteBitmap(name, WalkPicture(picture));
        return Tools().SetMap(MapRecord("worlds\\" + name));
    }
    int m_nMaps = 0;
    // The result path from cell to cell; 'code' gets the out code.
    std::vector<LTVector> Find(int col0, int row0, int col1, int row1, int32_t* code = nullptr)
    {
        int32_t out = 99;
        const bool found = Tools().FindPath(Centre(col0, row0), Centre(col1, row1), out);
        if (code)
            *code = out;
        EXPECT_EQ(found, out != CAStarTools::kCodeNoPath) << out;
        return found ? Tools().GetResultPath() : std::vector<LTVector>{};
    }
};

TEST_F(AStarToolsTest, SearchesAndCornersOnSmallMaps)
{
    const struct {
        const char* name;
        std::vector<std::string> picture;
        int from[2], to[2];
        std::vector<LTVector> path; // empty: no path (code -1)
    } cases[] = {
        {"an open field takes the straight line", kOpen8, {0, 0}, {7, 7}, {Centre(0, 0), Centre(7, 7)}},
        {"no step slips between two blocked cells",
         {"#.......", ".#......", "..#.....", "...#....", "....#...", ".....#..", "......#.", ".......#"},
         {0, 0},
         {7, 7},
         {}},
        // Up and down go round the wall at the same totals; up is entered
        // first, so its cells leave first and its last one reaches the end.
        {"equal totals leave first in, first out: the upper way",
         {"########", "########", "########", "########", "########", ".....###", ".##..###", ".....###"},
         {0, 1},
         {4, 1},
         {Centre(0, 1), Centre(0, 2), Centre(2, 2), Centre(4, 1)}},
        {"the cost multipliers keep the path off dear cells",
         {"########", "########", "########", "########", "########", ".000000.", ".######.", "........"},
         {0, 1},
         {7, 1},
         {Centre(0, 1), Centre(0, 0), Centre(7, 0), Centre(7, 1)}},
        // Cheap rows 0 and 2, joined at (19, 1), dear but open cells between:
        // the path runs 39 cells in the open, and every tenth cell passed
        // makes a corner: n[28], n[18], n[8] (each pick counts the cell that
        // caused it as passed).
        {"ten cells passed make a corner, the cell that caused it counting",
         [] {
             std::vector<std::string> picture(17, std::string(20, '#'));
             picture.push_back(std::string(20, '.'));
             picture.push_back(std::string(19, '!') + ".");
             picture.push_back(std::string(20, '.'));
             return picture;
         }(),
         {0, 0},
         {0, 2},
         {Centre(0, 0), Centre(8, 0), Centre(18, 0), Centre(10, 2), Centre(0, 2)}},
        {"ten cells passed make a corner",
         std::vector<std::string>(20, std::string(20, '.')),
         {0, 0},
         {19, 0},
         {Centre(0, 0), Centre(9, 0), Centre(19, 0)}},
        {"the two edge columns are not joined across the rows",
         {".######.", ".######.", ".######.", ".######.", ".######.", ".######.", ".######.", ".######."},
         {0, 0},
         {7, 7},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Load(c.picture));
        int32_t code = 99;
        EXPECT_EQ(Find(c.from[0], c.from[1], c.to[0], c.to[1], &code), c.path);
        EXPECT_EQ(code, c.path.empty() ? CAStarTools::kCodeNoPath : CAStarTools::kCodeFound);
    }
}

TEST_F(AStarToolsTest, AWallWithOneGapIsPassedThroughTheGap)
{
    ASSERT_TRUE(Load({"........", "...#....", "...#....", "...#....", "...#....", "...#....", "...#....", "...#...."}));
    const std::vector<LTVector> path = Find(1, 0, 5, 0);
    ASSERT_GE(path.size(), 3u);
    EXPECT_EQ(path.front(), Centre(1, 0));
    EXPECT_EQ(path.back(), Centre(5, 0));
    // Every leg is in the open, and one corner stands beside the gap.
    bool besideGap = false;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const int c0 = WorldToCell(path[i].x), r0 = WorldToCell(path[i].z);
        const int c1 = WorldToCell(path[i + 1].x), r1 = WorldToCell(path[i + 1].z);
        EXPECT_EQ(Tools().HasLineOfSight(c0, r0, c1, r1), 0) << i;
        besideGap = besideGap || (r0 == 7 && c0 >= 2 && c0 <= 4);
    }
    EXPECT_TRUE(besideGap);
    EXPECT_EQ(path, (std::vector<LTVector>{Centre(1, 0), Centre(2, 7), Centre(4, 7), Centre(5, 0)}));
}

TEST_F(AStarToolsTest, TheEndIsTakenWhenItIsFirstReached)
{
    // From (0, 0) up to (0, 3): the start, (0, 1) and (0, 2) are expanded;
    // (0, 3) is taken as a neighbour of (0, 2), not when it would leave the
    // open list.
    ASSERT_TRUE(Load(kOpen8));
    EXPECT_EQ(Find(0, 0, 0, 3), (std::vector<LTVector>{Centre(0, 0), Centre(0, 3)}));
    EXPECT_EQ(Tools().GetExpandedCount(), 3u);
}

TEST_F(AStarToolsTest, AnAdjustedCellIsAlwaysACorner)
{
    // Cell 3 of row 0 moves by (10, -20); its second record is ignored. The
    // count claims more records than the file holds: only those it holds are
    // read.
    WriteBitmap("grid", WalkPicture(kOpen8));
    WriteAdjust("grid", {{3, 10.0f, -20.0f}, {3, 99.0f, 99.0f}, {13, 5.0f, 5.0f}}, 1000);
    ASSERT_TRUE(Tools().SetMap(MapRecord("worlds\\grid")));
    EXPECT_EQ(Find(0, 0, 7, 0), (std::vector<LTVector>{Centre(0, 0), LTVector(360.0f, 0.0f, 30.0f), Centre(7, 0)}));
    // Cell 13 is (5, 1).
    EXPECT_EQ(Find(7, 1, 0, 1), (std::vector<LTVector>{Centre(7, 1), LTVector(555.0f, 0.0f, 155.0f), Centre(0, 1)}));

    // A negative count reads nothing.
    WriteAdjust("grid2", {{3, 10.0f, -20.0f}}, -5);
    WriteBitmap("grid2", WalkPicture(kOpen8));
    ASSERT_TRUE(Tools().SetMap(MapRecord("worlds\\grid2")));
    EXPECT_EQ(Find(0, 0, 7, 0), (std::vector<LTVector>{Centre(0, 0), Centre(7, 0)}));
}

TEST_F(AStarToolsTest, RowZeroIsTheBottomLineOfThePicture)
{
    const std::vector<std::string> picture = {"########", "########", "########", "########",
                                              "########", "########", "########", "........"};
    for (const bool topDown : {false, true}) {
        SCOPED_TRACE(topDown ? "stored top line first" : "stored bottom line first");
        PaletteImage image = WalkPicture(picture);
        image.topDown = topDown;
        const std::string name = topDown ? "down" : "up";
        WriteBitmap(name, image);
        ASSERT_TRUE(Tools().SetMap(MapRecord("worlds\\" + name)));
        EXPECT_EQ(Tools().IsWalkable(3, 0), 255u);
        EXPECT_EQ(Tools().IsWalkable(3, 7), 0u);
        EXPECT_EQ(Find(0, 0, 7, 0), (std::vector<LTVector>{Centre(0, 0), Centre(7, 0)}));
        int32_t code = 0;
        EXPECT_TRUE(Find(0, 7, 7, 7, &code).empty());
        EXPECT_EQ(code, CAStarTools::kCodeNoPath);
    }
}

TEST_F(AStarToolsTest, PathsRunAlongEveryEdge)
{
    ASSERT_TRUE(Load(kOpen8));
    const int corners[4][2] = {{0, 0}, {0, 7}, {7, 7}, {7, 0}};
    for (int i = 0; i < 4; ++i) {
        const int* a = corners[i];
        const int* b = corners[(i + 1) % 4];
        EXPECT_EQ(Tools().HasLineOfSight(a[0], a[1], b[0], b[1]), 0) << i;
        EXPECT_EQ(Find(a[0], a[1], b[0], b[1]), (std::vector<LTVector>{Centre(a[0], a[1]), Centre(b[0], b[1])}))
            << i;
    }
}

TEST_F(AStarToolsTest, LineOfSight)
{
    ASSERT_TRUE(Load({"........", "........", "........", "...#....", "..#.....", "........", "...#....", "........"}));
    const struct {
        int c0, r0, c1, r1;
        int32_t blocked;
    } rows[] = {
        {0, 0, 7, 0, 0},   // clear along the bottom
        {0, 1, 7, 1, 1},   // through (3, 1)
        {7, 1, 0, 1, 1},   // either way round
        {2, 4, 3, 3, 1},   // the diagonal between the blocked (3, 4) and (2, 3)
        {3, 3, 2, 4, 1},   // ... walked from its other end
        {2, 1, 3, 2, 1},   // past the blocked (3, 1) on its column side
        {3, 0, 4, 1, 1},   // ... and on its row side
        {0, 7, 7, 7, 0},
        {0, 0, 2, 7, 0},
        {-1, 0, 3, 0, 1},  // outside the grid is blocked
        {0, 0, 8, 0, 1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Tools().HasLineOfSight(row.c0, row.r0, row.c1, row.r1), row.blocked)
            << row.c0 << "," << row.r0 << " -> " << row.c1 << "," << row.r1;
    EXPECT_EQ(Tools().IsWalkable(2, 3), 0u);
    EXPECT_EQ(Tools().IsWalkable(-1, 0), 0u);
    EXPECT_EQ(Tools().IsWalkable(8, 0), 0u);
}

TEST_F(AStarToolsTest, ABlockedStartMovesToTheNearestClearCellAtTheLoweredHeight)
{
    ASSERT_TRUE(Load({"........", "........", "........", "........", "........", "..#.....", "..#.....", "........"}));
    // Without a main player a blocked start has nowhere to go.
    int32_t code = 0;
    EXPECT_FALSE(Tools().FindPath(LTVector(250.0f, 100.0f, 250.0f), Centre(6, 6), code));
    EXPECT_EQ(code, CAStarTools::kCodeNoPath);

    // (2, 2) and (2, 1) are blocked: of the four cells next to (2, 2), the
    // square's order tries (2, 1) first, then (1, 2). The player's half
    // height is 50: the point is 50 - 16 below the start's height.
    Objects();
    ASSERT_TRUE(Tools().FindPath(LTVector(250.0f, 100.0f, 250.0f), Centre(6, 6), code));
    EXPECT_EQ(code, CAStarTools::kCodeStartMoved);
    const std::vector<LTVector>& path = Tools().GetResultPath();
    ASSERT_GE(path.size(), 3u);
    EXPECT_EQ(path[0], LTVector(150.0f, 66.0f, 250.0f));
    EXPECT_EQ(path[1], Centre(1, 2));
    EXPECT_EQ(path.back(), Centre(6, 6));
}

TEST_F(AStarToolsTest, ABlockedEndMovesBesideIt)
{
    ASSERT_TRUE(Load({"........", "......#.", "......#.", "........", "........", "........", "........", "........"}));
    Objects();
    int32_t code = 0;
    ASSERT_TRUE(Tools().FindPath(Centre(0, 0), LTVector(650.0f, 10.0f, 650.0f), code));
    EXPECT_EQ(code, CAStarTools::kCodeEndMoved);
    const std::vector<LTVector>& path = Tools().GetResultPath();
    ASSERT_GE(path.size(), 3u);
    EXPECT_EQ(path.front(), Centre(0, 0));
    // (6, 6) and (6, 5) are blocked: (5, 6) is the nearest clear cell.
    EXPECT_EQ(path[path.size() - 2], Centre(5, 6));
    EXPECT_EQ(path.back(), LTVector(550.0f, -24.0f, 650.0f));

    // A blocked end far from any open cell: no path.
    ASSERT_TRUE(Load({"..##################", "..##################", "####################",
                      "####################", "####################", "####################",
                      "####################", "####################", "####################",
                      "####################", "####################", "####################",
                      "####################", "####################", "####################",
                      "####################", "####################", "####################",
                      "..##################", "..##################"}));
    EXPECT_FALSE(Tools().FindPath(Centre(0, 0), Centre(19, 19), code));
    EXPECT_EQ(code, CAStarTools::kCodeNoPath);
}

TEST_F(AStarToolsTest, OneCellIsNoPath)
{
    ASSERT_TRUE(Load(kOpen8));
    int32_t code = 99;
    EXPECT_FALSE(Tools().FindPath(LTVector(110.0f, 0.0f, 110.0f), LTVector(190.0f, 0.0f, 190.0f), code));
    EXPECT_EQ(code, CAStarTools::kCodeFound);
}

TEST_F(AStarToolsTest, AMissingBitmapIsReportedAndEverySearchFails)
{
    m_Engine.ClearConsoleLines();
    EXPECT_FALSE(Tools().SetMap(MapRecord("worlds\\nowhere")));
    EXPECT_EQ(m_Engine.GetConsoleLines(),
              std::vector<std::string>{"Error CAStarTools, Load Mono Bitmap Failed Maps\\nowhere_mono.bmp"});
    EXPECT_FALSE(Tools().IsLoaded());
    EXPECT_TRUE(Tools().GetMapName().empty());
    int32_t code = 0;
    EXPECT_FALSE(Tools().FindPath(Centre(0, 0), Centre(3, 3), code));
    EXPECT_EQ(code, CAStarTools::kCodeNoPath);
}

TEST_F(AStarToolsTest, BitmapsThatAreNotFourBitsFailSilently)
{
    PaletteImage image = WalkPicture(kOpen8);
    image.bitsPerPixel = 8;
    WriteBitmap("eight", image);
    Write("game/Maps/junk_mono.bmp", "BM not a bitmap at all");
    for (const char* name : {"eight", "junk"}) {
        m_Engine.ClearConsoleLines();
        EXPECT_FALSE(Tools().SetMap(MapRecord(std::string("worlds\\") + name))) << name;
        EXPECT_TRUE(m_Engine.GetConsoleLines().empty()) << name;
        int32_t code = 0;
        EXPECT_FALSE(Tools().FindPath(Centre(0, 0), Centre(3, 3), code));
        EXPECT_EQ(code, CAStarTools::kCodeNoPath);
    }
}

TEST_F(AStarToolsTest, TheMapNameIsTheTailOfThePath)
{
    // "a\b/c\d" names "c\d": the bitmap "Maps\c\d_mono.bmp".
    Write("game/Maps/c/d_mono.bmp", EncodeBmp(WalkPicture(kOpen8)));
    ASSERT_TRUE(Tools().SetMap(MapRecord("a\\b/c\\d")));
    EXPECT_EQ(Tools().GetMapName(), "c\\d");
    EXPECT_EQ(Tools().GetWidth(), 8);
    EXPECT_EQ(Tools().GetHeight(), 8);

    // The same map again is not read again.
    Remove("game/Maps/c/d_mono.bmp");
    EXPECT_TRUE(Tools().SetMap(MapRecord("x/c\\d")));
    EXPECT_TRUE(Tools().IsLoaded());

    // A path that names no map loads nothing and drops the map held.
    EXPECT_FALSE(Tools().SetMap(MapRecord("town")));
    EXPECT_FALSE(Tools().IsLoaded());
    EXPECT_FALSE(Tools().SetMap(MapRecord("")));
}

} // namespace
