/*
 * Turns in-memory map data into the bytes of three file formats: palette bitmaps, cell adjustment
 * lists and navigation meshes. The encoders append to a string through the Put helpers and return
 * it; nothing goes to disk and no state outlives a call. WalkPicture and SquareMesh make inputs
 * from rows of text, both taking the last line as row 0, so one drawing gives both the same cell
 * coordinates. For a mesh, Build derives neighbours, detail triangles, bounds and tree;
 * EncodeNavMesh writes them and LayoutOf computes the section offsets, so those two must agree on
 * the section sizes.
 */
#include "MapFileWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <utility>

namespace {

// Low byte first, whatever the host's byte order. Bits above the low 16 are dropped silently;
// Field16 is the check for sizes that may not fit.
void Put16(std::string& out, uint32_t v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}
void Put32(std::string& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void PutFloat(std::string& out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    Put32(out, bits);
}
// Throws instead of wrapping: 65535 passes, 65536 raises length_error with the field's name in the
// message.
uint16_t Field16(size_t value, const char* what)
{
    if (value > 0xFFFF)
        throw std::length_error(std::string("a .nav 16-bit field overflows: ") + what);
    return uint16_t(value);
}

} // namespace

// --- walk bitmaps -------------------------------------------------------------------------

std::string EncodeBmp(const PaletteImage& image)
{
    const int bits = image.bitsPerPixel;
    const uint32_t colours = uint32_t(image.reds.size());
    // Rows are padded to whole 4-byte words: 9 pixels at 4 bits are 36 bits, (36 + 31) / 32 = 2
    // words, so 8 bytes.
    const uint32_t stride = ((uint32_t(image.width) * bits + 31) / 32) * 4;
    // The pixels follow the 14-byte file header, the 40-byte info header and 4 bytes per palette
    // entry; 16 colours put them at 118.
    const uint32_t pixelOffset = 14 + 40 + 4 * colours;
    const uint32_t imageSize = stride * uint32_t(image.height);

    std::string out;
    out += "BM";
    Put32(out, pixelOffset + imageSize);
    Put32(out, 0);
    Put32(out, pixelOffset);
    Put32(out, 40);
    Put32(out, uint32_t(image.width));
    // A negative height tells a BMP reader that the first stored row is the top one; it must go
    // with the row order chosen in the loop below.
    Put32(out, uint32_t(image.topDown ? -image.height : image.height));
    Put16(out, 1);
    Put16(out, uint32_t(bits));
    Put32(out, 0); // no compression
    Put32(out, imageSize);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, colours);
    Put32(out, 0);
    for (uint8_t red : image.reds) {
        out.push_back(char(red)); // blue
        out.push_back(char(red)); // green
        out.push_back(char(red));
        out.push_back(0);
    }
    for (int i = 0; i < image.height; ++i) {
        // Row 0 of the pixels is the bottom of the picture, which a BMP with positive height
        // stores first. Top-down files start from height - 1 instead, so both forms show the same
        // picture.
        const int y = image.topDown ? image.height - 1 - i : i;
        std::string line(stride, '\0');
        for (int x = 0; x < image.width; ++x) {
            const uint8_t index = image.pixels[size_t(x + y * image.width)];
            // At 8 bits a pixel fills its own byte. Otherwise two share one, the even x in the
            // high half: indices 10 and 3 at x = 0 and 1 give 0xA3.
            if (bits == 8)
                line[size_t(x)] = char(index);
            else
                line[size_t(x / 2)] = char(uint8_t(line[size_t(x / 2)]) | (x % 2 ? index & 0x0F : index << 4));
        }
        out += line;
    }
    return out;
}

