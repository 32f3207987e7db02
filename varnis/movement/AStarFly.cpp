// The fly-path A*.
#include "AStarFly.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AIVolumeMgr.h"
#include "EngineInterfaces.h"
#include "iltphysics.h"
#include "iltserver.h"

namespace {

// Searches for a flyable route over a lattice of points turned to face the goal, testing each move
// with a segment cast against world geometry. FindPath pops the open node with the smallest f and
// stops when the goal is in plain sight or a flight volume is found at that point; otherwise it
// expands the neighbours. The end node's parent chain is the route, and AppendPath or
// AppendPathReversed turns it into points together with m_EndPoint. Visited nodes belong to
// m_Visited, so the route must be read out before Reset destroys them.
std::string NodeKey(int32_t x, int32_t y, int32_t z)
{
    // Three 32-bit numbers of at most 11 characters, two commas and the terminator need 36 bytes,
    // so the key is never cut short.
    char key[48];
    std::snprintf(key, sizeof(key), "%d,%d,%d", x, y, z);
    return key;
}

// Smallest f first.
bool Later(const AStarNode* a, const AStarNode* b)
{
    return a->f > b->f;
}

LTVector NodePoint(const AStarNode* node)
{
    return LTVector(float(node->x), float(node->y), float(node->z));
}

bool AcceptWorldGeometry(HOBJECT object, void*)
{
    // Without the physics interface every object is filtered out, so none blocks the segment.
    return g_pLTPhysics && g_pLTPhysics->TestObject(object) == LT_YES;
}

} // namespace

bool IsFlightSegmentClear(const LTVector& from, const LTVector& to)
{
    // With no server there is nothing to test against, and every segment counts as clear.
    if (!g_pLTServer)
        return true;
    IntersectQuery query;
    query.m_From = from;
    query.m_To = to;
    query.m_Flags = INTERSECT_OBJECTS | IGNORE_NONSOLID;
    query.m_FilterFn = &AcceptWorldGeometry;
    IntersectInfo info;
    return !g_pLTServer->IntersectSegment(query, &info);
}

// --- the lattice search -------------------------------------------------------------

CBaseAStar::~CBaseAStar() = default;

// Differences are cut to whole units, so a goal less than one unit off along x or z counts as
// aligned. That case uses the plain x and z axes, which also keeps dz = 0 out of the division
// below.
void CBaseAStar::SetDirection(const LTVector& start, const LTVector& goal)
{
    const int32_t dx = int32_t(goal.x - start.x);
    const int32_t dz = int32_t(goal.z - start.z);
    if (dx == 0 || dz == 0) {
        m_Forward[0] = m_nStep;
        m_Forward[1] = 0;
        m_Sideways[0] = 0;
        m_Sideways[1] = m_nStep;
        return;
    }
    SetAxes(std::atan(double(dx) / double(dz)), dx, dz);
}

// Takes the sizes from the angle and the signs from the quadrant, so that forward points towards
// the goal and sideways stands at a right angle to it. With a step of 100, dx = 30 and dz = 40,
// forward is about (60, 80) and sideways about (-80, 60). Both differences must be non-zero.
void CBaseAStar::SetAxes(double angle, int32_t dx, int32_t dz)
{
    const int32_t s = std::abs(int32_t(double(m_nStep) * std::sin(angle)));
    const int32_t c = std::abs(int32_t(double(m_nStep) * std::cos(angle)));
    int32_t u[2], v[2];
    if (dz > 0 && dx > 0) {
        u[0] = s, u[1] = c, v[0] = -c, v[1] = s;
    } else if (dz > 0) {
        u[0] = -s, u[1] = c, v[0] = -c, v[1] = -s;
    } else if (dx > 0) {
        u[0] = s, u[1] = -c, v[0] = c, v[1] = s;
    } else {
        u[0] = -s, u[1] = -c, v[0] = c, v[1] = -s;
    }
    m_Forward[0] = u[0], m_Forward[1] = u[1];
    m_Sideways[0] = v[0], m_Sideways[1] = v[1];
}

