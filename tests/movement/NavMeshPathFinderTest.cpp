// The navigation-mesh path finder: loading a map's mesh, searching without
// allocating, and what a failed load leaves.
#include "NavMeshTestSupport.h"
#include "PathFinderTestSupport.h"

#include <cmath>

#include "HeapCounter.h"
#include "NavMeshPathFinder.h"

namespace {

class NavMeshPathFinderTest : public PathFinderTest {
protected:
    NavMeshPathFinder& Finder() { return NavMeshPathFinder::GetInstance(); }
    // A mesh under the map path (relative to the game folder's parent).
    bool LoadMap(const std::string& path, const NavMeshSource& source)
    {
        std::string file = path;
        for (char& c : file)
            if (c == '\\')
                c = '/';
        Write(file + ".nav", EncodeNavMesh(source));
        return Finder().LoadMap(MapRecord(path));
    }
    std::vector<LTVector> Path(const LTVector& from, const LTVector& to)
    {
        if (!Finder().FindPath(from, to))
            return {};
        return Finder().GetPath();
    }
};

TEST_F(NavMeshPathFinderTest, MapPathsLeadingOutOfTheGameFolderAreRefused)
{
    for (const char* path : {"..\\secret\\l", "worlds/../../l", "/worlds/l", "\\worlds\\l", "C:\\worlds\\l", ".."}) {
        SCOPED_TRACE(path);
        m_Engine.ClearConsoleLines();
        EXPECT_FALSE(Finder().LoadMap(MapRecord(path)));
        EXPECT_EQ(m_Engine.GetConsoleLines(), std::vector<std::string>{std::string("NavMesh: map path refused: ") + path});
    }
    // Dots inside a name are no parent folder.
    m_Engine.ClearConsoleLines();
    EXPECT_TRUE(LoadMap("worlds\\l..2", LMesh()));
    EXPECT_TRUE(m_Engine.GetConsoleLines().empty());
}

TEST_F(NavMeshPathFinderTest, LoadsTheMapsMeshAndFindsPathsOnIt)
{
    EXPECT_EQ(Finder().GetExtents(), LTVector(2, 100, 2));
    EXPECT_FALSE(Finder().FindPath({40, 0, 100}, {300, 0, 360}));
    ASSERT_TRUE(LoadMap("worlds\\l", LMesh()));
    // A flat mesh: the query boxes have no height.
    EXPECT_EQ(Finder().GetExtents(), LTVector(0, 0, 0));
    // The end is looked for at mid-height whatever its own height.
    EXPECT_EQ(Path({40, 0, 100}, {300, 75, 360}), (std::vector<LTVector>{{40, 0, 100}, {200, 0, 200}, {300, 0, 360}}));
    EXPECT_EQ(Finder().GetStartReference(), 1);
    EXPECT_EQ(Finder().GetEndReference(), 3);
    EXPECT_EQ(Finder().GetCorridorLength(), 3);
    EXPECT_EQ(Finder().GetShrunkLength(), 4);
    // A start outside the bounds snaps to the edge.
    EXPECT_EQ(Path({-500, 0, 100}, {300, 0, 360}),
              (std::vector<LTVector>{{0, 0, 100}, {200, 0, 200}, {300, 0, 360}}));
    // An end where there is no polygon: no path, and GetPath gives nothing.
    EXPECT_FALSE(Finder().FindPath({40, 0, 100}, {100, 0, 300}));
    EXPECT_TRUE(Finder().GetPath().empty());
}

TEST_F(NavMeshPathFinderTest, TheEndDropsOntoTheMeshBelowIt)
{
    ASSERT_TRUE(LoadMap("worlds\\peak", PeakMesh()));
    EXPECT_EQ(Finder().GetExtents(), LTVector(0, 40, 0));
    // The end's height comes from the detail triangle under it.
    ASSERT_TRUE(Finder().FindPath({0, 0, 0}, {50, 999, 80}));
    const float y = 40.0f * 0.33333334f;
    const std::vector<LTVector> path = Finder().GetPath();
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[0], LTVector(0, 0, 0));
    // The closest point of the surface to (50, y, 80), on the face whose
    // height at z is 40 * (100 - z) / 50.
    EXPECT_NEAR(path[1].x, 50.0f, 1e-3f);
    EXPECT_NEAR(path[1].y, 40.0f * (100.0f - path[1].z) / 50.0f, 1e-3f);
    EXPECT_LT(std::fabs(path[1].y - y) + std::fabs(path[1].z - 80.0f), 10.0f);
}

