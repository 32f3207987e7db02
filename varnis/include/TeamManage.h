// The team manager: the local player's team record and members.
// PLACEHOLDER: the team's messages and the member list; what stands here are
// the team record and the two operations through which the team's update
// reports a new distribution mode and a new leader and stores the record.
#pragma once

#include "DataObject.h"

#include <cstdint>

class NotifyTeamInfo;

// The team record, as it heads every NotifyTeamInfo.
struct TeamRecord {
    uint32_t nTeam = 0;   // 0: no team
    uint32_t nLeader = 0; // the leader's character id; 0: none
    uint8_t byDistributeMode = 0;
    uint32_t nValue4 = 0;
    uint8_t byFreeJoin = 0;
};

class CTeamManage : public CDataObject {
public:
    // Cleared team data: a zero record with the distribution mode 255.
    static constexpr uint8_t kNoDistributeMode = 255;

    CTeamManage();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;

    // PLACEHOLDER: nobody is a member yet.
    virtual bool IsMember(uint32_t charId);

    // Tells the client of a new distribution mode in a team update (new
    // mode, then the stored one); nothing without a team in the message or
    // when the mode is unchanged. Stores nothing.
    void NotifyDistributeModeChange(const NotifyTeamInfo& message);
    // Tells the client when one leader follows another, then stores the
    // record whatever it holds.
    void SetTeamRecord(const TeamRecord& record);
    // Zeroes the record, then sets the distribution mode to 255.
    void ClearTeamRecord();

    const TeamRecord& GetTeamRecord() const { return m_TeamRecord; }

private:
    TeamRecord m_TeamRecord;
};
