// The team manager: the local player's team as the game server reports it
// (the team header, the other members with their figures, places and buffs),
// the last team-recruitment notice and the instance queue. It relays the
// team's messages to the team frames, the map markers and the queue window,
// and forwards the recruitment and queue requests to the game server.
#pragma once

#include "BuffInfo.h"
#include "DataObject.h"

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

class NotifyTeamInfo;
struct TeamMemberEntry;

// The team header, as it heads every NotifyTeamInfo.
struct TEAM_HEADER {
    uint32_t nTeam = 0;   // 0: no team
    uint32_t nLeader = 0; // the leader's character id; 0: none
    uint8_t byDistributeMode = 0;
    uint32_t nValue4 = 0; // kept, not interpreted
    uint8_t byFreeJoin = 0; // non-zero: anybody may join
};
using TeamRecord = TEAM_HEADER;

// One other member of the team.
struct TEAM_MEMBER {
    uint32_t nCharId = 0;
    uint32_t nHP = 0;
    uint32_t nMaxHP = 0;
    uint32_t nMP = 0;
    uint32_t nMaxMP = 0;
    uint16_t wLevel = 0;
    uint16_t wProfession = 0; // the member's profession, as the team windows show it
    // Line x 1000000 + map id on ordinary maps.
    uint32_t nLocation = 0;
    float fPosX = 0.0f;
    float fPosY = 0.0f;
    float fPosZ = 0.0f;
    std::string strName;
    uint32_t nGameTitleId = 0;
    uint32_t nSecondTitleId = 0;
    uint8_t byOffline = 0; // non-zero while offline
    uint8_t byInQueue = 0; // non-zero while in an instance queue
    uint32_t nAttack = 0; // the attack value (byte 80 of the member record), which the tooltip shows
    // The member's buffs as the message brought them.
    std::vector<BUFF_ENTRY> vBuffs;
};

// The recruitment notice: its 84-byte image is what the requests and the
// notification carry.
struct TEAM_RECRUIT_INFO {
    uint32_t dwValues[5] = {};
    char szText[64] = {}; // not always terminated
};
static_assert(sizeof(TEAM_RECRUIT_INFO) == 84);

// One queued character (56 bytes, read by position by the queue window).
struct INSTANCE_QUEUE_MEMBER {
    uint32_t nCharId = 0;
    char szName[36] = {}; // zero-filled; a 36-byte name has no terminator
    uint8_t byProfession = 0;
    uint32_t nLevel = 0;
    uint32_t nAttack = 0; // the attack value the queue window shows
    uint8_t byState = 0; // 0 waiting, 2 ready, 4 not counted; others the server's
};
static_assert(sizeof(INSTANCE_QUEUE_MEMBER) == 56);

class CTeamManage : public CDataObject {
public:
    // Cleared team data: a zero header with the distribution mode 255.
    static constexpr uint8_t kNoDistributeMode = 255;
    enum : uint8_t { kQueueWaiting = 0, kQueueReady = 2, kQueueUncounted = 4 };

    CTeamManage();
    ~CTeamManage() override;

    int OnRawPacket(uint32_t messageId, CPacketBuffer* buffer) override;
    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    // Clears the team header, members and buffs; keeps the team flag, the
    // recruitment notice and the queue.
    void Reset() override;

    virtual const std::vector<INSTANCE_QUEUE_MEMBER>& GetInstanceQueueMembers();
    virtual void ClearInstanceQueue();
    // Removes the first entry of that character; notifies the queue window
    // in every case.
    virtual void RemoveInstanceQueueMember(uint32_t charId);
    // Entries whose state is not 4.
    virtual int32_t CountInstanceQueueMembers();
    virtual void SetInstanceQueueMemberState(uint32_t charId, uint8_t state);
    virtual int32_t GetMemberCount();
    virtual int32_t CountOnlineOthers();
    virtual int32_t CountOtherMembers();
    // Reset's clearing, then the map markers and the recruitment notice go.
    virtual void ClearTeam();
    virtual bool IsPlayerLeader();
    virtual bool IsLeader(uint32_t charId);
    virtual bool IsMember(uint32_t charId);
    virtual bool IsOtherMember(uint32_t charId);
    virtual uint8_t GetTeamFlag();
    virtual void SetTeamFlag(uint8_t flag);
    virtual const std::vector<TEAM_MEMBER>& GetMembers();
    virtual const TEAM_MEMBER* FindMember(uint32_t charId);
    // Null when the member has no buff list.
    virtual const std::vector<CBuffInfo>* GetMemberBuffs(uint64_t memberId);
    virtual bool IsFreeJoinOpen();
    virtual uint8_t GetDistributeMode();
    virtual const TEAM_MEMBER* FindMemberRecord(uint32_t charId);

    // Tells the client of a new distribution mode in a team update (new
    // mode, then the stored one); nothing without a team in the message or
    // when the mode is unchanged. Stores nothing.
    void NotifyDistributeModeChange(const NotifyTeamInfo& message);
    // Tells the client when one leader follows another, then stores the
    // header whatever it holds.
    void SetTeamRecord(const TeamRecord& record);
    // Zeroes the header, then sets the distribution mode to 255.
    void ClearTeamRecord();

    const TeamRecord& GetTeamRecord() const { return m_TeamRecord; }
    const TEAM_RECRUIT_INFO& GetRecruitInfo() const { return m_RecruitInfo; }

private:
    using BuffList = std::vector<CBuffInfo>;

    static std::span<const SpecRoute> Routes();

    int OnPublishRecruit(IMessageReader* reader);
    int OnQueueOperate(IMessageReader* reader);
    int OnTeamBuff(CPacketBuffer* buffer);
    int OnTeamInfo(CPacketBuffer* buffer);
    int OnMemberUpdate(CPacketBuffer* buffer);
    int OnRecruitInfo(CPacketBuffer* buffer);
    int OnQueueActionResult(CPacketBuffer* buffer);
    int OnQueueList(CPacketBuffer* buffer);
    int OnQueueAdd(CPacketBuffer* buffer);

    void ClearTeamData();
    TEAM_MEMBER* FindStored(uint32_t charId);
    void ApplyTeamChange(NotifyTeamInfo& message, const std::vector<TEAM_MEMBER>& members);
    void Merge(const NotifyTeamInfo& message, const std::vector<TEAM_MEMBER>& members);
    bool RemoveMember(uint32_t charId);
    void MoveLeaderToFront();
    void StoreMemberBuffs(const std::vector<TEAM_MEMBER>& members, bool replace);
    static void NotifyMemberOnMap(const TEAM_MEMBER& member);

    uint8_t m_byTeamFlag = 0;
    TeamRecord m_TeamRecord;
    std::vector<TEAM_MEMBER> m_Members;
    std::unordered_map<uint64_t, BuffList> m_MemberBuffs;
    TEAM_RECRUIT_INFO m_RecruitInfo;
    std::vector<INSTANCE_QUEUE_MEMBER> m_InstanceQueue;
};
