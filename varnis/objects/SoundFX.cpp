/*
 * Runs a level sound object from the engine's messages: pre-creation reads the level's properties,
 * the first update may start the sound, and later updates do one of two jobs. With a deferred
 * entry attached, an update checks the range and removes the object once it has been away too
 * long; without one, it switches the sound off and on by the play time. The sound handle ties the
 * parts together: null means silent, and starting, killing, toggling and saving all go by it.
 */
#include "SoundFX.h"

#include <cstring>

#include "ConsoleLog.h"
#include "EngineInterfaces.h"
#include "KyvNarrowText.h"
#include "KyvNumbers.h"
#include "MessageFields.h"
#include "SoundButeMgr.h"
#include "WeskGameSoundMgr.h"
#include "iltserver.h"
#include "iltsoundmgr.h"
#include "kyvwin.h"

namespace {

constexpr uint32_t kDirectSoundFlags = 0x10;
constexpr uint32_t kDirectLoopFlag = 0x4;
constexpr uint32_t kVolumeFlag = 0x40;
constexpr uint32_t kPitchFlag = 0x80;
// Added to the outer radius to get the keep-alive distance, so the object outlasts the edge of its
// own sound.
constexpr int32_t kKeepAliveMargin = 500;

} // namespace

SoundFX::~SoundFX()
{
    KillSound();
    if (m_hstrSound && g_pClassLTServer)
        g_pClassLTServer->FreeString(m_hstrSound);
    m_hstrSound = nullptr;
}

uint32_t SoundFX::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    switch (code) {
    case MID_PRECREATE: {
        auto* record = static_cast<ObjectCreateStruct*>(data);
        CDeferredCreateMgr* deferred = CDeferredCreateMgr::GetInstance();
        // While the manager collects, the record is only stored as an entry, and neither the base
        // class nor ReadProps sees the message.
        if (deferred->IsCollecting() && record) {
            deferred->AddEntry(*record, kDeferredSound);
            return 0;
        }
        const uint32_t result = BaseClass::EngineMessageFn(code, data, parameter);
        ReadProps();
        if (record)
            record->m_UserData = 0;
        return result;
    }
    case MID_INITIALUPDATE:
        // A restored object skips this block, because Load has already restarted a sound that
        // should be playing.
        if (parameter != INITIALUPDATE_SAVEGAME && g_pClassLTServer) {
            if (m_bStartOn)
                StartSound();
            g_pClassLTServer->SetNextUpdate(m_hObject, 0.1f);
        }
        break;
    case MID_UPDATE:
        Update();
        break;
    case MID_SAVEOBJECT:
        Save(static_cast<IMessageWriter*>(data));
        break;
    case MID_LOADOBJECT:
        Load(static_cast<IMessageReader*>(data));
        break;
    default:
        break;
    }
    return BaseClass::EngineMessageFn(code, data, parameter);
}

void SoundFX::ReadProps()
{
    if (!g_pClassLTServer)
        return;
    GenericProp prop;
    if (g_pClassLTServer->GetPropGeneric("StartOn", &prop) == LT_OK)
        m_bStartOn = prop.m_Bool ? 1 : 0;
    // An empty name counts as no name and leaves the current string alone. The object owns its
    // string handle, so the old one is freed before it is replaced.
    if (g_pClassLTServer->GetPropGeneric("Sound", &prop) == LT_OK && prop.m_String[0]) {
        if (m_hstrSound)
            g_pClassLTServer->FreeString(m_hstrSound);
        m_hstrSound = g_pClassLTServer->CreateString(prop.m_String);
    }
    // Only the low eight bits are kept: 300 would be stored as 44. Volume below is narrowed in the
    // same way.
    if (g_pClassLTServer->GetPropGeneric("Priority", &prop) == LT_OK)
        m_nPriority = uint8_t(prop.m_Long);
    // The keep-alive distance follows the radius: 1200 gives 1700, and the default of 500 gives
    // the default distance of 1000. Without the property both defaults stay.
    if (g_pClassLTServer->GetPropGeneric("OuterRadius", &prop) == LT_OK) {
        m_fOuterRadius = prop.m_Float;
        const float keep = m_fOuterRadius;
        // Saturated, so that no radius (not a number either) can overflow
        // the conversion or the sum.
        m_KeepAliveDistance = Clamp32(int64_t(SaturateCast<int32_t>(keep)) + kKeepAliveMargin);
    }
    if (g_pClassLTServer->GetPropGeneric("InnerRadius", &prop) == LT_OK)
        m_fInnerRadius = prop.m_Float;
    if (g_pClassLTServer->GetPropGeneric("Volume", &prop) == LT_OK)
        m_nVolume = uint8_t(prop.m_Long);
    if (g_pClassLTServer->GetPropGeneric("PitchShift", &prop) == LT_OK)
        m_fPitchShift = prop.m_Float;
    if (g_pClassLTServer->GetPropGeneric("Ambient", &prop) == LT_OK)
        m_bAmbient = prop.m_Bool ? 1 : 0;
    if (g_pClassLTServer->GetPropGeneric("Loop", &prop) == LT_OK)
        m_bLoop = prop.m_Bool ? 1 : 0;
    if (g_pClassLTServer->GetPropGeneric("PlayAttached", &prop) == LT_OK)
        m_bPlayAttached = prop.m_Bool ? 1 : 0;
    // The filter is kept as an id. An unknown name, or no filter manager, leaves the id as it was.
    if (g_pClassLTServer->GetPropGeneric("Filter", &prop) == LT_OK && g_pSoundFilterMgr) {
        if (const SOUNDFILTER* filter = g_pSoundFilterMgr->GetFilterByName(prop.m_String))
            m_nFilterId = filter->nId;
    }
    if (g_pClassLTServer->GetPropGeneric("PlayTime", &prop) == LT_OK)
        m_fPlayTime = prop.m_Float;
}