void CBaseAStar::Reset()
{
    m_Open.clear();
    m_Visited.clear();
}

void CBaseAStar::AppendPathReversed(AStarNode* node, std::vector<LTVector>& points)
{
    for (AStarNode* at = node; at; at = at->parent)
        points.push_back(NodePoint(at));
}

// Puts the route, start first, in front of whatever 'points' already holds. The qualified call
// selects the base walk, which adds no end point.
void CBaseAStar::AppendPath(AStarNode* node, std::vector<LTVector>& points)
{
    std::vector<LTVector> route;
    CBaseAStar::AppendPathReversed(node, route);
    points.insert(points.begin(), route.rbegin(), route.rend());
}

// Stores a copy. An existing node with the same coordinates is destroyed, so pointers to it would
// dangle; GetOrCreateNode looks first for that reason.
void CBaseAStar::AddNode(const AStarNode& node)
{
    m_Visited[NodeKey(node.x, node.y, node.z)] = std::make_unique<AStarNode>(node);
}

void CBaseAStar::OpenNode(AStarNode* node)
{
    node->state = 1;
    m_Open.push_back(node);
    std::push_heap(m_Open.begin(), m_Open.end(), Later);
}

void CBaseAStar::SetParent(AStarNode* node, AStarNode* parent, int32_t f, int32_t g)
{
    // A node that was its own parent would make the walk along the chain endless.
    if (node == parent)
        return;
    node->g = g;
    node->f = f;
    node->parent = parent;
    OpenNode(node);
}

AStarNode* CBaseAStar::FindNode(int32_t x, int32_t y, int32_t z)
{
    const auto found = m_Visited.find(NodeKey(x, y, z));
    return found == m_Visited.end() ? nullptr : found->second.get();
}

AStarNode* CBaseAStar::GetOrCreateNode(int32_t x, int32_t y, int32_t z)
{
    if (AStarNode* node = FindNode(x, y, z))
        return node;
    AStarNode node;
    node.x = x, node.y = y, node.z = z;
    AddNode(node);
    return FindNode(x, y, z);
}

// The open list must not be empty; FindPath checks that before each call.
AStarNode* CBaseAStar::PopOpen()
{
    std::pop_heap(m_Open.begin(), m_Open.end(), Later);
    AStarNode* node = m_Open.back();
    m_Open.pop_back();
    return node;
}

// --- the flight search ----------------------------------------------------------------

int32_t AStarFly::Estimate(const LTVector& point, const LTVector& goal)
{
    const int64_t dx = std::abs(int64_t(point.x - goal.x));
    const int64_t dz = std::abs(int64_t(point.z - goal.z));
    const int64_t dy = std::abs(int64_t(point.y - goal.y));
    return int32_t(std::sqrt(double(dx * dx + dz * dz)) / double(m_nStep)) + int32_t(dy / kHeightUnit);
}

// g measures the move between the two points in steps: with a step of 100, going 100 along x and
// 100 up costs 1 + 1 = 2. f adds the estimate from 'to' to the goal.
void AStarFly::ComputeCost(const LTVector& from, const LTVector& to, int32_t& g, int32_t& f, const LTVector& goal)
{
    const int64_t dx = int64_t(from.x - to.x);
    const int64_t dz = int64_t(from.z - to.z);
    const int64_t dy = int64_t(from.y - to.y);
    g = int32_t(std::sqrt(double(dx * dx + dz * dz)) / double(m_nStep) + double(std::abs(dy / m_nStep)));
    f = Estimate(to, goal) + g;
}

bool AStarFly::CanSeeGoal(const LTVector& point, const LTVector& goal)
{
    return IsFlightSegmentClear(point, goal);
}

