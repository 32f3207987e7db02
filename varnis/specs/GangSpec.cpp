// The guild spec.
#include "GangSpec.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "CharData.h"
#include "ClientNotify.h"
#include "DataTemplate.h"
#include "DataUpdateMessages.h"
#include "GameObjectBase.h"
#include "GuildMemberMessages.h"
#include "GuildRefineMessages.h"
#include "InlMsg.h"
#include "MiscSpec.h"
#include "PacketBuffer.h"
#include "ServerObjectMgr.h"
#include "ServerUtilities.h"
#include "SpecDispatcher.h"
#include "SpecPointers.h"
#include "UpdateNotifier.h"

// The masked updates address the record by word index: it must be the
// server's image, word for word.
static_assert(sizeof(GuildDataEntry) == CGangSpec::kGuildRecordWords * 4);
// These records have fixed sizes as well; a changed field or different padding that alters a size
// stops the build here.
static_assert(sizeof(GuildClanMemberEntry) == 48);
static_assert(sizeof(GuildActTemplateEntry) == 88);
static_assert(sizeof(GuildBuildingEntry) == 32);

namespace {

// Member and clan list operations.
enum : uint8_t { kListReplace = 0, kListAdd = 1, kListRemove = 2, kListOverwrite = 3 };
// The building actions that play or end the building's effect.
enum : uint8_t { kBuildingLevelUp = 1, kBuildingToggle = 2 };
// A guild activity listed by the server is shown closed, for the whole day,
// as the guild's.
constexpr uint16_t kActivityStateListed = 2;
constexpr uint32_t kOwnerGuild = 1;
constexpr const char kBuildingEffect[] = "player_levelup";

// The first word of an entry selects the list in m_Buildings, and the second, read by BuildingId,
// identifies the building within that list.
uint32_t BuildingType(const GuildBuildingEntry& entry)
{
    return entry.dwValues[0];
}

uint32_t BuildingId(const GuildBuildingEntry& entry)
{
    return entry.dwValues[1];
}

// Null both when there is no object manager and when it has no character data, so callers need a
// single check.
const CHAR_DATA* PlayerCharData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

// Null also when the templates are not present; callers treat that like an unknown science.
const GuildScienceTemplate* ScienceTemplate(uint32_t scienceId)
{
    return g_pDataTemplate ? g_pDataTemplate->GetGuildScienceTemplate(scienceId) : nullptr;
}

// Called after the member or clan lists change; without the misc spec it does nothing.
void RefreshVisibility()
{
    if (g_pMiscSpec)
        g_pMiscSpec->RefreshVisibility();
}

} // namespace

std::span<const SpecRoute> CGangSpec::Routes()
{
    using S = CGangSpec;
    // Packet routes carry two ids: the dispatcher registers the message id together with an event
    // id, and RoutePacket looks the handler up by the event id. Raw packet routes are looked up by
    // the message id itself.
    static const SpecRoute kRoutes[] = {
        SpecRoute::Packet(GuildDataNotify::kId, INLMSG_GANG_DATA_NOTIFY, &S::OnGuildData),
        SpecRoute::Packet(GuildPlayerMemberNotify::kId, INLMSG_GANG_PLAYER_MEMBER_NOTIFY, &S::OnPlayerMembers),
        SpecRoute::Packet(GuildClanMemberNotify::kId, INLMSG_GANG_CLAN_MEMBER_NOTIFY, &S::OnClanMembers),
        SpecRoute::Packet(NotifyGuildActList::kId, INLMSG_NOTIFY_GUILD_ACT_LIST, &S::OnActivityList),
        SpecRoute::Packet(NotifyGuildActTimes::kId, INLMSG_NOTIFY_GUILD_ACT_TIMES, &S::OnActivityTimes),
        SpecRoute::Packet(NotifyGActTemplate::kId, INLMSG_NOTIFY_GUILD_ACT_TEMPLATE, &S::OnActivityTemplates),
        SpecRoute::Packet(UpdateScienceTree::kId, INLMSG_GUILD_SCIENCE_RESPONSE, &S::OnScienceUpdate),
        SpecRoute::Packet(GuildScienceTreeResponse::kId, INLMSG_GUILD_SCIENCE_TREE, &S::OnScienceTree),
        SpecRoute::Packet(GuildScienceEffectResult::kId, INLMSG_GUILDSCIENCE_RESULT, &S::OnScienceResult),
        SpecRoute::Packet(GuildBuildingDataNotify::kId, INLMSG_GUILDBUILDING_DATA_NOTIFY, &S::OnBuildingData),
        SpecRoute::Packet(BuildingInfoMessage::kId, INLMSG_BUILDING_INFO, &S::OnBuildingInfo),
        SpecRoute::Packet(GuildBuildingActionNotify::kId, INLMSG_BUILDING_ACTION_NOTIFY, &S::OnBuildingAction),
        SpecRoute::RawPacket(GuildTrumpRankInfoNotify::kId, &S::OnTrumpRanks),
        SpecRoute::Request(INLMSG_GUILD_ACT_LIST, &S::OnActList),
        SpecRoute::Request(INLMSG_GACTIVITY_REQUEST_RELEASELIST, &S::OnReleaseList),
        SpecRoute::Request(INLMSG_MAKE_GUILD_ACT, &S::OnMakeAct),
        SpecRoute::Request(INLMSG_GUILDSCIENCE_ALLOC_POINT, &S::OnScienceAlloc),
        SpecRoute::Request(INLMSG_GUILDSCIENCE_REQUEST_TREE, &S::OnScienceTreeRequest),
    };
    return kRoutes;
}

