// The fly-path manager: joining the legs and reshaping the flight line.
#include "AutoFlyPathMgr.h"

#include <algorithm>
#include <cmath>

#include "AIPathPlanner.h"
#include "AIVolumeMgr.h"
#include "ClientNotify.h"
#include "EngineInterfaces.h"
#include "GameObjectBase.h"
#include "LiteObjectMgr.h"
#include "MoveBase.h"
#include "ServerObjectMgr.h"
#include "iltserver.h"

namespace {

// Builds a flight line from m_Start to m_Destination and leaves it in m_Result. Init has to run
// first, since a search needs both m_pSearch and the current planner. FindPathBetween collects a
// start leg from the A* search, a leg through the AI volumes from the planner and, for a
// destination outside the volumes, a last leg searched backwards from it.
// CAutoFlyPathMgr::FindPath then has SmoothPath rewrite the joined points in place. GetInstance
// shares one manager, so a new search replaces the previous result.
constexpr uint32_t kMessageDebugLine = 260;
constexpr uint32_t kMessageDebugLineRemove = 261;
// The final descent is eased when its horizontal run is at most this many
// times its drop.
constexpr float kEaseRatio = 2.0f;
constexpr float kMinCorner = 20.0f;
constexpr int kCornerPoints = 20;

float Distance(const LTVector& a, const LTVector& b)
{
    return Move::Length(Move::Sub(a, b));
}

// The length is not clamped to the distance, so a larger one would land beyond 'to'; RoundCorners
// keeps within it.
LTVector Towards(const LTVector& from, const LTVector& to, float length)
{
    const float d = Distance(from, to);
    return d > 0.0f ? LTVector(from.x + (to.x - from.x) * length / d, from.y + (to.y - from.y) * length / d,
                               from.z + (to.z - from.z) * length / d)
                    : from;
}

} // namespace

CBaseAutoPathMgr::~CBaseAutoPathMgr() = default;

bool CBaseAutoPathMgr::IsDebugOn()
{
    return IsFlyPathDebugOn();
}

void CBaseAutoPathMgr::DrawVolumes(uint32_t colour, uint32_t kind)
{
    CLiteObjectMgr* manager = GetLiteObjectMgr();
    if (!manager)
        return;
    const int32_t count = int32_t(manager->GetActiveCount() + manager->GetInactiveCount());
    for (int32_t i = 0; i < count; ++i) {
        auto* volume = dynamic_cast<AIVolume*>(manager->GetBySerial(i));
        if (volume && volume->GetVolumeKind() == kind)
            volume->DrawDebugBox(colour);
    }
}

void CBaseAutoPathMgr::ClearDebugPath()
{
    // n points own the ids kFirstDebugLine + 1 to + n - 1, as in DrawPath. The count comes from
    // the old m_Result, so FindPathBetween has to call this before clearing it.
    for (size_t i = 1; i < m_Result.size(); ++i)
        CClientMessage(kMessageDebugLineRemove).U32(kFirstDebugLine + uint32_t(i)).Send(MESSAGE_GUARANTEED);
}

void CBaseAutoPathMgr::Init()
{
    // A planner of an earlier module run is gone: the current one counts.
    if (m_pPlanner != g_pAIPathPlanner)
        m_pPlanner = g_pAIPathPlanner;
}

bool CBaseAutoPathMgr::FindPath(CGameObjectBase* object, uint32_t kind)
{
    return FindPathBetween(m_Start, m_Destination, object, kind);
}

void CBaseAutoPathMgr::SearchFromStart(const LTVector& start, const LTVector& destination, std::vector<LTVector>& leg,
                                       bool& direct, uint32_t kind)
{
    // Under open sky and within range the search aims at the destination itself, otherwise at the
    // centre of the nearest volume. With no volume the leg stays empty, which the caller takes as
    // failure.
    direct = CanFlyDirect(start, destination);
    AStarNode* node = nullptr;
    if (direct) {
        node = m_pSearch->FindPath(start, destination);
    } else if (AIVolume* volume = g_pAIVolumeMgr ? g_pAIVolumeMgr->FindNearestVolume(start, kind) : nullptr) {
        node = m_pSearch->FindPath(start, volume->GetCentre());
    }
    if (node)
        m_pSearch->AppendPath(node, leg);
    m_pSearch->Reset();
}

