// The activity spec.
#include "ActivityDAO.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "CharMiscMessages.h"
#include "ClientNotify.h"
#include "GangSpec.h"
#include "GuildRecords.h"
#include "InlMsg.h"
#include "ItemRecords.h"
#include "MailActivityMessages.h"
#include "NpcQuestMessages.h"
#include "PacketBase.h"
#include "ServerObjectMgr.h"
#include "SpecDispatcher.h"
#include "SpecPointers.h"
#include "SystemInfoSpec.h"
#include "iltmessage.h"
#include "kyvwin.h"

namespace {

// Keeps the client's copies of the activity list and the instance counters, filled from server
// packets and handed out by the getters, and turns client requests into messages to the game
// server. One route table picks the handler for both directions. Handlers that change a list store
// the new entry before they send the client notice, so a listener that reads the list on that
// notice finds the new state. Whether an activity is open is not stored: it is worked out from the
// held entry, the server clock and the end of the local day each time it is asked.
constexpr uint32_t kLinkTextSize = 260;
constexpr uint32_t kAllActivities = 0xFFFFFFFFu;
// While m_nInstanceInfoTime holds this value, OnRefreshInstanceInfo sends nothing;
// OnInstanceCounters replaces it with a real time.
constexpr uint32_t kTimeUnset = 0xFFFFFFFFu;
// The server's own counter message refreshes them; a request only after this
// long.
constexpr uint32_t kInstanceInfoRefreshMs = 900'000;
// FindNextActivity skips entries in this state, while CountOpenActivities does not look at the
// state and still counts them.
constexpr uint16_t kStateClosed = 2;
// The kind decides where OnStateUpdate stores an entry: in this object's list or with the gang
// spec. An entry of another kind is stored nowhere.
enum : uint32_t { kOwnerPlayer = 0, kOwnerGuild = 1 };

// The names shift by one between the two records: the entry's nItemId becomes the image's key, and
// its nValue1 becomes the image's item id.
void PutItemImage(AwardItemImage& out, const AwardItemEntry& item)
{
    out.nItemKey = item.nItemId;
    out.nItemId = item.nValue1;
    out.nCount = int32_t(item.nValue2);
    out.byBound = item.byValue;
}

// The image as the client reads it, gaps zeroed.
void MakeAwardImage(const AwardInfoEntry& award, uint8_t (&bytes)[sizeof(AwardInfoImage)])
{
    AwardInfoImage image;
    // The whole struct is copied out as bytes below, so padding between the fields would otherwise
    // carry whatever was on the stack.
    std::memset(&image, 0, sizeof(image));
    image.nTitleId = award.dwValues[0];
    image.nMoney = int32_t(award.dwValues[1]);
    image.nMoneyType = int32_t(award.dwValues[2]);
    image.nChooseCount[0] = int32_t(award.dwValues[3]);
    image.nChooseCount[1] = int32_t(award.dwValues[4]);
    // All slots of both groups are filled whatever the two choose counts say.
    for (size_t i = 0; i < AwardInfoImage::kChoices; ++i) {
        PutItemImage(image.stChoices[0][i], award.stItems1[i]);
        PutItemImage(image.stChoices[1][i], award.stItems2[i]);
    }
    // The copy takes its length from the target, so equal sizes keep it from reading past the
    // source.
    static_assert(sizeof(image.szName) == sizeof(award.szText));
    std::memcpy(image.szName, award.szText, sizeof(image.szName));
    std::memcpy(bytes, &image, sizeof(bytes));
}

// Gives 0 while there is no system info spec. EndOfLocalDay then yields a time at the very start
// of the calendar, and IsOpen refuses any present-day start because it lies beyond that.
int64_t ServerNowSeconds()
{
    return g_pSystemInfoSpec ? int64_t(g_pSystemInfoSpec->GetServerTime() / 1000) : 0;
}

// 23:59:59 local time of the day of `now`; the start of time when the
// calendar cannot say.
int64_t EndOfLocalDay(int64_t now)
{
    struct tm local {};
    // With 0 as the end of the day, IsOpen refuses every entry whose start is not negative.
    if (!win_localtime64(now, &local))
        return 0;
    // Only the time of day is replaced; the date stays as converted, so 14:30:10 becomes 23:59:59
    // of the same day.
    local.tm_hour = 23;
    local.tm_min = 59;
    local.tm_sec = 59;
    const int64_t end = win_mktime64(&local);
    return end < 0 ? 0 : end;
}

} // namespace