CGangSpec::CGangSpec()
{
    RegisterRoutes(Routes());
}

CGangSpec::~CGangSpec() = default;

int CGangSpec::OnRawPacket(uint32_t messageId, CPacketBuffer* buffer)
{
    return RouteRawPacket(Routes(), messageId, buffer);
}

int CGangSpec::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

void CGangSpec::Reset()
{
    // Only the buildings are dropped here; the guild record, clans and members are cleared by
    // ResetGuildData.
    m_Buildings.clear();
}

int CGangSpec::OnPacket(uint32_t eventId, CPacketBuffer* buffer)
{
    return RoutePacket(Routes(), eventId, buffer);
}

// --- the client windows' reads -----------------------------------------------------------

const GuildDataEntry* CGangSpec::GetGuildInfo()
{
    // A guild id of 0 stands for no guild, so callers get null instead of a blank record.
    return m_Guild.nGuildId != 0 ? &m_Guild : nullptr;
}

// The pointer leads to the kept entry. A message that replaces the clan list or removes this clan
// ends its life, so it should not be held across messages.
const GuildClanMemberEntry* CGangSpec::GetMemberClan(uint32_t clanId)
{
    auto it = m_Clans.find(clanId);
    return it == m_Clans.end() ? nullptr : &it->second;
}

const CGangSpec::ClanMap& CGangSpec::GetMemberClanMap()
{
    return m_Clans;
}

const std::set<uint32_t>& CGangSpec::GetPlayerMemberSet()
{
    return m_Members;
}

// Null for an unknown type as well as an unknown id. The pointer leads into the type's list, which
// MergeBuilding may extend, so it should be used at once and not stored.
const GuildBuildingEntry* CGangSpec::GetBuilding(uint32_t buildingType, uint32_t buildingId)
{
    const BuildingList* list = GetBuildingList(buildingType);
    if (!list)
        return nullptr;
    auto it = std::find_if(list->begin(), list->end(),
                           [buildingId](const GuildBuildingEntry& entry) { return BuildingId(entry) == buildingId; });
    return it == list->end() ? nullptr : &*it;
}

// False also when the player's data is not available, so false does not prove that the player
// holds another post.
bool CGangSpec::IsPlayerGuildPost(uint32_t post)
{
    const CHAR_DATA* data = PlayerCharData();
    return data && data->nGangPost == post;
}

void CGangSpec::ClearGuild()
{
    // The data is cleared before the notices go out, so a window that reads it in response already
    // finds it empty. The three notices match the three stores that ResetGuildData clears.
    ResetGuildData();
    CSpecDispatcher::NotifyClient(INLMSG_GANG_DATA_NOTIFY);
    CSpecDispatcher::NotifyClient(INLMSG_GANG_CLAN_MEMBER_NOTIFY);
    CSpecDispatcher::NotifyClient(INLMSG_GANG_PLAYER_MEMBER_NOTIFY);
}

