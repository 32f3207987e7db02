// The sound manager: played sounds are recorded, never heard.
#include "EngineSoundMgr.h"

LTRESULT CEngineSoundMgr::PlaySound(PlaySoundInfo* info, HLTSOUND* sound)
{
    if (sound)
        *sound = nullptr;
    if (!info)
        return LT_INVALIDPARAMS;
    std::lock_guard<std::mutex> guard(m_Lock);
    CRecordedSound played;
    played.m_Info = *info;
    played.m_Info.m_szSoundName[sizeof(played.m_Info.m_szSoundName) - 1] = '\0';
    if (info->m_dwFlags & (PLAYSOUND_GETHANDLE | PLAYSOUND_LOOP)) {
        m_Handles.push_back(std::make_unique<LTSoundHandle>(LTSoundHandle{m_NextId++}));
        played.m_hSound = m_Handles.back().get();
        info->m_hSound = played.m_hSound;
        played.m_Info.m_hSound = played.m_hSound;
        if (sound)
            *sound = played.m_hSound;
    }
    m_Played.push_back(played);
    return LT_OK;
}

CRecordedSound* CEngineSoundMgr::FindLive(HLTSOUND sound)
{
    for (CRecordedSound& played : m_Played)
        if (sound && played.m_hSound == sound && !played.m_bKilled && !played.m_bStopped)
            return &played;
    return nullptr;
}

LTRESULT CEngineSoundMgr::KillSound(HLTSOUND sound)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    CRecordedSound* played = FindLive(sound);
    if (!played)
        return LT_INVALIDPARAMS;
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
