// Poly grids: rectangular animated surfaces (water, plasma, waves) that the
// client module deforms and draws. The grid works out which of its cells
// each of up to four named modifier boxes covers and attaches everything to
// its engine object as effect data of type 1.
#pragma once

#include <cstdint>
#include <string>

#include "ltserverobj.h"

// A box that PolyGrid::PlaceModifier takes by const reference, together with a slot index and an
// offset. Its member values hold until something overwrites them.
class PolyGridModifier : public BaseClass {
public:
    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;

    LTVector m_vDims;
    // Held in 32 bits here but in 16 bits in ModifierArea, so a value above 65535 does not fit
    // there.
    uint32_t m_nNumAccelPoints = 10;
    float m_fAccelAmount = 15.0f;
    uint8_t m_bStartEnabled = 1;
};

class PolyGrid : public BaseClass {
public:
    static constexpr uint8_t kEffectType = 1;
    static constexpr int kModifiers = 4;
    // 0x7fff is 32767, which also fits the 16-bit cell indices of ModifierArea.
    static constexpr uint32_t kMaxPolies = 0x7fff;

    // A default-made area has no acceleration and no points. Its cell indices are 16-bit, while
    // the grid's own cell counts are 32-bit.
    struct ModifierArea {
        float m_fAccelAmount = 0.0f;
        uint16_t m_nNumAccelPoints = 0;
        uint16_t m_nFirstX = 0, m_nFirstY = 0, m_nLastX = 0, m_nLastY = 0;
    };

    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;

    // There is no range check: index must lie in 0 to kModifiers - 1, that is 0 to 3. The
    // reference points into this grid and is valid only while the grid exists.
    const ModifierArea& GetArea(int index) const { return m_Areas[index]; }
    uint8_t GetEnableMask() const { return m_nModifierEnableMask; }
    uint32_t GetPoliesX() const { return m_nNumPoliesX; }

private:
    void ReadProps();
    void PlaceModifiers();
    void PlaceModifier(int index, const PolyGridModifier& modifier, const LTVector& offset);
    void WriteEffectData(IMessageWriter* writer);

    LTVector m_vDims{32.0f, 32.0f, 0.0f};
    // The default colours use a scale of 0 to 255, whereas the default m_fAlpha of 0.7 is a
    // fraction.
    LTVector m_vColor1{50.0f, 50.0f, 200.0f};
    LTVector m_vColor2{0.0f, 0.0f, 220.0f};
    float m_fXScaleMin = 15.0f;
    float m_fXScaleMax = 15.0f;
    float m_fYScaleMin = 15.0f;
    float m_fYScaleMax = 15.0f;
    float m_fXScaleDuration = 10.0f;
    float m_fYScaleDuration = 10.0f;
    float m_fXPan = 10.0f;
    float m_fYPan = 10.0f;
    float m_fAlpha = 0.7f;
    float m_fDampenScale = 0.99f;
    float m_fTimeScale = 1.0f;
    float m_fSpringCoeff = 40.0f;
    float m_fModelDisplace = 10.0f;
    float m_fMinFrameRate = 10.0f;
    float m_fBaseReflection = 0.5f;
    float m_fVolumeIOR = 1.33f;
    float m_fFarZ = 10000.0f;
    int32_t m_nEffectId = -1;
    uint8_t m_nSurfaceType = 1;
    uint8_t m_nRingRates[4] = {50, 10, 30, 20};
    uint32_t m_nNumPoliesX = 16;
    uint32_t m_nNumPoliesY = 16;
    uint32_t m_nNumStartupFrames = 0;
    uint8_t m_bAdditive = 0;
    uint8_t m_bMultiply = 0;
    uint8_t m_bFresnel = 1;
    uint8_t m_bBackfaceCull = 1;
    uint8_t m_bNormalMapSprite = 0;
    uint8_t m_bRenderEarly = 0;
    std::string m_SpriteSurfaceName;
    std::string m_EnvMapName;
    std::string m_DampenImage;
    std::string m_ModifierNames[kModifiers];
    uint8_t m_nModifierEnableMask = 0;
    ModifierArea m_Areas[kModifiers];
    uint8_t m_bRestored = 0;
};
