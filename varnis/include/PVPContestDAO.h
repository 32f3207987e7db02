// The PvP contests: the contest points of every map, the base information of
// each contest and the sides' score tables, as the server reports them, and
// the stand information and client actions it relays.
#pragma once

#include "DataObject.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// A contest point of a map (112 bytes).
struct PvpContestEntry {
    // Point states.
    enum : uint32_t { kStateUnable = 1, kStateUnoccupied = 2, kStateContesting = 3, kStateOccupied = 4 };

    uint32_t nKey;
    char szText[32];           // the point's name
    uint32_t nMode;            // its kind, 0 to 2; 2: its models may be operated
    uint32_t nState;           // 0 to 4
    uint32_t dwUnplaced2;
    uint32_t nStartTime;       // server seconds
    uint32_t nEndTime;         // server seconds
    uint32_t nModelTemplateId;
    uint32_t nMapKey;
    float fPosition[3];
    char szName[36];           // the occupant
};
static_assert(sizeof(PvpContestEntry) == 112);
static_assert(offsetof(PvpContestEntry, szText) == 4);
static_assert(offsetof(PvpContestEntry, nMode) == 36);
static_assert(offsetof(PvpContestEntry, nState) == 40);
static_assert(offsetof(PvpContestEntry, dwUnplaced2) == 44);
static_assert(offsetof(PvpContestEntry, nStartTime) == 48);
static_assert(offsetof(PvpContestEntry, nEndTime) == 52);
static_assert(offsetof(PvpContestEntry, nModelTemplateId) == 56);
static_assert(offsetof(PvpContestEntry, nMapKey) == 60);
static_assert(offsetof(PvpContestEntry, fPosition) == 64);
static_assert(offsetof(PvpContestEntry, szName) == 76);

// A contest area as the server sends it: its key (the map), when its contest
// starts, whether it is going, the camp holding it (0 neutral), the area's
// name and the holding camp's name. One word no description places.
struct PvpContestBaseEntry {
    uint32_t nKey;
    uint32_t nStartTime;  // seconds since 1970
    uint32_t nState;      // 0 closed, 1 going
    uint32_t nCampId;     // 0: neutral
    uint32_t dwUnplaced4;
    char szText[64];
    char szName[36];
};
static_assert(sizeof(PvpContestBaseEntry) == 120);
static_assert(offsetof(PvpContestBaseEntry, nStartTime) == 4);
static_assert(offsetof(PvpContestBaseEntry, nState) == 8);
static_assert(offsetof(PvpContestBaseEntry, nCampId) == 12);
static_assert(offsetof(PvpContestBaseEntry, szText) == 20);
static_assert(offsetof(PvpContestBaseEntry, szName) == 84);

struct PvpContestScore {
    uint32_t nSideId;
    uint32_t nScore;
    char szName[36];
};
static_assert(sizeof(PvpContestScore) == 44);

struct PvpContestScoreGroup {
    uint32_t nKey = 0;
    uint32_t nValue = 0;
    std::vector<PvpContestScore> vScores;
};

class CPVPContestDAO : public CDataObject {
public:
    // The points of one map by their key.
    using ContestMap = std::unordered_map<uint32_t, PvpContestEntry>;
    using BaseInfoMap = std::unordered_map<uint32_t, PvpContestBaseEntry>;

    CPVPContestDAO();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;
    // Forgets every contest, base record and score table.
    void Reset() override;

    // --- what the client reads (none of the lookups inserts) -------------------
    virtual const BaseInfoMap& GetBaseInfoMap();
    virtual const PvpContestBaseEntry* FindBaseInfo(uint32_t key);
    // The base record keyed by the current map id.
    virtual const PvpContestBaseEntry* GetCurrentMapBaseInfo();
    virtual const ContestMap* GetMapContestInfo(uint32_t mapId);
    virtual const ContestMap* GetCurrentMapScores();
    virtual const PvpContestEntry* GetCurrentMapScore(uint32_t key);
    virtual const PvpContestScoreGroup* FindStandInfo(uint32_t key);

    // Own side first, then by score, highest first.
    static void SortScores(std::vector<PvpContestScore>& scores, uint32_t ownSide);

private:
    static std::span<const SpecRoute> Routes();

    int OnContestInfo(CPacketBuffer* buffer);
    int OnBaseInfo(CPacketBuffer* buffer);
    int OnStandInfo(CPacketBuffer* buffer);
    int OnClientAction(CPacketBuffer* buffer);
    int OnScoreInfo(CPacketBuffer* buffer);
    // Gives every contest model of the current map the look of its point.
    void RefreshContestModels();

    std::unordered_map<uint32_t, ContestMap> m_ContestInfo;
    BaseInfoMap m_BaseInfo;
    std::vector<PvpContestScoreGroup> m_ScoreTables;
};
