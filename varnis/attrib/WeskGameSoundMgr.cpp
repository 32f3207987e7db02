/*
 * Plays a sound at a position or on an object, given a name that is either a sound record or a
 * plain sound file. Both play methods settle the inner radius, let FillPlaySoundRecord merge the
 * caller's values with the record, then add flags and place and hand the result to PlaySound. The
 * server manager supplies that last step and the object positions through the engine. Records come
 * from the global sound attribute manager, and without one every name is taken as a file. A null
 * handle can mean a failure or a record that lost its chance roll.
 */
#include "WeskGameSoundMgr.h"

#include <algorithm>
#include <cstring>

#include "EngineInterfaces.h"
#include "KyvText.h"
#include "SoundButeMgr.h"
#include "iltserver.h"

CServerSoundMgr* g_pServerSoundMgr = nullptr;

bool WeskGameSoundMgr::Init(const char* fileName)
{
    if (!fileName)
        return false;
    return Parse(fileName);
}

// False means only that the play chance said no. An unknown name still succeeds, as a file name.
bool WeskGameSoundMgr::FillPlaySoundRecord(const char* name, PlaySoundInfo& info, float outerRadius,
                                           int32_t usePriority, uint8_t volume, float pitch, float innerRadius)
{
    const int32_t index = g_pSoundButeMgr && name ? g_pSoundButeMgr->FindSoundRecord(name) : -1;
    const SoundRecord* record = index >= 0 ? g_pSoundButeMgr->GetSoundRecord(index) : nullptr;
    // One byte is held back for the terminator, and longer names are cut.
    const size_t room = sizeof(info.m_szSoundName) - 1;

    if (!record) {
        // Not a sound record: the name is a sound file.
        const size_t n = name ? std::min(std::strlen(name), room) : 0;
        if (n)
            std::memcpy(info.m_szSoundName, name, n);
        info.m_szSoundName[n] = '\0';
        // For a plain file usePriority is the priority itself, while for a record it only switches
        // the record's own priority on or off.
        info.m_nPriority = static_cast<uint8_t>(usePriority);
        info.m_fOuterRadius = outerRadius;
        info.m_fInnerRadius = innerRadius;
        info.m_nVolume = volume;
        info.m_fPitchShift = pitch;
        info.m_dwFlags = SOUNDFLAG_POSITIONAL | SOUNDFLAG_REVERB;
        return true;
    }

    // A chance of 1 or more draws no random number. With a chance of 0.3, a draw of 0.5 keeps the
    // sound silent.
    if (record->m_fPlayChance < 1.0f) {
        const float r = RandomReal(0.0f, 1.0f);
        if (r > record->m_fPlayChance)
            return false;
    }
    const char* file = g_pSoundButeMgr->GetRandomSoundFile(index);
    const size_t n = std::min(std::strlen(file), room);
    std::memcpy(info.m_szSoundName, file, n);
    info.m_szSoundName[n] = '\0';
    info.m_nPriority = usePriority ? static_cast<uint8_t>(record->m_nPriority) : 0;
    // A radius of -1 or less means "take the record's", so 0 is a real override. The inner radius
    // follows the same rule.
    info.m_fOuterRadius = outerRadius > -1.0f ? outerRadius : record->m_fOuterRadius;
    info.m_fInnerRadius = innerRadius > -1.0f ? innerRadius : record->m_fInnerRadius;
    info.m_nVolume = volume == 100 ? 100 : record->m_nVolume;
    info.m_fPitchShift = pitch >= 1.0f ? 1.0f : record->m_fPitch;
    info.m_dwFlags = record->m_dwPlayFlags;
    return true;
}

HLTSOUND WeskGameSoundMgr::PlaySoundAt(const LTVector& position, const char* name, float outerRadius,
                                       int32_t usePriority, uint32_t extraFlags, uint8_t volume, float pitch,
                                       float innerRadius, uint8_t soundClass)
{
    if (!name)
        return nullptr;
    // Given only an outer radius, the inner one is derived: 400 with a factor of 0.25 gives 100.
    // This comes before the fill, so the derived value also overrides the record's inner radius.
    if (outerRadius > 0.0f && innerRadius < 0.0f)
        innerRadius = outerRadius * m_fInnerRadiusFactor;
    PlaySoundInfo info{};
    if (!FillPlaySoundRecord(name, info, outerRadius, usePriority, volume, pitch, innerRadius))
        return nullptr;
    if (volume < 100)
        info.m_dwFlags |= SOUNDFLAG_CTRL_VOLUME;
    // Added after the fill, which assigns the flags outright and would wipe out anything set
    // earlier.
    info.m_dwFlags |= extraFlags;
    info.m_vPosition = position;
    info.m_nSoundVolumeClass = soundClass;
    return PlaySound(info);
}

HLTSOUND WeskGameSoundMgr::PlaySoundOn(HOBJECT object, const char* name, float outerRadius, int32_t usePriority,
                                       uint32_t extraFlags, uint8_t volume, float pitch, float innerRadius,
                                       uint8_t soundClass)
{
    if (!object || !name)
        return nullptr;
    if (outerRadius > 0.0f && innerRadius < 0.0f)
        innerRadius = outerRadius * m_fInnerRadiusFactor;
    PlaySoundInfo info{};
    if (!FillPlaySoundRecord(name, info, outerRadius, usePriority, volume, pitch, innerRadius))
        return nullptr;
    // The caller's flags go in first, so a client-local flag from either the caller or the record
    // removes the positional one.
    info.m_dwFlags |= extraFlags;
    if (info.m_dwFlags & SOUNDFLAG_CLIENT_LOCAL)
        info.m_dwFlags &= ~uint32_t(SOUNDFLAG_POSITIONAL);
    // Tests the filled-in volume, so a record quieter than 100 turns volume control on as well.
    if (info.m_nVolume < 100)
        info.m_dwFlags |= SOUNDFLAG_CTRL_VOLUME;
    info.m_hObject = object;
    // The position is read once, at the start of the sound. The object handle is passed along with
    // it.
    info.m_vPosition = GetObjectPosition(object);
    info.m_nSoundVolumeClass = soundClass;
    return PlaySound(info);
}

CServerSoundMgr::~CServerSoundMgr()
{
    // A manager that ran Init later keeps its place in the global.
    if (g_pServerSoundMgr == this)
        g_pServerSoundMgr = nullptr;
}

bool CServerSoundMgr::Init(const char* fileName)
{
    // Set before the file is parsed, so the manager can be reached even if loading fails.
    g_pServerSoundMgr = this;
    return WeskGameSoundMgr::Init(fileName);
}

// Gives null when there is no server, no sound manager, or the engine refuses the sound.
HLTSOUND CServerSoundMgr::PlaySound(PlaySoundInfo& info)
{
    ILTSoundMgr* soundMgr = g_pLTServer ? g_pLTServer->GetSoundManager() : nullptr;
    if (!soundMgr)
        return nullptr;
    HLTSOUND handle = nullptr;
    if (soundMgr->PlaySound(&info, &handle) != LT_OK)
        return nullptr;
    return info.m_hSound;
}

LTVector CServerSoundMgr::GetObjectPosition(HOBJECT object)
{
    LTVector position;
    if (object && g_pLTServer)
        g_pLTServer->GetObjectPos(object, &position);
    return position;
}
