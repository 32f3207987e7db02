// The AI volume and region managers.
#include "AIVolumeMgr.h"

#include <algorithm>
#include <cmath>

#include "ConsoleLog.h"
#include "EngineInterfaces.h"
#include "LiteObjectMgr.h"
#include "iltmessage.h"
#include "iltserver.h"

// Collects the world's AI volumes, links each one to the touching volumes of its kind, and answers
// point queries over the resulting list. Init gathers and verifies the volumes, then builds a
// temporary x/z grid that hands each volume a short candidate list, from which its neighbour
// records are made. Queries walk the list in order, so the first match wins where volumes overlap.
// Regions are kept by a separate, simpler manager that just lists them. Both managers publish
// themselves through a global pointer while they exist, and both hold plain pointers to objects
// they do not own.
CAIVolumeMgr* g_pAIVolumeMgr = nullptr;
CAIRegionMgr* g_pAIRegionMgr = nullptr;

namespace {

// A candidate meeting the volume only at a corner is dropped.
constexpr float kMinOverlapSquared = 0.5f;

bool IsKind(const AISpatialRepresentation* volume, uint32_t kind)
{
    return volume && volume->GetVolumeKind() == kind;
}

// The broad phase of neighbour discovery: a grid over the x/z plane holding
// each volume's box, so that a volume meets only those lying in the cells
// its box, widened by the touch distance, covers. It only narrows the list:
// the touch test itself still decides, over the narrowed list in list
// order, so the records come out as a walk over the whole list makes them.
class CNeighborCandidateGrid {
public:
    // Keeps a reference to the list, so the list must outlive the grid and must not change while
    // the grid is in use.
    explicit CNeighborCandidateGrid(const std::vector<AISpatialRepresentation*>& volumes);

    // Every volume that may touch volume 'index', in list order; false when
    // that is any volume of the list.
    bool Candidates(size_t index, std::vector<AISpatialRepresentation*>& out);

private:
    struct Bounds {
        float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
        bool boxed = false; // a finite box under the volume touch test
    };
    // The default range is empty (x1 below x0), so loops over it do nothing and Count() gives 0.
    struct CellRange {
        int32_t x0 = 0, x1 = -1, z0 = 0, z1 = -1;
        int64_t Count() const { return int64_t(x1 - x0 + 1) * int64_t(z1 - z0 + 1); }
    };

    // A volume covering more cells than this is listed apart, as is a query
    // box covering more than kMaxQueryCells.
    static constexpr int64_t kMaxVolumeCells = 64;
    static constexpr int64_t kMaxQueryCells = 1024;
    // Slack on the touch distance, against rounding.
    static constexpr float kReachSlack = 1.0f;

    CellRange Cover(float minX, float maxX, float minZ, float maxZ) const;
    int32_t CellOf(float value, float origin, int32_t count) const;

