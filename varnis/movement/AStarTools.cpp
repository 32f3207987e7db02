// The grid path finder.
#include "AStarTools.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "ConsoleLog.h"
#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "GameObjectBase.h"
#include "MapFiles.h"
#include "ServerObjectMgr.h"
#include "ServerUtilities.h"

namespace {

// The state word above the walk value: the search's marks, then the number
// of the search that set them, so that a new search need not reset every
// cell: a cell marked by an older search reads as not yet seen.
constexpr uint32_t kOpen = 0x100;
constexpr uint32_t kClosed = 0x200;
constexpr uint32_t kMarkMask = 0x3FF;
constexpr uint32_t kGenerationShift = 10;
constexpr uint32_t kGenerationLimit = 1u << (32 - kGenerationShift);

// The square searched around a blocked point: 6 cells each way.
constexpr int kNearRadius = 6;
constexpr int kNearSide = 2 * kNearRadius + 1;
// Cells passed before a corner is taken whatever the line of sight says.
constexpr int kMaxPassed = 10;
// The segment tests towards a candidate cell: world geometry only.
constexpr uint32_t kRayQueryFlags = 4;

CAStarTools* g_pAStarTools = nullptr;

// The cost multiplier of a walk value: red 240-255 costs 1, 224-239 costs 2,
// ... 16-31 costs 15, and anything darker 255.
uint32_t CostMultiplier(uint32_t walk)
{
    return walk < 16 ? 255u : 16u - walk / 16u;
}

uint32_t AddCost(uint32_t a, uint32_t b)
{
    const uint64_t sum = uint64_t(a) + b;
    return sum > UINT32_MAX ? UINT32_MAX : uint32_t(sum);
}

// Open-list order: the smaller total first, the earlier entry among equals;
// the key holds the total above the entry's number. (std::push_heap keeps
// the largest on top, so the order is reversed.)
struct LaterEntry {
    template <class E>
    bool operator()(const E& a, const E& b) const
    {
        return a.nKey > b.nKey;
    }
};

uint64_t OpenKey(uint32_t cost, uint32_t estimate, uint32_t order)
{
    return (uint64_t(AddCost(cost, estimate)) << 32) | order;
}

} // namespace

CAStarTools& CAStarTools::GetInstance()
{
    if (!g_pAStarTools)
        g_pAStarTools = new CAStarTools();
    return *g_pAStarTools;
}

void CAStarTools::DestroyInstance()
{
    delete g_pAStarTools;
    g_pAStarTools = nullptr;
}

CAStarTools::CAStarTools()
{
    FreeImage_Initialise(FALSE);
    // One approach point each at most: a search adds them without allocating.
    m_StartApproach.reserve(1);
    m_EndApproach.reserve(1);
}

CAStarTools::~CAStarTools()
{
    FreeImage_DeInitialise();
}

// ---- loading -----------------------------------------------------------------------------

bool CAStarTools::SetMap(const MapData& map)
{
    const std::string name = GetWalkMapName(BoundedText(map.szPath, sizeof(map.szPath)));
    if (m_bLoaded && !name.empty() && name == m_MapName)
        return true;

    m_Grid.Destroy();
    m_nWidth = 0;
    m_nHeight = 0;
    m_Adjustments.clear();
    m_ResultPath.clear();
    m_MapName.clear();
    m_bLoaded = 0;
    // A path without a folder names no map: there is nothing to load.
    if (name.empty())
        return false;

    if (!LoadMonoBitmap("Maps\\" + name + "_mono.bmp"))
        return false;
    LoadAdjustFile("..\\Maps\\" + name + "_mono.adj");
    m_MapName = name;
    m_nGeneration = 0;
    m_bLoaded = 1;
    return true;
}