bool AStarFly::CanMove(const LTVector& from, const LTVector& to)
{
    return IsFlightSegmentClear(from, to);
}

// State 0 is a new node, 1 an open one and 2 a finished one. New nodes are opened, open ones are
// taken over only by a smaller g, and finished ones are left alone.
void AStarFly::ProcessNeighbor(const LTVector& candidate, const LTVector& from, AStarNode* parent,
                               const LTVector& goal)
{
    AStarNode* node = GetOrCreateNode(int32_t(candidate.x), int32_t(candidate.y), int32_t(candidate.z));
    int32_t g = 0, f = 0;
    ComputeCost(from, candidate, g, f, goal);
    if (node->state == 1) {
        if (node->g > g)
            SetParent(node, parent, f, g);
    } else if (node->state == 0) {
        SetParent(node, parent, f, g);
    }
}

// Null means that the open list ran dry or the node limit was passed. A returned node can also
// mean that a flight volume was found, so m_bGoalReached must be checked. Old nodes are not
// cleared here; that is Reset's job.
AStarNode* AStarFly::FindPath(const LTVector& start, const LTVector& goal)
{
    m_Start = AStarNode();
    m_bGoalReached = 0;
    SetDirection(start, goal);
    m_Start.x = int32_t(start.x), m_Start.y = int32_t(start.y), m_Start.z = int32_t(start.z);
    m_Start.f = Estimate(NodePoint(&m_Start), goal);
    AddNode(m_Start);
    // The open list gets the m_Start member, while m_Visited holds a separate copy. Chains end at
    // this member, so the next search overwrites the start of an earlier route.
    OpenNode(&m_Start);

    static constexpr int kOffsets[9][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}, {0, -1},
                                           {0, 1},   {-1, 0}, {1, 0},  {0, 0}};
    while (!IsOpenEmpty()) {
        AStarNode* node = PopOpen();
        const LTVector point = NodePoint(node);
        if (CanSeeGoal(point, goal)) {
            m_bGoalReached = 1;
            m_EndPoint = goal;
            return node;
        }
        if (g_pAIVolumeMgr) {
            // The box test comes first; the x/z test then accepts a volume above or below the
            // point. The route ends at the volume's centre height, straight up or down from the
            // node.
            AIVolume* volume = g_pAIVolumeMgr->FindContainingVolume(point, 512);
            if (!volume)
                volume = g_pAIVolumeMgr->FindVolumeInPlane(point, 512);
            if (volume) {
                m_bGoalReached = 0;
                m_EndPoint = LTVector(point.x, volume->GetCentre().y, point.z);
                return node;
            }
        }
        if (m_Visited.size() > kMaxNodes)
            return nullptr;
        for (const auto& offset : kOffsets) {
            // Nine offsets in three layers, less the node's own place, make 26 neighbours.
            for (int layer : {1, 0, -1}) {
                if (offset[0] == 0 && offset[1] == 0 && layer == 0)
                    continue;
                const LTVector candidate(
                    float(node->x + offset[0] * m_Forward[0] + offset[1] * m_Sideways[0]),
                    float(node->y + layer * m_nStep),
                    float(node->z + offset[0] * m_Forward[1] + offset[1] * m_Sideways[1]));
                // The segment is tested before a node is created, so blocked moves do not count
                // towards the node limit.
                if (CanMove(point, candidate))
                    ProcessNeighbor(candidate, point, node, goal);
            }
        }
        node->state = 2;
    }
    return nullptr;
}

// The end point goes to the very front, while the nodes are appended from the last back to the
// start.
void AStarFly::AppendPathReversed(AStarNode* node, std::vector<LTVector>& points)
{
    points.insert(points.begin(), m_EndPoint);
    CBaseAStar::AppendPathReversed(node, points);
}

void AStarFly::AppendPath(AStarNode* node, std::vector<LTVector>& points)
{
    CBaseAStar::AppendPath(node, points);
    points.push_back(m_EndPoint);
}
