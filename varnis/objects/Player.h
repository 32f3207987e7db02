// PLACEHOLDER. The base of the player objects (the main player and the other
// players), with the operations the specs call, doing nothing until the
// player objects are built.
#pragma once

#include <cstdint>

#include "GameObjectBase.h"

class CPlayer : public CGameObjectBase {
public:
    // Cancels a running spell cast; the result of the cancel.
    virtual int32_t CancelSpellCast(int32_t reason) { (void)reason; return 0; }
    virtual void RemoveShadowEffect() {}
    virtual bool IsRiding() { return false; }
    // The mount while riding, else the player itself.
    virtual CGameObjectBase* GetMountOrSelf() { return this; }
    // The talisman object the player carries; null for none.
    virtual CGameObjectBase* GetTalismanObject() { return nullptr; }
    // The running movement's type (the mount's while riding); 0 for none.
    virtual uint32_t GetCurrentMoveType() { return 0; }
    // Engine seconds at which the auto-fly movement started its flight.
    virtual float GetAutoFlyStartTime() { return 0.0f; }
};
