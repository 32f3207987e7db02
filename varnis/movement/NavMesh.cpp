// The navigation mesh.
#include "NavMesh.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "MapFiles.h"

namespace {

// ".nav" layout: the header's fields and the sizes of the sections' records.
constexpr size_t kMagicAt = 0;
constexpr size_t kVersionAt = 4;
constexpr size_t kPolygonCountAt = 8;
constexpr size_t kVertexCountAt = 12;
constexpr size_t kNodeCountAt = 16;
constexpr size_t kDetailMeshCountAt = 20;
constexpr size_t kDetailVertexCountAt = 24;
constexpr size_t kCellSizeAt = 32;
constexpr size_t kBoundsMinAt = 36;
constexpr size_t kBoundsMaxAt = 48;
constexpr size_t kVertexSize = 12;
// 12 bytes of vertex indices, 12 of neighbours, the vertex count at 24 and one more byte.
constexpr size_t kPolygonSize = 26;
// Three 16-bit minima, three 16-bit maxima from byte 6 and a signed 32-bit index at byte 12. A
// leaf's index holds its polygon reference; a negative one holds the length of the node's subtree.
constexpr size_t kTreeNodeSize = 16;
// 16-bit fields: the first detail vertex at 0, the first triangle at 4 and the triangle count at
// 6.
constexpr size_t kDetailMeshSize = 8;
constexpr size_t kDetailVertexSize = 12;
// Three corner indices of one byte each; the fourth byte isn't read here.
constexpr size_t kDetailTriangleSize = 4;
// In a polygon: 6 vertex indices, 6 neighbours, the vertex count.
constexpr size_t kNeighboursAt = 12;
constexpr size_t kVertexCountInPolygon = 24;

// A search node's link packs the pool index of its parent plus one (0 for none) with the two state
// bits above it.
constexpr uint32_t kParentMask = 0x3FFFFFFF;
constexpr uint32_t kOpenBit = 0x40000000;
constexpr uint32_t kClosedBit = 0x80000000;
// Ends a bucket's chain, so no pool index may reach this value.
constexpr uint16_t kChainEnd = 0xFFFF;

constexpr float kFarAway = 3.4028235e38f;
// Points closer than 1/16384 of a unit count as one.
constexpr float kSamePointSquared = 1.0f / (16384.0f * 16384.0f);
// Above 1, the estimate pulls the search harder towards the end: fewer polygons are expanded, but
// the corridor found need not be the cheapest.
constexpr float kHeuristicScale = 1.1f;
// A step of 10 units forward and 1 up costs about 10.05 + 12 = 22.05, so a level detour of up to
// twice the length is preferred.
constexpr float kClimbCost = 12.0f;

LTVector Sub(const LTVector& a, const LTVector& b)
{
    return LTVector(a.x - b.x, a.y - b.y, a.z - b.z);
}
LTVector Add(const LTVector& a, const LTVector& b)
{
    return LTVector(a.x + b.x, a.y + b.y, a.z + b.z);
}
LTVector Scale(const LTVector& a, float s)
{
    return LTVector(a.x * s, a.y * s, a.z * s);
}
float Dot(const LTVector& a, const LTVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
LTVector Cross(const LTVector& a, const LTVector& b)
{
    return LTVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
float DistanceSquared(const LTVector& a, const LTVector& b)
{
    const LTVector d = Sub(b, a);
    return Dot(d, d);
}
float Distance(const LTVector& a, const LTVector& b)
{
    return std::sqrt(DistanceSquared(a, b));
}
bool SamePoint(const LTVector& a, const LTVector& b)
{
    return DistanceSquared(a, b) < kSamePointSquared;
}
// Twice the signed area of a, b, c seen from above (x and z); negative when
// c lies right of a -> b.
float Area(const LTVector& a, const LTVector& b, const LTVector& c)
{
    // With a at the origin, b at (0, 1) and c at (1, 0) in x and z, the result is +0.5. The funnel
    // uses the sign alone, and its comparisons rest on this orientation.
    return 0.5f * ((c.x - a.x) * (b.z - a.z) - (b.x - a.x) * (c.z - a.z));
}
// Walking from a to b costs the distance and a charge for every unit climbed
// or descended.
float StepCost(const LTVector& a, const LTVector& b)
{
    return Distance(a, b) + kClimbCost * std::fabs(a.y - b.y);
}

// A box coordinate in cells, as the tree's 16-bit fields hold them.
uint16_t Quantise(float cells)
{
    // Written as a negation so that a NaN ends up at 0 as well. Both limits are tested before the
    // cast, because converting a float outside the 16-bit range is undefined.
    if (!(cells > 0.0f))
        return 0;
    if (cells >= 65535.0f)
        return 0xFFFF;
    return uint16_t(cells);
}

float Clamp(float v, float low, float high)
{
    return v < low ? low : (v > high ? high : v);
}

// The point of triangle a, b, c closest to p, by the region of the triangle
// (corner, edge or face) that p projects into.
LTVector ClosestPointOnTriangle(const LTVector& p, const LTVector& a, const LTVector& b, const LTVector& c)
{
    const LTVector ab = Sub(b, a), ac = Sub(c, a), ap = Sub(p, a);
    const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    // p lies behind a along both edges, so no other point of the triangle is nearer. The tests for
    // b and c follow the same pattern.
    if (d1 <= 0.0f && d2 <= 0.0f)
        return a;
    const LTVector bp = Sub(p, b);
    const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return b;
    // vc is the unscaled weight of corner c; at zero or below, p is on the outer side of edge ab.
    // vb and va do the same for the edges ac and bc.
    const float vc = d1 * d4 - d3 * d2;
    // The fraction along the edge: with a at x = 0, b at x = 4 and p above x = 1, d1 is 4 and d3
    // is -12, which gives 4 / 16 = 0.25.
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return Add(a, Scale(ab, d1 / (d1 - d3)));
    const LTVector cp = Sub(p, c);
    const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return Add(a, Scale(ac, d2 / (d2 - d6)));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return Add(b, Scale(Sub(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6))));
    // p projects into the face, and the three weights divided by their sum give the point.
    const float denominator = 1.0f / (va + vb + vc);
    return Add(a, Add(Scale(ab, vb * denominator), Scale(ac, vc * denominator)));
}

// Whether the ray from 'origin' along 'direction' hits the front of the
// triangle (edge-on and back faces are missed).
bool RayHitsTriangle(const LTVector& origin, const LTVector& direction, const LTVector corners[3])
{
    const LTVector e1 = Sub(corners[1], corners[0]), e2 = Sub(corners[2], corners[0]);
    const LTVector p = Cross(direction, e2);
    const float det = Dot(e1, p);
    // The determinant is negative for a back face and near zero for an edge-on one. u and v below
    // stay multiplied by it, so they are compared with det instead of 1 and no division is needed.
    if (det < 0.00001f)
        return false;
    const LTVector t = Sub(origin, corners[0]);
    const float u = Dot(t, p);
    if (u < 0.0f || u > det)
        return false;
    const LTVector q = Cross(t, e1);
    const float v = Dot(direction, q);
    if (v < 0.0f || u + v > det)
        return false;
    // The hit has to lie ahead of the origin, but there is no far limit: the ray runs on past
    // origin + direction.
    return Dot(e2, q) >= 0.0f;
}

} // namespace

NavMesh::NavMesh() = default;
NavMesh::~NavMesh() = default;

// Mixes the bits so that neighbouring references spread over the buckets. The final mask stands in
// for a modulo and needs kBucketCount to be a power of two.
uint32_t NavMesh::BucketOf(uint32_t reference)
{
    uint32_t h = reference + ~(reference << 15);
    h ^= h >> 10;
    h += h << 3;
    h ^= h >> 6;
    h += ~(h << 11);
    h ^= h >> 16;
    return h & (kBucketCount - 1);
}

// ---- loading -----------------------------------------------------------------------------

bool NavMesh::Init(uint8_t* block, size_t size, bool keep)
{
    // Clearing the old mesh first means that a failed load leaves none: with m_pData null, the
    // queries return their empty results.
    m_pOwnedBlock.reset();
    m_pData = nullptr;
    m_nSize = 0;
    // The size is tested before the magic and version are read, so a short block isn't read past
    // its end.
    if (!block || size < kHeaderSize || LoadFileU32(block + kMagicAt) != kMagic ||
        LoadFileU32(block + kVersionAt) != kVersion)
        return false;

    m_nPolygons = LoadFileU32(block + kPolygonCountAt);
    m_nVertices = LoadFileU32(block + kVertexCountAt);
    m_nNodes = LoadFileU32(block + kNodeCountAt);
    m_nDetailMeshes = LoadFileU32(block + kDetailMeshCountAt);
    m_nDetailVertices = LoadFileU32(block + kDetailVertexCountAt);
    m_fCellSize = LoadFileF32(block + kCellSizeAt);
    m_BoundsMin = LTVector(LoadFileF32(block + kBoundsMinAt), LoadFileF32(block + kBoundsMinAt + 4),
                           LoadFileF32(block + kBoundsMinAt + 8));
    m_BoundsMax = LTVector(LoadFileF32(block + kBoundsMaxAt), LoadFileF32(block + kBoundsMaxAt + 4),
                           LoadFileF32(block + kBoundsMaxAt + 8));

    // The sections follow the header in a fixed order; the counts must fit
    // the file before any section is addressed (64-bit sums: the counts are
    // the file's).
    const uint64_t vertices = kHeaderSize;
    const uint64_t polygons = vertices + kVertexSize * uint64_t(m_nVertices);
    const uint64_t tree = polygons + kPolygonSize * uint64_t(m_nPolygons);
    // The tree section takes up two nodes per polygon whatever the node count says. With 50
    // polygons it is 1600 bytes long, and the detail meshes start right after it.
    const uint64_t detailMeshes = tree + 2 * kTreeNodeSize * uint64_t(m_nPolygons);
    const uint64_t detailVertices = detailMeshes + kDetailMeshSize * uint64_t(m_nDetailMeshes);
    const uint64_t detailTriangles = detailVertices + kDetailVertexSize * uint64_t(m_nDetailVertices);
    if (detailTriangles > size)
        return false;
    // The triangle count isn't read from the header: whatever follows the detail vertices is taken
    // as triangles, and an incomplete record at the end is dropped.
    m_nDetailTriangles = uint32_t(std::min<uint64_t>((size - detailTriangles) / kDetailTriangleSize, UINT32_MAX));
    m_pVertices = block + vertices;
    m_pPolygons = block + polygons;
    m_pTreeNodes = block + tree;
    m_pDetailMeshes = block + detailMeshes;
    m_pDetailVertices = block + detailVertices;
    m_pDetailTriangles = block + detailTriangles;
    m_pData = block;
    m_nSize = size;
    if (!Validate()) {
        m_pData = nullptr;
        m_nSize = 0;
        return false;
    }

    // The search memory is allocated once per load and reused by each search. If one array can't
    // be had, the mesh counts as not loaded.
    m_pPool.reset(new (std::nothrow) Node[kMaxNodes]);
    m_pNext.reset(new (std::nothrow) uint16_t[kMaxNodes]);
    m_pOpen.reset(new (std::nothrow) Node*[kMaxNodes]);
    m_pChain.reset(new (std::nothrow) uint16_t[kMaxNodes]);
    if (!m_pPool || !m_pNext || !m_pOpen || !m_pChain) {
        m_pData = nullptr;
        m_nSize = 0;
        return false;
    }
    ClearPool();
    m_nOpenCount = 0;
    // Ownership passes at the very end, so after any failure the block is still the caller's.
    // Without 'keep' the caller has to hold it for as long as the mesh is used.
    if (keep)
        m_pOwnedBlock.reset(block);
    return true;
}

// Tests every index stored in the file once, at load. The accessors below do no range checks of
// their own and depend on this, so a new field used as an index needs its test here.
bool NavMesh::Validate() const
{
    // References are 16-bit; the tree has room for two nodes per polygon;
    // every polygon has its detail mesh.
    if (m_nPolygons > 0xFFFF || m_nNodes > 2 * m_nPolygons || m_nDetailMeshes < m_nPolygons)
        return false;
    for (uint32_t k = 0; k < m_nPolygons; ++k) {
        const uint8_t* polygon = m_pPolygons + kPolygonSize * k;
        const uint32_t count = polygon[kVertexCountInPolygon];
        if (count > kMaxPolygonVertices)
            return false;
        // A vertex index counts from 0 and must be below the count; a neighbour is a reference
        // counting from 1, with 0 for no neighbour, so it may equal the polygon count.
        for (uint32_t j = 0; j < count; ++j) {
            if (LoadFileU16(polygon + 2 * j) >= m_nVertices ||
                LoadFileU16(polygon + kNeighboursAt + 2 * j) > m_nPolygons)
                return false;
        }
        const uint8_t* detail = m_pDetailMeshes + kDetailMeshSize * k;
        const uint32_t firstVertex = LoadFileU16(detail);
        const uint32_t firstTriangle = LoadFileU16(detail + 4);
        const uint32_t triangles = LoadFileU16(detail + 6);
        if (uint64_t(firstTriangle) + triangles > m_nDetailTriangles)
            return false;
        for (uint32_t t = 0; t < triangles; ++t) {
            const uint8_t* triangle = m_pDetailTriangles + kDetailTriangleSize * (firstTriangle + t);
            for (int c = 0; c < 3; ++c)
                if (triangle[c] >= count && firstVertex + triangle[c] - count >= m_nDetailVertices)
                    return false;
        }
    }
    for (uint32_t n = 0; n < m_nNodes; ++n) {
        const int32_t index = int32_t(LoadFileU32(m_pTreeNodes + kTreeNodeSize * n + 12));
        // A negative index moves the tree walk forward by its magnitude: node 3 with -4 goes on at
        // node 7. Landing exactly on the node count is allowed, as that ends the walk.
        if (index >= 0 ? (uint32_t(index) & 0xFFFF) > m_nPolygons : n + uint64_t(-int64_t(index)) > m_nNodes)
            return false;
    }
    return true;
}

// ---- geometry ----------------------------------------------------------------------------

LTVector NavMesh::Vertex(uint32_t index) const
{
    const uint8_t* v = m_pVertices + kVertexSize * index;
    return LTVector(LoadFileF32(v), LoadFileF32(v + 4), LoadFileF32(v + 8));
}

// References count from 1, so 0 must not be passed here.
uint32_t NavMesh::DetailTriangleCount(uint16_t reference) const
{
    return LoadFileU16(m_pDetailMeshes + kDetailMeshSize * (reference - 1) + 6);
}

void NavMesh::DetailTriangle(uint16_t reference, uint32_t triangle, LTVector corners[3]) const
{
    // An index below the polygon's vertex count names one of its vertices,
    // a higher one a detail vertex of the polygon.
    const uint8_t* polygon = Polygon(reference);
    const uint32_t count = polygon[kVertexCountInPolygon];
    const uint8_t* detail = m_pDetailMeshes + kDetailMeshSize * (reference - 1);
    const uint32_t firstVertex = LoadFileU16(detail);
    const uint8_t* indices = m_pDetailTriangles + kDetailTriangleSize * (LoadFileU16(detail + 4) + triangle);
    for (int c = 0; c < 3; ++c) {
        if (indices[c] < count) {
            corners[c] = Vertex(LoadFileU16(polygon + 2 * indices[c]));
        } else {
            // With 5 polygon vertices and a first detail vertex of 40, index 7 means detail vertex
            // 42.
            const uint8_t* v = m_pDetailVertices + kDetailVertexSize * (firstVertex + indices[c] - count);
            corners[c] = LTVector(LoadFileF32(v), LoadFileF32(v + 4), LoadFileF32(v + 8));
        }
    }
}

int NavMesh::CollectPolygons(const LTVector& centre, const LTVector& extents, uint16_t* out, int capacity) const
{
    if (!m_pData)
        return 0;
    // Clamping to the mesh bounds keeps the cell coordinates from going negative. A box wholly
    // outside the mesh shrinks onto its border and may still find polygons there.
    const float low[3] = {Clamp(centre.x - extents.x, m_BoundsMin.x, m_BoundsMax.x),
                          Clamp(centre.y - extents.y, m_BoundsMin.y, m_BoundsMax.y),
                          Clamp(centre.z - extents.z, m_BoundsMin.z, m_BoundsMax.z)};
    const float high[3] = {Clamp(centre.x + extents.x, m_BoundsMin.x, m_BoundsMax.x),
                           Clamp(centre.y + extents.y, m_BoundsMin.y, m_BoundsMax.y),
                           Clamp(centre.z + extents.z, m_BoundsMin.z, m_BoundsMax.z)};
    const float origin[3] = {m_BoundsMin.x, m_BoundsMin.y, m_BoundsMin.z};
    const float perCell = 1.0f / m_fCellSize;
    uint16_t boxMin[3], boxMax[3];
    for (int a = 0; a < 3; ++a) {
        // The rounding widens the box: a minimum of 3.7 cells becomes 2, a maximum of 5.2 becomes
        // 7. Polygons near the border may be reported although the exact box misses them.
        boxMin[a] = Quantise((low[a] - origin[a]) * perCell) & 0xFFFE;
        boxMax[a] = Quantise((high[a] - origin[a]) * perCell + 1.0f) | 1;
    }

    // Depth first: a node the box misses is skipped with its whole subtree.
    int found = 0;
    uint32_t n = 0;
    while (n < m_nNodes) {
        const uint8_t* node = m_pTreeNodes + kTreeNodeSize * n;
        bool overlap = true;
        for (int a = 0; a < 3; ++a)
            overlap = overlap && LoadFileU16(node + 6 + 2 * a) >= boxMin[a] && boxMax[a] >= LoadFileU16(node + 2 * a);
        const int32_t index = int32_t(LoadFileU32(node + 12));
        const bool leaf = index >= 0;
        // Once the output is full, further leaves are dropped without a sign, so a result equal to
        // the capacity may be incomplete.
        if (leaf && overlap && found < capacity)
            out[found++] = uint16_t(index & 0xFFFF);
        // Nodes are stored parent first, so one step forward enters the subtree. An inner node
        // that is missed adds its subtree's length instead.
        n += (overlap || leaf) ? 1u : uint32_t(-int64_t(index));
    }
    return found;
}

bool NavMesh::ClosestPointOnPolygon(uint16_t reference, const LTVector& point, LTVector& out) const
{
    if (!m_pData || !IsReference(reference))
        return false;
    float best = kFarAway;
    const uint32_t triangles = DetailTriangleCount(reference);
    for (uint32_t t = 0; t < triangles; ++t) {
        LTVector corners[3];
        DetailTriangle(reference, t, corners);
        const LTVector closest = ClosestPointOnTriangle(point, corners[0], corners[1], corners[2]);
        const float d = DistanceSquared(point, closest);
        if (d < best) {
            best = d;
            out = closest;
        }
    }
    // True says that the reference is valid. For a polygon without triangles 'out' keeps the
    // caller's value, which is why NearestPolygon fills it beforehand.
    return true;
}

uint16_t NavMesh::NearestPolygon(const LTVector& centre, const LTVector& extents) const
{
    // At most kMaxQueryPolygons candidates are compared, in tree order; large extents can leave a
    // nearer polygon out.
    uint16_t references[kMaxQueryPolygons];
    const int count = CollectPolygons(centre, extents, references, kMaxQueryPolygons);
    uint16_t nearest = 0;
    float best = kFarAway;
    for (int i = 0; i < count; ++i) {
        // A polygon without triangles has no closest point: it stays far.
        LTVector closest(kFarAway, kFarAway, kFarAway);
        if (!ClosestPointOnPolygon(references[i], centre, closest))
            continue;
        const float d = DistanceSquared(centre, closest);
        // The strict comparison gives a tie to the first candidate. The far preset squares to
        // infinity, so a polygon without triangles can't win, and 0 is returned when nothing does.
        if (d < best) {
            best = d;
            nearest = references[i];
        }
    }
    return nearest;
}

// The ends come in the vertex order of a. Asking for b and a instead goes by the order of b and
// may swap them, and Straighten takes the first as the left side.
bool NavMesh::SharedEdge(uint16_t a, uint16_t b, LTVector& first, LTVector& second) const
{
    if (!m_pData || !IsReference(a) || b == 0)
        return false;
    const uint8_t* polygon = Polygon(a);
    const uint32_t count = polygon[kVertexCountInPolygon];
    for (uint32_t j = 0; j < count; ++j) {
        if (LoadFileU16(polygon + kNeighboursAt + 2 * j) == b) {
            first = Vertex(LoadFileU16(polygon + 2 * j));
            // The last edge closes the polygon: with 5 vertices, edge 4 runs from vertex 4 to
            // vertex 0.
            second = Vertex(LoadFileU16(polygon + 2 * ((j + 1) % count)));
            return true;
        }
    }
    return false;
}

bool NavMesh::SharedEdgeMidpoint(uint16_t a, uint16_t b, LTVector& out) const
{
    LTVector first, second;
    // On failure 'out' stays as it was; the search relies on this for its preset point.
    if (!SharedEdge(a, b, first, second))
        return false;
    out = Scale(Add(first, second), 0.5f);
    return true;
}

float NavMesh::HeightBelow(const LTVector& upper, const LTVector& lower, const LTVector& centre,
                           const LTVector& extents) const
{
    if (!m_pData)
        return 0.0f;
    uint16_t references[kMaxQueryPolygons];
    const int count = CollectPolygons(centre, extents, references, kMaxQueryPolygons);
    const LTVector direction = Sub(lower, upper);
    for (int i = 0; i < count; ++i) {
        if (!IsReference(references[i]))
            continue;
        const uint32_t triangles = DetailTriangleCount(references[i]);
        for (uint32_t t = 0; t < triangles; ++t) {
            LTVector corners[3];
            DetailTriangle(references[i], t, corners);
            // The first triangle hit in tree order decides, not the highest. The result is the
            // mean height of its corners and not of the hit point: corners at 10, 10 and 40 give
            // 20.
            if (RayHitsTriangle(upper, direction, corners))
                return (corners[0].y + corners[1].y + corners[2].y) * 0.33333334f;
        }
    }
    // Nothing was hit, so the query's own height comes back; a caller can't tell this from a real
    // hit at that height.
    return centre.y;
}

// ---- the corridor search -----------------------------------------------------------------

void NavMesh::ClearPool()
{
    // Emptying the buckets is enough: old nodes can no longer be found, and GetNode overwrites
    // each one when it hands it out again.
    for (uint16_t& bucket : m_Buckets)
        bucket = kChainEnd;
    m_nNodeCount = 0;
}

// Finds the polygon's node or makes one, so a polygon has at most one node per search. Null comes
// back only for a new reference when the pool is full; known ones are still found.
NavMesh::Node* NavMesh::GetNode(uint32_t reference)
{
    const uint32_t bucket = BucketOf(reference);
    for (uint16_t i = m_Buckets[bucket]; i != kChainEnd; i = m_pNext[i])
        if (m_pPool[i].nReference == reference)
            return &m_pPool[i];
    if (m_nNodeCount >= kMaxNodes)
        return nullptr;
    const uint16_t i = uint16_t(m_nNodeCount++);
    // Link 0 means no parent and neither open nor closed, by which the search recognises a polygon
    // it hasn't reached before.
    m_pPool[i] = Node{0.0f, 0.0f, reference, 0};
    m_pNext[i] = m_Buckets[bucket];
    m_Buckets[bucket] = i;
    return &m_pPool[i];
}

// The open list is a binary heap with the smallest total at index 0. Larger parents slide down
// into the hole, and the node is written once, at its final place.
void NavMesh::MoveUp(int index, Node* node)
{
    int parent = (index - 1) / 2;
    while (index > 0 && m_pOpen[parent]->fTotal > node->fTotal) {
        m_pOpen[index] = m_pOpen[parent];
        index = parent;
        parent = (index - 1) / 2;
    }
    m_pOpen[index] = node;
}

void NavMesh::Push(Node* node)
{
    // The pool holds no more nodes than the list has room for.
    MoveUp(m_nOpenCount++, node);
}

NavMesh::Node* NavMesh::Pop()
{
    // The list must not be empty.
    Node* top = m_pOpen[0];
    const int count = --m_nOpenCount;
    // The hole goes down to a leaf by the smaller child; the last node
    // fills it and moves up from there.
    int index = 0;
    int child = 1;
    while (child < count) {
        // Taking the smaller child keeps every parent at or below its children.
        if (child + 1 < count && m_pOpen[child]->fTotal > m_pOpen[child + 1]->fTotal)
            ++child;
        m_pOpen[index] = m_pOpen[child];
        index = child;
        child = index * 2 + 1;
    }
    if (count > 0)
        MoveUp(index, m_pOpen[count]);
    return top;
}

// The node's total must have stayed the same or fallen, because it is moved upwards alone. The
// place is found by a linear scan, as nodes don't store their position in the list.
void NavMesh::Modify(Node* node)
{
    for (int i = 0; i < m_nOpenCount; ++i) {
        if (m_pOpen[i] == node) {
            MoveUp(i, node);
            return;
        }
    }
}

// A best-first search (A*) over polygons that returns the corridor from start to end. If the end
// can't be reached, the corridor leads to the polygon with the lowest estimate, so callers compare
// the last entry with 'end' to tell the two apart.
int NavMesh::SearchCorridor(uint16_t start, uint16_t end, const LTVector& startPoint, const LTVector& endPoint,
                            uint16_t* out, int capacity)
{
    m_nExpanded = 0;
    if (!m_pData || !IsReference(start) || !IsReference(end) || capacity <= 0)
        return 0;
    if (start == end) {
        out[0] = start;
        return 1;
    }
    ClearPool();
    m_nOpenCount = 0;

    // The pool was just cleared, so this takes its first node.
    Node* first = GetNode(start);
    first->fCost = 0.0f;
    first->fTotal = Distance(startPoint, endPoint) * kHeuristicScale;
    first->nLink = kOpenBit;
    Push(first);
    // Tracks the node with the lowest estimate so far, for use when the search runs out before the
    // end.
    Node* best = first;
    float bestHeuristic = first->fTotal;

    while (m_nOpenCount > 0) {
        Node* current = Pop();
        ++m_nExpanded;
        // The search stops when the end is taken from the list and not when it is first seen, so a
        // cheaper way in found meanwhile still counts.
        if (current->nReference == end) {
            best = current;
            break;
        }
        const uint32_t currentIndex = uint32_t(current - m_pPool.get()) + 1;
        const uint32_t parentIndex = current->nLink & kParentMask;
        const uint16_t parent = parentIndex ? uint16_t(m_pPool[parentIndex - 1].nReference) : 0;
        // Each polygon is entered at the middle of the edge it was reached
        // through.
        LTVector here = startPoint;
        // The start polygon has no parent and is left from the start point itself.
        if (parent)
            SharedEdgeMidpoint(parent, uint16_t(current->nReference), here);

        const uint8_t* polygon = Polygon(uint16_t(current->nReference));
        const uint32_t count = polygon[kVertexCountInPolygon];
        for (uint32_t j = 0; j < count; ++j) {
            const uint16_t neighbour = LoadFileU16(polygon + kNeighboursAt + 2 * j);
            // 0 is an outer edge. Going straight back to the parent is skipped at once.
            if (neighbour == 0 || neighbour == parent)
                continue;
            LTVector there;
            SharedEdgeMidpoint(uint16_t(current->nReference), neighbour, there);
            float cost = current->fCost + StepCost(here, there);
            // For the end polygon, the leg from the entry edge to the end point belongs to the
            // cost.
            if (neighbour == end)
                cost += StepCost(there, endPoint);
            const float heuristic = StepCost(there, endPoint) * kHeuristicScale;
            const float total = cost + heuristic;

            Node* node = GetNode(neighbour);
            if (!node)
                continue; // the pool is full: this way is not followed
            // A polygon already reached is changed only if the new way is no worse. This also
            // ensures that Modify meets totals that have not risen.
            if ((node->nLink & (kOpenBit | kClosedBit)) && total > node->fTotal)
                continue;
            // Takes the new parent and clears the closed bit, but keeps the open bit.
            node->nLink = (node->nLink & kOpenBit) | currentIndex;
            node->fCost = cost;
            node->fTotal = total;
            if (heuristic < bestHeuristic) {
                best = node;
                bestHeuristic = heuristic;
            }
            // The open bit stays set after Pop, so a node enters the list at most once per search
            // and the list can't outgrow the pool. For a node already expanded, Modify finds no
            // entry and changes nothing.
            if (node->nLink & kOpenBit) {
                Modify(node);
            } else {
                node->nLink |= kOpenBit;
                Push(node);
            }
        }
        current->nLink |= kClosedBit;
    }

    // The parents from the best node back to the start, then written from
    // the start. A node taken back after it was expanded may close a loop in
    // the parents; such a search has no corridor.
    int length = 0;
    for (Node* node = best; node;) {
        // A chain without a loop holds each node at most once, so a length that reaches the node
        // count with a node still to come proves a loop.
        if (length >= m_nNodeCount)
            return 0;
        m_pChain[length++] = uint16_t(node - m_pPool.get());
        const uint32_t parentIndex = node->nLink & kParentMask;
        node = parentIndex ? &m_pPool[parentIndex - 1] : nullptr;
    }
    int written = 0;
    // The chain runs from the far end, so it is read backwards. If it is too long, the far end is
    // cut: 6 polygons with capacity 4 give the first 4 from the start.
    for (int i = length - 1; i >= 0 && written < capacity; --i)
        out[written++] = uint16_t(m_pPool[m_pChain[i]].nReference);
    return written;
}

// ---- the straight path -------------------------------------------------------------------

int NavMesh::StraightenCorridor(const LTVector& startPoint, const LTVector& endPoint, const uint16_t* corridor,
                                int count, LTVector* out, int capacity) const
{
    // A negative radius switches the shrinking of the portals off.
    return Straighten(startPoint, endPoint, corridor, count, out, capacity, -1.0f);
}

int NavMesh::StraightenCorridorShrunk(const LTVector& startPoint, const LTVector& endPoint,
                                      const uint16_t* corridor, int count, LTVector* out, int capacity,
                                      float radius) const
{
    return Straighten(startPoint, endPoint, corridor, count, out, capacity, radius);
}

int NavMesh::Straighten(const LTVector& startPoint, const LTVector& endPoint, const uint16_t* corridor, int count,
                        LTVector* out, int capacity, float radius) const
{
    // An empty corridor or one that begins with reference 0 has no path.
    if (!m_pData || capacity <= 0 || count <= 0 || corridor[0] == 0)
        return 0;
    LTVector first;
    if (!ClosestPointOnPolygon(corridor[0], startPoint, first))
        return 0;
    int written = 0;
    // The path begins at the point of the first polygon closest to the start, which need not be
    // the start itself.
    out[written++] = first;
    if (capacity == 1)
        return 1;
    LTVector last;
    if (!ClosestPointOnPolygon(corridor[count - 1], endPoint, last))
        return 0;

    // The funnel: the apex and the two sides narrow portal by portal; when
    // a side would cross the other, its far end becomes a corner (the new
    // apex) and the scan goes on from the portal after it.
    LTVector apex = first, left = first, right = first;
    int leftIndex = 0, rightIndex = 0;
    // A corner is written unless it repeats the last one; a full output
    // ends the path there.
    auto append = [&](const LTVector& point) {
        // There is room for the point each time, because the caller leaves as soon as the output
        // is full.
        if (!SamePoint(out[written - 1], point))
            out[written++] = point;
        return written >= capacity;
    };
    // The last round has no portal: the end point stands in for both sides. With 3 polygons,
    // rounds 0 and 1 are shared edges and round 2 is the end.
    for (int i = 0; i < count; ++i) {
        LTVector portalLeft = last, portalRight = last;
        if (i + 1 < count) {
            // Two neighbours in the corridor that share no edge make the whole path fail; 0 is
            // returned although points may already be in 'out'.
            if (!SharedEdge(corridor[i], corridor[i + 1], portalLeft, portalRight))
                return 0;
            if (radius >= 0.0f) {
                const LTVector span = Sub(portalRight, portalLeft);
                const float lengthSquared = Dot(span, span);
                // An edge no wider than twice the radius shrinks to its middle. With radius 10, an
                // edge of 18 becomes a point, while one of 50 loses 10 at each end and keeps 30.
                if (lengthSquared <= 4.0f * radius * radius) {
                    portalLeft = portalRight = Scale(Add(portalLeft, portalRight), 0.5f);
                } else {
                    const LTVector inset = Scale(span, radius / std::sqrt(lengthSquared));
                    portalLeft = Add(portalLeft, inset);
                    portalRight = Sub(portalRight, inset);
                }
            }
        }

        // The right side still sits on the apex and has no direction to compare with, so the
        // portal's end is taken as it is.
        if (SamePoint(apex, right)) {
            right = portalRight;
            rightIndex = i;
        } else if (Area(apex, right, portalRight) <= 0.0f) {
            // The new right end lies inside the old right side; as long as it hasn't reached the
            // left side, the funnel just gets narrower.
            if (Area(apex, left, portalRight) > 0.0f) {
                right = portalRight;
                rightIndex = i;
            } else {
                // The right end has crossed the left side, so the path has to bend around the left
                // point.
                apex = left;
                if (append(apex))
                    return written;
                // Both sides now start at the new apex, since left is that very point. The loop's
                // increment continues with the portal after the corner's, and portals scanned
                // since then are looked at again from the new apex.
                right = apex;
                rightIndex = leftIndex;
                i = leftIndex;
                continue;
            }
        }

        // The mirror image of the right side, with every sign reversed; a change to one half needs
        // its counterpart in the other.
        if (SamePoint(apex, left)) {
            left = portalLeft;
            leftIndex = i;
        } else if (Area(apex, left, portalLeft) >= 0.0f) {
            if (Area(apex, right, portalLeft) < 0.0f) {
                left = portalLeft;
                leftIndex = i;
            } else {
                // The left end has crossed the right side, so the right point is the corner and
                // the scan resumes behind its portal.
                apex = right;
                if (append(apex))
                    return written;
                left = apex;
                leftIndex = rightIndex;
                i = rightIndex;
                continue;
            }
        }
    }
    // The funnel may have taken the end as its last corner already.
    append(last);
    return written;
}
