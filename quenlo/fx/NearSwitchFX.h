// Special effect 53: engine elements by handle that are on while the player
// is near the effect's object, and elements by code that are on while the
// player is away; the client shell sorts the effects near and far.
#pragma once

#include <cstdint>

#include "EffectSwitch.h"
#include "SpecialFXBase.h"

class CNearSwitchFX final : public CSpecialFX {
public:
    static constexpr uint32_t kTypeId = 53;

    // Reads the lists; handles off, state near.
    bool InitFromMessage(HOBJECT serverObject, IMessageReader* message) override;
    // Reads the handle list (the first 10 kept) and the code list (the
    // first 20 kept); every value is read so that what follows stays in
    // step.
    bool ReadUpdate(IMessageReader* message) override;
    uint32_t GetTypeId() const override { return kTypeId; }

    void SetNear(int32_t nearState) { m_Switch.SetNear(nearState); }
    const CEffectSwitch& GetSwitch() const { return m_Switch; }

private:
    CEffectSwitch m_Switch;
};