bool CAStarTools::LoadMonoBitmap(const std::string& file)
{
    CFileBlock block;
    const EFileRead read = ReadEngineFile(file.c_str(), block);
    if (read == EFileRead::kCannotOpen) {
        ConsolePrintf("Error CAStarTools, Load Mono Bitmap Failed %s", file.c_str());
        return false;
    }
    if (read != EFileRead::kRead)
        return false;

    FIMEMORY* memory = FreeImage_OpenMemory(block.Data(), DWORD(block.Size()));
    if (!memory)
        return false;
    FIBITMAP* image = FreeImage_LoadFromMemory(FIF_BMP, memory, 0);
    FreeImage_CloseMemory(memory);
    if (!image)
        return false;
    const unsigned width = FreeImage_GetWidth(image);
    const unsigned height = FreeImage_GetHeight(image);
    if (FreeImage_GetBPP(image) != 4 || width > unsigned(INT32_MAX) || height > unsigned(INT32_MAX) ||
        !m_Grid.Create(int32_t(width), int32_t(height))) {
        FreeImage_Unload(image);
        return false;
    }

    // Row 0 is the image's first scan line as stored: its bottom line.
    const RGBQUAD* palette = FreeImage_GetPalette(image);
    const unsigned colours = palette ? FreeImage_GetColorsUsed(image) : 0;
    WalkCell* cells = m_Grid.GetCells();
    for (unsigned row = 0; row < height; ++row) {
        const BYTE* line = FreeImage_GetScanLine(image, int(row));
        WalkCell* cell = cells + size_t(row) * width;
        for (unsigned col = 0; col < width; ++col) {
            const unsigned entry = (col & 1) ? line[col >> 1] & 0x0F : line[col >> 1] >> 4;
            if (entry < colours)
                cell[col].nState |= palette[entry].rgbRed;
        }
    }
    FreeImage_Unload(image);
    m_nWidth = int32_t(width);
    m_nHeight = int32_t(height);
    return true;
}

bool CAStarTools::LoadAdjustFile(const std::string& file)
{
    m_Adjustments.clear();
    CFileBlock block;
    if (ReadEngineFile(file.c_str(), block) != EFileRead::kRead)
        return false;
    // {i32 count; count x {i32 cell index, f32 x, f32 z}}, the count bounded
    // by what the file holds.
    const uint8_t* data = block.Data();
    const size_t size = block.Size();
    const int32_t count = size >= 4 ? int32_t(LoadFileU32(data)) : 0;
    const size_t records = count > 0 ? std::min(size_t(count), (size - 4) / 12) : 0;
    m_Adjustments.reserve(records);
    for (size_t i = 0; i < records; ++i) {
        const uint8_t* record = data + 4 + 12 * i;
        m_Adjustments.push_back({int32_t(LoadFileU32(record)), LoadFileF32(record + 4), LoadFileF32(record + 8)});
    }
    // The first record for a cell wins.
    std::stable_sort(m_Adjustments.begin(), m_Adjustments.end(),
                     [](const Adjustment& a, const Adjustment& b) { return a.iIndex < b.iIndex; });
    m_Adjustments.erase(std::unique(m_Adjustments.begin(), m_Adjustments.end(),
                                    [](const Adjustment& a, const Adjustment& b) { return a.iIndex == b.iIndex; }),
                        m_Adjustments.end());
    return true;
}

const CAStarTools::Adjustment* CAStarTools::FindAdjustment(int32_t index) const
{
    auto it = std::lower_bound(m_Adjustments.begin(), m_Adjustments.end(), index,
                               [](const Adjustment& a, int32_t i) { return a.iIndex < i; });
    return it != m_Adjustments.end() && it->iIndex == index ? &*it : nullptr;
}

// ---- questions about cells ---------------------------------------------------------------

uint32_t CAStarTools::IsWalkable(int32_t col, int32_t row) const
{
    if (!m_Grid.Contains(col, row))
        return 0;
    const uint32_t state = m_Grid.GetCells()[size_t(col) + size_t(row) * size_t(m_nWidth)].nState;
    return (state >> kGenerationShift) == m_nGeneration ? state & kMarkMask : state & CWalkGrid::kWalkMask;
}

