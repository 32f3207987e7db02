// The team manager.
#include "TeamManage.h"

#include <algorithm>
#include <cstring>

#include "ClientNotify.h"
#include "InlMsg.h"
#include "KyvNarrowText.h"
#include "LocalPlayer.h"
#include "MiscSpec.h"
#include "PacketBuffer.h"
#include "ServerClock.h"
#include "SpecDispatcher.h"
#include "SpecPointers.h"
#include "TeamMessages.h"
#include "iltmessage.h"

namespace {

// The operation of one buff entry. OnTeamBuff treats add and renew alike and ignores values not
// listed here.
enum : uint8_t { kBuffAdd = 1, kBuffRenew = 2, kBuffRemove = 3 };

// The kind of change in a NotifyTeamInfo, as ApplyTeamChange reads it. 9 and 10 have no name here
// and fall to its default case, which changes nothing.
enum : uint32_t {
    kChangeJoin = 0,
    kChangeLeave = 1,
    kChangeKick = 2,
    kChangeDisband = 3,
    kChangeRebuild = 4,
    kChangeRefresh = 5,
    kChangeMergeA = 6,
    kChangeMergeB = 7,
    kChangeOffline = 8,
    kChangeHeader = 11,
};

// The values are powers of two, but OnMemberUpdate compares them whole and does not test bits. One
// update entry therefore carries one field, and a combined type such as 3 would match nothing.
enum : uint32_t {
    kFieldHpMp = 1,
    kFieldMaxHpMp = 2,
    kFieldLevel = 4,
    kFieldLocation = 8,
    kFieldPosX = 16,
    kFieldPosY = 32,
    kFieldPosZ = 64,
    kFieldTitle = 128,
    kFieldOffline = 256,
    kFieldAttack = 512,
    kFieldFlag = 1024,
};

// The action in a queue result. 2 has no name here and OnQueueActionResult ignores it.
enum : uint8_t {
    kActionRegister = 0,
    kActionRequeue = 1,
    kActionPrepare = 3,
    kActionReady = 4,
    kActionEnter = 5,
    kActionQuit = 6,
    kActionReRegister = 7,
    kActionBackToWaiting = 8,
};
// A result that gets its own client event, and that just for a register action.
constexpr uint8_t kResultCooling = 9;

// A team has the local player and at most five others.
constexpr int32_t kFullOthers = 5;

// How long the message waited since the network worker received it (low 32
// bits of the difference); a receive time ahead of the clock is no wait.
uint32_t MessageAge(const CPacketBuffer* buffer)
{
    // The whole header must be there before the stamp is read out of it. Received at 5000 and
    // handled at 5200, a message has an age of 200 ms.
    if (!buffer || !buffer->GetData() || buffer->GetLength() < PACKET_HEADER_SIZE)
        return 0;
    const uint64_t received = LoadLE64(buffer->GetData() + PACKET_HDR_TIME);
    const uint64_t now = CServerClock::GetLocalTimeMs();
    return now > received ? uint32_t(now - received) : 0;
}

// The remaining time less the wait, never below 0.
BUFF_ENTRY CorrectedBuff(const BuffStateEntry& wire, uint32_t age)
{
    BUFF_ENTRY entry(wire);
    const uint32_t remaining = uint32_t(entry.nRemainTime);
    // Compared before subtracting, because the unsigned difference would wrap to a huge time. 3000
    // left with an age of 500 gives 2500; with an age of 4000 it gives 0.
    entry.nRemainTime = int32_t(remaining > age ? remaining - age : 0);
    return entry;
}

// The buff times are corrected for the message's age here, so code that takes the finished member
// must not correct them again.
TEAM_MEMBER ToMember(const TeamMemberEntry& wire, uint32_t age)
{
    TEAM_MEMBER member;
    member.nCharId = wire.nCharId;
    member.nHP = wire.nValueA;
    member.nMaxHP = wire.nValueB;
    member.nMP = wire.nValueC;
    member.nMaxMP = wire.nValueD;
    member.wLevel = wire.wValueE;
    member.wProfession = wire.wValueF;
    member.nLocation = wire.nValueG;
    member.fPosX = wire.fValueH;
    member.fPosY = wire.fValueI;
    member.fPosZ = wire.fValueJ;
    member.strName = wire.strName;
    member.nGameTitleId = wire.nValueK;
    member.nSecondTitleId = wire.nValueL;
    member.byOffline = wire.byValueM;
    member.byInQueue = wire.byValueN;
    member.nAttack = wire.nValueO;
    member.vBuffs.reserve(wire.vBuffs.size());
    for (const BuffStateEntry& buff : wire.vBuffs)
        member.vBuffs.push_back(CorrectedBuff(buff, age));
    return member;
}

INSTANCE_QUEUE_MEMBER ToQueueMember(const InstanceQueueMemberEntry& wire)
{
    INSTANCE_QUEUE_MEMBER member;
    member.nCharId = wire.nValue1;
    // The name is copied as a whole fixed field, terminator or not, so the build stops if the two
    // sizes ever differ.
    static_assert(sizeof(member.szName) == sizeof(wire.szName));
    std::memcpy(member.szName, wire.szName, sizeof(member.szName));
    member.byProfession = wire.byValue1;
    member.nLevel = wire.nValue2;
    member.nAttack = wire.nValue3;
    member.byState = wire.byValue2;
    return member;
}

// Filled by position: the second value is the leader and the third the distribute mode, as
// ApplyTeamChange and NotifyDistributeModeChange use them.
TeamRecord HeaderOf(const NotifyTeamInfo& message)
{
    return {message.nTeamValue1, message.nTeamValue2, message.byTeamValue3, message.nTeamValue4,
            message.byTeamValue5};
}

bool HasPlayerData()
{
    return g_pServerObjectMgr && g_pServerObjectMgr->GetPlayerCharData();
}

// False without an object manager, so code that must know who the player is checks HasPlayerData
// first.
bool IsSelf(uint32_t charId)
{
    return g_pServerObjectMgr && g_pServerObjectMgr->GetPlayerId() == charId;
}

// Adds the entry, or renews the buff with its key.
void PutBuff(std::vector<CBuffInfo>& list, const BUFF_ENTRY& entry)
{
    // The search by buff id keeps one entry per buff in a list filled through here. A renewed buff
    // keeps its place; a new one goes to the end.
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const CBuffInfo& held) { return held.nBuffId == entry.nBuffId; });
    if (it == list.end()) {
        list.emplace_back(entry);
        return;
    }
    it->RestartTime();
    it->Assign(entry);
}

} // namespace

