// The pet commands of the pet shortcut bar (stance, dismissal), sent on to
// the game server. Keeps no state; the pet's own events reach the client
// through the server object manager.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <span>

class CGFManager : public CDataObject {
public:
    CGFManager();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;

private:
    static std::span<const SpecRoute> Routes();

    int OnCommand(IMessageReader* reader);
};
