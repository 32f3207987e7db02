// The navigation-mesh tester's parameters and clicked points.
#include "NavMeshTester.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The keys in the order that decides a line naming two.
constexpr const char* kKeys[] = {"CellSize",        "CellHeight",     "AgentHeight",      "AgentRadius",
                                 "AgentMaxClimb",   "AgentMaxSlope",  "RegionMinSize",    "RegionMergeSize",
                                 "RdgeMaxLen",      "edgeMaxError",   "VertsPerPoly",     "DetailSampleDist",
                                 "DetailSampleMaxError"};
constexpr size_t kLineLimit = 63;

// Maps an index into kKeys to its member, so both lists must keep the same order: key 2 is
// AgentHeight and gives fAgentHeight. The index is not checked and must stay below the number of
// keys.
float* Field(NavMeshBuildParams& params, size_t key)
{
    float* fields[] = {&params.fCellSize,        &params.fCellHeight,      &params.fAgentHeight,
                       &params.fAgentRadius,     &params.fAgentMaxClimb,   &params.fAgentMaxSlope,
                       &params.fRegionMinSize,   &params.fRegionMergeSize, &params.fEdgeMaxLen,
                       &params.fEdgeMaxError,    &params.fVertsPerPoly,    &params.fDetailSampleDist,
                       &params.fDetailSampleMaxError};
    return fields[key];
}

// Holds the one instance that GetInstance and DestroyInstance share.
std::unique_ptr<NavMeshTester>& Slot()
{
    static std::unique_ptr<NavMeshTester> tester;
    return tester;
}

} // namespace

NavMeshBuildParams ReadNavMeshParams(std::istream& in)
{
    NavMeshBuildParams params;
    std::string line;
    while (std::getline(in, line)) {
        // The file is opened in binary mode, so a CRLF ending leaves its '\r' here. Dropping it
        // before the length check keeps it out of the 63 characters.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() > kLineLimit)
            continue;
        const size_t first = line.find('"');
        if (first == std::string::npos)
            continue;
        const size_t last = line.rfind('"');
        // For CellSize="0.3" the quotes are at 9 and 13, so three characters from 10 are taken:
        // 0.3. With a single quote the rest of the line is the value.
        const std::string value =
            last == first ? line.substr(first + 1) : line.substr(first + 1, last - first - 1);
        for (size_t key = 0; key < std::size(kKeys); ++key) {
            // The key may stand anywhere in the line, in matching case. A later line for the same
            // key overwrites the earlier value, and text that atof cannot read gives 0.
            if (line.find(kKeys[key]) != std::string::npos) {
                *Field(params, key) = float(std::atof(value.c_str()));
                break;
            }
        }
    }
    return params;
}

NavMeshTester::NavMeshTester()
{
    // Without the file every parameter keeps its default of 0.
    std::ifstream file(kParamFile, std::ios::binary);
    if (file)
        m_Params = ReadNavMeshParams(file);
}

NavMeshTester* NavMeshTester::GetInstance()
{
    std::unique_ptr<NavMeshTester>& slot = Slot();
    if (!slot)
        slot.reset(new NavMeshTester());
    return slot.get();
}

// Pointers from GetInstance dangle after this. The next GetInstance makes a new tester, which
// reads the file again and has no points set.
void NavMeshTester::DestroyInstance()
{
    Slot().reset();
}

void NavMeshTester::SetPathPoint(const LTVector& point)
{
    if (m_bPlaceStart) {
        m_Start = point;
        m_bStartSet = true;
    } else {
        m_End = point;
        m_bEndSet = true;
    }
    Recalculate();
}

void NavMeshTester::SetQueryPointA(const LTVector& point)
{
    m_QueryA = point;
    m_bQueryASet = true;
    Recalculate();
}

void NavMeshTester::SetQueryPointB(const LTVector& point)
{
    m_QueryB = point;
    m_bQueryBSet = true;
    Recalculate();
}

void NavMeshLeftClick(const LTVector& point)
{
    NavMeshTester* tester = NavMeshTester::GetInstance();
    if (tester->IsQueryMode())
        tester->SetQueryPointA(point);
    else
        tester->SetPathPoint(point);
}

// Outside query mode the point is ignored, though a first click still creates the tester.
void NavMeshRightClick(const LTVector& point)
{
    NavMeshTester* tester = NavMeshTester::GetInstance();
    if (tester->IsQueryMode())
        tester->SetQueryPointB(point);
}