    const std::vector<AISpatialRepresentation*>& m_Volumes;
    // A copy of the bounds taken at construction; later changes to a volume do not reach the grid.
    std::vector<Bounds> m_Bounds;
    float m_fOriginX = 0, m_fOriginZ = 0, m_fCell = 1;
    int32_t m_nCellsX = 0, m_nCellsZ = 0;
    // Cell c owns the entries from m_CellStart[c] up to, but not including, m_CellStart[c + 1],
    // which is why the array has one element more than there are cells.
    std::vector<uint32_t> m_CellStart; // per cell, into m_CellVolumes
    std::vector<uint32_t> m_CellVolumes;
    std::vector<uint32_t> m_Apart; // volumes in no cell: too wide, or no box
    // Stamps compared with m_nQuery instead of being cleared for each query. They start at 0 and
    // the first query is number 1, so nothing counts as taken beforehand.
    std::vector<uint32_t> m_Seen;  // the query that last took each volume
    std::vector<uint32_t> m_Found;
    uint32_t m_nQuery = 0;
};

// Works in three passes: measure the boxed volumes to choose origin and cell size, count the
// entries per cell, then write the volume indices. With no boxed volume there are zero cells and
// every volume goes to m_Apart.
CNeighborCandidateGrid::CNeighborCandidateGrid(const std::vector<AISpatialRepresentation*>& volumes)
    : m_Volumes(volumes), m_Bounds(volumes.size()), m_Seen(volumes.size(), 0)
{
    double extent = 0;
    size_t boxed = 0;
    float lowX = 0, highX = 0, lowZ = 0, highZ = 0;
    for (size_t i = 0; i < volumes.size(); ++i) {
        const AISpatialRepresentation* volume = volumes[i];
        Bounds& b = m_Bounds[i];
        // Ordered here, so a volume with swapped bounds still yields a proper range for Cover.
        b.minX = std::min(volume->MinX(), volume->MaxX());
        b.maxX = std::max(volume->MinX(), volume->MaxX());
        b.minZ = std::min(volume->MinZ(), volume->MaxZ());
        b.maxZ = std::max(volume->MinZ(), volume->MaxZ());
        // A failed comparison passes the touch test: a volume with a bound
        // that is not a number may touch anything.
        b.boxed = dynamic_cast<const AIVolume*>(volume) && std::isfinite(b.minX) && std::isfinite(b.maxX) &&
                  std::isfinite(b.minZ) && std::isfinite(b.maxZ);
        if (!b.boxed)
            continue;
        lowX = boxed ? std::min(lowX, b.minX) : b.minX;
        highX = boxed ? std::max(highX, b.maxX) : b.maxX;
        lowZ = boxed ? std::min(lowZ, b.minZ) : b.minZ;
        highZ = boxed ? std::max(highZ, b.maxZ) : b.maxZ;
        // Sums both side lengths, hence the division by twice the number of boxed volumes further
        // down: the quotient is the average side.
        extent += double(b.maxX - b.minX) + double(b.maxZ - b.minZ);
        ++boxed;
    }
    if (boxed) {
        // Cells about as wide as a volume with its reach, and no more cells
        // than a few per volume.
        const double spanX = double(highX) - double(lowX), spanZ = double(highZ) - double(lowZ);
        double cell = std::max({extent / double(2 * boxed) + 2.0 * AIVolume::kTouchDistance, 1.0});
        const double cellLimit = 4.0 * double(boxed) + 64.0;
        // Doubling the cell bounds the memory when a few volumes lie far apart. With 10 boxed
        // volumes the limit is 4 * 10 + 64 = 104 cells.
        while ((spanX / cell + 1.0) * (spanZ / cell + 1.0) > cellLimit)
            cell *= 2.0;
        m_fCell = float(cell);
        m_fOriginX = lowX;
        m_fOriginZ = lowZ;
        m_nCellsX = int32_t(spanX / cell) + 1;
        m_nCellsZ = int32_t(spanZ / cell) + 1;
    }
    // Counted first, then filled: one array for all cells.
    m_CellStart.assign(size_t(m_nCellsX) * size_t(m_nCellsZ) + 1, 0);
    std::vector<CellRange> covers(volumes.size());
    for (size_t i = 0; i < volumes.size(); ++i) {
        const Bounds& b = m_Bounds[i];
        if (b.boxed)
            covers[i] = Cover(b.minX, b.maxX, b.minZ, b.maxZ);
        // An 8 by 8 cover (64 cells) still goes into the grid, while 9 by 8 (72) is listed apart
        // and handed to every query that uses the grid.
        if (!b.boxed || covers[i].Count() > kMaxVolumeCells) {
            m_Apart.push_back(uint32_t(i));
            // Emptied so that the filling pass below skips this volume; its cells were not
            // counted, and writing it would overrun its neighbours' entries.
            covers[i] = CellRange();
            continue;
        }
        // Each count is stored one slot above its cell, so that the running sum turns the counts
        // into start offsets. Counts of 2, 0 and 3 become the starts 0, 2, 2 with 5 as the end.
        for (int32_t z = covers[i].z0; z <= covers[i].z1; ++z)
            for (int32_t x = covers[i].x0; x <= covers[i].x1; ++x)
                ++m_CellStart[size_t(z) * size_t(m_nCellsX) + size_t(x) + 1];
    }
    for (size_t cell = 1; cell < m_CellStart.size(); ++cell)
        m_CellStart[cell] += m_CellStart[cell - 1];
    m_CellVolumes.resize(m_CellStart.back());
    // The next write position of each cell. A copy is needed because m_CellStart itself must keep
    // the starts for the queries.
    std::vector<uint32_t> fill(m_CellStart.begin(), m_CellStart.end() - 1);
    for (size_t i = 0; i < volumes.size(); ++i)
        for (int32_t z = covers[i].z0; z <= covers[i].z1; ++z)
            for (int32_t x = covers[i].x0; x <= covers[i].x1; ++x)
                m_CellVolumes[fill[size_t(z) * size_t(m_nCellsX) + size_t(x)]++] = uint32_t(i);
}

// Clamps to the edge cells, so a query box reaching past the grid, or a rounding difference
// between the float cell size and the double used for the counts, cannot index outside it. The
// count must be at least 1.
int32_t CNeighborCandidateGrid::CellOf(float value, float origin, int32_t count) const
{
    const double cell = std::floor((double(value) - double(origin)) / double(m_fCell));
    return int32_t(std::clamp(cell, 0.0, double(count - 1)));
}

CNeighborCandidateGrid::CellRange CNeighborCandidateGrid::Cover(float minX, float maxX, float minZ,
                                                                float maxZ) const
{
    CellRange range;
    if (m_nCellsX <= 0 || m_nCellsZ <= 0)
        return range;
    range.x0 = CellOf(minX, m_fOriginX, m_nCellsX);
    range.x1 = CellOf(maxX, m_fOriginX, m_nCellsX);
    range.z0 = CellOf(minZ, m_fOriginZ, m_nCellsZ);
    range.z1 = CellOf(maxZ, m_fOriginZ, m_nCellsZ);
    return range;
}

// Gathers the volumes in the covered cells plus those listed apart, each once, including the
// volume itself. On false 'out' is left empty and the caller must use the whole list.
bool CNeighborCandidateGrid::Candidates(size_t index, std::vector<AISpatialRepresentation*>& out)
{
    out.clear();
    const Bounds& b = m_Bounds[index];
    if (!b.boxed)
        return false;
    // Only the query box is widened; the stored boxes are not. Widening one side by the full touch
    // distance is enough to meet a volume that lies that far away.
    const float reach = AIVolume::kTouchDistance + kReachSlack;
    const CellRange range = Cover(b.minX - reach, b.maxX + reach, b.minZ - reach, b.maxZ + reach);
    if (range.Count() > kMaxQueryCells)
        return false;
    ++m_nQuery;
    m_Found.clear();
    auto take = [&](uint32_t other) {
        // A volume spanning several cells turns up once per cell; the stamp lets it through only
        // the first time.
        if (m_Seen[other] != m_nQuery) {
            m_Seen[other] = m_nQuery;
            m_Found.push_back(other);
        }
    };
    for (int32_t z = range.z0; z <= range.z1; ++z)
        for (int32_t x = range.x0; x <= range.x1; ++x) {
            const size_t cell = size_t(z) * size_t(m_nCellsX) + size_t(x);
            for (uint32_t at = m_CellStart[cell]; at < m_CellStart[cell + 1]; ++at)
                take(m_CellVolumes[at]);
        }
    for (uint32_t other : m_Apart)
        take(other);
    // Restores list order, which the cells do not give. FindNeighborsAmong stops at a fixed number
    // of candidates, so another order could change which neighbours are kept.
    std::sort(m_Found.begin(), m_Found.end());
    out.reserve(m_Found.size());
    for (uint32_t other : m_Found)
        out.push_back(m_Volumes[other]);
    return true;
}

} // namespace

