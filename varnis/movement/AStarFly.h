// The fly-path search: an A* through open air on a three-dimensional lattice
// whose horizontal axes are turned towards the goal, at a step of 1200
// units; every move and every goal sighting is a segment test of the
// engine. It stops when it sees the goal or reaches a flight volume.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ltbasedefs.h"

struct AStarNode {
    int32_t x = 0, y = 0, z = 0;
    // 0 new, 1 open, 2 closed.
    int32_t state = 0;
    int32_t g = 0;
    int32_t f = 0;
    AStarNode* parent = nullptr;
};

class CBaseAStar {
public:
    // More stored nodes than this end a search.
    static constexpr size_t kMaxNodes = 1000;

    virtual ~CBaseAStar();
    virtual void Prepare(const LTVector& dims) = 0;
    virtual AStarNode* FindPath(const LTVector& start, const LTVector& goal) = 0;
    virtual void SetDirection(const LTVector& start, const LTVector& goal);
    virtual void SetAxes(double angle, int32_t dx, int32_t dz);
    virtual void Reset();
    // Appends node, parent, ... start.
    virtual void AppendPathReversed(AStarNode* node, std::vector<LTVector>& points);
    // Inserts start ... node in forward order at the front.
    virtual void AppendPath(AStarNode* node, std::vector<LTVector>& points);
    bool GoalReached() const { return m_bGoalReached != 0; }
    void SetStep(int32_t step) { m_nStep = step; }
    int32_t GetStep() const { return m_nStep; }
    const LTVector& GetEndPoint() const { return m_EndPoint; }
    size_t GetNodeCount() const { return m_Visited.size(); }
    // The lattice's forward and sideways steps (x, z).
    const int32_t* GetForward() const { return m_Forward; }
    const int32_t* GetSideways() const { return m_Sideways; }

    void AddNode(const AStarNode& node);
    void OpenNode(AStarNode* node);
    void SetParent(AStarNode* node, AStarNode* parent, int32_t f, int32_t g);
    virtual bool CanSeeGoal(const LTVector& point, const LTVector& goal) = 0;
    virtual void ProcessNeighbor(const LTVector& candidate, const LTVector& from, AStarNode* parent,
                                 const LTVector& goal) = 0;
    virtual void ComputeCost(const LTVector& from, const LTVector& to, int32_t& g, int32_t& f,
                             const LTVector& goal) = 0;
    virtual int32_t Estimate(const LTVector& point, const LTVector& goal) = 0;
    AStarNode* FindNode(int32_t x, int32_t y, int32_t z);
    AStarNode* GetOrCreateNode(int32_t x, int32_t y, int32_t z);
    virtual bool CanMove(const LTVector& from, const LTVector& to) = 0;

protected:
    AStarNode* PopOpen();
    bool IsOpenEmpty() const { return m_Open.empty(); }

    std::vector<AStarNode*> m_Open;
    std::unordered_map<std::string, std::unique_ptr<AStarNode>> m_Visited;
    int32_t m_nStep = 0;
    AStarNode m_Start;
    int32_t m_Forward[2] = {0, 0};
    int32_t m_Sideways[2] = {0, 0};
    uint8_t m_bGoalReached = 0;
    LTVector m_EndPoint;
};

class AStarFly : public CBaseAStar {
public:
    static constexpr int32_t kStep = 1200;
    // Heights count one per this many units in the estimate.
    static constexpr int32_t kHeightUnit = 150;

    AStarFly() { m_nStep = kStep; }
    void Prepare(const LTVector& dims) override { (void)dims; }
    AStarNode* FindPath(const LTVector& start, const LTVector& goal) override;
    void AppendPathReversed(AStarNode* node, std::vector<LTVector>& points) override;
    void AppendPath(AStarNode* node, std::vector<LTVector>& points) override;
    bool CanSeeGoal(const LTVector& point, const LTVector& goal) override;
    void ProcessNeighbor(const LTVector& candidate, const LTVector& from, AStarNode* parent,
                         const LTVector& goal) override;
    void ComputeCost(const LTVector& from, const LTVector& to, int32_t& g, int32_t& f, const LTVector& goal) override;
    int32_t Estimate(const LTVector& point, const LTVector& goal) override;
    bool CanMove(const LTVector& from, const LTVector& to) override;
};

// The segment test of the flight searches: clear when the engine's segment
// query (objects of the world geometry only) hits nothing.
bool IsFlightSegmentClear(const LTVector& from, const LTVector& to);