int32_t CAStarTools::HasLineOfSight(int32_t col0, int32_t row0, int32_t col1, int32_t row1) const
{
    // Walk the longer axis from its smaller end, one cell at a time.
    int64_t c0 = col0, r0 = row0, c1 = col1, r1 = row1;
    const bool alongCols = std::llabs(c1 - c0) >= std::llabs(r1 - r0);
    if (alongCols ? c0 > c1 : r0 > r1) {
        std::swap(c0, c1);
        std::swap(r0, r1);
    }
    int64_t major = alongCols ? c0 : r0;
    int64_t minor = alongCols ? r0 : c0;
    const int64_t length = alongCols ? c1 - c0 : r1 - r0;
    const int64_t minorDelta = alongCols ? r1 - r0 : c1 - c0;
    const int64_t minorStep = minorDelta < 0 ? -1 : 1;
    const int64_t minorLength = std::llabs(minorDelta);

    int64_t col = alongCols ? major : minor;
    int64_t row = alongCols ? minor : major;
    if (IsBlocked(col, row))
        return 1;
    int64_t error = 2 * minorLength - length;
    for (int64_t i = 0; i < length; ++i) {
        const int64_t prevCol = col, prevRow = row;
        ++major;
        if (error > 0) {
            minor += minorStep;
            error -= 2 * length;
        }
        error += 2 * minorLength;
        col = alongCols ? major : minor;
        row = alongCols ? minor : major;
        // A step may not slip past a blocked corner either.
        if (IsBlocked(col, row) || (col != prevCol && IsBlocked(col, prevRow)) ||
            (row != prevRow && IsBlocked(prevCol, row)))
            return 1;
    }
    return 0;
}

bool CAStarTools::FindNearestWalkable(const LTVector& point, bool testRays, int32_t& col, int32_t& row,
                                      LTVector& at) const
{
    CGameObjectBase* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayer() : nullptr;
    if (!player)
        return false;
    LTVector dims;
    player->GetDims(dims);
    const float upper = point.y + dims.y - 16.0f;
    const float lower = point.y - dims.y + 16.0f;

    // The walkable cells of the square around the point, nearest first,
    // in the square's order among equals.
    struct Candidate {
        int32_t iWeight;
        int32_t iCol;
        int32_t iRow;
    };
    Candidate candidates[kNearSide * kNearSide];
    int count = 0;
    const int64_t centreCol = WorldToCell(point.x);
    const int64_t centreRow = WorldToCell(point.z);
    for (int dr = -kNearRadius; dr <= kNearRadius; ++dr) {
        for (int dc = -kNearRadius; dc <= kNearRadius; ++dc) {
            if (m_Grid.GetWalkValue(centreCol + dc, centreRow + dr) == 0)
                continue;
            const int adc = std::abs(dc), adr = std::abs(dr);
            const Candidate candidate{(adc + adr) * 10 - std::min(adc, adr) * 6, int32_t(centreCol + dc),
                                      int32_t(centreRow + dr)};
            int at = count++;
            for (; at > 0 && candidates[at - 1].iWeight > candidate.iWeight; --at)
                candidates[at] = candidates[at - 1];
            candidates[at] = candidate;
        }
    }

    for (int i = 0; i < count; ++i) {
        const float x = CellCentre(candidates[i].iCol);
        const float z = CellCentre(candidates[i].iRow);
        if (testRays && (CastSegment(LTVector(point.x, upper, point.z), LTVector(x, upper, z), nullptr,
                                     kRayQueryFlags, nullptr, nullptr) ||
                         CastSegment(point, LTVector(x, point.y, z), nullptr, kRayQueryFlags, nullptr, nullptr) ||
                         CastSegment(LTVector(point.x, lower, point.z), LTVector(x, lower, z), nullptr,
                                     kRayQueryFlags, nullptr, nullptr)))
            continue;
        col = candidates[i].iCol;
        row = candidates[i].iRow;
        at = LTVector(x, lower, z);
        return true;
    }
    return false;
}

// ---- the search --------------------------------------------------------------------------

