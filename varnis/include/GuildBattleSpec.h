// Guild battles: the guilds that can be challenged, the battles with their
// states, and the score of the battle being fought. Battle state changes
// become client events, and a decided battle plays the victory or defeat
// effect on the player. Everything is kept over world logout and
// disconnection until the client clears it.
#pragma once

#include "DataObject.h"
#include "GuildRecords.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A battle travels as a building entry's eight words.
static_assert(GuildBattleData::kWireMinSize == GuildBuildingEntry::kWireMinSize);
static_assert(sizeof(GuildBattleData) == sizeof(GuildBuildingEntry));

// The running battle's score block.
struct GuildBattleScore {
    uint32_t nScore1 = 0;
    uint32_t nScore2 = 0;
    std::string strName1;
    std::string strName2;
};

class CGuildBattleSpec : public CDataObject {
public:
    CGuildBattleSpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    virtual const std::vector<GuildListEntry>& GetGuildList() { return m_Guilds; }
    virtual const std::vector<GuildBattleInfoEntry>& GetBattleList() { return m_Battles; }
    virtual const GuildBattleScore& GetBattleInfo() { return m_Score; }
    // Empties both lists and the score, then hides the battle sprite.
    virtual void ClearBattleInfo();
    // True when a battle in state 2, 3, 5 or 6 starts on the weekday (0 =
    // Sunday) in local time.
    virtual bool HasBattleOnWeekday(uint32_t weekday);
    // The battles in state 1 that other guilds requested; 0 without a guild.
    virtual uint32_t CountGuildBattles();

private:
    static std::span<const SpecRoute> Routes();

    int OnGuildListRequest(IMessageReader* reader);
    int OnBattleAction(IMessageReader* reader);
    int OnJoin(IMessageReader* reader);
    int OnGuildList(CPacketBuffer* buffer);
    int OnBattleUpdate(CPacketBuffer* buffer);
    int OnScore(CPacketBuffer* buffer);

    void Merge(const GuildBattleInfoEntry& entry);
    // The events one entry makes, in a full list or as an update.
    static void Report(const GuildBattleInfoEntry& entry, bool update);

    std::vector<GuildListEntry> m_Guilds;
    std::vector<GuildBattleInfoEntry> m_Battles;
    GuildBattleScore m_Score;
};
