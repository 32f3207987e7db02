// PLACEHOLDER. The base of the NPC objects, with the operations the specs
// call, doing nothing until the NPC objects are built.
#pragma once

#include <cstdint>

#include "GameObjectBase.h"

class CNpc : public CGameObjectBase {
public:
    // Switches the NPC's move mode when it differs from the current one.
    virtual void ChangeMoveMode(uint32_t mode) { (void)mode; }
};
