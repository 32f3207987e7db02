// The movements that follow a computed path: the auto path walks a ground
// path of the navigation mesh or the walk grid (type 6); the auto fly flies
// the flight line of the fly-path manager (type 7).
#pragma once

#include <cstdint>
#include <vector>

#include "MoveBase.h"
#include "MoveCommand.h"

// 1 when "FindPathMode" was above 0 at start-up: ground paths on the
// navigation mesh instead of the walk grid.
extern int32_t g_bUseNavMesh;

// A ground path between the points with the finder g_bUseNavMesh selects;
// GetAutoPath gives its points, the start first.
bool FindAutoPath(const LTVector& from, const LTVector& to);
const std::vector<LTVector>& GetAutoPath();

class CAutoPathMovement : public CMoveBase {
public:
    // A waypoint closer than this (horizontally) counts as reached.
    static constexpr float kReachDistance = 30.0f;

    using CMoveBase::CMoveBase;
    uint32_t GetMoveType() override { return 6; }
    void Stop() override;
    int32_t Start(const CMoveCommand& command) override;
    int32_t ApplyCommand(const CMoveCommand& command) override;
    int32_t Tick() override;

    uint32_t GetTargetMapId() const { return m_nTargetMapId; }

private:
    // Steers towards the record's target point from 'position'.
    void Steer(const LTVector& position);

    uint32_t m_nTargetMapId = 0;
    float m_fLegLength = 0.0f;
    LTVector m_LastPosition;
};

class CAutoFlyMovement : public CMoveBase {
public:
    using CMoveBase::CMoveBase;
    uint32_t GetMoveType() override { return 7; }
    void Stop() override;
    int32_t AllowSwitch(uint32_t newType) override;
    int32_t Start(const CMoveCommand& command) override;
    int32_t ApplyCommand(const CMoveCommand& command) override;
    int32_t Tick() override;
    float GetElapsedTime() override;

    float GetStartTime() const { return m_fStartTime; }
    float GetFlownDistance() const { return m_fFlown; }

    // Cuts 'distance' of path length off the front of the points.
    static void TrimFlightPath(std::vector<LTVector>& points, float distance);

private:
    LTVector AdvanceFlight(float elapsed);
    int32_t Land();

    uint32_t m_nTargetMapId = 0;
    [[maybe_unused]] uint32_t m_nWord2 = 0;
    float m_fStartTime = 0.0f;
    float m_fFlown = 0.0f;
    CMoveCommand m_Command;
};
