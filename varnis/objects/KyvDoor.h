// Doors of a level: brushes that turn about a hinge (KyvRotateDoor) or slide
// along an axis (KyvSlideDoor) when another object sends them 116 (open) or
// 117 (close), with a movement sound. They move on the server side only, as
// ordinary engine objects.
#pragma once

#include <cstdint>

#include "iobjectplugin.h"
#include "ltserverobj.h"

class KyvDoor : public BaseClass {
public:
    enum EState : uint8_t {
        kClosed = 0,
        kOpening = 1,
        kClosing = 2,
        kTurning = 3, // without end
        kOpen = 4,
    };
    static constexpr uint32_t kMessageOpen = 116;
    static constexpr uint32_t kMessageClose = 117;

    ~KyvDoor() override;

    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;
    uint32_t ObjectMessageFn(HOBJECT sender, IMessageReader* message) override;

    virtual uint32_t InitialUpdate() { return 1; }
    virtual uint32_t Update() { return 1; }
    virtual uint32_t OnPreCreate(ObjectCreateStruct* record, float kind);
    virtual void ReadProps(ObjectCreateStruct* record);

    uint8_t GetState() const { return m_nState; }
    bool IsSoundPlaying() const { return m_hSound != nullptr; }

protected:
    virtual void KeepLevelRotation(const LTRotation& rotation) { (void)rotation; }
    // The door properties every door reads after its own.
    void ReadDoorProps(ObjectCreateStruct* record);
    void StartSound();
    void StopSound();
    void NextUpdate(float seconds);

    uint8_t m_nState = kClosed;
    LTVector m_vClosedPos;
    HLTSOUND m_hSound = nullptr;
    HSTRING m_hstrSoundName = nullptr;
    float m_fSoundRadius = 800.0f;
};

class KyvRotateDoor : public KyvDoor {
public:
    uint32_t InitialUpdate() override;
    uint32_t Update() override;
    void ReadProps(ObjectCreateStruct* record) override;

    float GetRemainingAngle() const { return m_fRemainingAngle; }

private:
    void KeepLevelRotation(const LTRotation& rotation) override { m_rLevel = rotation; }
    void TurnBy(float degrees);
    void Finish(uint8_t state, float remaining, const LTRotation& target);
    LTVector HingePosition(const LTRotation& rotation) const;

    LTRotation m_rClosed;
    LTRotation m_rOpen;
    float m_fRemainingAngle = 0.0f;
    float m_fOpenAngle = 90.0f;
    LTVector m_vHingeOffset;
    float m_fTurnRate = 2.5f;
    LTRotation m_rLevel;
};

class KyvSlideDoor : public KyvDoor {
public:
    uint32_t InitialUpdate() override;
    uint32_t Update() override;
    void ReadProps(ObjectCreateStruct* record) override;

    float GetRemainingOffset() const { return m_fRemainingOffset; }

private:
    void MoveBy(float distance);
    LTVector Axis() const;

    float m_fRemainingOffset = 0.0f;
    float m_fOpenOffset = 150.0f;
    float m_fSlideRate = 2.5f;
    LTRotation m_rSlide;
    uint8_t m_bLoop = 0;
};

// "BlendMode": "None", "Additive", "Translucent".
class KyvDoorPlugin : public IObjectPlugin {
public:
    LTRESULT GetPropertyStrings(const char* resourceFolder, const char* propertyName, char** strings,
                                uint32_t* count, uint32_t maxCount, uint32_t maxLength) override;
};

// The blend mode's second creation flags: "Additive" 0x42, "Translucent"
// 0x40 (letter case ignored), anything else none.
uint32_t BlendModeFlags(const char* mode);
// The up axis (the rotated y axis) of a rotation.
LTVector RotationUpAxis(const LTRotation& rotation);