// The first line sets the width: longer lines are cut, shorter ones are filled with blocked cells.
// Characters without an entry of their own also become entry 0.
PaletteImage WalkPicture(const std::vector<std::string>& lines)
{
    PaletteImage image;
    image.height = int(lines.size());
    image.width = lines.empty() ? 0 : int(lines[0].size());
    image.pixels.assign(size_t(image.width) * size_t(image.height), 0);
    // Palette entry 0 is blocked, 1 is '.', 2 + d is the digit d, 15 is '!'.
    image.reds = {0, 255};
    // Reds run from 31 for '0' to 223 for 'c', in steps of 16. The digit '3' takes entry 5, whose
    // red is 4 * 16 + 15 = 79. Thirteen of these plus the other three make 16 entries, the most a
    // 4-bit index can reach.
    for (int d = 0; d < 13; ++d)
        image.reds.push_back(uint8_t((d + 1) * 16 + 15));
    image.reds.push_back(8);
    for (int y = 0; y < image.height; ++y) {
        const std::string& line = lines[size_t(image.height - 1 - y)];
        for (int x = 0; x < image.width; ++x) {
            const char c = x < int(line.size()) ? line[size_t(x)] : '#';
            uint8_t entry = 0;
            if (c == '.')
                entry = 1;
            else if (c >= '0' && c <= '9')
                entry = uint8_t(2 + (c - '0'));
            else if (c >= 'a' && c <= 'c')
                entry = uint8_t(2 + 10 + (c - 'a'));
            else if (c == '!')
                entry = 15;
            image.pixels[size_t(x + y * image.width)] = entry;
        }
    }
    return image;
}

// --- adjustment files ---------------------------------------------------------------------

std::string EncodeAdjustFile(const std::vector<CellAdjustment>& records)
{
    return EncodeAdjustFile(records, int32_t(records.size()));
}

// The count is written as given and not checked against the records, so the header can announce
// more or fewer than follow. Each record takes 12 bytes; two records make a file of 28.
std::string EncodeAdjustFile(const std::vector<CellAdjustment>& records, int32_t count)
{
    std::string out;
    Put32(out, uint32_t(count));
    for (const CellAdjustment& record : records) {
        Put32(out, uint32_t(record.index));
        PutFloat(out, record.x);
        PutFloat(out, record.z);
    }
    return out;
}

// --- navigation meshes --------------------------------------------------------------------

