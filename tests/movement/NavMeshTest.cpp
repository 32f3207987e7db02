// The navigation mesh: checking a file before use, the polygon queries, the
// corridor search and its pool, and the straight and shrunk paths.
#include "NavMeshTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

#include "PathFinderTestSupport.h"

namespace {

// Overwrites four bytes in place, lowest first, on any host: 0x40000000 becomes 00 00 00 40. The
// string must already reach to at + 3.
void Put32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = char((value >> (8 * i)) & 0xFF);
}
// The 16-bit form, with the same byte order: 0x0102 is stored as 02 01.
void Put16(std::string& bytes, size_t at, uint16_t value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}

// Runs the search into a buffer one element longer than the capacity it passes on. The extra
// element keeps its marker unless the search writes too far; the result is then cut to the
// returned count.
std::vector<uint16_t> Corridor(NavMesh& mesh, uint16_t from, uint16_t to, const LTVector& start, const LTVector& end,
                               int capacity = 256)
{
    std::vector<uint16_t> out(size_t(capacity) + 1, 0xBEEF);
    const int count = mesh.SearchCorridor(from, to, start, end, out.data(), capacity);
    EXPECT_EQ(out[size_t(capacity)], 0xBEEF); // nothing written past the capacity
    out.resize(size_t(count));
    return out;
}

// A radius below zero, the default, picks the plain path; zero or more picks the shrunk one. Both
// use the same guard element behind the capacity.
std::vector<LTVector> Straight(NavMesh& mesh, const LTVector& start, const LTVector& end,
                               const std::vector<uint16_t>& corridor, int capacity = 256, float radius = -1.0f)
{
    // No test path passes through this point, so a write past the capacity would change it.
    const LTVector sentinel(-7.0f, -7.0f, -7.0f);
    std::vector<LTVector> out(size_t(capacity) + 1, sentinel);
    const int count = radius < 0.0f ? mesh.StraightenCorridor(start, end, corridor.data(), int(corridor.size()),
                                                               out.data(), capacity)
                                    : mesh.StraightenCorridorShrunk(start, end, corridor.data(),
                                                                    int(corridor.size()), out.data(), capacity,
                                                                    radius);
    EXPECT_EQ(out[size_t(capacity)], sentinel);
    out.resize(size_t(count));
    return out;
}

TEST(NavMesh, FilesThatBreakTheirOwnCountsAreRefused)
{
    const NavMeshSource source = LMesh();
    const std::string good = EncodeNavMesh(source);
    const NavLayout layout = LayoutOf(source);
    // The untouched bytes must load first. Otherwise the refusals below could come from something
    // other than the one changed field.
    ASSERT_NE(LoadMesh(good), nullptr);
    // The tree of three polygons: the root, a leaf, an inner node, two leaves.
    const size_t leaf = layout.tree + 16 * 1 + 12;
    // Several cases use the first value out of range. Three polygons have references 1 to 3, so 4
    // is refused, and at two tree nodes per polygon 7 exceeds 6. A subtree length is stored
    // negated: -6 would skip six of five nodes, and 0x80000000 has no positive counterpart in 32
    // bits.
    const struct {
        const char* fault;
        std::function<void(std::string&)> corrupt;
    } cases[] = {
        {"wrong magic", [](std::string& b) { b[0] ^= 1; }},
        {"version 2", [](std::string& b) { Put32(b, 4, 2); }},
        {"shorter than its header", [](std::string& b) { b.resize(200); }},
        {"more vertices than the file holds", [](std::string& b) { Put32(b, 12, 0x40000000); }},
        {"more polygons than the file holds", [](std::string& b) { Put32(b, 8, 0x01000000); }},
        {"a polygon of seven vertices", [&](std::string& b) { b[layout.polygons + 24] = 7; }},
        {"a vertex index past the vertices", [&](std::string& b) { Put16(b, layout.polygons + 2, 8); }},
        {"a neighbour past the polygons", [&](std::string& b) { Put16(b, layout.polygons + 12, 4); }},
        {"more tree nodes than two per polygon", [](std::string& b) { Put32(b, 16, 7); }},
        {"fewer detail meshes than polygons", [](std::string& b) { Put32(b, 20, 2); }},
        {"a detail triangle past the triangles", [&](std::string& b) { Put16(b, layout.detailMeshes + 6, 9); }},
        {"a detail vertex that is not there", [&](std::string& b) { b[layout.detailTriangles + 2] = 4; }},
        {"a leaf past the polygons", [&](std::string& b) { Put32(b, leaf, 4); }},
        {"a subtree longer than the tree", [&](std::string& b) { Put32(b, layout.tree + 12, uint32_t(-6)); }},
        {"the longest subtree there is", [&](std::string& b) { Put32(b, layout.tree + 12, 0x80000000u); }},
    };
    for (const auto& c : cases) {
        // Each case starts from a new copy of the good bytes, so faults do not add up.
        std::string bytes = good;
        c.corrupt(bytes);
        EXPECT_EQ(LoadMesh(bytes), nullptr) << c.fault;
    }
}

