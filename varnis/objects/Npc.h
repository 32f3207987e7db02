// PLACEHOLDER. The base of the NPC objects, with the operations the specs
// and the object manager call, doing nothing until the NPC objects are built.
#pragma once

#include <cstdint>

#include "GameObjectBase.h"

class CNpc : public CGameObjectBase {
public:
    // Switches the NPC's move mode when it differs from the current one.
    virtual void ChangeMoveMode(uint32_t mode) { (void)mode; }
    // Takes the server's state without playing its change.
    virtual void SetStateDirect(uint8_t state) { m_nServerState = state; }
    uint8_t GetServerState() const { return m_nServerState; }
    void SetModelRate(float rate) { m_fModelRate = rate; }
    float GetModelRate() const { return m_fModelRate; }

private:
    uint8_t m_nServerState = 0;
    float m_fModelRate = 1.0f;
};