namespace {

// One polygon's box in whole cells from the mesh minimum; the reference is the polygon's number
// counted from 1.
struct TreeItem {
    uint16_t low[3];
    uint16_t high[3];
    int32_t reference;
};

// A positive index marks a leaf and is its polygon's number. A negative one marks an inner node,
// and its size is the step to the first node after the subtree.
struct TreeNode {
    uint16_t low[3];
    uint16_t high[3];
    int32_t index;
};

// Low corners round down and high corners up, so rounding cannot shrink a box: 2.4 to 5.8 becomes
// 2 to 6. Values outside 0 to 65535 are clamped, not refused.
uint16_t Cells(float value, bool up)
{
    const float cells = up ? std::ceil(value) : std::floor(value);
    return uint16_t(std::clamp(cells, 0.0f, 65535.0f));
}

// Depth first: a node, then its left and right halves; an inner node holds
// minus the length of its subtree.
void Subdivide(std::vector<TreeItem>& items, size_t first, size_t last, std::vector<TreeNode>& nodes)
{
    // The slot is taken before the recursion so that a node precedes its children. It is filled
    // later by position, because the recursive calls grow the vector and may move its elements.
    const size_t at = nodes.size();
    nodes.push_back({});
    TreeNode node{};
    for (int a = 0; a < 3; ++a) {
        node.low[a] = 0xFFFF;
        node.high[a] = 0;
    }
    for (size_t i = first; i < last; ++i) {
        for (int a = 0; a < 3; ++a) {
            node.low[a] = std::min(node.low[a], items[i].low[a]);
            node.high[a] = std::max(node.high[a], items[i].high[a]);
        }
    }
    // Only a single item ends the recursion, so the range must never be empty. Build checks for
    // that, and halving two or more items leaves at least one on each side.
    if (last - first == 1) {
        node.index = items[first].reference;
        nodes[at] = node;
        return;
    }
    // Split along the longest side of the box; on a tie the lower axis stays.
    int axis = 0;
    for (int a = 1; a < 3; ++a)
        if (node.high[a] - node.low[a] > node.high[axis] - node.low[axis])
            axis = a;
    std::sort(items.begin() + long(first), items.begin() + long(last),
              [axis](const TreeItem& x, const TreeItem& y) { return x.low[axis] < y.low[axis]; });
    const size_t middle = first + (last - first) / 2;
    Subdivide(items, first, middle, nodes);
    Subdivide(items, middle, last, nodes);
    // With three items the root at 0 gets -5, its left leaf sits at 1, and the inner node at 2
    // gets -3 with leaves at 3 and 4.
    node.index = -int32_t(nodes.size() - at);
    nodes[at] = node;
}

// All that is derived from a mesh source. Neighbours and details have one entry per polygon, in
// source order; a neighbour of 0 means none.
struct Built {
    std::vector<std::array<uint16_t, 6>> neighbours;
    std::vector<std::array<uint16_t, 4>> details; // first vertex, vertex count, first triangle, count
    std::vector<NavPoint> detailVertices;
    std::vector<std::array<uint8_t, 3>> detailTriangles;
    std::vector<TreeNode> tree;
    NavPoint low, high;
};

Built Build(const NavMeshSource& source)
{
    Built built;
    const size_t count = source.polygons.size();
    // Called only for the throw. The limit also keeps the 1-based polygon numbers below within 16
    // bits.
    Field16(count, "polygon count");
    Field16(source.vertices.size(), "vertex count");

    // Neighbours across shared edges: the edge a -> b of one polygon is the
    // edge b -> a of the other.
    std::map<std::pair<uint16_t, uint16_t>, uint16_t> edges;
    for (size_t k = 0; k < count; ++k) {
        const auto& v = source.polygons[k].vertices;
        // Must come before the neighbour pass, which writes into arrays of six slots.
        if (v.size() > 6)
            throw std::length_error("a polygon has more than 6 vertices");
        for (size_t j = 0; j < v.size(); ++j)
            edges[{v[j], v[(j + 1) % v.size()]}] = uint16_t(k + 1);
    }
    built.neighbours.resize(count);
    for (size_t k = 0; k < count; ++k) {
        const NavPolygon& polygon = source.polygons[k];
        auto& out = built.neighbours[k];
        out.fill(0);
        for (size_t j = 0; j < polygon.vertices.size(); ++j) {
            // A polygon that lists neighbours keeps its own list, with 0 for the edges it leaves
            // out; the shared-edge search is skipped for it.
            if (!polygon.neighbours.empty()) {
                out[j] = j < polygon.neighbours.size() ? polygon.neighbours[j] : 0;
                continue;
            }
            // Looks up this edge reversed, so adjoining polygons must share vertex indices and
            // wind the same way. For polygons 0,1,2,3 and 1,4,5,2, the first one's edge 1 to 2
            // finds the second one's edge 2 to 1 and stores 2.
            auto it = edges.find({polygon.vertices[(j + 1) % polygon.vertices.size()], polygon.vertices[j]});
            out[j] = it == edges.end() ? 0 : it->second;
        }
    }

    // Detail triangles: one shared fan per vertex count, or the polygon's own.
    std::map<size_t, uint16_t> fans;
    for (size_t k = 0; k < count; ++k) {
        const NavPolygon& polygon = source.polygons[k];
        std::array<uint16_t, 4> detail{};
        if (polygon.detailTriangles.empty()) {
            const size_t n = polygon.vertices.size();
            auto it = fans.find(n);
            if (it == fans.end()) {
                // The fan starts at corner 0: four vertices give triangles 0,1,2 and 0,2,3. Later
                // polygons with as many vertices reuse the same start.
                it = fans.emplace(n, Field16(built.detailTriangles.size(), "detail triangle")).first;
                for (size_t t = 1; t + 1 < n; ++t)
                    built.detailTriangles.push_back({0, uint8_t(t), uint8_t(t + 1)});
            }
            detail = {0, 0, it->second, uint16_t(n >= 3 ? n - 2 : 0)};
        } else {
            // The start positions must be read before the inserts below move the ends of the
            // shared lists.
            detail[0] = Field16(built.detailVertices.size(), "detail vertex");
            detail[1] = Field16(polygon.detailVertices.size(), "detail vertex count");
            detail[2] = Field16(built.detailTriangles.size(), "detail triangle");
            detail[3] = Field16(polygon.detailTriangles.size(), "detail triangle count");
            built.detailVertices.insert(built.detailVertices.end(), polygon.detailVertices.begin(),
                                        polygon.detailVertices.end());
            built.detailTriangles.insert(built.detailTriangles.end(), polygon.detailTriangles.begin(),
                                         polygon.detailTriangles.end());
        }
        built.details.push_back(detail);
    }

    // Bounds over every vertex.
    bool any = false;
    auto grow = [&](const NavPoint& p) {
        if (!any) {
            built.low = built.high = p;
            any = true;
            return;
        }
        built.low = {std::min(built.low.x, p.x), std::min(built.low.y, p.y), std::min(built.low.z, p.z)};
        built.high = {std::max(built.high.x, p.x), std::max(built.high.y, p.y), std::max(built.high.z, p.z)};
    };
    for (const NavPoint& p : source.vertices)
        grow(p);
    for (const NavPoint& p : built.detailVertices)
        grow(p);

    // The tree over the polygons' boxes, in cells from the bounds' minimum.
    std::vector<TreeItem> items;
    for (size_t k = 0; k < count; ++k) {
        const NavPolygon& polygon = source.polygons[k];
        // A polygon without vertices has no box and gets no leaf, but it keeps its number and its
        // records.
        if (polygon.vertices.empty())
            continue;
        float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
        for (uint16_t index : polygon.vertices) {
            const NavPoint& p = source.vertices[index];
            const float c[3] = {p.x, p.y, p.z};
            for (int a = 0; a < 3; ++a) {
                low[a] = std::min(low[a], c[a]);
                high[a] = std::max(high[a], c[a]);
            }
        }
        const float origin[3] = {built.low.x, built.low.y, built.low.z};
        TreeItem item{};
        for (int a = 0; a < 3; ++a) {
            item.low[a] = Cells((low[a] - origin[a]) / source.cellSize, false);
            item.high[a] = Cells((high[a] - origin[a]) / source.cellSize, true);
        }
        // Taken from the source position and not from the item count, so skipped polygons do not
        // shift the numbers.
        item.reference = int32_t(k + 1);
        items.push_back(item);
    }
    if (!items.empty())
        Subdivide(items, 0, items.size(), built.tree);
    return built;
}

} // namespace