bool CAStarTools::FindPath(const LTVector& from, const LTVector& to, int32_t& code)
{
    code = kCodeFound;
    if (!m_bLoaded || !m_Grid.IsReady()) {
        code = kCodeNoPath;
        return false;
    }
    int32_t col0 = WorldToCell(from.x), row0 = WorldToCell(from.z);
    int32_t col1 = WorldToCell(to.x), row1 = WorldToCell(to.z);
    if (col0 == col1 && row0 == row1)
        return false;

    m_ResultPath.clear();
    m_StartApproach.clear();
    m_EndApproach.clear();
    LTVector at;
    if (IsBlocked(col0, row0)) {
        code = kCodeStartMoved;
        if (!FindNearestWalkable(from, true, col0, row0, at)) {
            code = kCodeNoPath;
            return false;
        }
        m_StartApproach.push_back(at);
    }
    if (IsBlocked(col1, row1)) {
        code = kCodeEndMoved;
        if (!FindNearestWalkable(to, false, col1, row1, at)) {
            code = kCodeNoPath;
            return false;
        }
        m_EndApproach.push_back(at);
    }
    if (!SearchGrid(col0, row0, col1, row1)) {
        code = kCodeNoPath;
        return false;
    }
    BuildResultPath();
    return true;
}

void CAStarTools::BeginSearch()
{
    if (++m_nGeneration >= kGenerationLimit) {
        WalkCell* cells = m_Grid.GetCells();
        for (int32_t i = 0; i < m_Grid.GetCellCount(); ++i)
            cells[i].nState &= CWalkGrid::kWalkMask;
        m_nGeneration = 1;
    }
    m_nOrder = 0;
    m_nExpanded = 0;
    m_OpenList.clear();
    m_Path.clear();
}

uint32_t CAStarTools::Heuristic(int32_t col, int32_t row) const
{
    const int32_t dx = std::abs(col - m_iEndCol);
    const int32_t dz = std::abs(row - m_iEndRow);
    return uint32_t((dx + dz) * 10 - std::min(dx, dz) * 6);
}

bool CAStarTools::SearchGrid(int32_t col0, int32_t row0, int32_t col1, int32_t row1)
{
    if (!m_Grid.Contains(col0, row0) || !m_Grid.Contains(col1, row1))
        return false;
    BeginSearch();
    const int32_t width = m_nWidth;
    const uint32_t stamp = m_nGeneration << kGenerationShift;
    WalkCell* cells = m_Grid.GetCells();
    // A cell as this search sees it: one marked by an older search is new.
    auto visit = [&](int32_t index) -> WalkCell& {
        WalkCell& cell = cells[index];
        if ((cell.nState & ~kMarkMask) != stamp) {
            cell.nCost = 0;
            cell.nEstimate = 0;
            cell.iParent = -1;
            cell.nState = (cell.nState & CWalkGrid::kWalkMask) | stamp;
        }
        return cell;
    };

    m_iStartIndex = col0 + row0 * width;
    m_iEndIndex = col1 + row1 * width;
    m_iEndCol = col1;
    m_iEndRow = row1;
    WalkCell& start = visit(m_iStartIndex);
    WalkCell& end = visit(m_iEndIndex);
    if ((start.nState & CWalkGrid::kWalkMask) == 0 || (end.nState & CWalkGrid::kWalkMask) == 0)
        return false;
    start.nEstimate = Heuristic(col0, row0);
    start.nState |= kOpen;
    if (m_iStartIndex == m_iEndIndex) {
        m_Path.push_back({m_iStartIndex, col0, row0});
        return true;
    }
    m_OpenList.push_back({OpenKey(0, 0, m_nOrder++), m_iStartIndex});

    const WalkStep* steps = m_Grid.GetSteps();
    while (!m_OpenList.empty()) {
        std::pop_heap(m_OpenList.begin(), m_OpenList.end(), LaterEntry());
        const int32_t current = m_OpenList.back().iIndex;
        m_OpenList.pop_back();
        WalkCell& here = cells[current];
        here.nState = (here.nState & ~kOpen) | kClosed;
        ++m_nExpanded;
        const int32_t col = current % width;
        const int32_t row = current / width;
        for (int k = 0; k < CWalkGrid::kStepCount; ++k) {
            const WalkStep& step = steps[k];
            // Cells outside the map are blocked; a diagonal step whose
            // target is inside passes two cells that are inside too.
            const int32_t nextCol = col + step.iCol;
            const int32_t nextRow = row + step.iRow;
            if (!m_Grid.Contains(nextCol, nextRow))
                continue;
            const int32_t next = current + step.iOffset;
            const uint32_t walk = cells[next].nState & CWalkGrid::kWalkMask;
            if (walk == 0 || (cells[current + step.iCheck1].nState & CWalkGrid::kWalkMask) == 0 ||
                (cells[current + step.iCheck2].nState & CWalkGrid::kWalkMask) == 0)
                continue;
            if (next == m_iEndIndex) {
                cells[next].iParent = current;
                CollectPath();
                return true;
            }
            WalkCell& cell = visit(next);
            const uint32_t cost = AddCost(here.nCost, CostMultiplier(walk) * uint32_t(step.iCost));
            if (cell.nState & kOpen) {
                // A cheaper way in; the open-list entry keeps its total.
                if (cost < cell.nCost) {
                    cell.iParent = current;
                    cell.nCost = cost;
                }
            } else if (!(cell.nState & kClosed)) {
                cell.nCost = cost;
                cell.nEstimate = Heuristic(nextCol, nextRow);
                cell.iParent = current;
                cell.nState |= kOpen;
                m_OpenList.push_back({OpenKey(cost, cell.nEstimate, m_nOrder++), next});
                std::push_heap(m_OpenList.begin(), m_OpenList.end(), LaterEntry());
            }
        }
    }
    return false;
}