// The handle is dropped even when no sound manager can be reached, so a second call does nothing.
void SoundFX::KillSound()
{
    if (!m_hSound)
        return;
    if (g_pClassLTServer)
        if (ILTSoundMgr* sounds = g_pClassLTServer->GetSoundManager())
            sounds->KillSound(m_hSound);
    m_hSound = nullptr;
}

// Lets go of any earlier sound, then plays by one of two ways, chosen by whether the sound
// attribute file knows the name. On failure the handle stays null, so the next toggle in Update
// tries to start again.
void SoundFX::StartSound()
{
    if (m_hSound) {
        if (g_pClassLTServer) {
            if (ILTSoundMgr* sounds = g_pClassLTServer->GetSoundManager()) {
                if (m_bLoop)
                    sounds->StopSound(m_hSound);
                else
                    sounds->KillSound(m_hSound);
            }
        }
        m_hSound = nullptr;
    }
    // By now an earlier sound has been let go, so returning here leaves the object silent.
    const char* name = m_hstrSound && g_pClassLTServer ? g_pClassLTServer->GetStringData(m_hstrSound) : nullptr;
    if (!name || !*name || !g_pSoundButeMgr)
        return;
    if (g_pSoundButeMgr->FindSoundRecord(name) != -1) {
        // With volume 100, pitch 1 and no ambient, the flags come to 0x130 + 0x40 + 2 = 0x172.
        uint32_t flags = kRecordSoundFlags;
        if (m_nVolume <= 100)
            flags |= kVolumeFlag;
        if (m_fPitchShift != 1.0f)
            flags |= kPitchFlag;
        flags |= m_bAmbient ? 1 : 2;
        if (g_pServerSoundMgr)
            m_hSound = g_pServerSoundMgr->PlaySoundOn(m_hObject, name, m_fOuterRadius, 1, flags, m_nVolume, 1.0f,
                                                      m_fInnerRadius, 0);
        if (!m_hSound)
            ConsolePrint("[snd] Oops==============>PlaySoundFromObject failed!");
    } else {
        // A name without a record is played from the object's own fields. A looping sound at
        // volume 100, pitch 1 and not ambient gets 0x14 + 0x40 + 2 = 0x56.
        PlaySoundInfo info{};
        info.m_dwFlags = m_bLoop ? (kDirectSoundFlags | kDirectLoopFlag) : kDirectSoundFlags;
        // A longer name is cut to leave one byte, which the zeroed struct already holds as the
        // terminator.
        const size_t length = strnlen(name, sizeof(info.m_szSoundName) - 1);
        std::memcpy(info.m_szSoundName, name, length);
        info.m_nPriority = m_nPriority;
        info.m_fOuterRadius = m_fOuterRadius;
        info.m_fInnerRadius = m_fInnerRadius;
        if (m_nVolume <= 100) {
            info.m_nVolume = m_nVolume;
            info.m_dwFlags |= kVolumeFlag;
        }
        if (m_fPitchShift != 1.0f) {
            info.m_fPitchShift = m_fPitchShift;
            info.m_dwFlags |= kPitchFlag;
        }
        if (g_pClassLTServer)
            g_pClassLTServer->GetObjectPos(m_hObject, &info.m_vPosition);
        info.m_dwFlags |= m_bAmbient ? 1 : 2;
        if (g_pServerSoundMgr)
            m_hSound = g_pServerSoundMgr->PlaySound(info);
        if (!m_hSound)
            ConsolePrint("[snd] Oops==============>PlaySoundDirect failed!");
    }
    // A sound that plays once is looked at again when it has ended.
    if (!m_bLoop && m_hSound && g_pClassLTServer) {
        // If the length cannot be read, no wake-up is set here. The handle is not cleared when the
        // sound ends by itself; only a later kill or restart does that.
        float length = 0.0f;
        if (ILTSoundMgr* sounds = g_pClassLTServer->GetSoundManager())
            if (sounds->GetSoundValue(m_hSound, &length) == LT_OK)
                g_pClassLTServer->SetNextUpdate(m_hObject, length);
    }
}

