// Special effect 24: turns the foot keys of the local player's animations
// into footstep sounds and footstep effects chosen by the surface under the
// foot.
#pragma once

#include <cstdint>

#include "SpecialFXBase.h"

class CModelKeyFX final : public CSpecialFX {
public:
    static constexpr uint32_t kTypeId = 24;

    bool Init(ILTClient* client) override;
    void OnModelKey(HOBJECT object, const ModelKeyArgs& args) override;
    uint32_t GetTypeId() const override { return kTypeId; }

    // 1 left, 0 right.
    uint32_t GetFoot() const { return m_nFoot; }

    // The surface id under a position: 0 when the segment 60 units down
    // hits nothing.
    static uint32_t FindSurfaceUnder(HOBJECT walker, const LTVector& position);

private:
    void MakeFootstep(HOBJECT object);

    uint32_t m_nFoot = 1;
};
