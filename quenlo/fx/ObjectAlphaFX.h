// Special effect 11: makes its object translucent once, at Init.
#pragma once

#include <cstdint>

#include "SFXCreateStruct.h"
#include "SpecialFXBase.h"

// The data of effect 11 after its type id. Only the alpha is used; the other
// values are kept as they came.
struct ObjectAlphaCreateStruct : public SFXCREATESTRUCT {
    void Read(IMessageReader* reader) override;

    uint32_t bFlag1 = 0;
    uint32_t nValue2 = 0;
    uint32_t nValue3 = 0;
    LTVector vVector4;
    LTVector vVector5;
    LTVector vVector6;
    uint32_t nValue7 = 0;
    uint32_t bFlag8 = 0;
    uint32_t nValue9 = 0;
    LTVector vVector10;
    uint32_t nValue11 = 0;
    uint32_t nValue12 = 0;
    uint32_t nValue13 = 0;
    uint32_t nValue14 = 0;
    float fAlpha = 1.0f;
};

class CObjectAlphaFX final : public CSpecialFX {
public:
    static constexpr uint32_t kTypeId = 11;

    bool InitFromStruct(const SFXCREATESTRUCT* record) override;
    bool Init(ILTClient* client) override;
    bool Update() override { return !m_bWantRemove; }
    uint32_t GetTypeId() const override { return kTypeId; }

private:
    float m_fAlpha = 1.0f;
    uint32_t m_nObjectKind = 0;
};