void SoundFX::Update()
{
    if (!g_pClassLTServer)
        return;
    // An object with an entry never reaches the play-time toggling below.
    if (m_pEntry) {
        // The manager's request is answered once: the flag is cleared and the entry gets this
        // sound's radius and distance.
        if (m_pEntry->m_bNeedsPlacement) {
            m_pEntry->m_bNeedsPlacement = 0;
            m_pEntry->m_Radius = m_fOuterRadius;
            m_pEntry->m_CullDistance = m_KeepAliveDistance;
        }
        const uint32_t now = timeGetTime();
        // A cull distance of 0 means always in range, and the limit itself counts as inside: with
        // 1000, a distance of 1000 renews the time and 1001 lets the grace time run.
        if (m_pEntry->m_CullDistance == 0 || m_pEntry->m_CullDistance >= m_pEntry->m_Distance) {
            m_pEntry->m_LastInRangeTime = now;
        } else if (now - m_pEntry->m_LastInRangeTime > CDeferredCreateMgr::kGraceMs) {
            // The entry is marked as no longer created and let go before the object is removed,
            // since the entry belongs to the manager and not to this object.
            m_pEntry->m_bCreated = 0;
            m_pEntry->m_bInRange = 0;
            m_pEntry = nullptr;
            g_pClassLTServer->RemoveObject(m_hObject);
            return;
        }
        g_pClassLTServer->SetNextUpdate(m_hObject, 0.1f);
        return;
    }
    m_fCurrentTime = g_pClassLTServer->GetTime();
    // Zero stands for "not set yet", so the first update starts the clock and toggles nothing.
    if (m_fLastToggleTime == 0.0f)
        m_fLastToggleTime = m_fCurrentTime;
    // Without a play time there is nothing to toggle, and a next update of 0 turns updates off.
    if (m_fPlayTime == 0.0f) {
        g_pClassLTServer->SetNextUpdate(m_hObject, 0.0f);
        return;
    }
    // With a play time of 300 and a clock started at 10, the first update after 310 kills a
    // playing sound, and one more than 300 later starts it again.
    if (m_fCurrentTime - m_fLastToggleTime > m_fPlayTime) {
        if (m_hSound)
            KillSound();
        else
            StartSound();
        m_fLastToggleTime = m_fCurrentTime;
    }
    g_pClassLTServer->SetNextUpdate(m_hObject, 0.1f);
}

// Load reads these fields in the same order and widths, so a change here must be made there too.
void SoundFX::Save(IMessageWriter* writer)
{
    if (!writer)
        return;
    writer->WriteStringHandle(m_hstrSound);
    writer->WriteBits(FloatToBits(m_fOuterRadius), 32);
    writer->WriteBits(FloatToBits(m_fInnerRadius), 32);
    writer->WriteBits(m_nVolume, 8);
    writer->WriteBits(m_nFilterId, 8);
    writer->WriteBits(FloatToBits(m_fPitchShift), 32);
    writer->WriteBits(m_bAmbient ? 1 : 0, 1);
    writer->WriteBits(m_bLoop ? 1 : 0, 1);
    writer->WriteBits(m_bPlayAttached ? 1 : 0, 1);
    writer->WriteBits(m_nPriority, 8);
    // A sound handle means nothing in another session, so only whether there was one is written.
    writer->WriteBits(m_hSound ? 1 : 0, 1);
}

void SoundFX::Load(IMessageReader* reader)
{
    if (!reader)
        return;
    if (m_hstrSound && g_pClassLTServer)
        g_pClassLTServer->FreeString(m_hstrSound);
    m_hstrSound = reader->ReadStringHandle();
    m_fOuterRadius = BitsToFloat(reader->ReadBits(32));
    m_fInnerRadius = BitsToFloat(reader->ReadBits(32));
    m_nVolume = uint8_t(reader->ReadBits(8));
    m_nFilterId = uint8_t(reader->ReadBits(8));
    m_fPitchShift = BitsToFloat(reader->ReadBits(32));
    m_bAmbient = reader->ReadBits(1);
    m_bLoop = reader->ReadBits(1);
    m_bPlayAttached = reader->ReadBits(1);
    m_nPriority = uint8_t(reader->ReadBits(8));
    const bool playing = reader->ReadBits(1) != 0;
    // Only a looping sound is started again. This must come last, as StartSound uses the fields
    // read above.
    if (playing && m_bLoop)
        StartSound();
}

LTRESULT CSoundFXPlugin::GetPropertyStrings(const char* resourceFolder, const char* propertyName, char** strings,
                                            uint32_t* count, uint32_t maxCount, uint32_t maxLength)
{
    if (!propertyName || CompareNoCase(propertyName, "Filter") != 0)
        return LT_UNSUPPORTED;
    // The result of this call is ignored; FillFilterNames alone decides what is returned.
    m_FilterPlugin.GetPropertyStrings(resourceFolder, propertyName, strings, count, maxCount, maxLength);
    return m_FilterPlugin.FillFilterNames(strings, count, maxCount, maxLength) ? LT_OK : LT_UNSUPPORTED;
}