std::span<const SpecRoute> CTeamManage::Routes()
{
    using S = CTeamManage;
    // Shared by registration and both dispatch functions, and static because the returned span
    // does not own the rows.
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_PUB_TEAM_RECURIT, &S::OnPublishRecruit),
        SpecRoute::Request(INLMSG_INSTANCE_QUEUE_OPERATE_REQUEST, &S::OnQueueOperate),
        SpecRoute::RawPacket(NotifyTeamBuff::kId, &S::OnTeamBuff),
        SpecRoute::RawPacket(NotifyTeamInfo::kId, &S::OnTeamInfo),
        SpecRoute::RawPacket(TeamInfoUpdate::kId, &S::OnMemberUpdate),
        SpecRoute::RawPacket(NotifyTeamRecruitInfo::kId, &S::OnRecruitInfo),
        SpecRoute::RawPacket(InstanceQueueActionResultNotify::kId, &S::OnQueueActionResult),
        SpecRoute::RawPacket(InstanceQueueMemberListNotify::kId, &S::OnQueueList),
        SpecRoute::RawPacket(InstanceQueueAddMemberNotify::kId, &S::OnQueueAdd),
    };
    return kRoutes;
}

CTeamManage::CTeamManage()
{
    RegisterRoutes(Routes());
    // Needed even for a new object: it puts the distribute mode at kNoDistributeMode.
    ClearTeamData();
}

CTeamManage::~CTeamManage() = default;

int CTeamManage::OnRawPacket(uint32_t messageId, CPacketBuffer* buffer)
{
    return RouteRawPacket(Routes(), messageId, buffer);
}

