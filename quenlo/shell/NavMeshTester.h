// The navigation-mesh tester: a debugging hook that, while the console
// variable "NavMesh" is on, keeps the points the player clicks in the world
// and the mesh build parameters of "../attributes/NavMesh.txt". It holds no
// mesh, so it builds, queries and draws nothing.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>

#include "ltbasedefs.h"

struct NavMeshBuildParams {
    float fCellSize = 0.0f;
    float fCellHeight = 0.0f;
    float fAgentHeight = 0.0f;
    float fAgentRadius = 0.0f;
    float fAgentMaxClimb = 0.0f;
    float fAgentMaxSlope = 0.0f;
    float fRegionMinSize = 0.0f;
    float fRegionMergeSize = 0.0f;
    float fEdgeMaxLen = 0.0f;
    float fEdgeMaxError = 0.0f;
    float fVertsPerPoly = 0.0f;
    float fDetailSampleDist = 0.0f;
    float fDetailSampleMaxError = 0.0f;
};

// Reads the parameter lines: each line with a double quote carries the value
// between its first and last quote, for the first key (in the fixed order)
// that the line names. Lines over 63 characters are skipped.
NavMeshBuildParams ReadNavMeshParams(std::istream& in);

class NavMeshTester {
public:
    static constexpr const char* kParamFile = "../attributes/NavMesh.txt";

    // Made on first use (reading the parameter file).
    static NavMeshTester* GetInstance();
    static void DestroyInstance();

    bool IsQueryMode() const { return m_bQueryMode; }
    void SetPathPoint(const LTVector& point);
    void SetQueryPointA(const LTVector& point);
    void SetQueryPointB(const LTVector& point);

    const NavMeshBuildParams& GetParams() const { return m_Params; }
    bool HasStart() const { return m_bStartSet; }
    bool HasEnd() const { return m_bEndSet; }
    const LTVector& GetStart() const { return m_Start; }
    const LTVector& GetEnd() const { return m_End; }
    bool HasQueryPointA() const { return m_bQueryASet; }
    bool HasQueryPointB() const { return m_bQueryBSet; }

private:
    NavMeshTester();
    // Nothing while no mesh is held.
    void Recalculate() {}

    NavMeshBuildParams m_Params;
    LTVector m_Start, m_End;
    bool m_bStartSet = false, m_bEndSet = false;
    // Set: clicks place the start point; nothing in the client sets it.
    bool m_bPlaceStart = false;
    bool m_bQueryMode = false;
    LTVector m_QueryA, m_QueryB;
    bool m_bQueryASet = false, m_bQueryBSet = false;
};

// The mouse handlers' calls while "NavMesh" is on: a left click on the
// world, and a right click.
void NavMeshLeftClick(const LTVector& point);
void NavMeshRightClick(const LTVector& point);