TEST_F(NavMeshPathFinderTest, AnUnopenableFileKeepsTheMeshABadOneLeavesNone)
{
    ASSERT_TRUE(LoadMap("worlds\\l", LMesh()));
    const NavMesh* mesh = Finder().GetMesh();
    EXPECT_FALSE(Finder().LoadMap(MapRecord("worlds\\missing")));
    EXPECT_EQ(Finder().GetMesh(), mesh);
    EXPECT_TRUE(Finder().FindPath({40, 0, 100}, {300, 0, 360}));

    std::string bytes = EncodeNavMesh(LMesh());
    bytes[4] = 2; // version 2
    Write("worlds/old.nav", bytes);
    EXPECT_FALSE(Finder().LoadMap(MapRecord("worlds\\old")));
    EXPECT_EQ(Finder().GetMesh(), nullptr);
    EXPECT_FALSE(Finder().FindPath({40, 0, 100}, {300, 0, 360}));
    Write("worlds/empty.nav", "");
    EXPECT_FALSE(Finder().LoadMap(MapRecord("worlds\\empty")));
    EXPECT_EQ(Finder().GetMesh(), nullptr);
}

TEST_F(NavMeshPathFinderTest, LongAndUnreachableSearches)
{
    std::vector<uint16_t> references;
    ASSERT_TRUE(LoadMap("worlds\\chain", SquareMesh({std::string(300, '.') + "#.."}, 100.0f, &references)));
    // Cut to 256 polygons; the path ends where the corridor does.
    EXPECT_EQ(Path({50, 0, 50}, {29950, 0, 50}), (std::vector<LTVector>{{50, 0, 50}, {25600, 0, 50}}));
    EXPECT_EQ(Finder().GetCorridorLength(), 256);
    // Beyond the gap: the best way towards it.
    EXPECT_EQ(Path({29850, 0, 50}, {30150, 0, 50}), (std::vector<LTVector>{{29850, 0, 50}, {30000, 0, 50}}));
}

TEST_F(NavMeshPathFinderTest, SearchesAllocateNothing)
{
    // A large open field beside a strip the search cannot reach.
    std::vector<std::string> picture(60, std::string(60, '.') + "#.");
    ASSERT_TRUE(LoadMap("worlds\\field", SquareMesh(picture, 100.0f)));
    const struct {
        LTVector from, to;
        bool found;
    } searches[] = {
        {{50, 0, 50}, {5950, 0, 5950}, true},  // across the field
        {{50, 0, 50}, {6150, 0, 50}, true},    // unreachable: the pool runs full
        {{50, 0, 50}, {70, 0, 60}, true},      // one polygon
        {{50, 0, 50}, {6050, 0, 50}, false},   // into the gap
    };
    Finder().GetPath(); // the result list is sized once
    for (const auto& search : searches) {
        const size_t before = HeapAllocationCount();
        EXPECT_EQ(Finder().FindPath(search.from, search.to), search.found);
        Finder().GetPath();
        EXPECT_EQ(HeapAllocationCount(), before) << search.to.x;
    }
    EXPECT_TRUE(Finder().FindPath({50, 0, 50}, {6150, 0, 50}));
    EXPECT_EQ(Finder().GetMesh()->GetNodeCount(), NavMesh::kMaxNodes);
}

} // namespace