void CAStarTools::CollectPath()
{
    const WalkCell* cells = m_Grid.GetCells();
    int32_t index = m_iEndIndex;
    // Parents are set only from closed cells, which keep theirs, so the chain
    // ends at the start; the bound only guards that.
    for (int32_t steps = 0; index >= 0 && steps < m_Grid.GetCellCount(); ++steps) {
        m_Path.push_back({index, index % m_nWidth, index / m_nWidth});
        if (index == m_iStartIndex)
            break;
        index = cells[index].iParent;
    }
    std::reverse(m_Path.begin(), m_Path.end());
}

LTVector CAStarTools::CellPoint(const PathCell& cell) const
{
    LTVector point(CellCentre(cell.iCol), 0.0f, CellCentre(cell.iRow));
    if (const Adjustment* adjustment = FindAdjustment(cell.iIndex)) {
        point.x += adjustment->fX;
        point.z += adjustment->fZ;
    }
    return point;
}

void CAStarTools::BuildResultPath()
{
    // Corners are picked walking back from the end: a cell with an
    // adjustment always; otherwise, once the anchor (the last corner) cannot
    // see a cell, or ten cells have gone by, the cell seen just before it.
    const int32_t last = int32_t(m_Path.size()) - 1;
    m_Picks.clear();
    if (last < 0)
        return;
    m_Picks.push_back(last);
    int32_t anchor = last;
    int passed = 0;
    for (int32_t i = last - 1; i >= 0; --i) {
        const PathCell& cell = m_Path[size_t(i)];
        if (FindAdjustment(cell.iIndex)) {
            m_Picks.push_back(i);
            anchor = i;
            passed = 0;
            continue;
        }
        const PathCell& from = m_Path[size_t(anchor)];
        if (passed >= kMaxPassed || HasLineOfSight(from.iCol, from.iRow, cell.iCol, cell.iRow) != 0) {
            // Neighbours on the path always see each other, so the cell
            // before is never the anchor itself.
            if (i + 1 != anchor) {
                m_Picks.push_back(i + 1);
                anchor = i + 1;
            }
            passed = 1;
        } else {
            ++passed;
        }
    }
    if (m_Picks.back() != 0)
        m_Picks.push_back(0);

    m_ResultPath.insert(m_ResultPath.end(), m_StartApproach.begin(), m_StartApproach.end());
    for (auto it = m_Picks.rbegin(); it != m_Picks.rend(); ++it)
        m_ResultPath.push_back(CellPoint(m_Path[size_t(*it)]));
    m_ResultPath.insert(m_ResultPath.end(), m_EndApproach.begin(), m_EndApproach.end());
}
