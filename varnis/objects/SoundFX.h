// A level sound: it plays its sound from its object, toggling it on and off
// every play time when it has one, or plays once and idles. Sound objects are
// made by the deferred-creation manager near the player and remove
// themselves when they have been out of range for a while.
#pragma once

#include <cstdint>

#include "DeferredCreateMgr.h"
#include "SoundFilterMgr.h"
#include "ltserverobj.h"

class SoundFX : public BaseClass, public IDeferredCreated {
public:
    // Sound-record flags of a sound that the sound attribute file knows.
    static constexpr uint32_t kRecordSoundFlags = 0x130;

    ~SoundFX() override;

    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;
    void SetDeferredEntry(DeferredCreateEntry* entry) override { m_pEntry = entry; }

    bool IsSoundPlaying() const { return m_hSound != nullptr; }
    int32_t GetKeepAliveDistance() const { return m_KeepAliveDistance; }

private:
    void ReadProps();
    void StartSound();
    void KillSound();
    void Update();
    void Save(IMessageWriter* writer);
    void Load(IMessageReader* reader);

    uint32_t m_bStartOn = 1;
    HSTRING m_hstrSound = nullptr;
    HLTSOUND m_hSound = nullptr;
    float m_fOuterRadius = 500.0f;
    float m_fInnerRadius = 100.0f;
    uint8_t m_nVolume = 100;
    uint8_t m_nFilterId = 0;
    float m_fPitchShift = 1.0f;
    uint32_t m_bAmbient = 0;
    uint32_t m_bLoop = 1;
    uint32_t m_bPlayAttached = 0;
    uint8_t m_nPriority = 0;
    float m_fCurrentTime = 0.0f;
    float m_fLastToggleTime = 0.0f;
    float m_fPlayTime = 300.0f;
    DeferredCreateEntry* m_pEntry = nullptr;
    int32_t m_KeepAliveDistance = 1000;
};

// "Filter": the sound filters' names.
class CSoundFXPlugin : public IObjectPlugin {
public:
    LTRESULT GetPropertyStrings(const char* resourceFolder, const char* propertyName, char** strings,
                                uint32_t* count, uint32_t maxCount, uint32_t maxLength) override;

private:
    CSoundFilterMgrPlugin m_FilterPlugin;
};
