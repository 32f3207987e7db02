// The client's further interfaces: textures, the model interface, the client
// sound manager.
#include "EngineClientServices.h"

#include <string>

#include "EngineClient.h"
#include "EngineSoundMgr.h"
#include "EngineStore.h"

// ---------------------------------------------------------------------------
// Textures
// ---------------------------------------------------------------------------

CEngineTextures::~CEngineTextures()
{
    for (LTTextureHandle* texture : m_Live)
        delete texture;
}

HTEXTURE CEngineTextures::Create(uint32_t width, uint32_t height)
{
    auto* texture = new LTTextureHandle{width, height, 1};
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    m_Live.insert(texture);
    return texture;
}

LTTextureHandle* CEngineTextures::Resolve(HTEXTURE texture) const
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return m_Live.count(texture) ? texture : nullptr;
}

bool CEngineTextures::AddRef(HTEXTURE texture)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    if (!m_Live.count(texture))
        return false;
    ++texture->m_Refs;
    return true;
}

bool CEngineTextures::Release(HTEXTURE texture)
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    if (!m_Live.count(texture))
        return false;
    if (--texture->m_Refs <= 0) {
        m_Live.erase(texture);
        delete texture;
    }
    return true;
}

int32_t CEngineTextures::GetLiveCount() const
{
    std::lock_guard<std::recursive_mutex> guard(m_Lock);
    return int32_t(m_Live.size());
}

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

LTRESULT CEngineModelClient::GetModelResource(HOBJECT object, uint32_t index, HTEXTURE texture)
{
    LTObjectHandle* target = m_pObjects->Resolve(object);
    if (!target || index != 0 || (texture && !m_pTextures->Resolve(texture)))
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
// Texture interface
// ---------------------------------------------------------------------------

LTRESULT CEngineTexInterface::CreateTexture(HTEXTURE texture, const TextureLayerRecord* layers, uint32_t count,
                                            uint32_t width, uint32_t height)
{
    LTTextureHandle* target = m_pTextures->Resolve(texture);
    if (!target || (!layers && count) || !width || !height)
        return LT_INVALIDPARAMS;
    target->m_Width = width;
    target->m_Height = height;
    m_pRecord->Log("CreateTexture " + std::to_string(count) + " " + std::to_string(width) + " " +
                   std::to_string(height));
    return LT_OK;
}

LTRESULT CEngineTexInterface::GetTextureDims(HTEXTURE texture, uint32_t* width, uint32_t* height)
{
    LTTextureHandle* target = m_pTextures->Resolve(texture);
    if (!target || !width || !height)
        return LT_INVALIDPARAMS;
    *width = target->m_Width;
    *height = target->m_Height;
    return LT_OK;
}

LTRESULT CEngineTexInterface::ReleaseTextureHandle(HTEXTURE texture)
{
    return m_pTextures->Release(texture) ? LT_OK : LT_INVALIDPARAMS;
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