int CTeamManage::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

void CTeamManage::Reset()
{
    ClearTeamData();
}

// Forgets the team without telling the client; ClearTeam is the variant that does. The instance
// queue, the recruit info and the team flag are not part of it and stay.
void CTeamManage::ClearTeamData()
{
    ClearTeamRecord();
    m_Members.clear();
    m_MemberBuffs.clear();
}

void CTeamManage::ClearTeamRecord()
{
    m_TeamRecord = TeamRecord{};
    // Set after the blanking, so that having no team yet can be told from a real mode when the
    // first team header is compared.
    m_TeamRecord.byDistributeMode = kNoDistributeMode;
}

// Has to run before the new header is stored, since it compares with the mode still held. A header
// whose first value is 0 brings no team and is skipped. The event carries the new mode, then the
// old one.
void CTeamManage::NotifyDistributeModeChange(const NotifyTeamInfo& message)
{
    if (message.nTeamValue1 == 0 || message.byTeamValue3 == m_TeamRecord.byDistributeMode)
        return;
    CClientNotify(INLMSG_NOTIFY_TEAM_DISTRIBUTEMODE)
        .U32(message.byTeamValue3)
        .U32(m_TeamRecord.byDistributeMode)
        .Send();
}

void CTeamManage::SetTeamRecord(const TeamRecord& record)
{
    // A leader change needs a leader on both sides. Going from 7 to 9 sends the event, but gaining
    // a first leader (0 to 7) or losing one (7 to 0) does not.
    if (m_TeamRecord.nLeader != 0 && record.nLeader != 0 && m_TeamRecord.nLeader != record.nLeader)
        CSpecDispatcher::NotifyClient(INLMSG_TEAM_LEADER_CHG);
    m_TeamRecord = record;
}

// --- client-facing operations ------------------------------------------------------

const std::vector<INSTANCE_QUEUE_MEMBER>& CTeamManage::GetInstanceQueueMembers()
{
    return m_InstanceQueue;
}

void CTeamManage::ClearInstanceQueue()
{
    m_InstanceQueue.clear();
    // Clearing keeps the vector's capacity; this asks for the memory back. The client is not told
    // here, so callers send their own event.
    m_InstanceQueue.shrink_to_fit();
}

void CTeamManage::RemoveInstanceQueueMember(uint32_t charId)
{
    auto it = std::find_if(m_InstanceQueue.begin(), m_InstanceQueue.end(),
                           [&](const INSTANCE_QUEUE_MEMBER& entry) { return entry.nCharId == charId; });
    if (it != m_InstanceQueue.end())
        m_InstanceQueue.erase(it);
    // Sent even when nobody with this id was queued.
    CSpecDispatcher::NotifyClient(INLMSG_INSTANCE_QUEUE_MEMBER_LIST_NOTICE);
}

int32_t CTeamManage::CountInstanceQueueMembers()
{
    // Entries in the uncounted state stay in the list but are left out of the number.
    return int32_t(std::count_if(m_InstanceQueue.begin(), m_InstanceQueue.end(),
                                 [](const INSTANCE_QUEUE_MEMBER& entry) { return entry.byState != kQueueUncounted; }));
}

// Changes the first entry with this id and ignores an unknown one. It sends nothing;
// OnQueueActionResult follows it with an event.
void CTeamManage::SetInstanceQueueMemberState(uint32_t charId, uint8_t state)
{
    for (INSTANCE_QUEUE_MEMBER& entry : m_InstanceQueue)
        if (entry.nCharId == charId) {
            entry.byState = state;
            return;
        }
}

int32_t CTeamManage::GetMemberCount()
{
    return int32_t(m_Members.size());
}

// Counts the members not marked offline, then takes one off if the player is in the list. Merge
// leaves the player out, so normally there is nothing to take off.
int32_t CTeamManage::CountOnlineOthers()
{
    const int32_t online = int32_t(
        std::count_if(m_Members.begin(), m_Members.end(), [](const TEAM_MEMBER& m) { return m.byOffline == 0; }));
    return g_pServerObjectMgr && IsMember(g_pServerObjectMgr->GetPlayerId()) ? online - 1 : online;
}

