// PLACEHOLDER: the miscellaneous spec, as the server shell, the console
// commands and the client module call it. Sending answers 0 (nothing sent).
#pragma once

#include <cstdint>

#include "DataObject.h"
#include "ltbasedefs.h"

class CMiscSpec : public CDataObject {
public:
    int OnRequest(uint32_t, IMessageReader*) override { return 0; }
    virtual uint64_t GetSelectedTargetId() { return 0; }
    virtual void SelectTarget(uint64_t id) { (void)id; }
    virtual int SendGmCommand(const char* text) { (void)text; return 0; }
    virtual int SendRebirthRequest(int32_t type) { (void)type; return 0; }
    virtual int SendLatencyTest(int32_t requestId, int32_t serverKind) { (void)requestId; (void)serverKind; return 0; }
    virtual void StartStatTimer(int32_t seconds) { (void)seconds; }
    // The client's player controller reports its movement keys and their
    // direction here.
    virtual void SetMoveMode(uint32_t mode) { (void)mode; }
    virtual void SetMoveDirection(const LTVector& direction) { (void)direction; }
    // Whether the object is a player's rather than an NPC's; the client
    // composes model textures only for those. None is without the rules.
    virtual bool IsNonNpcObject(uint64_t id) { (void)id; return false; }
};