TEST(NavMesh, TruncatedFilesAreRefusedAtEveryLength)
{
    const std::string good = EncodeNavMesh(LMesh());
    // The detail triangles run to the end of the file, each in use: a byte
    // short anywhere loses one. Bytes past the last whole one are not read.
    for (size_t length = 0; length <= good.size(); ++length)
        EXPECT_EQ(LoadMesh(good.substr(0, length)) != nullptr, length == good.size()) << length;
    EXPECT_NE(LoadMesh(good + "xyz"), nullptr);
}

// The values are written out as fixed numbers, so a change to the hash shows here even if searches
// would still find their paths.
TEST(NavMesh, ReferencesHashIntoTheirBuckets)
{
    EXPECT_EQ(NavMesh::BucketOf(1), 160u);
    EXPECT_EQ(NavMesh::BucketOf(2), 112u);
    EXPECT_EQ(NavMesh::BucketOf(3), 207u);
    EXPECT_EQ(NavMesh::BucketOf(100), 117u);
}

// Without a mesh each query reports its own form of nothing: 0 for counts and references, false
// for points and edges.
TEST(NavMesh, NothingAnswersWithoutAMesh)
{
    NavMesh mesh;
    uint16_t references[4];
    LTVector point(1, 2, 3), other;
    EXPECT_EQ(mesh.CollectPolygons(point, point, references, 4), 0);
    EXPECT_EQ(mesh.NearestPolygon(point, point), 0);
    EXPECT_FALSE(mesh.ClosestPointOnPolygon(1, point, other));
    EXPECT_FALSE(mesh.SharedEdge(1, 2, point, other));
    EXPECT_EQ(mesh.SearchCorridor(1, 2, point, point, references, 4), 0);
    // The height is 0 here, not the 2 of the third point. With a mesh loaded a miss returns that
    // point's height instead.
    EXPECT_EQ(mesh.HeightBelow(point, point, point, point), 0.0f);
}

TEST(NavMesh, OnePolygonGivesTheClosestPointsOfBothEnds)
{
    auto mesh = LoadMesh(EncodeNavMesh(SquareMesh({"."}, 200.0f)));
    ASSERT_NE(mesh, nullptr);
    // Both ends lie off the flat square, which reaches from 0 to 200. The start drops from 30 to
    // 0; the end rises from -20 to 0 and its x is pulled in from 250 to 200.
    const LTVector start(50, 30, 60), end(250, -20, 140);
    const auto corridor = Corridor(*mesh, 1, 1, start, end);
    ASSERT_EQ(corridor, std::vector<uint16_t>{1});
    EXPECT_EQ(Straight(*mesh, start, end, corridor), (std::vector<LTVector>{{50, 0, 60}, {200, 0, 140}}));
    // The same point twice is one point.
    EXPECT_EQ(Straight(*mesh, start, start, corridor), (std::vector<LTVector>{{50, 0, 60}}));
}

// The straight line from (40, 100) to (300, 360) would cross x = 200 at z = 260, but the first
// portal runs from z 0 to 200, so the path bends at the corner (200, 200). Narrowed by 50, the
// portals span z 50 to 150 and x 250 to 350, which gives two turns.
TEST(NavMesh, AnLCorridorTurnsAtItsInnerCorner)
{
    auto mesh = LoadMesh(EncodeNavMesh(LMesh()));
    ASSERT_NE(mesh, nullptr);
    const LTVector start(40, 0, 100), end(300, 0, 360);
    const auto corridor = Corridor(*mesh, 1, 3, start, end);
    ASSERT_EQ(corridor, (std::vector<uint16_t>{1, 2, 3}));
    EXPECT_EQ(Straight(*mesh, start, end, corridor), (std::vector<LTVector>{start, {200, 0, 200}, end}));
    // Portals narrowed by 50 at each end put the turn 50 off the corner on
    // either portal.
    EXPECT_EQ(Straight(*mesh, start, end, corridor, 256, 50.0f),
              (std::vector<LTVector>{start, {200, 0, 150}, {250, 0, 200}, end}));
    // A full output ends the path.
    EXPECT_EQ(Straight(*mesh, start, end, corridor, 2), (std::vector<LTVector>{start, {200, 0, 200}}));
    // The start takes the single place, so neither the corner nor the end is written.
    EXPECT_EQ(Straight(*mesh, start, end, corridor, 1), (std::vector<LTVector>{start}));
    // A corridor whose polygons are no neighbours has no path.
    EXPECT_TRUE(Straight(*mesh, start, end, {1, 3}).empty());
}

