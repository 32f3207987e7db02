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

protected:
    ~ILTSoundMgr() = default;
};

class ILTClientSoundMgr : public ILTSoundMgr {
protected:
    ~ILTClientSoundMgr() = default;
};
