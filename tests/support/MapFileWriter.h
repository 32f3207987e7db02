// Writers of the path finders' map files: palette BMPs for the walk grid,
// adjustment files, and navigation meshes (".nav") built from polygons,
// with detail triangles and a depth-first bounding-volume tree, kept within
// the format's 16-bit fields.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// --- walk bitmaps -------------------------------------------------------------------------

// A palette image: one palette index per pixel, row 0 being the bottom line
// of the picture. The palette's red values follow (at most 16 entries for 4
// bits per pixel); green and blue are written as the red.
struct PaletteImage {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 4;   // 4 or 8
    bool topDown = false;   // rows stored top line first (a negative height)
    std::vector<uint8_t> pixels; // palette index of pixel (x, y) at x + y * width
    std::vector<uint8_t> reds;
};
std::string EncodeBmp(const PaletteImage& image);

// A walk map from a picture: one text per line, the top line first; '#' is
// blocked (0), '.' the walk value 255 (cost x 1), a digit d of 0-9 or a-c
// (10-12) the walk value (d + 1) * 16 + 15 (cost x 15 - d), '!' the walk
// value 8 (cost x 255).
PaletteImage WalkPicture(const std::vector<std::string>& lines);

// --- adjustment files ---------------------------------------------------------------------

struct CellAdjustment {
    int32_t index;
    float x;
    float z;
};
// The records, under the given count (default: their number).
std::string EncodeAdjustFile(const std::vector<CellAdjustment>& records);
std::string EncodeAdjustFile(const std::vector<CellAdjustment>& records, int32_t count);

// --- navigation meshes --------------------------------------------------------------------

struct NavPoint {
    float x = 0, y = 0, z = 0;
};

// A polygon of the mesh: up to six vertex indices, clockwise seen from above
// with x to the right and z up. Neighbours are found by shared edges unless
// given (one per edge, 1-based references, 0 for none). Without detail
// triangles the polygon is fanned from its first vertex (fans are shared
// between polygons of the same vertex count); detail triangle indices below
// the vertex count name polygon vertices, higher ones the polygon's detail
// vertices.
struct NavPolygon {
    std::vector<uint16_t> vertices;
    std::vector<uint16_t> neighbours;
    std::vector<NavPoint> detailVertices;
    std::vector<std::array<uint8_t, 3>> detailTriangles;
};

struct NavMeshSource {
    std::vector<NavPoint> vertices;
    std::vector<NavPolygon> polygons;
    float cellSize = 10.0f;
};

// The ".nav" file; throws std::length_error when a count or index does not
// fit the format's fields.
std::string EncodeNavMesh(const NavMeshSource& source);

// Square polygons of 'size' units at y = 0 for the cells of a picture (the
// top line first, '#' no polygon), neighbours by shared edges; cell (col,
// row) spans x from col * size and z from row * size, row 0 being the
// bottom line. 'references' (optional) gets each cell's reference (0 for
// none) at col + row * width.
NavMeshSource SquareMesh(const std::vector<std::string>& lines, float size,
                         std::vector<uint16_t>* references = nullptr);

// Field offsets of a ".nav" file, for corrupting one.
struct NavLayout {
    size_t polygons = 0;        // first polygon record (26 bytes each)
    size_t tree = 0;            // first bounding-volume node (16 bytes each)
    size_t detailMeshes = 0;    // first detail mesh (8 bytes each)
    size_t detailTriangles = 0; // first detail triangle (4 bytes each)
};
NavLayout LayoutOf(const NavMeshSource& source);
