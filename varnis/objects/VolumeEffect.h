// Boxes of the level whose only job is to give the client module the
// parameters of a particle effect: falling snow (SnowVolume) and scattered
// grass-like sprites (ScatterVolume), both on a VolumeEffect box.
#pragma once

#include <cstdint>

#include "ltserverobj.h"

class VolumeEffect : public BaseClass {
public:
    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;

    const LTVector& GetDims() const { return m_vDims; }

protected:
    LTVector m_vDims{128.0f, 128.0f, 128.0f};
};

class SnowVolume : public VolumeEffect {
public:
    static constexpr uint8_t kEffectType = 48;

    ~SnowVolume() override;

    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;

private:
    void ReadProps();
    void AttachEffect();

    float m_fDensity = 512.0f;
    float m_fParticleRadius = 1.0f;
    float m_fFallRate = 80.0f;
    float m_fTumbleRate = 180.0f;
    float m_fTumbleRadius = 5.0f;
    float m_fMaxDrawDist = 1024.0f;
    LTVector m_vAmbientColor{255.0f, 255.0f, 255.0f};
    uint8_t m_bUseLighting = 0;
    uint8_t m_bUseSaturate = 1;
    HSTRING m_hstrTextureName = nullptr;
};

class ScatterVolume : public VolumeEffect {
public:
    static constexpr uint8_t kEffectType = 54;

    ~ScatterVolume() override;

    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;

private:
    void ReadProps();
    void AttachEffect();

    int32_t m_nBlindDataIndex = -1;
    float m_fHeight = 64.0f;
    float m_fWidth = 64.0f;
    float m_fTilt = 30.0f;
    float m_fScaleRange = 1.0f;
    float m_fWaveRate = 90.0f;
    float m_fWaveDist = 10.0f;
    float m_fMaxDrawDist = 1024.0f;
    HSTRING m_hstrTextureName = nullptr;
    uint8_t m_bUseSaturate = 1;
};
