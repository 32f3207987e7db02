// The guild spec. PLACEHOLDER: only the calls other specs make of it; it
// keeps no guild state and serves no request or message.
#pragma once

#include "ActivityEntry.h"
#include "DataObject.h"

#include <cstdint>
#include <set>

#include "GuildRecords.h"

class DataUpdateMessage;

class CGangSpec : public CDataObject {
public:
    int OnRequest(uint32_t, IMessageReader*) override { return 0; }
    // The guild membership the visibility rules ask about; nobody is a
    // member yet.
    virtual bool IsPlayerMember(uint32_t charId) { (void)charId; return false; }
    // The guild record's masked update.
    virtual void ApplyGuildDataUpdate(const DataUpdateMessage& update) { (void)update; }
    // A guild activity's state: replaces the guild activity with its id or
    // joins the list.
    virtual void PutActivityState(const ActivityEntry& entry) { (void)entry; }
    // The guild record while the player has a guild; none is kept yet.
    virtual const GuildDataEntry* GetGuildInfo() { return nullptr; }
    // The guild's member characters; none are kept yet.
    virtual const std::set<uint32_t>& GetPlayerMemberSet() { return m_Members; }
    // Resets the guild data and tells the client's guild windows.
    virtual void ClearGuild() {}
    // Resets the guild data without telling the client.
    void ResetGuildData() {}

private:
    std::set<uint32_t> m_Members;
};
