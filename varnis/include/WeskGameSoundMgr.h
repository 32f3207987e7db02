// The game sound manager: plays a named sound at a position or on an object.
// A name that is a sound record plays one of the record's files with the
// record's parameters; any other name is played as a sound file.
#pragma once

#include <cstdint>

#include "GameButeMgr.h"
#include "iltsoundmgr.h"
#include "ltbasedefs.h"

class WeskGameSoundMgr : public BUTEMGR::CGameButeMgr {
public:
    WeskGameSoundMgr() = default;
    ~WeskGameSoundMgr() override = default;

    virtual bool Init(const char* fileName);
    // Hands a filled record to the engine; the sound's handle or null.
    virtual HLTSOUND PlaySound(PlaySoundInfo& info) = 0;
    virtual LTVector GetObjectPosition(HOBJECT object) = 0;

    // Fills 'info' for the sound 'name'. False when the record's play chance
    // said no: nothing is to be played.
    bool FillPlaySoundRecord(const char* name, PlaySoundInfo& info, float outerRadius, int32_t usePriority,
                             uint8_t volume, float pitch, float innerRadius);

    // Radii of -1.0 take the record's; a volume of 100 and a pitch of 1.0
    // or more force those values, anything else takes the record's.
    HLTSOUND PlaySoundAt(const LTVector& position, const char* name, float outerRadius, int32_t usePriority,
                         uint32_t extraFlags, uint8_t volume, float pitch, float innerRadius, uint8_t soundClass);
    HLTSOUND PlaySoundOn(HOBJECT object, const char* name, float outerRadius, int32_t usePriority,
                         uint32_t extraFlags, uint8_t volume, float pitch, float innerRadius, uint8_t soundClass);

protected:
    // The inner radius of a sound given only its outer radius, as a part of it.
    float m_fInnerRadiusFactor = 0.25f;
};

// The server side's sound manager: plays through the engine's sound manager.
class CServerSoundMgr : public WeskGameSoundMgr {
public:
    CServerSoundMgr() = default;
    ~CServerSoundMgr() override;

    bool Init(const char* fileName) override;
    HLTSOUND PlaySound(PlaySoundInfo& info) override;
    LTVector GetObjectPosition(HOBJECT object) override;
};

// The server sound manager that last ran Init; the world objects play
// through it.
extern CServerSoundMgr* g_pServerSoundMgr;