// Byte offsets of the sections EncodeNavMesh writes. Two adjoining squares with 6 vertices and no
// detail vertices give polygons at 256 + 72 = 328, tree at 380, detail meshes at 444 and detail
// triangles at 460.
NavLayout LayoutOf(const NavMeshSource& source)
{
    const Built built = Build(source);
    NavLayout layout;
    layout.polygons = 256 + 12 * source.vertices.size();
    layout.tree = layout.polygons + 26 * source.polygons.size();
    layout.detailMeshes = layout.tree + 32 * source.polygons.size();
    layout.detailTriangles = layout.detailMeshes + 8 * source.polygons.size() + 12 * built.detailVertices.size();
    return layout;
}

std::string EncodeNavMesh(const NavMeshSource& source)
{
    const Built built = Build(source);
    const size_t count = source.polygons.size();
    std::string out;
    Put32(out, 0x4E41564D);
    Put32(out, 3);
    Put32(out, uint32_t(count));
    Put32(out, uint32_t(source.vertices.size()));
    Put32(out, uint32_t(built.tree.size()));
    Put32(out, uint32_t(count));
    Put32(out, uint32_t(built.detailVertices.size()));
    Put32(out, 0);
    PutFloat(out, source.cellSize);
    for (const NavPoint& p : {built.low, built.high}) {
        PutFloat(out, p.x);
        PutFloat(out, p.y);
        PutFloat(out, p.z);
    }
    out.resize(256, '\0'); // the six address slots and the unread rest

    for (const NavPoint& p : source.vertices) {
        PutFloat(out, p.x);
        PutFloat(out, p.y);
        PutFloat(out, p.z);
    }
    for (size_t k = 0; k < count; ++k) {
        const NavPolygon& polygon = source.polygons[k];
        // Unused slots hold 0, which is also a valid vertex index, so the count byte after the two
        // lists tells how many are real.
        for (size_t j = 0; j < 6; ++j)
            Put16(out, j < polygon.vertices.size() ? polygon.vertices[j] : 0);
        for (size_t j = 0; j < 6; ++j)
            Put16(out, built.neighbours[k][j]);
        out.push_back(char(polygon.vertices.size()));
        out.push_back(0);
    }
    const size_t treeAt = out.size();
    for (const TreeNode& node : built.tree) {
        for (int a = 0; a < 3; ++a)
            Put16(out, node.low[a]);
        for (int a = 0; a < 3; ++a)
            Put16(out, node.high[a]);
        Put32(out, uint32_t(node.index));
    }
    // A tree over n polygons has at most 2n - 1 nodes of 16 bytes, so this only pads and never
    // cuts. Two polygons use 48 of their 64 bytes.
    out.resize(treeAt + 32 * count, '\0'); // room for two nodes per polygon
    for (const auto& detail : built.details)
        for (uint16_t field : detail)
            Put16(out, field);
    for (const NavPoint& p : built.detailVertices) {
        PutFloat(out, p.x);
        PutFloat(out, p.y);
        PutFloat(out, p.z);
    }
    // A zero byte fills each triangle up to 4 bytes.
    for (const auto& triangle : built.detailTriangles) {
        out.append(reinterpret_cast<const char*>(triangle.data()), 3);
        out.push_back(0);
    }
    return out;
}

