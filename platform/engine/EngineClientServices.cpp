// The client's further interfaces: the model interface, the client sound
// manager.
#include "EngineClientServices.h"

#include <string>

#include "EngineClient.h"
#include "EngineSoundMgr.h"
#include "EngineStore.h"
#include "EngineTexInterface.h"

// ---------------------------------------------------------------------------
// Model interface
// ---------------------------------------------------------------------------

LTRESULT CEngineModelClient::GetModelTexture(HOBJECT object, uint32_t index, HTEXTURE* texture)
{
    if (!texture)
        return LT_INVALIDPARAMS;
    *texture = nullptr;
    LTObjectHandle* target = m_pObjects->Resolve(object);
    if (!target || index != 0)
        return LT_INVALIDPARAMS;
    if (!target->m_hModelTexture || !m_pTextures->AddRef(target->m_hModelTexture))
        return LT_NOTFOUND;
    *texture = target->m_hModelTexture;
    return LT_OK;
}

LTRESULT CEngineModelClient::SetObjectHighlight(HOBJECT object, uint32_t on)
{
    if (!object)
        return LT_INVALIDPARAMS;
    m_pRecord->Log("SetObjectHighlight " + std::to_string(on));
    return LT_OK;
}

LTRESULT CEngineModelClient::GetModelResource(HOBJECT object, uint32_t index, HTEXTURE texture)
{
    LTObjectHandle* target = m_pObjects->Resolve(object);
    if (!target || index != 0 || (texture && !m_pTextures->IsAlive(texture)))
        return LT_INVALIDPARAMS;
    m_pRecord->Log("GetModelResource " + std::to_string(index));
    if (texture == target->m_hModelTexture)
        return LT_OK;
    if (texture)
        m_pTextures->AddRef(texture);
    if (target->m_hModelTexture)
        m_pTextures->Release(target->m_hModelTexture);
    target->m_hModelTexture = texture;
    return LT_OK;
}

// ---------------------------------------------------------------------------
// Client sound manager
// ---------------------------------------------------------------------------

LTRESULT CEngineClientSoundMgr::PlaySound(PlaySoundInfo* info, HLTSOUND* sound)
{
    return m_pSounds->PlaySound(info, sound);
}

LTRESULT CEngineClientSoundMgr::KillSound(HLTSOUND sound)
{
    return m_pSounds->KillSound(sound);
}

LTRESULT CEngineClientSoundMgr::StopSound(HLTSOUND sound)
{
    return m_pSounds->StopSound(sound);
}

LTRESULT CEngineClientSoundMgr::GetSoundValue(HLTSOUND sound, float* length)
{
    return m_pSounds->GetSoundValue(sound, length);
}

LTRESULT CEngineClientSoundMgr::IsSoundDone(HLTSOUND sound, bool* done)
{
    return m_pSounds->IsSoundDone(sound, done);
}

LTRESULT CEngineClientSoundMgr::GetSound3DProviderList(Sound3DProvider** list, uint32_t flags, uint32_t maxVoices)
{
    return m_pSounds->GetSound3DProviderList(list, flags, maxVoices);
}

LTRESULT CEngineClientSoundMgr::ReleaseSound3DProviderList(Sound3DProvider* list)
{
    return m_pSounds->ReleaseSound3DProviderList(list);
}

LTRESULT CEngineClientSoundMgr::InitSound(InitSoundInfo* info)
{
    return m_pSounds->InitSound(info);
}

LTRESULT CEngineClientSoundMgr::SetVolume(uint16_t volume)
{
    return m_pSounds->SetVolume(volume);
}

LTRESULT CEngineClientSoundMgr::GetVolume(uint16_t* volume)
{
    return m_pSounds->GetVolume(volume);
}