TEST(NavMesh, AnUnreachableEndGivesThePathTowardsIt)
{
    std::vector<uint16_t> references;
    // In the picture a dot is a square and # a gap. The references are listed by cell, row after
    // row with gaps included, so index 5 is the last square of this row.
    auto mesh = LoadMesh(EncodeNavMesh(SquareMesh({"...#.."}, 200.0f, &references)));
    ASSERT_NE(mesh, nullptr);
    const LTVector start(100, 0, 100), end(1100, 0, 100);
    const auto corridor = Corridor(*mesh, references[0], references[5], start, end);
    // The search cannot cross the gap and returns the way to the reachable polygon nearest the
    // end. The path then stops at that square's far edge, 3 * 200 = 600.
    EXPECT_EQ(corridor, (std::vector<uint16_t>{references[0], references[1], references[2]}));
    EXPECT_EQ(Straight(*mesh, start, end, corridor), (std::vector<LTVector>{start, {600, 0, 100}}));
}

// A tie must replace the parent already stored. Keeping the first one would give 1, 2, 4, an
// equally long way, so the test pins down which of two equal corridors comes out.
TEST(NavMesh, AnEqualTotalTakesTheNewParent)
{
    auto mesh = LoadMesh(EncodeNavMesh(DiamondMesh()));
    ASSERT_NE(mesh, nullptr);
    // Over A (S's first neighbour) and over B the totals at T are the same:
    // B, reached later, is T's parent.
    EXPECT_EQ(Corridor(*mesh, 1, 4, {50, 0, 150}, {150, 0, 150}), (std::vector<uint16_t>{1, 3, 4}));
}

TEST(NavMesh, ALongCorridorIsCutAtItsCapacity)
{
    auto mesh = LoadMesh(EncodeNavMesh(SquareMesh({std::string(300, '.')}, 100.0f)));
    ASSERT_NE(mesh, nullptr);
    const LTVector start(50, 0, 50), end(29950, 0, 50);
    const auto corridor = Corridor(*mesh, 1, 300, start, end);
    // The cut keeps the beginning: the loop below finds references 1 to 256 in order, starting at
    // the start polygon.
    ASSERT_EQ(corridor.size(), 256u);
    for (size_t i = 0; i < corridor.size(); ++i)
        ASSERT_EQ(corridor[i], i + 1);
    EXPECT_EQ(Corridor(*mesh, 1, 300, start, end, 10).size(), 10u);
    // 256 squares of 100 end at 25600, so the path stops at the edge of the last polygon it was
    // given and not at the end point.
    EXPECT_EQ(Straight(*mesh, start, end, corridor), (std::vector<LTVector>{start, {25600, 0, 50}}));
}

TEST(NavMesh, AFullPoolStopsTheSearchWithoutFailingIt)
{
    // 3,600 polygons on one side, the end alone on the other.
    std::vector<std::string> picture(60, std::string(60, '.') + "#.");
    std::vector<uint16_t> references;
    auto mesh = LoadMesh(EncodeNavMesh(SquareMesh(picture, 100.0f, &references)));
    ASSERT_NE(mesh, nullptr);
    // A row has 62 cells: 60 open, the gap and one more. Index 61 is therefore the square behind
    // the gap in the first row.
    const uint16_t end = references[61];
    const auto corridor = Corridor(*mesh, references[0], end, {50, 0, 50}, {6150, 0, 50});
    // Reaching the limit proves that the pool ran out before the open side was searched to its
    // end.
    EXPECT_EQ(mesh->GetNodeCount(), NavMesh::kMaxNodes);
    ASSERT_FALSE(corridor.empty());
    EXPECT_EQ(corridor.front(), references[0]);
    // The corridor is a real one from the start, but it leads towards the end without arriving.
    EXPECT_NE(corridor.back(), end);
}

