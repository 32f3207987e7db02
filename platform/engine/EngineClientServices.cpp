// The client's further interfaces: the model interface, the client sound
// manager.
#include "EngineClientServices.h"

#include <cstring>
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
    // The output is already null here, so each failure below leaves the caller with a null handle
    // and not a stale one.
    LTObjectHandle* target = m_pObjects->Resolve(object);
    if (!target || index != 0)
        return LT_INVALIDPARAMS;
    // On success the texture's count is one higher, and that reference is the caller's to release.
    // An object without a texture and a handle that AddRef refuses both end as LT_NOTFOUND.
    if (!target->m_hModelTexture || !m_pTextures->AddRef(target->m_hModelTexture))
        return LT_NOTFOUND;
    *texture = target->m_hModelTexture;
    return LT_OK;
}

LTRESULT CEngineModelClient::SetObjectHighlight(HOBJECT object, uint32_t on)
{
    // The handle is tested for null but not resolved, and the logged line carries the value of
    // `on` without the object.
    if (!object)
        return LT_INVALIDPARAMS;
    m_pRecord->Log("SetObjectHighlight ", on);
    return LT_OK;
}

bool CEngineModelClient::GetAmbientFlag(HOBJECT object)
{
    (void)object;
    return false;
}

// The setters below end here, so a null name is refused in one place and leaves no entry. The
// values passed to them are not part of the line.
LTRESULT CEngineEffectShader::Log(const char* call, const char* name)
{
    if (!name)
        return LT_INVALIDPARAMS;
    m_pRecord->Log(call, " ", m_Id, " ", name);
    return LT_OK;
}

LTRESULT CEngineEffectShader::SetFloat(const char* name, float value)
{
    (void)value;
    return Log("SetFloat", name);
}

LTRESULT CEngineEffectShader::SetInt(const char* name, int32_t value)
{
    (void)value;
    return Log("SetInt", name);
}

LTRESULT CEngineEffectShader::SetMatrix(const char* name, const float* matrix)
{
    // The pointer is tested before Log runs, so a null matrix is refused without an entry; its
    // contents are not read.
    return matrix ? Log("SetMatrix", name) : LT_INVALIDPARAMS;
}

LTRESULT CEngineEffectShader::SetMatrixAlt(const char* name, const float* matrix)
{
    return matrix ? Log("SetMatrixAlt", name) : LT_INVALIDPARAMS;
}

LTRESULT CEngineEffectShader::SetTechnique(const char* name)
{
    return Log("SetTechnique", name);
}

LTRESULT CEngineEffectShader::SetTexture(const char* name, HTEXTURE texture)
{
    (void)texture;
    return Log("SetTexture", name);
}

LTRESULT CEngineEffectShader::SetTargetTexture(const char* name, uint32_t target)
{
    (void)target;
    return Log("SetTargetTexture", name);
}

LTRESULT CEngineEffectShader::SetVector(const char* name, const float* vector4)
{
    return vector4 ? Log("SetVector", name) : LT_INVALIDPARAMS;
}

LTRESULT CEngineEffectShader::GetTechniqueName(char* buffer, uint32_t size)
{
    static const char kName[] = "Main";
    // sizeof counts the terminating zero, so "Main" needs 5 bytes: a size of 4 is refused and
    // nothing is cut short.
    if (!buffer || size < sizeof(kName))
        return LT_INVALIDPARAMS;
    std::memcpy(buffer, kName, sizeof(kName));
    return LT_OK;
}

LTRESULT CEngineRenderMgr::CreateEffectPool(uint32_t pool)
{
    m_pRecord->Log("CreateEffectPool ", pool);
    return LT_OK;
}

LTRESULT CEngineRenderMgr::ConfigureEffectPool(uint32_t width, uint32_t height, uint32_t count, uint32_t format,
                                               uint32_t flags)
{
    m_pRecord->Log("ConfigureEffectPool ", width, " ", height, " ",
                   count, " ", format, " ", flags);
    return LT_OK;
}

LTRESULT CEngineRenderMgr::LoadEffectShader(const char* fileName, int32_t id, const D3DVERTEXELEMENT9* declaration,
                                            uint32_t declarationSize, uint32_t pool)
{
    (void)pool;
    if (!fileName)
        return LT_INVALIDPARAMS;
    // The entry is written before the failure test, so a load that fails is logged too. Without a
    // declaration the size is logged as 0, whatever declarationSize holds.
    m_pRecord->Log("LoadEffectShader ", id, " ", fileName, " ",
                   declaration ? declarationSize : 0);
    {
        // The guard covers just the lookup in the set of failing files and ends with this block,
        // before m_Shaders changes.
        std::lock_guard<std::mutex> guard(m_pRecord->m_Lock);
        if (m_pRecord->m_FailingEffectFiles.count(fileName))
            return LT_MISSINGFILE;
    }
    // Loading an id again destroys the shader stored under it, so pointers got earlier from
    // GetEffectShader for that id become invalid. A load that failed above leaves the earlier
    // shader in place.
    m_Shaders[id] = std::make_unique<CEngineEffectShader>(id, m_pRecord);
    return LT_OK;
}

IEffectShader* CEngineRenderMgr::GetEffectShader(int32_t id)
{
    // Using find keeps a query for an unknown id from adding an empty entry, as operator[] would.
    // The map still owns the shader that is returned.
    auto it = m_Shaders.find(id);
    return it == m_Shaders.end() ? nullptr : it->second.get();
}

LTRESULT CEngineRenderMgr::CaptureBackBuffer()
{
    m_pRecord->Log("CaptureBackBuffer");
    return LT_OK;
}

LTRESULT CEngineRenderMgr::BindBackBuffer(IEffectShader* shader, const char* name)
{
    if (!shader || !name)
        return LT_INVALIDPARAMS;
    m_pRecord->Log("BindBackBuffer ", name);
    return LT_OK;
}

// Despite its name this stores a texture on the object: `texture` becomes the one GetModelTexture
// hands out, and null takes the present one away.
LTRESULT CEngineModelClient::GetModelResource(HOBJECT object, uint32_t index, HTEXTURE texture)
{
    LTObjectHandle* target = m_pObjects->Resolve(object);
    // Null is a valid texture here, so IsAlive is asked only about a real handle.
    if (!target || index != 0 || (texture && !m_pTextures->IsAlive(texture)))
        return LT_INVALIDPARAMS;
    m_pRecord->Log("GetModelResource ", index);
    // Setting the same texture again leaves the reference count as it is.
    if (texture == target->m_hModelTexture)
        return LT_OK;
    // The object holds a reference of its own, taken before the old texture is let go.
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
    // This and the calls down to GetVolume pass their arguments on untested, so the checks and
    // result codes are those of m_pSounds.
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

// The global volume counts as a percentage: a class volume of 0.5 under a global volume of 80
// gives 0.5 * 80 / 100 = 0.4.
LTRESULT CEngineClientSoundMgr::GetSoundClassVolume(uint8_t soundClass, float* volume)
{
    if (!volume)
        return LT_INVALIDPARAMS;
    *volume = m_pSounds->GetClassVolume(soundClass) * float(m_pSounds->GetGlobalVolume()) / 100.0f;
    return LT_OK;
}

LTRESULT CEngineClientSoundMgr::SetSoundClassVolume(uint8_t soundClass, float volume)
{
    // The value is handed on without a range check, and the caller gets LT_OK in each case.
    m_pSounds->SetClassVolume(soundClass, volume);
    return LT_OK;
}
