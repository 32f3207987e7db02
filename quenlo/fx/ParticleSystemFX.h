// Effects that own an engine particle system: the base keeps the system at
// its server object and fades its particles; smoke emits puffs at an
// interval while its object says it is on; steam (type 35) runs one smoke
// along its object's forward axis with a looping sound.
#pragma once

#include <cstdint>
#include <string>

#include "SFXCreateStruct.h"
#include "SpecialFXBase.h"

struct ParticleSystemCreateStruct : public SFXCREATESTRUCT {
    uint32_t bDistanceFade = 0;
    float fNearDistance = 0.0f;
    float fFarDistance = 0.0f;
    uint32_t nUnused1 = 0, nUnused2 = 0;
    uint32_t bFixed = 0;
    uint32_t bAlphaFade = 0;
    uint32_t bScaleFade = 0;
    float fScaleStart = 1.0f, fScaleEnd = 1.0f, fAlphaStart = 1.0f, fAlphaEnd = 1.0f;
    LTVector vPosition;
    LTVector vColourMin, vColourMax;
    LTVector vVelocityMin, vVelocityMax;
    float fDuration = 0.0f;
    float fSpread = 0.0f;
    float fRadius = 0.0f;
    float fEmissionInterval = 0.0f;
    float fLifetimeMin = 0.0f, fLifetimeMax = 0.0f;
    uint32_t nParticlesPerEmission = 0;
    uint32_t nFlags = 0;
    uint32_t nUnused3 = 0;
    HSTRING hTexture = nullptr;
};

class CParticleSystemFX : public CSpecialFX {
public:
    bool InitFromStruct(const SFXCREATESTRUCT* record) override;
    bool Init(ILTClient* client) override;
    bool Update() override;
    virtual bool SetupSystem();
    virtual LTVector GetRandomColor();
    virtual uint32_t GetEmissionCount(uint32_t count);
    virtual void RemoveAllParticles();

    bool IsFixed() const { return m_bFixed; }

protected:
    std::string m_strTexture = "SFX\\Particle\\particle.dtx";
    float m_fGravity = -500.0f;
    float m_fRadius = 500.0f;
    uint32_t m_nFlags = 0;
    LTVector m_vPos;
    LTRotation m_rRot;
    LTVector m_vOffset;
    LTVector m_vColourMin, m_vColourMax, m_vColourRange;
    bool m_bFixed = false;
    // The head of the create record.
    uint32_t m_bDistanceFade = 0;
    float m_fNearDistance = 0.0f, m_fFarDistance = 0.0f;
    uint32_t m_bAlphaFade = 0, m_bScaleFade = 0;
    float m_fScaleStart = 1.0f, m_fScaleEnd = 1.0f, m_fAlphaStart = 1.0f, m_fAlphaEnd = 1.0f;
    LTVector m_vStructPosition;
};

class CSmokeFX final : public CParticleSystemFX {
public:
    static constexpr uint32_t kTypeId = 9;

    bool InitFromStruct(const SFXCREATESTRUCT* record) override;
    bool Init(ILTClient* client) override;
    bool Update() override;
    uint32_t GetTypeId() const override { return kTypeId; }

private:
    LTVector m_vVelocityMin, m_vVelocityMax;
    float m_fDuration = 0.0f, m_fSpread = 0.0f, m_fEmissionInterval = 0.0f;
    float m_fLifetimeMin = 0.0f, m_fLifetimeMax = 0.0f;
    uint32_t m_nParticlesPerEmission = 0;
    HSTRING m_hTexture = nullptr;
    float m_fElapsed = 0.0f;
    float m_fSinceEmission = 0.0f;
};

class CSteamFX final : public CSpecialFX {
public:
    static constexpr uint32_t kTypeId = 35;

    // Stops a playing loop sound; the record frees its two strings.
    ~CSteamFX() override;
    bool InitFromMessage(HOBJECT serverObject, IMessageReader* message) override;
    bool InitFromStruct(const SFXCREATESTRUCT* record) override;
    bool Init(ILTClient* client) override;
    bool Update() override;
    uint32_t GetTypeId() const override { return kTypeId; }

    const CSmokeFX& GetSmoke() const { return m_Smoke; }
    HLTSOUND GetLoopSound() const { return m_hSound; }

private:
    STEAMCREATESTRUCT m_Steam;
    CSmokeFX m_Smoke;
    HLTSOUND m_hSound = nullptr;
    uint32_t m_nLastFlags = 0;
};