// Gives the numbered wire values their meaning in one place. OnActivityList and OnStateUpdate both
// convert through here, so a change of the wire layout needs no other edit in those two.
ActivityEntry ActivityEntry::From(const ActStateEntry& wire)
{
    ActivityEntry entry;
    entry.nActId = wire.nActId;
    entry.wValue = wire.wValue1;
    entry.wState = wire.wValue2;
    entry.nAllDay = wire.dwValues[0];
    entry.nStartTime = wire.dwValues[1];
    entry.nCounterA = wire.dwValues[2];
    entry.nCounterB = wire.dwValues[3];
    entry.nStatePresent = wire.dwValues[4];
    entry.nValue1 = wire.dwValues[5];
    entry.nValue2 = wire.dwValues[6];
    entry.nOwnerKind = wire.dwValues[7];
    static_assert(sizeof(entry.szText) == sizeof(wire.szText));
    std::memcpy(entry.szText, wire.szText, sizeof(entry.szText));
    // Stored signed, because CanEnroll compares the two as signed numbers.
    entry.nEnrolled = int32_t(wire.nValue1);
    entry.nEnrollLimit = int32_t(wire.nValue2);
    return entry;
}

std::span<const SpecRoute> CActivityDAO::Routes()
{
    using S = CActivityDAO;
    // The table is static because the returned span only points at it. INLMSG_NTFY_TIME_ZERO
    // shares its handler with the plain list request, so that event also asks for the list again.
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_C2D_RANK_REWARD_SELECT, &S::SendRankRewardSelect),
        SpecRoute::Request(INLMSG_C2D_SCRIPT_QUERY, &S::SendScriptQuery),
        SpecRoute::Request(INLMSG_ACTIVITY_ENROLL, &S::OnEnroll),
        SpecRoute::Request(INLMSG_ACTIVITY_REQUEST_LIST, &S::OnRequestList),
        SpecRoute::Request(INLMSG_ACTIVITY_REQUEST_LEAVE, &S::OnLeave),
        SpecRoute::Request(INLMSG_REQ_INST_INFO_FIELD_UP, &S::OnRefreshInstanceInfo),
        SpecRoute::Request(INLMSG_AWARD_TOKEN_RESPONSE, &S::OnAwardTokenResponse),
        SpecRoute::Request(INLMSG_AWARD_CONFIRM, &S::OnAwardConfirm),
        SpecRoute::Request(INLMSG_NTFY_TIME_ZERO, &S::OnRequestList),
        SpecRoute::Packet(ActNotify::kId, INLMSG_ACTIVITY_NOTIFY, &S::OnActivityList),
        SpecRoute::Packet(ActEnrollResponse::kId, INLMSG_ACTIVITY_ENROLL_REPONSE, &S::OnEnrollResponse),
        SpecRoute::Packet(ActStateNotify::kId, INLMSG_ACTIVITY_STATE_UPDATE, &S::OnStateUpdate),
        SpecRoute::Packet(AwardTokenRequest::kId, INLMSG_AWARD_TOKEN_REQUEST, &S::OnAwardTokenRequest),
        SpecRoute::Packet(AwardInfo::kId, INLMSG_AWARD_INFO, &S::OnAwardInfo),
        SpecRoute::RawPacket(1364, &S::OnInstanceList),
        SpecRoute::RawPacket(InstanceCountNotify::kId, &S::OnInstanceCounters),
    };
    return kRoutes;
}

CActivityDAO::CActivityDAO()
{
    // Registers the same table that the three entry methods below search, so an entry added to
    // Routes() is both registered and handled.
    RegisterRoutes(Routes());
}

