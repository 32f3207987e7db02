// One loaded navigation mesh: the ".nav" file read into one block and used in
// place, with the search node pool and the open list of its A* search, both
// sized once when the mesh is made, so that a search allocates nothing.
//
// Polygon references are 16-bit and 1-based (polygon k is reference k + 1);
// 0 means none. Every operation answers 0 or false while no mesh is loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "ltbasedefs.h"

class NavMesh {
public:
    static constexpr uint32_t kMagic = 0x4E41564D; // "MVAN"
    static constexpr uint32_t kVersion = 3;
    static constexpr size_t kHeaderSize = 256;
    static constexpr int kMaxNodes = 2048;
    static constexpr int kBucketCount = 256;
    static constexpr int kMaxQueryPolygons = 128;
    static constexpr int kMaxPolygonVertices = 6;

    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Checks the block (magic, version, and that every count, index and
    // reference stays inside the file) and makes the node pool and the open
    // list. With 'keep' the mesh takes the block (allocated with new[]) and
    // frees it; only on success: on failure the block stays the caller's.
    bool Init(uint8_t* block, size_t size, bool keep);
    bool IsLoaded() const { return m_pData != nullptr; }

    uint32_t GetPolygonCount() const { return m_nPolygons; }
    const LTVector& GetBoundsMin() const { return m_BoundsMin; }
    const LTVector& GetBoundsMax() const { return m_BoundsMax; }

    // The references whose bounding-volume nodes overlap the box centre +-
    // extents (clamped to the mesh bounds), at most 'capacity' of them.
    int CollectPolygons(const LTVector& centre, const LTVector& extents, uint16_t* out, int capacity) const;
    // The polygon of the box whose closest point lies nearest the centre; 0
    // when the box holds none.
    uint16_t NearestPolygon(const LTVector& centre, const LTVector& extents) const;
    // The point of the polygon's detail triangles closest to 'point'; false
    // for an invalid reference ('out' is left alone for a polygon without
    // triangles).
    bool ClosestPointOnPolygon(uint16_t reference, const LTVector& point, LTVector& out) const;
    // The edge of polygon a whose neighbour is b, from its vertex j to j + 1.
    bool SharedEdge(uint16_t a, uint16_t b, LTVector& first, LTVector& second) const;
    bool SharedEdgeMidpoint(uint16_t a, uint16_t b, LTVector& out) const;
    // A* from polygon s to polygon t: the corridor of references from s,
    // at most 'capacity'; when t cannot be reached, the corridor ends at the
    // polygon whose entry point came nearest the end. 0 on failure.
    int SearchCorridor(uint16_t start, uint16_t end, const LTVector& startPoint, const LTVector& endPoint,
                       uint16_t* out, int capacity);
    // The corners of the straightest path through the corridor, from the
    // start's closest point to the end's; the count written.
    int StraightenCorridor(const LTVector& startPoint, const LTVector& endPoint, const uint16_t* corridor,
                           int count, LTVector* out, int capacity) const;
    // The same with every portal but the last narrowed by 'radius' at each
    // end.
    int StraightenCorridorShrunk(const LTVector& startPoint, const LTVector& endPoint, const uint16_t* corridor,
                                 int count, LTVector* out, int capacity, float radius) const;
    // The height of the first detail triangle the line from 'upper' towards
    // 'lower' hits (seen from above), among the polygons of the box; the
    // box centre's height when it hits none; 0 without a mesh.
    float HeightBelow(const LTVector& upper, const LTVector& lower, const LTVector& centre,
                      const LTVector& extents) const;

    // The search node pool's bucket of a reference.
    static uint32_t BucketOf(uint32_t reference);
    // What the last corridor search used: nodes taken from the pool and
    // nodes expanded.
    int GetNodeCount() const { return m_nNodeCount; }
    int GetExpandedCount() const { return m_nExpanded; }

private:
    struct Node {
        float fCost;
        float fTotal;
        uint32_t nReference;
        uint32_t nLink; // parent node (1-based) in the low 30 bits, then open, closed
    };

    bool Validate() const;
    LTVector Vertex(uint32_t index) const;
    const uint8_t* Polygon(uint16_t reference) const { return m_pPolygons + 26 * size_t(reference - 1); }
    // The three corners of detail triangle t of the polygon.
    void DetailTriangle(uint16_t reference, uint32_t triangle, LTVector corners[3]) const;
    uint32_t DetailTriangleCount(uint16_t reference) const;
    bool IsReference(uint32_t reference) const { return reference != 0 && reference <= m_nPolygons; }
    int Straighten(const LTVector& startPoint, const LTVector& endPoint, const uint16_t* corridor, int count,
                   LTVector* out, int capacity, float radius) const;

    // The node pool and the open list.
    void ClearPool();
    Node* GetNode(uint32_t reference);
    void Push(Node* node);
    Node* Pop();
    void MoveUp(int index, Node* node);
    void Modify(Node* node);

    std::unique_ptr<uint8_t[]> m_pOwnedBlock;
    const uint8_t* m_pData = nullptr;
    size_t m_nSize = 0;

    // The header's counts and the sections' places in the block.
    uint32_t m_nPolygons = 0;
    uint32_t m_nVertices = 0;
    uint32_t m_nNodes = 0;
    uint32_t m_nDetailMeshes = 0;
    uint32_t m_nDetailVertices = 0;
    uint32_t m_nDetailTriangles = 0;
    float m_fCellSize = 0.0f;
    LTVector m_BoundsMin;
    LTVector m_BoundsMax;
    const uint8_t* m_pVertices = nullptr;
    const uint8_t* m_pPolygons = nullptr;
    const uint8_t* m_pTreeNodes = nullptr;
    const uint8_t* m_pDetailMeshes = nullptr;
    const uint8_t* m_pDetailVertices = nullptr;
    const uint8_t* m_pDetailTriangles = nullptr;

    std::unique_ptr<Node[]> m_pPool;
    std::unique_ptr<uint16_t[]> m_pNext;
    std::unique_ptr<Node*[]> m_pOpen;
    std::unique_ptr<uint16_t[]> m_pChain;
    uint16_t m_Buckets[kBucketCount] = {};
    int m_nNodeCount = 0;
    int m_nOpenCount = 0;
    int m_nExpanded = 0;
};
