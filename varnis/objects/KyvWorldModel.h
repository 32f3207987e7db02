// A plain world model of a level: static brush geometry that lights up when
// a ray-hittable one is pointed at (object message 101) and returns to its
// normal colour (102).
#pragma once

#include <cstdint>

#include "iobjectplugin.h"
#include "ltserverobj.h"

class KyvWorldModel : public BaseClass {
public:
    static constexpr uint32_t kMessageHighlight = 101;
    static constexpr uint32_t kMessageNormal = 102;

    ~KyvWorldModel() override;

    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;
    uint32_t ObjectMessageFn(HOBJECT sender, IMessageReader* message) override;

    virtual void PostPropRead(ObjectCreateStruct* record);
    virtual uint32_t OnPreCreate(ObjectCreateStruct* record, float kind);
    virtual void ReadProps(ObjectCreateStruct* record);

    bool CanBeRayHit() const { return m_bCanBeRayHit != 0; }

private:
    float m_fAlpha = 1.0f;
    LTVector m_vHighlightColor{1.0f, 0.0f, 0.0f};
    // The model's ordinary colour, which message 102 gives back.
    LTVector m_vNormalColor{1.0f, 1.0f, 1.0f};
    uint8_t m_bCanBeRayHit = 0;
    LTRotation m_rLevel;
    HSTRING m_hstrTouchSound = nullptr;
    float m_fTouchSoundRadius = 500.0f;
};

class KyvWorldModelPlugin : public IObjectPlugin {
public:
    LTRESULT GetPropertyStrings(const char* resourceFolder, const char* propertyName, char** strings,
                                uint32_t* count, uint32_t maxCount, uint32_t maxLength) override;
};