int CGangSpec::RequestBuildConstruction(uint32_t value)
{
    const CHAR_DATA* data = PlayerCharData();
    // Without character data there is no id to put in the request, so nothing is sent and the
    // result is 0.
    if (!data)
        return 0;
    BuildConstructionRequest message(CSpecDispatcher::kSlotGame, data->GetCharId(), value);
    return GetSpecDispatcher()->SendToGame(message);
}

bool CGangSpec::IsPlayerMember(uint32_t charId)
{
    return m_Members.count(charId) != 0;
}

const std::vector<uint32_t>& CGangSpec::GetActivityTimes()
{
    return m_ActivityTimes;
}

const std::vector<GuildActTemplateEntry>& CGangSpec::GetActivityTemplates()
{
    return m_ActivityTemplates;
}

const std::vector<ActivityEntry>& CGangSpec::GetActivityStates()
{
    return m_ActivityStates;
}

const CGangSpec::ScienceMap& CGangSpec::GetScienceMap()
{
    return m_Sciences;
}

// The layer comes from the template, not from the stored entry, so a science without a template is
// counted in no layer. The layers together can therefore give less than GetScienceCount.
uint32_t CGangSpec::GetScienceCountInLayer(int32_t layer)
{
    uint32_t count = 0;
    for (const auto& [id, science] : m_Sciences) {
        const GuildScienceTemplate* record = ScienceTemplate(id);
        if (record && record->iLayer == layer)
            ++count;
    }
    return count;
}

uint32_t CGangSpec::GetScienceCount()
{
    return uint32_t(m_Sciences.size());
}

int64_t CGangSpec::GetTotalScienceGiveCost()
{
    // The sum is kept in 64 bits so that adding up many templates does not overflow 32. A science
    // without a template adds nothing.
    int64_t total = 0;
    for (const auto& [id, science] : m_Sciences)
        if (const GuildScienceTemplate* record = ScienceTemplate(id))
            total += record->iGiveCost;
    return total;
}

// Works like GetTotalScienceGiveCost, with the same treatment of missing templates.
int64_t CGangSpec::GetTotalScienceGiveBoom()
{
    int64_t total = 0;
    for (const auto& [id, science] : m_Sciences)
        if (const GuildScienceTemplate* record = ScienceTemplate(id))
            total += record->iGiveBoom;
    return total;
}

bool CGangSpec::HasScience(uint32_t scienceId)
{
    return m_Sciences.count(scienceId) != 0;
}

// The map's value is itself a pair of id and value, hence the double second. Null means the
// science is not held; a stored value is not 0, since both message handlers keep zeros out.
const uint32_t* CGangSpec::GetScienceValue(uint32_t scienceId)
{
    auto it = m_Sciences.find(scienceId);
    return it == m_Sciences.end() ? nullptr : &it->second.second;
}

const CGangSpec::BuildingList* CGangSpec::GetBuildingList(uint32_t buildingType)
{
    auto it = m_Buildings.find(buildingType);
    return it == m_Buildings.end() ? nullptr : &it->second;
}

// --- for the other specs ------------------------------------------------------------------

size_t CGangSpec::ApplyGuildDataUpdate(const DataUpdateMessage& update)
{
    // The mask selects words of m_Guild, and kGuildRecordWords gives the record's length in words.
    // The notice goes out whatever number of words was applied.
    const size_t applied = ApplyMaskedUpdate(update, &m_Guild, kGuildRecordWords, nullptr);
    CSpecDispatcher::NotifyClient(INLMSG_GANG_DATA_NOTIFY);
    return applied;
}

// Keeps one entry per nActId: a known activity is overwritten in its place, so the list's order
// holds, and a new one goes to the end.
void CGangSpec::PutActivityState(const ActivityEntry& entry)
{
    auto it = std::find_if(m_ActivityStates.begin(), m_ActivityStates.end(),
                           [&entry](const ActivityEntry& kept) { return kept.nActId == entry.nActId; });
    if (it != m_ActivityStates.end())
        *it = entry;
    else
        m_ActivityStates.push_back(entry);
}

