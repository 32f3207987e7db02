// The guild (gang) of the local player: the guild record, its member clans
// and characters, the guild activities, the science tree and the buildings.
// Turns the guild windows' requests into messages to the game server and the
// server's guild messages into state and notifications. The client windows
// read it through its virtual operations in declaration order.
#pragma once

#include "ActivityEntry.h"
#include "DataObject.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "GuildRecords.h"

class DataUpdateMessage;

// One guild building as the guild keeps it: the eight words of its building
// entry (GuildBuildingEntry), by name.
struct GangBuilding {
    // Building states.
    enum : uint32_t { kDestroyed = 1, kNotBuilt = 2, kIntact = 3, kUnderConstruction = 4 };

    uint32_t nGangId = 0;       // the guild's building lists are kept by it
    uint32_t nBuildingId = 0;   // the nBuildingId of its GuildBuildingLevel rows
    uint32_t dwUnplaced2 = 0;
    uint32_t nTestedLevel = 0;  // the level a science's iPreBuildingLevel tests
    uint32_t nState = 0;
    uint32_t nLevel = 0;        // the current level
    uint32_t nBuildDegree = 0;
    uint32_t nWear = 0;

    static GangBuilding From(const GuildBuildingEntry& entry)
    {
        const auto& w = entry.dwValues;
        return {w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]};
    }
};
static_assert(offsetof(GangBuilding, nBuildingId) == 4);
static_assert(offsetof(GangBuilding, nTestedLevel) == 12);
static_assert(offsetof(GangBuilding, nState) == 16);
static_assert(offsetof(GangBuilding, nLevel) == 20);
static_assert(offsetof(GangBuilding, nWear) == 28);
static_assert(sizeof(GangBuilding) == sizeof(GuildBuildingEntry));

// What the guild windows show of the guild record but no description places
// in it: no word holds these, so they read as nothing and a window shows
// nothing of them (and refuses nothing on them: the server decides). Inline:
// the client module reads them too, and the shared module exports no member
// functions.
namespace guild {

inline std::optional<uint32_t> Boom(const GuildDataEntry&) { return std::nullopt; } // the prosperity
inline std::optional<uint32_t> BusinessQuota(const GuildDataEntry&) { return std::nullopt; }
inline std::optional<std::string_view> Notice(const GuildDataEntry&) { return std::nullopt; }
inline std::optional<uint32_t> AchievementPoints(const GuildDataEntry&) { return std::nullopt; }
inline std::optional<uint32_t> AchievementCount(const GuildDataEntry&) { return std::nullopt; }

// The guild's name within its 36 bytes.
inline std::string_view Name(const GuildDataEntry& guild)
{
    return {guild.szName, strnlen(guild.szName, sizeof(guild.szName))};
}

} // namespace guild

class CGangSpec : public CDataObject {
public:
    // The guild record as 32-bit words, for the masked updates.
    static constexpr size_t kGuildRecordWords = sizeof(GuildDataEntry) / 4;

    // Learned science: its id and its value (1 or 2).
    using ScienceEntry = std::pair<uint32_t, uint32_t>;
    using ScienceMap = std::unordered_map<uint32_t, ScienceEntry>;
    using ClanMap = std::unordered_map<uint32_t, GuildClanMemberEntry>;
    using BuildingList = std::vector<GuildBuildingEntry>;
    using BuildingMap = std::unordered_map<uint32_t, BuildingList>;

    CGangSpec();
    ~CGangSpec() override;

    int OnRawPacket(uint32_t messageId, CPacketBuffer* buffer) override;
    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    // World logout and disconnection forget the buildings only.
    void Reset() override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    // The guild record while the player has a guild (guild id non-zero).
    virtual const GuildDataEntry* GetGuildInfo();
    virtual const GuildClanMemberEntry* GetMemberClan(uint32_t clanId);
    virtual const ClanMap& GetMemberClanMap();
    virtual const std::set<uint32_t>& GetPlayerMemberSet();
    virtual const GuildBuildingEntry* GetBuilding(uint32_t buildingType, uint32_t buildingId);
    // The main player's guild post is this one (1 leader, 2 deputy).
    virtual bool IsPlayerGuildPost(uint32_t post);
    // Resets the guild data and tells the guild windows.
    virtual void ClearGuild();
    // Sends the construction request for the main player; nothing (0)
    // while its character data is missing.
    virtual int RequestBuildConstruction(uint32_t value);
    virtual bool IsPlayerMember(uint32_t charId);
    virtual const std::vector<uint32_t>& GetActivityTimes();
    virtual const std::vector<GuildActTemplateEntry>& GetActivityTemplates();
    virtual const std::vector<ActivityEntry>& GetActivityStates();
    virtual const ScienceMap& GetScienceMap();
    // Learned sciences whose template lies in the layer; sciences without a
    // template do not count.
    virtual uint32_t GetScienceCountInLayer(int32_t layer);
    virtual uint32_t GetScienceCount();
    // Sums over the templates of the learned sciences; a missing template
    // adds nothing.
    virtual int64_t GetTotalScienceGiveCost();
    virtual int64_t GetTotalScienceGiveBoom();
    virtual bool HasScience(uint32_t scienceId);
    // The stored value of a learned science; null when not learned.
    virtual const uint32_t* GetScienceValue(uint32_t scienceId);
    virtual const BuildingList* GetBuildingList(uint32_t buildingType);

    // The guild record's masked update; tells the windows and answers the
    // number of values taken.
    size_t ApplyGuildDataUpdate(const DataUpdateMessage& update);
    // A guild activity's state: replaces the activity with its id or joins
    // the list. No notification.
    void PutActivityState(const ActivityEntry& entry);
    // Zeroes the guild record and forgets the clans and members, without
    // telling the client.
    void ResetGuildData();

private:
    static std::span<const SpecRoute> Routes();

    int OnActList(IMessageReader* reader);
    int OnMakeAct(IMessageReader* reader);
    int OnReleaseList(IMessageReader* reader);
    int OnScienceAlloc(IMessageReader* reader);
    int OnScienceTreeRequest(IMessageReader* reader);

    int OnGuildData(CPacketBuffer* buffer);
    int OnPlayerMembers(CPacketBuffer* buffer);
    int OnClanMembers(CPacketBuffer* buffer);
    int OnActivityList(CPacketBuffer* buffer);
    int OnActivityTimes(CPacketBuffer* buffer);
    int OnActivityTemplates(CPacketBuffer* buffer);
    int OnScienceUpdate(CPacketBuffer* buffer);
    int OnScienceTree(CPacketBuffer* buffer);
    int OnScienceResult(CPacketBuffer* buffer);
    int OnBuildingData(CPacketBuffer* buffer);
    int OnBuildingInfo(CPacketBuffer* buffer);
    int OnBuildingAction(CPacketBuffer* buffer);
    int OnTrumpRanks(CPacketBuffer* buffer);

    void MergeBuilding(const GuildBuildingEntry& entry);
    void StoreMemberCount();

    GuildDataEntry m_Guild{};
    ClanMap m_Clans;
    std::set<uint32_t> m_Members;
    std::vector<uint32_t> m_ActivityTimes;
    std::vector<GuildActTemplateEntry> m_ActivityTemplates;
    std::vector<ActivityEntry> m_ActivityStates;
    ScienceMap m_Sciences;
    BuildingMap m_Buildings;
};
