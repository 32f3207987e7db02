// The engine's sound managers ("ILTSoundMgr.Server", and the client's
// "ILTClientSoundMgr.Default").
#pragma once

#include "ltbasedefs.h"

// Flags of PlaySoundInfo::m_dwFlags.
enum : uint32_t {
    PLAYSOUND_AMBIENT = 0x1,
    PLAYSOUND_3D = 0x2,
    PLAYSOUND_LOOP = 0x4,
    PLAYSOUND_GETHANDLE = 0x10,
    PLAYSOUND_CTRL_VOL = 0x40,
};

// What a module asks the engine to play. Zero it before filling; the engine
// reads only what the flags say was given.
struct PlaySoundInfo {
    uint32_t m_dwFlags = 0;
    char m_szSoundName[260] = {};
    HOBJECT m_hObject = nullptr;
    uint8_t m_nPriority = 0;
    float m_fOuterRadius = 0.0f;
    float m_fInnerRadius = 0.0f;
    uint8_t m_nVolume = 0;
    LTVector m_vPosition;
    float m_fPitchShift = 0.0f;       // with flag 0x80
    uint8_t m_nSoundVolumeClass = 0;  // the mixer class the volume belongs to
    HLTSOUND m_hSound = nullptr;      // filled by the engine
};

// One entry of the engine's list of 3-D sound providers.
struct Sound3DProvider {
    uint32_t m_dwProviderID = 0;
    char m_szProvider[64] = {};
    uint32_t m_dwCaps = 0;
    Sound3DProvider* m_pNextProvider = nullptr;
};

// How the client starts the engine's sound system.
struct InitSoundInfo {
    char m_szProvider[261] = {};
    uint32_t m_nNumSWVoices = 0;
    uint32_t m_nNumHWVoices = 0;
    uint32_t m_dwFlags = 0;
    uint16_t m_nSampleRate = 0;
    uint16_t m_nBitsPerSample = 0;
    uint16_t m_nVolume = 0;
    float m_fDistanceFactor = 0.0f;
    float m_fDopplerFactor = 0.0f;
};

class ILTSoundMgr : public IBase {
public:
    // Starts a sound; its handle comes back when PLAYSOUND_GETHANDLE or
    // PLAYSOUND_LOOP is set (a looping sound can only be ended by handle).
    virtual LTRESULT PlaySound(PlaySoundInfo* info, HLTSOUND* sound) = 0;
    virtual LTRESULT KillSound(HLTSOUND sound) = 0;
    // Ends a sound at its next quiet point (the stand-in: at once).
    virtual LTRESULT StopSound(HLTSOUND sound) = 0;
    // The sound's length in seconds.
    virtual LTRESULT GetSoundValue(HLTSOUND sound, float* length) = 0;
    // *done is true once the sound has ended or was killed or stopped.
    virtual LTRESULT IsSoundDone(HLTSOUND sound, bool* done) = 0;
    // The providers the sound system offers (a linked list, null when there
    // is none), released with ReleaseSound3DProviderList.
    virtual LTRESULT GetSound3DProviderList(Sound3DProvider** list, uint32_t flags, uint32_t maxVoices) = 0;
    virtual LTRESULT ReleaseSound3DProviderList(Sound3DProvider* list) = 0;

protected:
    ~ILTSoundMgr() = default;
};

class ILTClientSoundMgr : public ILTSoundMgr {
public:
    virtual LTRESULT InitSound(InitSoundInfo* info) = 0;
    // The global volume, 0..100.
    virtual LTRESULT SetVolume(uint16_t volume) = 0;
    virtual LTRESULT GetVolume(uint16_t* volume) = 0;
    // The volume of a sound class, 0 to 1.
    virtual LTRESULT GetSoundClassVolume(uint8_t soundClass, float* volume) = 0;
    virtual LTRESULT SetSoundClassVolume(uint8_t soundClass, float volume) = 0;

protected:
    ~ILTClientSoundMgr() = default;
};
