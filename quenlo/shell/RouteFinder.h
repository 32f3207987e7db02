// The cross-map route finder: the map-link graph of the transport points,
// its shortest paths, the pending route to a target and the function NPC
// being tracked. Each arrival in a map advances the route by one hop.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ltbasedefs.h"

struct KeyWord;

class CRouteFinder {
public:
    static constexpr int32_t kMaxIndex = 11;
    static constexpr int32_t kNoLink = 100000;

    // Made on first use, building the tables from the loaded data tables.
    static CRouteFinder* GetInstance();
    static void DestroyInstance();
    // The finder's Reset when it exists (leaving the world, moving by hand).
    static void ResetIfMade();

    // True when the route holds at least one map.
    bool StartRoute(uint32_t fromMap, uint32_t toMap, const LTVector& target);
    void ContinueRoute();
    void Reset();

    // Once; false the second time.
    bool BuildMatrix();
    void ComputeShortestPaths();

    const std::vector<int32_t>& GetRoute() const { return m_Route; }
    bool IsPending() const { return m_bPending; }
    int32_t GetDistance(int32_t from, int32_t to) const { return m_Distance[from][to]; }
    int32_t IndexOfMap(uint32_t mapId) const;

    // Set by callers before ContinueRoute.
    uint32_t m_nTrackedKeyWord = 0;

private:
    CRouteFinder();
    void AppendPath(int32_t from, int32_t to, int depth);

    bool m_bBuilt = false;
    bool m_bPending = false;
    int32_t m_Cost[kMaxIndex + 1][kMaxIndex + 1] = {};
    int32_t m_Via[kMaxIndex + 1][kMaxIndex + 1] = {};
    int32_t m_Distance[kMaxIndex + 1][kMaxIndex + 1] = {};
    int32_t m_nFrom = -1;
    int32_t m_nTo = -1;
    LTVector m_Target;
    std::vector<int32_t> m_Route;
    std::unordered_map<int32_t, uint32_t> m_IndexToMap;
    std::unordered_map<uint32_t, int32_t> m_MapToIndex;
};

// The function NPC's map for the local player: the camp map equal to the
// player's current map, else the first camp map.
uint32_t GetNpcMapForPlayer(const KeyWord& record);
// One of the NPC's spots {x, 0, y} at random; the origin without any spot.
LTVector GetNpcRandomPosition(const KeyWord& record);
// Whether the record has a spot (a pair that is not both 0).
bool HasNpcSpot(const KeyWord& record);

// Takes the player to the function NPC of the KeyWord id: by auto-path on
// its map, hop by hop over other maps, or, without a route, shows it on the
// big map. An NPC without any spot is only tracked.
void TrackFunctionNpc(uint32_t keyWordId);
