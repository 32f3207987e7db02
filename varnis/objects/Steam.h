// A steam jet of the level: its particle parameters go to the client module
// as effect data of type 35.
#pragma once

#include <cstdint>

#include "SFXCreateStruct.h"
#include "ltserverobj.h"

class Steam : public BaseClass {
public:
    static constexpr uint8_t kEffectType = 35;

    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;

    bool IsActive() const { return m_bActive != 0; }
    const STEAMCREATESTRUCT& GetRecord() const { return m_Steam; }

private:
    void Activate();

    uint8_t m_bActive = 0;
    float m_fDamage = 0.0f;
    float m_fLifetime = -1.0f;
    uint32_t m_bStartActive = 0;
    STEAMCREATESTRUCT m_Steam;
};