CActivityDAO::~CActivityDAO() = default;

int CActivityDAO::OnRawPacket(uint32_t messageId, CPacketBuffer* buffer)
{
    return RouteRawPacket(Routes(), messageId, buffer);
}

int CActivityDAO::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

int CActivityDAO::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

// The reference shows the live list. OnActivityList empties and refills it, so pointers to single
// entries must not be kept across packets.
const std::vector<ActivityEntry>& CActivityDAO::GetActivityList()
{
    return m_Activities;
}

const std::vector<InstanceCountEntry>& CActivityDAO::GetInstanceList()
{
    return m_Instances;
}

// Three tests must pass: no positive gap from nCounterA up to nCounterB, a start before the end of
// the day, and either the all-day mark or a start still to come. With now 1000 and the day ending
// at 5000, a start of 3000 is open, 800 is open only with nAllDay set, and 6000 is refused even
// then.
bool CActivityDAO::IsOpen(const ActivityEntry& entry, int64_t now, int64_t endOfDay)
{
    // Times compare as the signed seconds the server means by them.
    const int64_t start = int32_t(entry.nStartTime);
    // The unsigned difference is read as signed: counters A 3 and B 5 give 2 and close the entry,
    // while A 5 and B 3 wrap round to -2 and pass.
    if (int32_t(entry.nCounterB - entry.nCounterA) > 0)
        return false;
    if (start >= endOfDay)
        return false;
    return entry.nAllDay != 0 || now < start;
}

int32_t CActivityDAO::CountOpenActivities()
{
    // Both times are taken once, so all entries are judged at the same moment.
    const int64_t now = ServerNowSeconds();
    const int64_t endOfDay = EndOfLocalDay(now);
    return int32_t(std::count_if(m_Activities.begin(), m_Activities.end(),
                                 [&](const ActivityEntry& entry) { return IsOpen(entry, now, endOfDay); }));
}

// The pointer leads into m_Instances and holds only until OnInstanceCounters next appends an
// entry.
const InstanceCountEntry* CActivityDAO::FindInstance(uint32_t instanceId)
{
    for (const InstanceCountEntry& entry : m_Instances)
        if (entry.nInstanceId == instanceId)
            return &entry;
    return nullptr;
}

// Answers from the held numbers alone and does not ask whether the activity is open. With a limit
// of 20, 19 enrolled gives 1 and 20 gives 0; an unknown id gives 0.
uint8_t CActivityDAO::CanEnroll(uint32_t activityId)
{
    for (const ActivityEntry& entry : m_Activities)
        if (entry.nActId == activityId)
            return entry.nEnrolled < entry.nEnrollLimit ? 1 : 0;
    return 0;
}

// Picks the earliest start among the entries that are open and not closed by state. The result
// points into m_Activities, so it must be used before the next list or state packet is handled; it
// is null when nothing qualifies.
const ActivityEntry* CActivityDAO::FindNextActivity(int32_t marginSeconds)
{
    const int64_t now = ServerNowSeconds();
    const int64_t endOfDay = EndOfLocalDay(now);
    const ActivityEntry* next = nullptr;
    for (const ActivityEntry& entry : m_Activities) {
        if (!IsOpen(entry, now, endOfDay) || entry.wState == kStateClosed)
            continue;
        // A margin of 0 turns this test off. With now 10000, a margin of 600 keeps starts up to
        // 9400, and a margin of -600 keeps starts up to 10600.
        if (marginSeconds != 0 && int64_t(int32_t(entry.nStartTime)) > now - marginSeconds)
            continue;
        // The strict comparison keeps the earlier list entry when two start at the same time.
        if (!next || entry.nStartTime < next->nStartTime)
            next = &entry;
    }
    return next;
}

