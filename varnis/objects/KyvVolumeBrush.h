// Volume brushes (containers such as water, with fog, tint, friction,
// current and a surface type) whose data the client module draws and feels:
// attached to the engine object as effect data of type 11.
#pragma once

#include <cstdint>

#include "SoundFilterMgr.h"
#include "SurfaceMgr.h"
#include "ltserverobj.h"

class KyvVolumeBrush : public BaseClass {
public:
    static constexpr uint8_t kEffectType = 11;
    static constexpr uint8_t kObjectType = 9;

    KyvVolumeBrush();

    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;

    virtual void ReadProps(ObjectCreateStruct* record);
    // Code 9: the engine's container physics; the brush changes nothing.
    virtual void AffectPhysics(void* record);
    virtual void WriteEffectData(IMessageWriter* writer);

    float GetFriction() const { return m_fFriction; }
    float GetViscosity() const { return m_fViscosity; }
    int32_t GetDamageType() const { return m_nDamageType; }
    uint32_t GetSurfaceId() const { return m_nSurfaceId; }
    uint32_t GetContainerCode() const { return m_nContainerCode; }

protected:
    void Save(IMessageWriter* writer);
    void Load(IMessageReader* reader);

    LTVector m_vTintColor{255.0f, 255.0f, 255.0f};
    LTVector m_vLightAdd;
    float m_fFogFarZ = 300.0f;
    float m_fFogNearZ = -100.0f;
    uint8_t m_nEffectType = kEffectType;
    uint8_t m_nSpare = 0;
    uint8_t m_bFogEnable = 0;
    uint8_t m_bCanPlayMovementSounds = 1;
    uint32_t m_nSurfaceId = 0;
    LTVector m_vCurrent;
    LTVector m_vFogColor;
    float m_fViscosity = 0.0f;
    float m_fFriction = 1.0f;
    float m_fAlpha = 1.0f;
    float m_fDamage = 0.0f;
    float m_fGravity = -200.0f;
    uint32_t m_dwKeptFlags = 0;
    int32_t m_nDamageType = 0;
    uint32_t m_nContainerCode = 13;
    uint8_t m_bHidden = 0;
    uint32_t m_nPhysicsModel = 0;
    uint32_t m_dwExtraFlags = 0x21210000;
};

// Water: a volume brush of container code 1 and surface 201 that rays hit.
class Water : public KyvVolumeBrush {
public:
    Water();
};

// "DamageType", "SoundFilter", "SurfaceOverride" and "PhysicsModel".
class CVolumePlugin : public IObjectPlugin {
public:
    LTRESULT GetPropertyStrings(const char* resourceFolder, const char* propertyName, char** strings,
                                uint32_t* count, uint32_t maxCount, uint32_t maxLength) override;

private:
    CSurfaceMgrPlugin m_SurfacePlugin;
    CSoundFilterMgrPlugin m_FilterPlugin;
};