// Sends no notice; a caller that wants the windows to follow must send them itself, as ClearGuild
// does.
void CGangSpec::ResetGuildData()
{
    m_Guild = GuildDataEntry{};
    m_Clans.clear();
    m_Members.clear();
}

// --- requests --------------------------------------------------------------------------

int CGangSpec::OnActList(IMessageReader* reader)
{
    GuildActList message(CSpecDispatcher::kSlotGame, ReadRequestU32(reader));
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CGangSpec::OnMakeAct(IMessageReader* reader)
{
    // Three separate statements fix the order of the reads, which the order of evaluation of
    // constructor arguments would not.
    const uint32_t first = ReadRequestU32(reader);
    const uint32_t second = ReadRequestU32(reader);
    const uint32_t third = ReadRequestU32(reader);
    MakeGuildAct message(CSpecDispatcher::kSlotGame, first, second, third);
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CGangSpec::OnReleaseList(IMessageReader* reader)
{
    RequestGActReleaseList message(CSpecDispatcher::kSlotGame, ReadRequestU32(reader));
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CGangSpec::OnScienceAlloc(IMessageReader* reader)
{
    GuildScienceAllocRequest message(CSpecDispatcher::kSlotGame, ReadRequestU32(reader));
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

int CGangSpec::OnScienceTreeRequest(IMessageReader* reader)
{
    GuildScienceTreeRequest message(CSpecDispatcher::kSlotGame, ReadRequestU32(reader));
    GetSpecDispatcher()->SendToGame(message);
    return 1;
}

// --- messages --------------------------------------------------------------------------

int CGangSpec::OnGuildData(CPacketBuffer* buffer)
{
    GuildDataNotify message(buffer);
    if (!message.IsValid())
        return 1;
    // The whole record is replaced, its member count included; that count stands until the next
    // member message makes StoreMemberCount write its own.
    m_Guild = message.stGuild;
    CSpecDispatcher::NotifyClient(INLMSG_GANG_DATA_NOTIFY);
    return 1;
}

// The count is taken from the set after the change, so repeated ids are not counted twice: 10
// members and an add of 3 ids, one already present, give 12.
void CGangSpec::StoreMemberCount()
{
    m_Guild.nMemberCount = uint32_t(m_Members.size());
}

int CGangSpec::OnPlayerMembers(CPacketBuffer* buffer)
{
    GuildPlayerMemberNotify message(buffer);
    if (!message.IsValid())
        return 1;
    // An operation other than these three leaves the set alone, yet the count, the notice and the
    // visibility refresh below still follow.
    switch (message.nOperation) {
    case kListReplace:
        m_Members.clear();
        m_Members.insert(message.vMembers.begin(), message.vMembers.end());
        break;
    case kListAdd:
        m_Members.insert(message.vMembers.begin(), message.vMembers.end());
        break;
    case kListRemove:
        for (uint32_t charId : message.vMembers)
            m_Members.erase(charId);
        break;
    default:
        break;
    }
    StoreMemberCount();
    CSpecDispatcher::NotifyClient(INLMSG_GANG_PLAYER_MEMBER_NOTIFY);
    RefreshVisibility();
    return 1;
}

int CGangSpec::OnClanMembers(CPacketBuffer* buffer)
{
    GuildClanMemberNotify message(buffer);
    if (!message.IsValid())
        return 1;
    // The operations differ in how they treat a clan already held, found by nValue1. With clan 7
    // held and 9 not, an add of both keeps the old 7 and inserts 9, while an overwrite of both
    // renews 7 and ignores 9.
    switch (message.nOperation) {
    case kListReplace:
        m_Clans.clear();
        // If a clan appears twice in the message, insert_or_assign lets the later entry win.
        for (const GuildClanMemberEntry& entry : message.vClans)
            m_Clans.insert_or_assign(entry.nValue1, entry);
        break;
    case kListAdd:
        // try_emplace leaves an existing entry untouched, so here the first entry for a clan wins.
        for (const GuildClanMemberEntry& entry : message.vClans)
            m_Clans.try_emplace(entry.nValue1, entry);
        break;
    case kListRemove:
        for (const GuildClanMemberEntry& entry : message.vClans)
            m_Clans.erase(entry.nValue1);
        break;
    case kListOverwrite:
        for (const GuildClanMemberEntry& entry : message.vClans)
            if (auto it = m_Clans.find(entry.nValue1); it != m_Clans.end())
                it->second = entry;
        break;
    default:
        break;
    }
    RefreshVisibility();
    CSpecDispatcher::NotifyClient(INLMSG_GANG_CLAN_MEMBER_NOTIFY);
    return 1;
}

int CGangSpec::OnActivityList(CPacketBuffer* buffer)
{
    NotifyGuildActList message(buffer);
    if (!message.IsValid())
        return 1;
    // The list is rebuilt from the message, so entries added earlier through PutActivityState go
    // too unless the server lists them again.
    m_ActivityStates.clear();
    m_ActivityStates.reserve(message.vActs.size());
    for (const GuildActEntry& act : message.vActs) {
        ActivityEntry entry;
        // The words are picked by position and not in sequence: the id is word 2, while word 1
        // goes to nStatePresent.
        entry.nActId = act.dwValues[2];
        entry.wValue = 0;
        entry.wState = kActivityStateListed;
        entry.nAllDay = 1;
        entry.nStartTime = act.dwValues[3];
        entry.nStatePresent = act.dwValues[1];
        entry.nValue1 = act.dwValues[4];
        entry.nValue2 = act.dwValues[5];
        entry.nOwnerKind = kOwnerGuild;
        // The list's text may fill its field without a terminator; what
        // follows a terminator is not carried.
        const size_t length = strnlen(act.szText, sizeof(act.szText));
        std::memcpy(entry.szText, act.szText, std::min(length, sizeof(entry.szText)));
        m_ActivityStates.push_back(entry);
    }
    CClientNotify(INLMSG_NOTIFY_GUILD_ACT_LIST).U32(message.nValue).Send();
    return 1;
}

int CGangSpec::OnActivityTimes(CPacketBuffer* buffer)
{
    NotifyGuildActTimes message(buffer);
    if (!message.IsValid())
        return 1;
    // The new times replace the old ones as a whole. The message is local and not read again, so
    // its vector can be moved instead of copied.
    m_ActivityTimes = std::move(message.vTimes);
    CSpecDispatcher::NotifyClient(INLMSG_NOTIFY_GUILD_ACT_TIMES);
    return 1;
}

int CGangSpec::OnActivityTemplates(CPacketBuffer* buffer)
{
    NotifyGActTemplate message(buffer);
    if (!message.IsValid())
        return 1;
    // As with the activity times, the list is replaced and not merged.
    m_ActivityTemplates = std::move(message.vTemplates);
    CSpecDispatcher::NotifyClient(INLMSG_NOTIFY_GUILD_ACT_TEMPLATE);
    return 1;
}

// Value 0 removes the science, 1 and 2 store it, and anything else is ignored. The client is told
// only if the map changed: a science held at 1 that receives 2 sends a notice, and a second 2 does
// not.
int CGangSpec::OnScienceUpdate(CPacketBuffer* buffer)
{
    UpdateScienceTree message(buffer);
    if (!message.IsValid())
        return 1;
    const uint32_t scienceId = message.nScienceId;
    const uint32_t value = message.nLevel;
    bool changed = false;
    if (value == 0) {
        changed = m_Sciences.erase(scienceId) != 0;
    } else if (value == 1 || value == 2) {
        // The first scienceId is the map key; the second, with the value, builds the stored pair.
        // An existing entry is not altered by this call, so its value is compared separately
        // below.
        auto [it, inserted] = m_Sciences.try_emplace(scienceId, scienceId, value);
        if (inserted) {
            changed = true;
        } else if (it->second.second != value) {
            it->second.second = value;
            changed = true;
        }
    }
    if (changed)
        CSpecDispatcher::NotifyClient(INLMSG_GANG_TECHNOLOGY_UPDATE);
    return 1;
}

int CGangSpec::OnScienceTree(CPacketBuffer* buffer)
{
    GuildScienceTreeResponse message(buffer);
    if (!message.IsValid())
        return 1;
    // The tree is complete in itself, so the old map is dropped first. Nodes with value 0 are left
    // out, in line with OnScienceUpdate, where 0 means removal.
    m_Sciences.clear();
    for (const IntTriple& node : message.vNodes)
        if (node.nValue3 != 0)
            m_Sciences.insert_or_assign(node.nValue2, ScienceEntry(node.nValue2, node.nValue3));
    CSpecDispatcher::NotifyClient(INLMSG_GANG_TECHNOLOGY_UPDATE);
    return 1;
}

// A valid result is only passed on; the science map does not change here.
int CGangSpec::OnScienceResult(CPacketBuffer* buffer)
{
    GuildScienceEffectResult message(buffer);
    if (message.IsValid())
        CClientNotify(INLMSG_GUILDSCIENCE_RESULT).U32(message.nValue1).U32(message.nValue2).Send();
    return 1;
}

void CGangSpec::MergeBuilding(const GuildBuildingEntry& entry)
{
    // The index operator creates an empty list for a type not seen before, so the first building
    // of a type needs no special case.
    BuildingList& list = m_Buildings[BuildingType(entry)];
    const uint32_t buildingId = BuildingId(entry);
    auto it = std::find_if(list.begin(), list.end(),
                           [buildingId](const GuildBuildingEntry& kept) { return BuildingId(kept) == buildingId; });
    if (it != list.end())
        *it = entry;
    else
        list.push_back(entry);
}

int CGangSpec::OnBuildingData(CPacketBuffer* buffer)
{
    GuildBuildingDataNotify message(buffer);
    if (!message.IsValid())
        return 1;
    // Buildings are merged one by one, so those absent from the message stay; Reset is what
    // empties the map.
    for (const GuildBuildingEntry& entry : message.vBuildings)
        MergeBuilding(entry);
    CSpecDispatcher::NotifyClient(INLMSG_GUILDBUILDING_DATA_NOTIFY);
    return 1;
}

// Merges a single building by the same rule as OnBuildingData, but sends no notice.
int CGangSpec::OnBuildingInfo(CPacketBuffer* buffer)
{
    BuildingInfoMessage message(buffer);
    if (message.IsValid())
        MergeBuilding(message.stBuilding.stBuilding);
    return 1;
}

int CGangSpec::OnBuildingAction(CPacketBuffer* buffer)
{
    GuildBuildingActionNotify message(buffer);
    if (!message.IsValid() || !g_pServerObjectMgr)
        return 1;
    NpcEntry* npc = g_pServerObjectMgr->FindNpcEntry(message.nObjectId);
    // The entry may exist without an object, and the effect needs the object's handle, so both are
    // checked before GetHandle.
    if (!npc || !npc->pObject)
        return 1;
    HOBJECT object = npc->pObject->GetHandle();
    // A level-up plays the effect whatever its value; a toggle plays it only with value 1. A
    // toggle with another value takes the second branch below and ends it, and other actions do
    // neither.
    const bool play = message.byAction == kBuildingLevelUp ||
                      (message.byAction == kBuildingToggle && message.nValue == 1);
    if (play)
        PlayClientFXSimple(kBuildingEffect, object, nullptr, 0);
    else if (message.byAction == kBuildingToggle)
        SendObjectFxMessage(kBuildingEffect, object, nullptr, 1);
    return 1;
}

int CGangSpec::OnTrumpRanks(CPacketBuffer* buffer)
{
    GuildTrumpRankInfoNotify message(buffer);
    if (!message.IsValid())
        return 1;
    CClientNotify notice(INLMSG_GANG_TRUMP_TAO);
    // The number of entries goes first, ahead of the records, and is 0 for an empty list.
    notice.U32(uint32_t(message.vRanks.size()));
    for (const GuildTrumpRankEntry& rank : message.vRanks) {
        // The client reads each entry as its 16-byte record: the value, four
        // bytes of padding, the score.
        uint8_t record[16] = {};
        StoreLE32(record, rank.nValue);
        StoreLE64(record + 8, rank.nScore);
        // The length is given in bits: 16 bytes make 128. The zeroed array keeps the padding bytes
        // defined, and the score starts at offset 8 behind them.
        notice.Data(record, 128);
    }
    notice.Send();
    return 1;
}
