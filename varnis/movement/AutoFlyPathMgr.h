// The automatic fly-path manager: joins an open-air leg from the start, a
// leg through the flight volumes and an open-air leg to the destination into
// one flight line, then reshapes it for flying (lifted, subdivided, cut
// short where it can see ahead, an eased final descent, rounded corners).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AStarFly.h"

class CAIPathPlanner;
class CGameObjectBase;

class CBaseAutoPathMgr {
public:
    static constexpr uint32_t kFirstDebugLine = 100000;

    virtual ~CBaseAutoPathMgr();
    virtual bool FindPath(CGameObjectBase* object, uint32_t kind);
    // Binds the planner (world start).
    virtual void Init();
    virtual bool CanFlyDirect(const LTVector& start, const LTVector& destination) = 0;
    virtual bool FindPathBetween(const LTVector& start, const LTVector& destination, CGameObjectBase* object,
                                 uint32_t kind);
    virtual void SearchFromStart(const LTVector& start, const LTVector& destination, std::vector<LTVector>& leg,
                                 bool& direct, uint32_t kind);
    virtual bool SearchToVolume(const LTVector& destination, std::vector<LTVector>& leg, uint32_t kind);
    virtual void SmoothPath(std::vector<LTVector>& points) = 0;

    static bool IsDebugOn();
    // The boxes of every AI volume of the kind, in the colour.
    static void DrawVolumes(uint32_t colour, uint32_t kind);
    void ClearDebugPath();

    void SetStartPoint(const LTVector& point) { m_Start = point; }
    void SetDestination(const LTVector& point) { m_Destination = point; }
    const std::vector<LTVector>& GetResult() const { return m_Result; }
    CBaseAStar* GetSearch() const { return m_pSearch.get(); }

protected:
    std::unique_ptr<CBaseAStar> m_pSearch;
    LTVector m_Destination;
    LTVector m_Start;
    std::vector<LTVector> m_Result;
    std::vector<LTVector> m_DestinationLeg;
    std::vector<LTVector> m_StartLeg;
    std::vector<LTVector> m_VolumeLeg;
    CAIPathPlanner* m_pPlanner = nullptr;
};

class CAutoFlyPathMgr : public CBaseAutoPathMgr {
public:
    // Open sky reaches this high above a point.
    static constexpr float kSkyHeight = 3000.0f;
    static constexpr float kMaxDirect = 8000.0f;

    // Made on first use; lives until the module unloads.
    static CAutoFlyPathMgr& GetInstance();

    bool FindPath(CGameObjectBase* object, uint32_t kind) override;
    void Init() override;
    bool CanFlyDirect(const LTVector& start, const LTVector& destination) override;
    void SmoothPath(std::vector<LTVector>& points) override;

    static bool IsSegmentClear(const LTVector& a, const LTVector& b);
    static bool HasCeiling(const LTVector& point);
    // The points a, a + u d, a + 2u d ... (u = 1200 x factor) while the
    // count left stays above 1.5; b itself is not included.
    static void Subdivide(const LTVector& a, const LTVector& b, float factor, std::vector<LTVector>& out);
    void SubdividePath(std::vector<LTVector>& points, float factor);
    void ShortenPath(std::vector<LTVector>& points);
    size_t FindFarthestVisible(const LTVector& from, const std::vector<LTVector>& points, size_t after);
    void EaseFinalApproach(std::vector<LTVector>& points);
    static void RoundCorners(std::vector<LTVector>& points);
    static void DrawPath(const std::vector<LTVector>& points);
};