bool CBaseAutoPathMgr::SearchToVolume(const LTVector& destination, std::vector<LTVector>& leg, uint32_t kind)
{
    AIVolume* volume = g_pAIVolumeMgr ? g_pAIVolumeMgr->FindNearestVolume(destination, kind) : nullptr;
    if (!volume)
        return false;
    AStarNode* node = m_pSearch->FindPath(destination, volume->GetCentre());
    // The search ran from the destination to the volume, so its points are appended in reverse:
    // the leg's front is on the volume side and its back at the destination.
    if (node)
        m_pSearch->AppendPathReversed(node, leg);
    m_pSearch->Reset();
    return node != nullptr;
}

bool CBaseAutoPathMgr::FindPathBetween(const LTVector&, const LTVector& destination, CGameObjectBase* object,
                                       uint32_t kind)
{
    const bool debug = IsDebugOn();
    if (debug)
        ClearDebugPath();
    m_Result.clear();
    m_StartLeg.clear();
    m_DestinationLeg.clear();
    m_VolumeLeg.clear();
    if (debug)
        DrawVolumes(0x00FFFF, 512);
    // A planner that is no longer the global one is refused until Init binds the new one. Failing
    // returns from here on leave m_Result empty.
    if (!g_pAIVolumeMgr || g_pAIVolumeMgr->GetVolumeCount() == 0 || !m_pSearch || !m_pPlanner ||
        m_pPlanner != g_pAIPathPlanner)
        return false;
    LTVector dims;
    if (object)
        object->GetDims(dims);
    m_pSearch->Prepare(dims);

    // The start as the manager holds it (the only caller passes it).
    const LTVector start = m_Start;
    bool direct = false;
    SearchFromStart(start, destination, m_StartLeg, direct, kind);
    if (m_StartLeg.empty())
        return false;
    // A direct search that did not reach its goal is not thrown away: its last point becomes the
    // start of the volume leg below.
    if (direct && m_pSearch->GoalReached()) {
        m_Result = m_StartLeg;
        m_StartLeg.clear();
        return true;
    }
    CAIPath path(object);
    int32_t found = 0;
    if (g_pAIVolumeMgr->FindContainingVolume(destination, kind)) {
        found = m_pPlanner->FindPath(object, m_StartLeg.back(), destination, 1, &path, kind);
    } else {
        if (!SearchToVolume(destination, m_DestinationLeg, kind)) {
            m_StartLeg.clear();
            m_DestinationLeg.clear();
            return false;
        }
        found = m_pPlanner->FindPath(object, m_StartLeg.back(), m_DestinationLeg.front(), 1, &path, kind);
    }
    if (!found) {
        m_StartLeg.clear();
        m_DestinationLeg.clear();
        m_VolumeLeg.clear();
        return false;
    }
    path.AppendPositions(m_VolumeLeg);
    path.Clear();
    m_Result = m_StartLeg;
    m_Result.insert(m_Result.end(), m_VolumeLeg.begin(), m_VolumeLeg.end());
    // The first point of the destination leg was the planner's goal, so joining starts at the
    // second. A leg of one point adds nothing.
    if (m_DestinationLeg.size() >= 2)
        m_Result.insert(m_Result.end(), m_DestinationLeg.begin() + 1, m_DestinationLeg.end());
    m_StartLeg.clear();
    m_VolumeLeg.clear();
    m_DestinationLeg.clear();
    return true;
}

// --- the flight manager ---------------------------------------------------------------