// A missing server, object manager or class leaves the list empty, yet the manager still ends up
// initialised.
void CAISpatialRepresentationMgr::Init(const char* className)
{
    m_bInitialised = 0;
    m_Volumes.clear();
    CLiteObjectMgr* manager = GetLiteObjectMgr();
    HCLASS objectClass = g_pLTServer ? g_pLTServer->GetClass(className) : nullptr;
    if (manager && objectClass) {
        std::vector<GameBaseLite*> found;
        manager->FindObjectsOfClass(objectClass, &found);
        for (GameBaseLite* object : found)
            if (auto* volume = dynamic_cast<AISpatialRepresentation*>(object))
                m_Volumes.push_back(volume);
    }
    // All volumes are verified before the grid is built, because the grid copies their bounds and
    // would not see a later change.
    for (AISpatialRepresentation* volume : m_Volumes)
        volume->Verify();
    CNeighborCandidateGrid grid(m_Volumes);
    std::vector<AISpatialRepresentation*> candidates;
    for (size_t i = 0; i < m_Volumes.size(); ++i)
        FindNeighborsAmong(m_Volumes[i], grid.Candidates(i, candidates) ? candidates : m_Volumes);
    m_bInitialised = 1;
}

// Writes the flag, the count and one object reference per volume. Neighbour records are not part
// of this data, and Load must read in the same order.
void CAISpatialRepresentationMgr::Save(IMessageWriter* writer)
{
    if (!writer)
        return;
    writer->WriteBits(m_bInitialised ? 1 : 0, 1);
    writer->WriteBits(uint32_t(m_Volumes.size()), 32);
    for (AISpatialRepresentation* volume : m_Volumes)
        WriteAIObjectRef(writer, volume);
}