// The same correction for the player, but offline members count too. OnTeamInfo compares this
// number before and after a change to see the team fill up.
int32_t CTeamManage::CountOtherMembers()
{
    const int32_t count = GetMemberCount();
    return g_pServerObjectMgr && IsMember(g_pServerObjectMgr->GetPlayerId()) ? count - 1 : count;
}

// Ends the team for the client as well: after the data is gone, the map markers and the recruit
// display are told to clear.
void CTeamManage::ClearTeam()
{
    ClearTeamData();
    CSpecDispatcher::NotifyClient(INLMSG_MAP_CLEAR_TEAMPLAYER);
    CSpecDispatcher::NotifyClient(INLMSG_CLEAR_TEAM_RECURIT);
}

bool CTeamManage::IsPlayerLeader()
{
    return g_pServerObjectMgr && g_pServerObjectMgr->GetPlayerId() == m_TeamRecord.nLeader;
}

bool CTeamManage::IsLeader(uint32_t charId)
{
    return charId == m_TeamRecord.nLeader;
}

bool CTeamManage::IsMember(uint32_t charId)
{
    return FindMemberRecord(charId) != nullptr;
}

bool CTeamManage::IsOtherMember(uint32_t charId)
{
    return IsMember(charId) && !IsSelf(charId);
}

uint8_t CTeamManage::GetTeamFlag()
{
    return m_byTeamFlag;
}

void CTeamManage::SetTeamFlag(uint8_t flag)
{
    m_byTeamFlag = flag;
}

const std::vector<TEAM_MEMBER>& CTeamManage::GetMembers()
{
    return m_Members;
}

const TEAM_MEMBER* CTeamManage::FindMember(uint32_t charId)
{
    return FindMemberRecord(charId);
}

// Null means that no list was made for this id, which differs from an empty list. StoreMemberBuffs
// can leave an empty one for a member without buffs.
const std::vector<CBuffInfo>* CTeamManage::GetMemberBuffs(uint64_t memberId)
{
    auto it = m_MemberBuffs.find(memberId);
    return it == m_MemberBuffs.end() ? nullptr : &it->second;
}

bool CTeamManage::IsFreeJoinOpen()
{
    return m_TeamRecord.byFreeJoin != 0;
}

uint8_t CTeamManage::GetDistributeMode()
{
    return m_TeamRecord.byDistributeMode;
}

const TEAM_MEMBER* CTeamManage::FindMemberRecord(uint32_t charId)
{
    return FindStored(charId);
}

// The pointer goes into the member vector, so adding, removing or reordering members makes it
// stale. Callers use it at once and do not keep it.
TEAM_MEMBER* CTeamManage::FindStored(uint32_t charId)
{
    for (TEAM_MEMBER& member : m_Members)
        if (member.nCharId == charId)
            return &member;
    return nullptr;
}

// --- requests ------------------------------------------------------------------------

