// Navigation meshes for the tests, built with the ".nav" writer.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MapFileWriter.h"
#include "NavMesh.h"

// A mesh loaded from a block of exactly the file's size, so that a read past
// its end shows (under the address sanitizer); null when it is refused.
inline std::unique_ptr<NavMesh> LoadMesh(const std::string& bytes)
{
    auto mesh = std::make_unique<NavMesh>();
    std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.size()]);
    std::memcpy(block.get(), bytes.data(), bytes.size());
    if (!mesh->Init(block.get(), bytes.size(), true))
        return nullptr;
    block.release(); // the mesh keeps it
    return mesh;
}

// Three 200-unit squares in an L: (0, 0) -> (1, 0) -> (1, 1), references 1,
// 2, 3.
inline NavMeshSource LMesh()
{
    return SquareMesh({"#.", ".."}, 200.0f);
}

// Two squares against each other's side and a tall one beside both, where
// the way from S (1) over A (2) or B (3) to T (4) costs the same either way
// round: A and B mirror each other across z = 150. S and T share an edge
// but are not neighbours.
inline NavMeshSource DiamondMesh()
{
    NavMeshSource source;
    source.vertices = {{0, 0, 300},   {100, 0, 300}, {100, 0, 200}, {0, 0, 200}, {100, 0, 100},
                       {0, 0, 100},   {100, 0, 0},   {0, 0, 0},     {200, 0, 300}, {200, 0, 0}};
    NavPolygon s, a, b, t;
    s.vertices = {3, 2, 4, 5};
    s.neighbours = {2, 0, 3, 0};
    a.vertices = {0, 1, 2, 3};
    b.vertices = {5, 4, 6, 7};
    t.vertices = {1, 8, 9, 6, 4, 2};
    t.neighbours = {0, 0, 0, 3, 0, 2};
    source.polygons = {s, a, b, t};
    return source;
}

// One 100-unit square whose middle is raised to a peak 40 high by a detail
// vertex; four detail triangles meet there.
inline NavMeshSource PeakMesh()
{
    NavMeshSource source;
    source.vertices = {{0, 0, 100}, {100, 0, 100}, {100, 0, 0}, {0, 0, 0}};
    NavPolygon polygon;
    polygon.vertices = {0, 1, 2, 3};
    polygon.detailVertices = {{50, 40, 50}};
    polygon.detailTriangles = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
    source.polygons = {polygon};
    return source;
}