void CAISpatialRepresentationMgr::Load(IMessageReader* reader)
{
    if (!reader)
        return;
    m_bInitialised = int32_t(reader->ReadBits(1));
    uint32_t count = reader->ReadBits(32);
    // A count larger than what remains in the message is taken as zero, which keeps a damaged
    // count from driving a huge loop. The subtraction is guarded because unsigned values would
    // wrap around.
    const uint32_t left = reader->Size() > reader->Tell() ? reader->Size() - reader->Tell() : 0;
    if (count > left)
        count = 0;
    m_Volumes.clear();
    // References that do not resolve to a volume are dropped, so the list can end up shorter than
    // the saved count and later indices can shift.
    for (uint32_t i = 0; i < count; ++i)
        if (auto* volume = dynamic_cast<AISpatialRepresentation*>(ReadAIObjectRef(reader)))
            m_Volumes.push_back(volume);
}

// --- the volume manager -----------------------------------------------------------

CAIVolumeMgr::CAIVolumeMgr()
{
    g_pAIVolumeMgr = this;
}

CAIVolumeMgr::~CAIVolumeMgr()
{
    // Cleared only if it still points here, so destroying an older manager does not unhook a newer
    // one.
    if (g_pAIVolumeMgr == this)
        g_pAIVolumeMgr = nullptr;
}

void CAIVolumeMgr::Init()
{
    CAISpatialRepresentationMgr::Init("AIVolume");
    m_bExtra = 0;
}

void CAIVolumeMgr::Save(IMessageWriter* writer)
{
    if (!writer)
        return;
    // The extra bit precedes the base class data; Load has to keep this order or every later field
    // is misread.
    writer->WriteBits(m_bExtra ? 1 : 0, 1);
    CAISpatialRepresentationMgr::Save(writer);
}

void CAIVolumeMgr::Load(IMessageReader* reader)
{
    if (!reader)
        return;
    m_bExtra = int32_t(reader->ReadBits(1));
    CAISpatialRepresentationMgr::Load(reader);
}

AIVolume* CAIVolumeMgr::GetVolume(int32_t index) const
{
    // Term clears the flag but leaves the list filled, so this check is what stops index lookups
    // after it.
    if (!m_bInitialised || index < 0 || index >= GetVolumeCount())
        return nullptr;
    return dynamic_cast<AIVolume*>(m_Volumes[size_t(index)]);
}

AIVolume* CAIVolumeMgr::FindContainingVolume(const LTVector& point, uint32_t kind) const
{
    if (kind != 1 && kind != 512)
        return nullptr;
    for (AISpatialRepresentation* volume : m_Volumes) {
        if (!IsKind(volume, kind))
            continue;
        if (kind == 1 ? volume->ContainsInPlane(point) : volume->ContainsPoint(point))
            return dynamic_cast<AIVolume*>(volume);
    }
    return nullptr;
}

// Ignores height and takes any kind, unlike FindContainingVolume. The flight search uses it to
// find a volume above or below a point.
AIVolume* CAIVolumeMgr::FindVolumeInPlane(const LTVector& point, uint32_t kind) const
{
    for (AISpatialRepresentation* volume : m_Volumes)
        if (IsKind(volume, kind) && volume->ContainsInPlane(point))
            return dynamic_cast<AIVolume*>(volume);
    return nullptr;
}

// A containing volume wins outright; otherwise the smallest DistanceMeasure decides. For kinds
// other than 1 and 512 the containment step finds nothing, so the measure alone decides. Returns
// null if no volume has the kind.
AIVolume* CAIVolumeMgr::FindNearestVolume(const LTVector& point, uint32_t kind) const
{
    if (m_Volumes.empty())
        return nullptr;
    if (AIVolume* containing = FindContainingVolume(point, kind))
        return containing;
    AIVolume* nearest = nullptr;
    int32_t best = 0;
    for (AISpatialRepresentation* volume : m_Volumes) {
        if (!IsKind(volume, kind))
            continue;
        const int32_t distance = volume->DistanceMeasure(point);
        // The strict comparison keeps the earlier volume on a tie. 'best' has no meaning until a
        // first volume has been taken.
        if (!nearest || distance < best) {
            nearest = dynamic_cast<AIVolume*>(volume);
            best = distance;
        }
    }
    return nearest;
}

// Trying the hint and its neighbours first saves the full walk when the point has moved little.
// 'searchAll' matters only with a hint: without one the whole list is always searched.
AIVolume* CAIVolumeMgr::FindVolumeNear(const LTVector& point, uint32_t flags, float tolerance, AIVolume* hint,
                                       bool searchAll) const
{
    const auto qualifies = [&](AISpatialRepresentation* volume) {
        return volume && volume->GetSearchable() != 0 && volume->IsEnabled() &&
               volume->ContainsWithFlags(point, flags, tolerance);
    };
    if (hint) {
        if (qualifies(hint))
            return hint;
        for (AIVolumeNeighbor& neighbor : hint->GetNeighbors())
            if (qualifies(neighbor.GetSpatialRepresentation()))
                return neighbor.GetVolume();
        if (!searchAll)
            return nullptr;
    }
    for (AISpatialRepresentation* volume : m_Volumes)
        if (qualifies(volume))
            return dynamic_cast<AIVolume*>(volume);
    return nullptr;
}

