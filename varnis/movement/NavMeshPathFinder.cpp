// The navigation-mesh path finder.
#include "NavMeshPathFinder.h"

#include <new>
#include <string>

#include "ConsoleLog.h"
#include "DataTemplate.h"
#include "MapFiles.h"

namespace {

NavMeshPathFinder* g_pNavMeshPathFinder = nullptr;

// Portals of the shrunk path keep this far from their ends.
constexpr float kShrinkRadius = 50.0f;

// A map's path names a file below the game folder's parent: a rooted path,
// a drive or a ".." part would lead out of it.
bool IsInsideGameFolder(const std::string& path)
{
    // An empty path is refused too, and so is a colon at any position, not just after a drive
    // letter.
    if (path.empty() || path[0] == '/' || path[0] == '\\' || path.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    // Walks the path part by part, with either slash as separator. In "maps/../x" the part from
    // index 5 to 7 equals "..", so the path is refused; "a..b" passes, because only a whole part
    // counts. After a trailing slash, start equals the size and the last part is empty.
    while (start <= path.size()) {
        const size_t end = path.find_first_of("/\\", start);
        const size_t stop = end == std::string::npos ? path.size() : end;
        if (path.compare(start, stop - start, "..") == 0)
            return false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return true;
}

} // namespace

NavMeshPathFinder& NavMeshPathFinder::GetInstance()
{
    if (!g_pNavMeshPathFinder)
        g_pNavMeshPathFinder = new NavMeshPathFinder();
    return *g_pNavMeshPathFinder;
}

void NavMeshPathFinder::DestroyInstance()
{
    delete g_pNavMeshPathFinder;
    // Cleared so that a later GetInstance makes a new finder, which starts without a mesh.
    g_pNavMeshPathFinder = nullptr;
}

NavMeshPathFinder::NavMeshPathFinder()
{
    // A straight path has at most kMaxPath corners, so GetPath can fill the list without
    // allocating.
    m_Result.reserve(kMaxPath);
}

NavMeshPathFinder::~NavMeshPathFinder() = default;

bool NavMeshPathFinder::LoadMap(const MapData& map)
{
    const std::string path(BoundedText(map.szPath, sizeof(map.szPath)));
    if (!IsInsideGameFolder(path)) {
        ConsolePrintf("NavMesh: map path refused: %s", path.c_str());
        return false;
    }
    const std::string file = "../" + path + ".nav";
    return LoadFile(file.c_str());
}

bool NavMeshPathFinder::LoadFile(const char* fileName)
{
    CFileBlock block;
    const EFileRead read = ReadGameFile(fileName, block);
    if (read == EFileRead::kCannotOpen)
        return false;
    // From here on the old mesh is gone, even if the new one proves unusable.
    m_pMesh.reset();
    std::unique_ptr<NavMesh> mesh(new (std::nothrow) NavMesh());
    if (read != EFileRead::kRead || !mesh || !mesh->Init(block.Data(), block.Size(), true))
        return false; // the block goes with 'block'
    // Init with 'keep' has taken the block, so it must leave 'block' without being freed, or both
    // would free it.
    block.Release().release(); // the mesh owns it now
    const float height = mesh->GetBoundsMax().y - mesh->GetBoundsMin().y;
    // With no width in x and z, the search box is a vertical line through the point. Its
    // half-height is the full height of the mesh, so from a centre inside the bounds it spans them
    // all.
    m_Extents = LTVector(0.0f, height, 0.0f);
    m_pMesh = std::move(mesh);
    return true;
}

bool NavMeshPathFinder::FindPath(const LTVector& from, const LTVector& to)
{
    // Cleared before any early return, so that a failed search doesn't show the lengths of the one
    // before.
    m_nStartReference = m_nEndReference = 0;
    m_nCorridorLength = m_nStraightLength = m_nShrunkLength = 0;
    if (!m_pMesh)
        return false;
    NavMesh& mesh = *m_pMesh;
    const LTVector& low = mesh.GetBoundsMin();
    const LTVector& high = mesh.GetBoundsMax();
    const LTVector start = from;
    // The end is looked for at mid-height, then dropped onto the mesh below.
    LTVector end(to.x, low.y + (high.y - low.y) * 0.5f, to.z);
    m_nStartReference = mesh.NearestPolygon(start, m_Extents);
    // For bounds from -100 to 300 the end starts at 100 and takes the height of the triangle hit.
    // If none is hit it stays at 100. The nearest polygon is looked up only afterwards, since it
    // depends on this height.
    end.y = mesh.HeightBelow(LTVector(end.x, 50000.0f, end.z), LTVector(end.x, -50000.0f, end.z), end, m_Extents);
    m_nEndReference = mesh.NearestPolygon(end, m_Extents);
    if (m_nStartReference == 0 || m_nEndReference == 0)
        return false;
    // A corridor that stops short of an unreachable end also counts as success, so true doesn't
    // promise that the end was reached.
    m_nCorridorLength = mesh.SearchCorridor(m_nStartReference, m_nEndReference, start, end, m_Corridor, kMaxPath);
    if (m_nCorridorLength == 0)
        return false;
    m_nStraightLength = mesh.StraightenCorridor(start, end, m_Corridor, m_nCorridorLength, m_StraightPath, kMaxPath);
    if (m_nStraightLength < 1)
        return false;
    // The shrunk path is an extra: its length may be 0 while the search still succeeds.
    m_nShrunkLength = mesh.StraightenCorridorShrunk(start, end, m_Corridor, m_nCorridorLength, m_ShrunkPath,
                                                    kMaxPath, kShrinkRadius);
    return true;
}

const std::vector<LTVector>& NavMeshPathFinder::GetPath()
{
    // Overwrites the list that earlier calls returned by reference; after a failed search it is
    // empty.
    m_Result.assign(m_StraightPath, m_StraightPath + m_nStraightLength);
    return m_Result;
}