int CActivityDAO::SendScriptQuery(IMessageReader* reader)
{
    // Each value is read into its own local because C++ does not fix the order in which call
    // arguments are evaluated, and the reader must be read in sequence.
    const uint32_t a = ReadRequestU32(reader);
    const uint32_t b = ReadRequestU32(reader);
    ScriptQueryRequest message(CSpecDispatcher::kSlotGame, uint64_t(a), b);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CActivityDAO::SendRankRewardSelect(IMessageReader* reader)
{
    const uint32_t a = ReadRequestU32(reader);
    // One byte longer than the size given to ReadString, and zeroed, so the text still ends when
    // all 260 bytes are used.
    char link[kLinkTextSize + 1] = {};
    if (reader)
        reader->ReadString(link, kLinkTextSize);
    // The message needs the player's id. Without the object manager nothing is sent, yet the
    // request still counts as handled.
    if (!g_pServerObjectMgr)
        return 1;
    QueryLinkSelect message(CSpecDispatcher::kSlotGame, uint64_t(g_pServerObjectMgr->GetPlayerId()), link, a);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CActivityDAO::OnEnroll(IMessageReader* reader)
{
    ActEnrollRequest message(CSpecDispatcher::kSlotGame, ReadRequestU32(reader));
    return GetSpecDispatcher()->SendToGame(message);
}

// The held list stays as it is until an ActNotify packet replaces it in OnActivityList.
int CActivityDAO::OnRequestList(IMessageReader*)
{
    ActList message(CSpecDispatcher::kSlotGame, kAllActivities);
    return GetSpecDispatcher()->SendToGame(message);
}

int CActivityDAO::OnLeave(IMessageReader* reader)
{
    LeaveActivityRequest message(CSpecDispatcher::kSlotGame, ReadRequestU32(reader));
    return GetSpecDispatcher()->SendToGame(message);
}

int CActivityDAO::OnRefreshInstanceInfo(IMessageReader*)
{
    const uint32_t now = timeGetTime();
    // The unsigned difference stays right when timeGetTime wraps: from 0xFFFFFF00 to 0x100 is 512
    // ms. A gap of exactly 900,000 ms still waits.
    if (m_nInstanceInfoTime == kTimeUnset || now - m_nInstanceInfoTime <= kInstanceInfoRefreshMs)
        return 1;
    InstanceCountReq message(CSpecDispatcher::kSlotGame);
    GetSpecDispatcher()->SendToGame(message);
    // Also after a failed send: the next try waits as long.
    m_nInstanceInfoTime = now;
    return 1;
}

int CActivityDAO::OnAwardTokenResponse(IMessageReader* reader)
{
    const uint32_t a = ReadRequestU32(reader);
    const uint32_t b = ReadRequestU32(reader);
    char token[kLinkTextSize + 1] = {};
    if (reader)
        reader->ReadString(token, kLinkTextSize);
    // Only the low eight bits of the second value are sent, so 0x101 would go out as 1.
    AwardTokenResponse message(CSpecDispatcher::kSlotGame, a, uint8_t(b), token);
    return GetSpecDispatcher()->SendToGame(message);
}

int CActivityDAO::OnAwardConfirm(IMessageReader* reader)
{
    const uint32_t a = ReadRequestU32(reader);
    const uint32_t b = ReadRequestU32(reader);
    const uint32_t c = ReadRequestU32(reader);
    const uint32_t d = ReadRequestU32(reader);
    AwardConfirm message(CSpecDispatcher::kSlotGame, a, b, c, uint8_t(d));
    return GetSpecDispatcher()->SendToGame(message);
}

int CActivityDAO::OnActivityList(CPacketBuffer* buffer)
{
    ActNotify message(buffer);
    // An unreadable message leaves the old list standing and sends no notice.
    if (!message.IsValid())
        return 1;
    // The packet replaces the whole list; a valid one without activities leaves it empty.
    m_Activities.clear();
    m_Activities.reserve(message.vActs.size());
    for (const ActStateEntry& wire : message.vActs)
        m_Activities.push_back(ActivityEntry::From(wire));
    CClientNotify(INLMSG_ACTIVITY_NOTIFY).Send();
    return 1;
}

int CActivityDAO::OnEnrollResponse(CPacketBuffer* buffer)
{
    ActEnrollResponse message(buffer);
    if (!message.IsValid())
        return 1;
    // Only result 0 touches the held entry, but the notice goes out for any result. The new
    // nCounterA feeds IsOpen: with nCounterB 2, a change from 1 to 2 removes the gap that kept the
    // entry closed.
    if (message.nResult == 0)
        for (ActivityEntry& entry : m_Activities)
            if (entry.nActId == message.nActId)
                entry.nCounterA = message.nState;
    CClientNotify(INLMSG_ACTIVITY_ENROLL_REPONSE).U32(message.nActId).U32(message.nResult).Send();
    return 1;
}

int CActivityDAO::OnStateUpdate(CPacketBuffer* buffer)
{
    ActStateNotify message(buffer);
    if (!message.IsValid())
        return 1;
    const ActivityEntry entry = ActivityEntry::From(message.stState);
    // A player entry with nStatePresent 0 is not stored, and an entry already held under that id
    // stays unchanged.
    if (entry.nOwnerKind == kOwnerPlayer && entry.nStatePresent != 0) {
        auto it = std::find_if(m_Activities.begin(), m_Activities.end(),
                               [&](const ActivityEntry& held) { return held.nActId == entry.nActId; });
        // Replacing in place keeps the entry's position in the list.
        if (it != m_Activities.end())
            *it = entry;
        else
            m_Activities.push_back(entry);
    } else if (entry.nOwnerKind == kOwnerGuild && g_pGangSpec) {
        g_pGangSpec->PutActivityState(entry);
    }
    // The notice names no activity, so a listener has to read the lists again. It is sent even
    // when nothing was stored.
    CClientNotify(INLMSG_ACTIVITY_STATE_UPDATE).Send();
    return 1;
}

int CActivityDAO::OnAwardTokenRequest(CPacketBuffer* buffer)
{
    AwardTokenRequest message(buffer);
    if (message.IsValid())
        CClientNotify(INLMSG_AWARD_TOKEN_REQUEST).U32(message.nAwardId).U32(message.nValue).Send();
    return 1;
}

int CActivityDAO::OnAwardInfo(CPacketBuffer* buffer)
{
    AwardInfo message(buffer);
    if (!message.IsValid())
        return 1;
    uint8_t image[sizeof(AwardInfoImage)];
    MakeAwardImage(message.stAward, image);
    // Data takes its length in bits, hence the factor of eight.
    CClientNotify(INLMSG_AWARD_INFO).U32(message.nAwardId).Data(image, uint32_t(sizeof(image) * 8)).Send();
    return 1;
}

int CActivityDAO::OnInstanceList(CPacketBuffer* buffer)
{
    CClientNotify(INLMSG_INSTANCE_LIST_NOTIFY).Send();
    // The payload is not read and no message object is built to take the buffer, so the handler
    // frees it itself.
    CPacketBuffer::Free(buffer);
    return 1;
}

int CActivityDAO::OnInstanceCounters(CPacketBuffer* buffer)
{
    InstanceCountNotify message(buffer);
    if (!message.IsValid())
        return 1;
    // Counters are merged by instance id: instances that the packet does not name keep their old
    // values.
    for (const IntQuad& wire : message.vCounters) {
        const InstanceCountEntry entry{wire.nValue1, wire.nValue2, wire.nValue3, wire.nValue4};
        auto it = std::find_if(m_Instances.begin(), m_Instances.end(),
                               [&](const InstanceCountEntry& held) { return held.nInstanceId == entry.nInstanceId; });
        if (it != m_Instances.end())
            *it = entry;
        else
            m_Instances.push_back(entry);
        CClientNotify(INLMSG_INSTANCE_INFO_FIELD_UP).U32(entry.nInstanceId).Send();
    }
    // Any valid counter message restarts the wait in OnRefreshInstanceInfo, whether or not it was
    // asked for.
    m_nInstanceInfoTime = timeGetTime();
    return 1;
}