int CTeamManage::OnPublishRecruit(IMessageReader* reader)
{
    // Zeroed first, so a null reader leaves an image of zeros. ReadData is given the size in bits,
    // hence the factor of 8.
    uint8_t image[sizeof(TEAM_RECRUIT_INFO)] = {};
    if (reader)
        reader->ReadData(image, sizeof(image) * 8);
    // The value follows the image in the request, so it must be read after it.
    const uint32_t value = ReadRequestU32(reader);
    TeamRecruitEntry entry;
    for (size_t i = 0; i < entry.dwValues.size(); ++i)
        entry.dwValues[i] = LoadLE32(image + 4 * i);
    static_assert(sizeof(entry.szText) == sizeof(TEAM_RECRUIT_INFO::szText));
    // The text starts behind five 32-bit values, 5 * 4 = 20 bytes in. It may fill its field with
    // no terminator, which is why its length is taken with a bound.
    const char* text = reinterpret_cast<const char*>(image + 20);
    CopyAnsiField(entry.szText, sizeof(entry.szText), text, strnlen(text, sizeof(entry.szText)));
    TeamPublishRequest message(CSpecDispatcher::kSlotGame, entry, value);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CTeamManage::OnQueueOperate(IMessageReader* reader)
{
    // 8 bits for the operation, then the operand at the default width. Separate statements keep
    // the reads in that order.
    const uint8_t operation = uint8_t(ReadRequestU32(reader, 8));
    const uint32_t operand = ReadRequestU32(reader);
    InstanceQueueOperateRequest message(CSpecDispatcher::kSlotGame, operation, operand);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

// --- messages ------------------------------------------------------------------------

void CTeamManage::NotifyMemberOnMap(const TEAM_MEMBER& member)
{
    if (member.byOffline != 0)
        CClientNotify(INLMSG_MAP_REMOVE_TEAMPLAYER).U64(member.nCharId).Send();
    else
        CClientNotify(INLMSG_MAP_UPDATE_TEAMPLAYER).U32(member.nCharId).Send();
}

int CTeamManage::OnTeamBuff(CPacketBuffer* buffer)
{
    // Taken before the message object takes over the buffer that holds the receive stamp.
    const uint32_t age = MessageAge(buffer);
    NotifyTeamBuff message(buffer);
    if (!message.IsValid() || !IsMember(message.nValue2))
        return 1;
    const uint64_t memberId = message.nValue2;
    // Makes an empty list on first use. The membership test above keeps ids outside the team from
    // getting one.
    BuffList& list = m_MemberBuffs[memberId];
    for (const BuffStateEntry& wire : message.vBuffs) {
        const BUFF_ENTRY entry = CorrectedBuff(wire, age);
        if (entry.byOperation == kBuffAdd || entry.byOperation == kBuffRenew) {
            PutBuff(list, entry);
        } else if (entry.byOperation == kBuffRemove) {
            auto it = std::find_if(list.begin(), list.end(),
                                   [&](const CBuffInfo& held) { return held.nBuffId == entry.nBuffId; });
            if (it != list.end())
                list.erase(it);
        }
    }
    CClientNotify(INLMSG_S2C_TEAM_BUFF_UPDATE).U64(memberId).Send();
    return 1;
}

// Converts the members, applies the change and then compares head counts. The general update event
// goes out last and for every valid message, even one whose kind changed nothing.
int CTeamManage::OnTeamInfo(CPacketBuffer* buffer)
{
    // As in OnTeamBuff, the age is read while the buffer is still there.
    const uint32_t age = MessageAge(buffer);
    NotifyTeamInfo message(buffer);
    if (!message.IsValid())
        return 1;
    std::vector<TEAM_MEMBER> members;
    members.reserve(message.vMembers.size());
    for (const TeamMemberEntry& wire : message.vMembers)
        members.push_back(ToMember(wire, age));

    const int32_t othersBefore = CountOtherMembers();
    ApplyTeamChange(message, members);
    if (g_pMiscSpec)
        g_pMiscSpec->RefreshVisibility();
    const int32_t othersAfter = CountOtherMembers();
    // Fires when the team becomes full and not while it stays full: from 4 others to 5 it is sent,
    // from 5 to 5 or from 5 to 4 it is not.
    if (othersAfter != othersBefore && othersAfter == kFullOthers)
        CSpecDispatcher::NotifyClient(INLMSG_TEAM_FULL);
    CSpecDispatcher::NotifyClient(INLMSG_S2C_TEAM_UPDATE);
    return 1;
}

// Carries out one kind of team change on the record, the members and the buffs. The message is not
// const because the kick case may blank the leader in it before the header is stored.
void CTeamManage::ApplyTeamChange(NotifyTeamInfo& message, const std::vector<TEAM_MEMBER>& members)
{
    const uint32_t subject = message.nValue2;
    switch (message.nValue1) {
    case kChangeJoin:
    case kChangeRefresh:
        // Before Merge, which overwrites the mode this compares with.
        NotifyDistributeModeChange(message);
        Merge(message, members);
        StoreMemberBuffs(members, true);
        break;
    case kChangeLeave:
        RemoveMember(subject);
        // For the player, RemoveMember has already cleared the whole team by now; this adds the
        // reason.
        if (HasPlayerData() && IsSelf(subject))
            CSpecDispatcher::NotifyClient(INLMSG_TEAM_BE_KICKOUT);
        break;
    case kChangeKick:
        // A kick that arrives when no team is held is ignored; merging it would bring a team back
        // from its header.
        if (m_TeamRecord.nTeam == 0)
            break;
        RemoveMember(subject);
        // When the kicked player is also named as leader, the id is blanked so that the record
        // stored by Merge does not make the player leader again.
        if (IsSelf(subject) && subject == message.nTeamValue2)
            message.nTeamValue2 = 0;
        Merge(message, members);
        StoreMemberBuffs(members, true);
        break;
    case kChangeDisband:
        ClearTeam();
        break;
    case kChangeRebuild:
        // Emptied without events, so Merge finds nobody stored and announces each member it takes
        // in as new.
        m_Members.clear();
        m_MemberBuffs.clear();
        Merge(message, members);
        StoreMemberBuffs(members, true);
        break;
    case kChangeMergeA:
    case kChangeMergeB:
        NotifyDistributeModeChange(message);
        Merge(message, members);
        // Without replacement: buffs already held stay unless the message brings newer ones for
        // the same key.
        StoreMemberBuffs(members, false);
        break;
    case kChangeOffline:
        // The header goes first because MoveLeaderToFront works with the leader in the record. The
        // member is flagged, not removed, and so keeps its place in the count.
        SetTeamRecord(HeaderOf(message));
        if (TEAM_MEMBER* member = FindStored(subject))
            member->byOffline = 1;
        MoveLeaderToFront();
        break;
    case kChangeHeader:
        SetTeamRecord(HeaderOf(message));
        break;
    default:
        break;
    }
}

void CTeamManage::Merge(const NotifyTeamInfo& message, const std::vector<TEAM_MEMBER>& members)
{
    // A header whose first value is 0 leaves the held record alone; the members are still taken.
    if (message.nTeamValue1 != 0)
        SetTeamRecord(HeaderOf(message));
    // Without player data the player's own entry could not be told from the others and would end
    // up in the list.
    if (!HasPlayerData())
        return;
    for (const TEAM_MEMBER& member : members) {
        // The player is left out on purpose: the list holds the others, which is what the
        // full-team count relies on.
        if (IsSelf(member.nCharId))
            continue;
        if (TEAM_MEMBER* stored = FindStored(member.nCharId)) {
            *stored = member;
            // A known member is replaced in place and just redrawn on the map. The added event
            // below is for new members.
            NotifyMemberOnMap(member);
        } else {
            m_Members.push_back(member);
            NotifyMemberOnMap(member);
            CClientNotify(INLMSG_TEAM_MBR_ADD).U32(member.nCharId).Send();
        }
    }
    MoveLeaderToFront();
}

// True when something was removed. If the id is the player's own, the whole team goes, as there is
// no team left to show; an id that is not held gives false and no event.
bool CTeamManage::RemoveMember(uint32_t charId)
{
    if (!HasPlayerData())
        return false;
    if (IsSelf(charId)) {
        ClearTeam();
        return true;
    }
    auto it = std::find_if(m_Members.begin(), m_Members.end(),
                           [&](const TEAM_MEMBER& member) { return member.nCharId == charId; });
    if (it == m_Members.end())
        return false;
    m_Members.erase(it);
    CClientNotify(INLMSG_MAP_REMOVE_TEAMPLAYER).U64(charId).Send();
    return true;
}

void CTeamManage::MoveLeaderToFront()
{
    // A leader who is the player matches nothing here, and the order then stays as it is.
    auto it = std::find_if(m_Members.begin(), m_Members.end(), [&](const TEAM_MEMBER& member) {
        return member.nCharId == m_TeamRecord.nLeader && !IsSelf(member.nCharId);
    });
    // Rotating, unlike swapping, keeps the order of the others: A, B, L, C becomes L, A, B, C.
    if (it != m_Members.end())
        std::rotate(m_Members.begin(), it, it + 1);
}

// With buffs 1 and 2 held and 2 and 3 incoming, replacing leaves 2 and 3, while merging leaves 1,
// 2 and 3. When replacing, a member without buffs in the message ends with an empty list.
void CTeamManage::StoreMemberBuffs(const std::vector<TEAM_MEMBER>& members, bool replace)
{
    for (const TEAM_MEMBER& member : members) {
        if (IsSelf(member.nCharId))
            continue;
        // In a merge an empty list brings no news, so no entry is made for the member.
        if (!replace && member.vBuffs.empty())
            continue;
        BuffList& list = m_MemberBuffs[member.nCharId];
        if (replace)
            list.clear();
        for (const BUFF_ENTRY& entry : member.vBuffs)
            PutBuff(list, entry);
    }
}

int CTeamManage::OnMemberUpdate(CPacketBuffer* buffer)
{
    TeamInfoUpdate message(buffer);
    if (!message.IsValid())
        return 1;
    // Updates for ids not in the list are dropped without an event. That includes the player, whom
    // Merge does not store.
    TEAM_MEMBER* member = FindStored(message.nCharId);
    if (!member)
        return 1;
    // Applied in wire order, so a later entry for the same field wins. Unknown types are skipped.
    for (const TeamUpdateEntry& field : message.vUpdates) {
        switch (field.nType) {
        case kFieldHpMp:
            member->nHP = field.nValue1;
            member->nMP = field.nValue2;
            break;
        case kFieldMaxHpMp:
            member->nMaxHP = field.nValue1;
            member->nMaxMP = field.nValue2;
            break;
        case kFieldLevel:
            member->wLevel = uint16_t(field.nValue1);
            break;
        case kFieldLocation:
            member->nLocation = field.nValue1;
            break;
        case kFieldPosX:
            // The position comes as a signed whole number, not as float bits. Without the int32_t
            // step, 0xFFFFFFFF would become about 4.29 billion instead of -1.
            member->fPosX = float(int32_t(field.nValue1));
            break;
        case kFieldPosY:
            member->fPosY = float(int32_t(field.nValue1));
            break;
        case kFieldPosZ:
            member->fPosZ = float(int32_t(field.nValue1));
            break;
        case kFieldTitle:
            member->nGameTitleId = field.nValue1;
            break;
        case kFieldOffline:
            member->byOffline = uint8_t(field.nValue1);
            break;
        case kFieldAttack:
            member->nAttack = field.nValue1;
            break;
        case kFieldFlag:
            member->byInQueue = uint8_t(field.nValue1);
            break;
        default:
            break;
        }
    }
    CClientNotify(INLMSG_TEAM_MBR_FIELD_UPDATE).U32(message.nCharId).Send();
    // Once, after all the fields are in, so that a changed offline flag decides whether the member
    // is drawn or removed.
    NotifyMemberOnMap(*member);
    return 1;
}

int CTeamManage::OnRecruitInfo(CPacketBuffer* buffer)
{
    NotifyTeamRecruitInfo message(buffer);
    if (!message.IsValid())
        return 1;
    for (size_t i = 0; i < message.stRecruit.dwValues.size(); ++i)
        m_RecruitInfo.dwValues[i] = message.stRecruit.dwValues[i];
    static_assert(sizeof(m_RecruitInfo.szText) == sizeof(message.stRecruit.szText));
    std::memcpy(m_RecruitInfo.szText, message.stRecruit.szText, sizeof(m_RecruitInfo.szText));
    // Rebuilds the layout that OnPublishRecruit reads: five little-endian values in bytes 0 to 19,
    // then the text from byte 20.
    uint8_t image[sizeof(TEAM_RECRUIT_INFO)] = {};
    for (size_t i = 0; i < 5; ++i)
        StoreLE32(image + 4 * i, m_RecruitInfo.dwValues[i]);
    std::memcpy(image + 20, m_RecruitInfo.szText, sizeof(m_RecruitInfo.szText));
    CClientNotify(INLMSG_RCV_TEAM_RECURIT).Data(image, sizeof(image) * 8).Send();
    return 1;
}

int CTeamManage::OnQueueActionResult(CPacketBuffer* buffer)
{
    InstanceQueueActionResultNotify message(buffer);
    if (!message.IsValid())
        return 1;
    const bool self = IsSelf(message.nCharId);
    const bool ok = message.byResult == 0;
    // 0 means nothing to tell. The cases below set an event when the client needs one, and a
    // single send at the end gives all of them the same fields.
    uint32_t event = 0;
    switch (message.byAction) {
    case kActionRegister:
        // Other players' registrations are not reported. The player's own is reported even on
        // failure, with the result in the event.
        if (self)
            event = message.byResult == kResultCooling ? INLMSG_INSTANCE_QUEUE_REGISTER_COOLING_RESPONSE
                                                       : INLMSG_INSTANCE_QUEUE_REGISTER_RESPONSE;
        break;
    case kActionRequeue:
        if (self)
            event = INLMSG_INSTANCE_QUEUE_REQUEUE_RESPONSE;
        break;
    case kActionPrepare:
        if (ok)
            event = INLMSG_INSTANCE_QUEUE_PREPARE_RESPONSE;
        break;
    case kActionReady:
        // The state changes on success alone, but the event goes out for any player and any
        // result.
        if (ok)
            SetInstanceQueueMemberState(message.nCharId, CTeamManage::kQueueReady);
        event = INLMSG_INSTANCE_QUEUE_READY_RESPONSE;
        break;
    case kActionEnter:
        if (self)
            event = INLMSG_INSTANCE_QUEUE_ENTER_RESPONSE;
        break;
    case kActionQuit:
        if (!ok)
            break;
        // When the player quits, the queue is over and is emptied. When another player does, one
        // entry goes, and RemoveInstanceQueueMember sends its list notice ahead of the quit event.
        if (self)
            ClearInstanceQueue();
        else
            RemoveInstanceQueueMember(message.nCharId);
        event = INLMSG_INSTANCE_QUEUE_QUIT_RESPONSE;
        break;
    case kActionReRegister:
        if (ok && self)
            event = INLMSG_INSTANCE_QUEUE_RE_REGISTER_RESPONSE;
        break;
    case kActionBackToWaiting:
        if (!ok)
            break;
        // A step back concerns the whole queue, so every entry returns to waiting, not just the
        // one named in the message.
        for (INSTANCE_QUEUE_MEMBER& entry : m_InstanceQueue)
            entry.byState = kQueueWaiting;
        event = INLMSG_INSTANCE_QUEUE_BACK_TO_WAITING_RESPONSE;
        break;
    default:
        break;
    }
    if (event != 0)
        CClientNotify(event)
            .U32(message.nCharId)
            .Bits(message.byResult, 8)
            .U32(message.nValue1)
            .U32(message.nValue2)
            .Send();
    return 1;
}

int CTeamManage::OnQueueList(CPacketBuffer* buffer)
{
    InstanceQueueMemberListNotify message(buffer);
    if (!message.IsValid())
        return 1;
    // The message is the complete queue, so the old entries are dropped once it has proved valid.
    m_InstanceQueue.clear();
    m_InstanceQueue.reserve(message.vMembers.size());
    for (const InstanceQueueMemberEntry& wire : message.vMembers)
        m_InstanceQueue.push_back(ToQueueMember(wire));
    CSpecDispatcher::NotifyClient(INLMSG_INSTANCE_QUEUE_MEMBER_LIST_NOTICE);
    return 1;
}

int CTeamManage::OnQueueAdd(CPacketBuffer* buffer)
{
    InstanceQueueAddMemberNotify message(buffer);
    if (!message.IsValid())
        return 1;
    const INSTANCE_QUEUE_MEMBER member = ToQueueMember(message.stMember);
    auto it = std::find_if(m_InstanceQueue.begin(), m_InstanceQueue.end(),
                           [&](const INSTANCE_QUEUE_MEMBER& entry) { return entry.nCharId == member.nCharId; });
    // A player already queued is overwritten in place. A second entry would be counted twice, and
    // later state changes would reach just the first.
    if (it != m_InstanceQueue.end())
        *it = member;
    else
        m_InstanceQueue.push_back(member);
    CSpecDispatcher::NotifyClient(INLMSG_INSTANCE_QUEUE_MEMBER_LIST_NOTICE);
    return 1;
}