// Makes one flat square per cell that is not '#'; cells past the end of a short line are left out
// too. The optional references get each cell's polygon number, or 0: the lines ".." over ".#" give
// 1, 0, 2, 3.
NavMeshSource SquareMesh(const std::vector<std::string>& lines, float size, std::vector<uint16_t>* references)
{
    NavMeshSource source;
    const int height = int(lines.size());
    const int width = lines.empty() ? 0 : int(lines[0].size());
    // One vertex per lattice point in use.
    std::map<std::pair<int, int>, uint16_t> lattice;
    // Reusing the index of a lattice point is what lets Build match the edges of adjoining
    // squares; separate copies of a corner would leave them without neighbours.
    auto vertex = [&](int x, int z) {
        auto it = lattice.find({x, z});
        if (it != lattice.end())
            return it->second;
        const uint16_t index = Field16(source.vertices.size(), "vertex");
        source.vertices.push_back({float(x) * size, 0.0f, float(z) * size});
        lattice.emplace(std::make_pair(x, z), index);
        return index;
    };
    if (references)
        references->assign(size_t(width) * size_t(height), 0);
    for (int row = 0; row < height; ++row) {
        const std::string& line = lines[size_t(height - 1 - row)];
        for (int col = 0; col < width; ++col) {
            if (col >= int(line.size()) || line[size_t(col)] == '#')
                continue;
            NavPolygon polygon;
            // Clockwise seen from above: top left, top right, bottom right,
            // bottom left.
            polygon.vertices = {vertex(col, row + 1), vertex(col + 1, row + 1), vertex(col + 1, row),
                                vertex(col, row)};
            // Pushed before the reference is taken, so the list's size is already this polygon's
            // number counted from 1.
            source.polygons.push_back(polygon);
            if (references)
                (*references)[size_t(col + row * width)] = Field16(source.polygons.size(), "polygon");
        }
    }
    return source;
}