TEST(NavMesh, PointsInAHoleFindNoPolygonAndPointsOutsideSnapToTheEdge)
{
    std::vector<uint16_t> references;
    auto mesh = LoadMesh(EncodeNavMesh(SquareMesh({"...", ".#.", "..."}, 200.0f, &references)));
    ASSERT_NE(mesh, nullptr);
    // Without extents the query is a single point, so in the hole it cannot touch the squares
    // around it.
    const LTVector flat(0, 0, 0);
    EXPECT_EQ(mesh->NearestPolygon({300, 0, 300}, flat), 0);
    EXPECT_EQ(mesh->NearestPolygon({700, 0, 100}, flat), references[2]);
    // Cells are counted row by row, so column 0 of row 2 in this three-wide picture is index 6.
    EXPECT_EQ(mesh->NearestPolygon({-900, 0, 500}, flat), references[0 + 2 * 3]);
    EXPECT_EQ(mesh->NearestPolygon({100, 0, 100}, flat), references[0]);
    LTVector closest;
    ASSERT_TRUE(mesh->ClosestPointOnPolygon(references[2], {700, 0, 100}, closest));
    // The square ends at x = 600, so x is clamped from 700 while z stays at 100.
    EXPECT_EQ(closest, LTVector(600, 0, 100));
    // Boxes collect at most their capacity.
    uint16_t found[2];
    // The box overlaps the eight squares around the hole, yet the count stops at the room for two.
    EXPECT_EQ(mesh->CollectPolygons({300, 0, 300}, {400, 0, 400}, found, 2), 2);
}

// The surface rises from 0 at the rim to 40 at (50, 50). A height query takes the mean of the hit
// triangle's corners, (0 + 0 + 40) / 3, about 13.3, although the surface at z = 80 is really 40 *
// 20 / 50 = 16 high.
TEST(NavMesh, DetailTrianglesGiveHeightsAndClosestPoints)
{
    auto mesh = LoadMesh(EncodeNavMesh(PeakMesh()));
    ASSERT_NE(mesh, nullptr);
    const LTVector extents(0, 40, 0);
    // Straight above the peak (a detail vertex), the peak is closest.
    LTVector closest;
    ASSERT_TRUE(mesh->ClosestPointOnPolygon(1, {50, 100, 50}, closest));
    EXPECT_EQ(closest, LTVector(50, 40, 50));
    // The first triangle hit from above gives the mean of its heights.
    EXPECT_EQ(mesh->HeightBelow({50, 50000, 80}, {50, -50000, 80}, {50, 7, 80}, extents), 40.0f * 0.33333334f);
    // From below every triangle shows its back: no hit, the box centre's
    // height stays; so it does beside the mesh.
    EXPECT_EQ(mesh->HeightBelow({50, -50000, 80}, {50, 50000, 80}, {50, 7, 80}, extents), 7.0f);
    // The 7 is the height of the third argument, handed back because the vertical ray at (500,
    // 500) meets no triangle.
    EXPECT_EQ(mesh->HeightBelow({500, 50000, 500}, {500, -50000, 500}, {500, 7, 500}, extents), 7.0f);
}

TEST(NavMesh, SharedEdges)
{
    auto mesh = LoadMesh(EncodeNavMesh(LMesh()));
    ASSERT_NE(mesh, nullptr);
    LTVector a, b;
    ASSERT_TRUE(mesh->SharedEdge(1, 2, a, b));
    // The order of the two ends is part of the check: first the inner corner, then the outer end
    // of the edge.
    EXPECT_EQ(a, LTVector(200, 0, 200));
    EXPECT_EQ(b, LTVector(200, 0, 0));
    ASSERT_TRUE(mesh->SharedEdgeMidpoint(2, 3, a));
    // The edge between 2 and 3 runs from x 200 to 400 at z = 200.
    EXPECT_EQ(a, LTVector(300, 0, 200));
    // Polygons 1 and 3 touch at the corner (200, 200) but have no edge in common.
    EXPECT_FALSE(mesh->SharedEdge(1, 3, a, b)); // no neighbours
    EXPECT_FALSE(mesh->SharedEdge(1, 0, a, b)); // 0 is no polygon
    // References count from 1, so with three polygons 4 is the first one out of range. Bad
    // references are tried on either side.
    EXPECT_FALSE(mesh->SharedEdge(4, 1, a, b)); // past the polygons
    EXPECT_FALSE(mesh->SharedEdge(0, 1, a, b));
}

} // namespace
