// The sound manager: played sounds are recorded, never heard.
#include "EngineSoundMgr.h"

#include "EngineStore.h"

#include <algorithm>

// Stands in for a mixer by keeping a list of played sounds that the other calls search by handle.
// PlaySound adds a record and, when asked, a handle; KillSound, StopSound and EndSound set flags
// on that record, and IsSoundDone reads them. Lengths, providers and results are set from outside
// and decide what the queries answer. m_Lock guards the list and is not recursive, so a method
// holding it must not call another that takes it.
LTRESULT CEngineSoundMgr::PlaySound(PlaySoundInfo* info, HLTSOUND* sound)
{
    if (sound)
        *sound = nullptr;
    if (!info)
        return LT_INVALIDPARAMS;
    std::lock_guard<std::mutex> guard(m_Lock);
    // A result set by SetPlayResult stops the call before anything is recorded, and the caller's
    // handle stays null.
    if (m_PlayResult != LT_OK)
        return m_PlayResult;
    CRecordedSound played;
    played.m_Info = *info;
    // The id is stored because the object may be gone when the record is read. Off the main thread
    // GetId takes the store's lock while m_Lock is held, so nothing may take the two in the
    // opposite order.
    if (info->m_hObject && m_pObjects)
        played.m_nObjectId = m_pObjects->GetId(info->m_hObject);
    // A name that fills the whole array would otherwise have no end when it is later read as a
    // string.
    played.m_Info.m_szSoundName[sizeof(played.m_Info.m_szSoundName) - 1] = '\0';
    // Other sounds keep a null handle in the record and cannot be stopped or queried later.
    if (info->m_dwFlags & (PLAYSOUND_GETHANDLE | PLAYSOUND_LOOP)) {
        // Each handle is its own allocation, so its address holds as the vector grows. Handles are
        // not freed when a sound ends, so an old one cannot match a newer sound.
        m_Handles.push_back(std::make_unique<LTSoundHandle>(LTSoundHandle{m_NextId++}));
        played.m_hSound = m_Handles.back().get();
        info->m_hSound = played.m_hSound;
        played.m_Info.m_hSound = played.m_hSound;
        if (sound)
            *sound = played.m_hSound;
    }
    // The record keeps every sound with a handle (its owner may still ask
    // about it) and the latest of the rest: a long session's footfalls
    // must not grow it without end.
    if (m_Played.size() >= kRecordedLimit) {
        // At 4096 records up to 2048 go in one sweep, so the cost does not fall on every play. If
        // all have handles, none go and the list grows.
        const size_t drop = kRecordedLimit / 2;
        size_t dropped = 0;
        // Records stand in play order, so the oldest are met first. The ++dropped is reached only
        // for a record to be dropped, and is then nonzero, hence true.
        std::erase_if(m_Played, [&](const CRecordedSound& old) {
            return !old.m_hSound && dropped < drop && ++dropped;
        });
    }
    m_Played.push_back(played);
    return LT_OK;
}

CRecordedSound* CEngineSoundMgr::FindLive(HLTSOUND sound)
{
    // The null test matters: without it a null handle would match the records that have none. The
    // caller must hold m_Lock for as long as it uses the result, since a later push_back can move
    // the records.
    for (CRecordedSound& played : m_Played)
        if (sound && played.m_hSound == sound && !played.m_bKilled && !played.m_bStopped && !played.m_bEnded)
            return &played;
    return nullptr;
}

LTRESULT CEngineSoundMgr::KillSound(HLTSOUND sound)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    CRecordedSound* played = FindLive(sound);
    if (!played)
        return LT_INVALIDPARAMS;
    // FindLive skips the record from now on, so a second kill or stop gets LT_INVALIDPARAMS.
    played->m_bKilled = true;
    return LT_OK;
}

LTRESULT CEngineSoundMgr::StopSound(HLTSOUND sound)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    CRecordedSound* played = FindLive(sound);
    if (!played)
        return LT_INVALIDPARAMS;
    played->m_bStopped = true;
    return LT_OK;
}

LTRESULT CEngineSoundMgr::GetSoundValue(HLTSOUND sound, float* length)
{
    if (!length)
        return LT_INVALIDPARAMS;
    std::lock_guard<std::mutex> guard(m_Lock);
    for (const CRecordedSound& played : m_Played) {
        if (sound && played.m_hSound == sound) {
            // Looked up at the time of asking, by exact name, so a length set after the sound
            // began still counts. An unknown length reads as 0.
            auto known = m_Lengths.find(played.m_Info.m_szSoundName);
            *length = known == m_Lengths.end() ? 0.0f : known->second;
            return LT_OK;
        }
    }
    return LT_INVALIDPARAMS;
}