// Looks only in the records of 'from', so the direction matters. The pointer refers into that
// volume's record vector and becomes invalid when its neighbours are rebuilt.
AIVolumeNeighbor* CAIVolumeMgr::FindNeighborRecord(CGameObjectBase*, AIVolume* from, AIVolume* to) const
{
    if (!from)
        return nullptr;
    for (AIVolumeNeighbor& neighbor : from->GetNeighbors())
        if (neighbor.GetSpatialRepresentation() == to)
            return &neighbor;
    return nullptr;
}

void CAISpatialRepresentationMgr::FindNeighbors(AISpatialRepresentation* volume)
{
    FindNeighborsAmong(volume, m_Volumes);
}

// Picks touching volumes of the same kind, then replaces the volume's old records with new ones.
// Entries in 'others' must not be null.
void CAISpatialRepresentationMgr::FindNeighborsAmong(AISpatialRepresentation* volume,
                                                     const std::vector<AISpatialRepresentation*>& others)
{
    std::vector<AISpatialRepresentation*> candidates;
    for (AISpatialRepresentation* other : others) {
        if (other == volume || other->GetVolumeKind() != volume->GetVolumeKind() || !volume->IsTouching(other))
            continue;
        // The limit applies before the corner test below, so a candidate dropped there has still
        // used up one of the 16 places. The warning appears only when a 17th turns up.
        if (int(candidates.size()) == CAIVolumeMgr::kMaxNeighbors) {
            PrintWarning("Volume '%s' has exceeded the max (%d) number of neighboring volumes!!!!",
                         volume->GetName(), CAIVolumeMgr::kMaxNeighbors);
            break;
        }
        candidates.push_back(other);
    }
    std::vector<AIVolumeNeighbor>& records = volume->GetNeighbors();
    records.clear();
    for (AISpatialRepresentation* other : candidates) {
        const float xOverlap = std::min(volume->MaxX(), other->MaxX()) - std::max(volume->MinX(), other->MinX());
        const float zOverlap = std::min(volume->MaxZ(), other->MaxZ()) - std::max(volume->MinZ(), other->MinZ());
        // Two volumes sharing a 64 unit edge give 0 + 4096 and stay connected. An overlap of 0.5
        // by 0.4 gives 0.25 + 0.16 = 0.41 and is dropped.
        if (xOverlap * xOverlap + zOverlap * zOverlap < kMinOverlapSquared)
            continue;
        AIVolumeNeighbor record;
        if (record.Init(volume, other))
            records.push_back(std::move(record));
    }
}

// --- the region manager -------------------------------------------------------------

CAIRegionMgr::CAIRegionMgr()
{
    g_pAIRegionMgr = this;
}

CAIRegionMgr::~CAIRegionMgr()
{
    Term();
    if (g_pAIRegionMgr == this)
        g_pAIRegionMgr = nullptr;
}

// Starts from an empty, uninitialised state and sets the flag only if a region was found, so a
// world without regions leaves IsInitialised() false.
void CAIRegionMgr::Init()
{
    Term();
    if (!g_pLTServer)
        return;
    HCLASS regionClass = g_pLTServer->GetClass("AIRegion");
    if (!regionClass)
        return;
    std::vector<AIRegion*> found;
    // The server walks active and inactive objects separately, so two passes are needed to include
    // regions that are inactive at this moment. Each pass starts again from a null handle.
    for (bool active : {true, false}) {
        HOBJECT object = nullptr;
        while ((object = active ? g_pLTServer->GetNextObject(object) : g_pLTServer->GetNextInactiveObject(object))) {
            if (g_pLTServer->IsKindOf(g_pLTServer->GetObjectClass(object), regionClass) != LT_YES)
                continue;
            if (auto* region = dynamic_cast<AIRegion*>(g_pLTServer->HandleToObject(object)))
                found.push_back(region);
        }
    }
    if (found.empty())
        return;
    m_Regions = std::move(found);
    ConsolePrintf("Added %d regions", int(m_Regions.size()));
    m_bInitialised = 1;
}

void CAIRegionMgr::Term()
{
    m_Regions.clear();
    m_bInitialised = 0;
}