CAutoFlyPathMgr& CAutoFlyPathMgr::GetInstance()
{
    static CAutoFlyPathMgr manager;
    return manager;
}

void CAutoFlyPathMgr::Init()
{
    CBaseAutoPathMgr::Init();
    if (!m_pSearch)
        m_pSearch = std::make_unique<AStarFly>();
}

bool CAutoFlyPathMgr::FindPath(CGameObjectBase* object, uint32_t kind)
{
    FindPathBetween(m_Start, m_Destination, object, kind);
    if (m_Result.empty())
        return false;
    SmoothPath(m_Result);
    return true;
}

bool CAutoFlyPathMgr::IsSegmentClear(const LTVector& a, const LTVector& b)
{
    return IsFlightSegmentClear(a, b);
}

bool CAutoFlyPathMgr::HasCeiling(const LTVector& point)
{
    if (!g_pLTServer)
        return false;
    IntersectQuery query;
    query.m_From = point;
    query.m_To = LTVector(point.x, point.y + kSkyHeight, point.z);
    IntersectInfo info;
    return g_pLTServer->IntersectSegment(query, &info);
}

bool CAutoFlyPathMgr::CanFlyDirect(const LTVector& start, const LTVector& destination)
{
    return !HasCeiling(start) && !HasCeiling(destination) && Distance(start, destination) < kMaxDirect;
}

void CAutoFlyPathMgr::Subdivide(const LTVector& a, const LTVector& b, float factor, std::vector<LTVector>& out)
{
    // With factor 0.5 the unit is 600. A leg of 2000 has 3.33 units and gives points at 0 and 600,
    // then stops with 1.33 left, so the last gap is 1400. A leg of 900 or less gives no point, not
    // even a.
    const float unit = float(AStarFly::kStep) * factor;
    const float length = Distance(a, b);
    if (unit <= 0.0f || length <= 0.0f)
        return;
    const LTVector d = Move::Scale(Move::Sub(b, a), 1.0f / length);
    float left = length / unit;
    for (int k = 0; left > 1.5f; ++k, left -= 1.0f)
        out.push_back(LTVector(a.x + d.x * unit * float(k), a.y + d.y * unit * float(k), a.z + d.z * unit * float(k)));
}

void CAutoFlyPathMgr::SubdividePath(std::vector<LTVector>& points, float factor)
{
    std::vector<LTVector> out;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        Subdivide(points[i], points[i + 1], factor, out);
    out.push_back(m_Destination);
    points.swap(out);
}

size_t CAutoFlyPathMgr::FindFarthestVisible(const LTVector& from, const std::vector<LTVector>& points, size_t after)
{
    // Tests from the last point backwards, so the first hit skips the most points. With no hit the
    // next point is returned although it is blocked, which keeps the caller moving; after + 1 must
    // be a valid index.
    for (size_t j = points.size(); j-- > after + 1;)
        if (IsSegmentClear(from, points[j]))
            return j;
    return after + 1;
}

void CAutoFlyPathMgr::ShortenPath(std::vector<LTVector>& points)
{
    if (points.size() < 2)
        return;
    // The first leg is kept and cutting starts at the second point. 'at' grows on each round, so
    // the loop ends when the destination is in sight or the points run out.
    std::vector<LTVector> out{points[0], points[1]};
    size_t at = 1;
    for (;;) {
        const LTVector last = out.back();
        if (IsSegmentClear(last, m_Destination)) {
            out.push_back(m_Destination);
            break;
        }
        if (at + 1 >= points.size()) {
            out.push_back(points.back());
            break;
        }
        at = FindFarthestVisible(last, points, at);
        out.push_back(points[at]);
    }
    points.swap(out);
}