void CEngineSoundMgr::SetLength(const char* fileName, float seconds)
{
    if (!fileName)
        return;
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Lengths[fileName] = seconds;
}

LTRESULT CEngineSoundMgr::IsSoundDone(HLTSOUND sound, bool* done)
{
    if (!done)
        return LT_INVALIDPARAMS;
    std::lock_guard<std::mutex> guard(m_Lock);
    for (const CRecordedSound& played : m_Played) {
        if (sound && played.m_hSound == sound) {
            *done = played.m_bKilled || played.m_bStopped || played.m_bEnded;
            return LT_OK;
        }
    }
    return LT_INVALIDPARAMS;
}

bool CEngineSoundMgr::EndSound(HLTSOUND sound)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    for (CRecordedSound& played : m_Played) {
        if (sound && played.m_hSound == sound) {
            // Set whether or not the sound was already killed or stopped; only an unknown handle
            // gives false.
            played.m_bEnded = true;
            return true;
        }
    }
    return false;
}

LTRESULT CEngineSoundMgr::GetSound3DProviderList(Sound3DProvider** list, uint32_t flags, uint32_t maxVoices)
{
    (void)flags;
    (void)maxVoices;
    if (!list)
        return LT_INVALIDPARAMS;
    *list = nullptr;
    std::lock_guard<std::mutex> guard(m_Lock);
    // Points at the link to fill next, first the caller's, then each provider's, which keeps the
    // order of names. The caller frees the list with ReleaseSound3DProviderList.
    Sound3DProvider** tail = list;
    uint32_t id = 1;
    for (const std::string& name : m_Providers) {
        auto* provider = new Sound3DProvider();
        provider->m_dwProviderID = id++;
        // string::copy writes no terminator, so the last byte is left out of the copy.
        name.copy(provider->m_szProvider, sizeof(provider->m_szProvider) - 1);
        *tail = provider;
        tail = &provider->m_pNextProvider;
    }
    return LT_OK;
}

LTRESULT CEngineSoundMgr::ReleaseSound3DProviderList(Sound3DProvider* list)
{
    while (list) {
        // Read before the delete, as the node is gone afterwards.
        Sound3DProvider* next = list->m_pNextProvider;
        delete list;
        list = next;
    }
    return LT_OK;
}

void CEngineSoundMgr::SetProviders(std::vector<std::string> names)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Providers = std::move(names);
}

LTRESULT CEngineSoundMgr::InitSound(InitSoundInfo* info)
{
    if (!info)
        return LT_INVALIDPARAMS;
    std::lock_guard<std::mutex> guard(m_Lock);
    // Recorded even when m_InitResult is a failure.
    m_InitRecord = *info;
    m_InitRecord->m_szProvider[sizeof(m_InitRecord->m_szProvider) - 1] = '\0';
    return m_InitResult;
}

std::optional<InitSoundInfo> CEngineSoundMgr::GetInitRecord() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_InitRecord;
}

LTRESULT CEngineSoundMgr::SetVolume(uint16_t volume)
{
    // Values above 100 are refused and the old volume stays, while SetClassVolume clamps instead.
    if (volume > 100)
        return LT_INVALIDPARAMS;
    std::lock_guard<std::mutex> guard(m_Lock);
    m_nVolume = volume;
    return LT_OK;
}

LTRESULT CEngineSoundMgr::GetVolume(uint16_t* volume)
{
    if (!volume)
        return LT_INVALIDPARAMS;
    std::lock_guard<std::mutex> guard(m_Lock);
    *volume = m_nVolume;
    return LT_OK;
}

uint16_t CEngineSoundMgr::GetGlobalVolume() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_nVolume;
}

float CEngineSoundMgr::GetClassVolume(uint8_t soundClass) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    auto it = m_ClassVolumes.find(soundClass);
    return it == m_ClassVolumes.end() ? 1.0f : it->second;
}

void CEngineSoundMgr::SetClassVolume(uint8_t soundClass, float volume)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // 1.5 is stored as 1 and -0.2 as 0.
    m_ClassVolumes[soundClass] = std::clamp(volume, 0.0f, 1.0f);
}
