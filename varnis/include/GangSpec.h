// The guild spec. PLACEHOLDER: only the calls other specs make of it; it
// keeps no guild state and serves no request or message.
#pragma once

#include "ActivityEntry.h"
#include "DataObject.h"

#include <cstdint>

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
};
