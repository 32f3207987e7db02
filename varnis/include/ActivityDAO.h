// The activity spec: the scheduled activities with their enrolment counts
// and the player's instance counters; forwards the enrolment, leave, list,
// script-query, rank-reward and award requests to the game server and hands
// award requests and award data on to the client.
#pragma once

#include "ActivityEntry.h"
#include "DataObject.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The player's counters of one instance, as the daily guide shows them.
// The award record of INLMSG_AWARD_INFO (568 bytes): the natural layout of
// the server's award, its 8-byte item keys on 8-byte boundaries.
struct AwardItemImage {
    uint64_t nItemKey;
    uint32_t nItemId; // 0: an empty choice
    int32_t nCount;
    uint8_t byBound;
};
static_assert(offsetof(AwardItemImage, nItemId) == 8);
static_assert(offsetof(AwardItemImage, nCount) == 12);
static_assert(offsetof(AwardItemImage, byBound) == 16);
static_assert(sizeof(AwardItemImage) == 24);

struct AwardInfoImage {
    static constexpr size_t kGroups = 2;
    static constexpr size_t kChoices = 6;

    uint32_t nTitleId;
    int32_t nMoney;
    int32_t nMoneyType;
    int32_t nChooseCount[kGroups];
    AwardItemImage stChoices[kGroups][kChoices];
    char szName[256];
};
static_assert(offsetof(AwardInfoImage, nMoney) == 4);
static_assert(offsetof(AwardInfoImage, nMoneyType) == 8);
static_assert(offsetof(AwardInfoImage, nChooseCount) == 12);
static_assert(offsetof(AwardInfoImage, stChoices) == 24);
static_assert(offsetof(AwardInfoImage, szName) == 312);
static_assert(sizeof(AwardInfoImage) == 568);

struct InstanceCountEntry {
    uint32_t nInstanceId = 0;
    uint32_t nValue1 = 0;
    uint32_t nValue2 = 0;
    uint32_t nValue3 = 0;
};
static_assert(sizeof(InstanceCountEntry) == 16, "the client reads the record by position");

class CActivityDAO : public CDataObject {
public:
    CActivityDAO();
    ~CActivityDAO() override;

    int OnRawPacket(uint32_t messageId, CPacketBuffer* buffer) override;
    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    virtual const std::vector<ActivityEntry>& GetActivityList();
    virtual const std::vector<InstanceCountEntry>& GetInstanceList();
    // The activities still open today (steps 1 to 3 of IsOpen).
    virtual int32_t CountOpenActivities();
    virtual const InstanceCountEntry* FindInstance(uint32_t instanceId);
    // 1 when the activity exists and has room for another enrolment.
    virtual uint8_t CanEnroll(uint32_t activityId);
    // The open activity that starts first, not closed (state 2); with a
    // margin, only one that starts at most now minus the margin. Null when
    // none.
    virtual const ActivityEntry* FindNextActivity(int32_t marginSeconds);

    // u32 a, u32 b -> ScriptQueryRequest(a with high word 0, b). Answers 1.
    int SendScriptQuery(IMessageReader* reader);
    // u32 a, a text of at most 260 bytes -> QueryLinkSelect(the local
    // player's id, text, a) when the object manager exists. Answers 1.
    int SendRankRewardSelect(IMessageReader* reader);

private:
    static std::span<const SpecRoute> Routes();

    int OnEnroll(IMessageReader* reader);
    int OnRequestList(IMessageReader* reader);
    int OnLeave(IMessageReader* reader);
    int OnRefreshInstanceInfo(IMessageReader* reader);
    int OnAwardTokenResponse(IMessageReader* reader);
    int OnAwardConfirm(IMessageReader* reader);

    int OnActivityList(CPacketBuffer* buffer);
    int OnEnrollResponse(CPacketBuffer* buffer);
    int OnStateUpdate(CPacketBuffer* buffer);
    int OnAwardTokenRequest(CPacketBuffer* buffer);
    int OnAwardInfo(CPacketBuffer* buffer);
    int OnInstanceList(CPacketBuffer* buffer);
    int OnInstanceCounters(CPacketBuffer* buffer);

    // Counted by CountOpenActivities: not used up, starting before the end
    // of the local day of `now`, and all-day or still to start.
    static bool IsOpen(const ActivityEntry& entry, int64_t now, int64_t endOfDay);

    std::vector<ActivityEntry> m_Activities;
    std::vector<InstanceCountEntry> m_Instances;
    // timeGetTime when the last instance counters arrived; all bits set
    // until then.
    uint32_t m_nInstanceInfoTime = 0xFFFFFFFFu;
};
