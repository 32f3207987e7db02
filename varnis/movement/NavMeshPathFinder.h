// The navigation-mesh path finder: one mesh per map, loaded from the map's
// ".nav" file; a search snaps both ends to the mesh, finds the corridor of
// polygons between them and pulls the straight path of corners through it.
// Its outputs are fixed arrays: a search allocates nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "NavMesh.h"
#include "ltbasedefs.h"

struct MapData;

class NavMeshPathFinder {
public:
    static constexpr int kMaxPath = 256;

    // Made on first use; lives until the module unloads.
    static NavMeshPathFinder& GetInstance();
    static void DestroyInstance();

    NavMeshPathFinder();
    ~NavMeshPathFinder();
    NavMeshPathFinder(const NavMeshPathFinder&) = delete;
    NavMeshPathFinder& operator=(const NavMeshPathFinder&) = delete;

    // Loads "../" + the map's path + ".nav".
    bool LoadMap(const MapData& map);
    // A file that cannot be opened keeps the mesh loaded before; any other
    // failure leaves no mesh.
    bool LoadFile(const char* fileName);
    bool FindPath(const LTVector& from, const LTVector& to);
    // The last search's straight path, copied into the result list.
    const std::vector<LTVector>& GetPath();

    const NavMesh* GetMesh() const { return m_pMesh.get(); }
    const LTVector& GetExtents() const { return m_Extents; }
    uint16_t GetStartReference() const { return m_nStartReference; }
    uint16_t GetEndReference() const { return m_nEndReference; }
    const uint16_t* GetCorridor() const { return m_Corridor; }
    int GetCorridorLength() const { return m_nCorridorLength; }
    const LTVector* GetStraightPath() const { return m_StraightPath; }
    int GetStraightLength() const { return m_nStraightLength; }
    const LTVector* GetShrunkPath() const { return m_ShrunkPath; }
    int GetShrunkLength() const { return m_nShrunkLength; }

private:
    std::unique_ptr<NavMesh> m_pMesh;
    uint16_t m_nStartReference = 0;
    uint16_t m_nEndReference = 0;
    uint16_t m_Corridor[kMaxPath] = {};
    int m_nCorridorLength = 0;
    LTVector m_StraightPath[kMaxPath];
    int m_nStraightLength = 0;
    LTVector m_Extents{2.0f, 100.0f, 2.0f};
    LTVector m_ShrunkPath[kMaxPath];
    int m_nShrunkLength = 0;
    std::vector<LTVector> m_Result;
};