void CAutoFlyPathMgr::EaseFinalApproach(std::vector<LTVector>& points)
{
    const size_t n = points.size();
    if (n <= 2)
        return;
    const LTVector end = points[n - 1];
    const LTVector before = points[n - 2];
    const float horizontal = Move::HorizontalLength(Move::Sub(before, end));
    // With a drop of 300, a run of 500 is eased and a run of 700 is left as it is. The sign is
    // ignored, so a steep final climb is treated the same way.
    if (horizontal > kEaseRatio * std::fabs(before.y - end.y))
        return;
    std::vector<LTVector> samples;
    Subdivide(points[n - 3], before, 0.4f, samples);
    // Sample 0 is points[n - 3] itself and is skipped. The samples run towards the old turning
    // point, so the first with a clear view of the end leaves the leg earliest.
    for (size_t i = 1; i < samples.size(); ++i)
        if (IsSegmentClear(end, samples[i])) {
            points[n - 2] = samples[i];
            return;
        }
}

void CAutoFlyPathMgr::RoundCorners(std::vector<LTVector>& points)
{
    const std::vector<LTVector> copy = points;
    for (const LTVector& corner : copy) {
        const auto found = std::find(points.begin(), points.end(), corner);
        if (found == points.end() || found == points.begin() || found + 1 == points.end())
            continue;
        // If the corner before was rounded, a is the last point of its curve, so the new curve
        // cannot reach back over it.
        const LTVector a = *(found - 1);
        const LTVector c = *(found + 1);
        const float m = std::trunc(std::min(Distance(a, corner), Distance(corner, c)));
        if (m < kMinCorner)
            continue;
        const float d = std::min(m, float(AStarFly::kStep));
        const LTVector a2 = Towards(corner, a, d);
        const LTVector c2 = Towards(corner, c, d);
        std::vector<LTVector> curve;
        // A quadratic curve with the corner as control point: t = 1 gives a2, t = 0.5 a quarter of
        // a2, half the corner and a quarter of c2. It ends at t = 0.05, before c2; the count limit
        // holds should rounding leave t slightly above 0 after that.
        for (double t = 1.0; t > 0.0 && int(curve.size()) < kCornerPoints; t -= 0.05) {
            const float ft = float(t), u = 1.0f - ft;
            curve.push_back(LTVector(a2.x * ft * ft + 2.0f * corner.x * ft * u + c2.x * u * u,
                                     a2.y * ft * ft + 2.0f * corner.y * ft * u + c2.y * u * u,
                                     a2.z * ft * ft + 2.0f * corner.z * ft * u + c2.z * u * u));
        }
        const auto at = points.erase(found);
        points.insert(at, curve.begin(), curve.end());
    }
}

void CAutoFlyPathMgr::DrawPath(const std::vector<LTVector>& points)
{
    for (size_t i = 1; i < points.size(); ++i) {
        const uint32_t cycle = uint32_t(i % 3);
        CClientMessage(kMessageDebugLine)
            .Vector(points[i - 1])
            .Vector(points[i])
            .Bits(cycle == 0 ? 255 : 0, 8)
            .Bits(cycle == 1 ? 255 : 0, 8)
            .Bits(cycle == 2 ? 255 : 0, 8)
            .U32(kFirstDebugLine + uint32_t(i))
            .Send(MESSAGE_GUARANTEED);
    }
}

void CAutoFlyPathMgr::SmoothPath(std::vector<LTVector>& points)
{
    LTVector dims;
    if (CGameObjectBase* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayer() : nullptr)
        player->GetDims(dims);
    // Only the searched points are lifted; the destination is added afterwards and keeps its
    // height. The lift follows the main player's dimensions, whichever object the path is for.
    for (LTVector& point : points)
        point.y += 1.5f * dims.y;
    points.push_back(m_Destination);
    SubdividePath(points, 0.5f);
    ShortenPath(points);
    if (IsDebugOn())
        DrawPath(points);
    // Easing and rounding come after shortening, which could otherwise cut the curve points away
    // again.
    EaseFinalApproach(points);
    RoundCorners(points);
    if (IsDebugOn())
        DrawPath(points);
}
