// Inside the engine: the client's further interfaces. The model interface
// and the texture interface work on the engine's objects and textures; the
// client sound manager plays through the engine's sound recorder; the font,
// widget, render and video managers are bound and checked by the client and
// offer nothing yet.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>

#include "iltfontmanager.h"
#include "iltmodel.h"
#include "iltrendermgr.h"
#include "iltsoundmgr.h"
#include "ilttexinterface.h"
#include "iltvideomgr.h"
#include "iltwidgetmanager.h"

class CEngineObjects;
class CEngineSoundMgr;
struct CEngineClientState;

struct LTTextureHandle {
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    int32_t m_Refs = 0;
};

// The engine's textures, counted by reference.
class CEngineTextures {
public:
    ~CEngineTextures();
    // A new texture with one reference.
    HTEXTURE Create(uint32_t width, uint32_t height);
    // Null for a texture that is not alive.
    LTTextureHandle* Resolve(HTEXTURE texture) const;
    bool AddRef(HTEXTURE texture);
    // Frees the texture with its last reference.
    bool Release(HTEXTURE texture);
    int32_t GetLiveCount() const;

private:
    mutable std::recursive_mutex m_Lock;
    std::set<LTTextureHandle*> m_Live;
};

class CEngineModelClient final : public ILTModelClient {
public:
    CEngineModelClient(CEngineObjects* objects, CEngineTextures* textures, CEngineClientState* record)
        : m_pObjects(objects), m_pTextures(textures), m_pRecord(record)
    {
    }
    const char* GetClassName() override { return "CLTModelClient"; }
    LTRESULT GetModelTexture(HOBJECT object, uint32_t index, HTEXTURE* texture) override;
    LTRESULT GetModelResource(HOBJECT object, uint32_t index, HTEXTURE texture) override;

private:
    CEngineObjects* m_pObjects;
    CEngineTextures* m_pTextures;
    CEngineClientState* m_pRecord;
};

class CEngineTexInterface final : public ILTTexInterface {
public:
    CEngineTexInterface(CEngineTextures* textures, CEngineClientState* record)
        : m_pTextures(textures), m_pRecord(record)
    {
    }
    const char* GetClassName() override { return "CLTTexInterface"; }
    LTRESULT CreateTexture(HTEXTURE texture, const TextureLayerRecord* layers, uint32_t count, uint32_t width,
                           uint32_t height) override;
    LTRESULT GetTextureDims(HTEXTURE texture, uint32_t* width, uint32_t* height) override;
    LTRESULT ReleaseTextureHandle(HTEXTURE texture) override;

private:
    CEngineTextures* m_pTextures;
    CEngineClientState* m_pRecord;
};

class CEngineClientSoundMgr final : public ILTClientSoundMgr {
public:
    explicit CEngineClientSoundMgr(CEngineSoundMgr* sounds) : m_pSounds(sounds) {}
    const char* GetClassName() override { return "CLTClientSoundMgr"; }
    LTRESULT PlaySound(PlaySoundInfo* info, HLTSOUND* sound) override;
    LTRESULT KillSound(HLTSOUND sound) override;

private:
    CEngineSoundMgr* m_pSounds;
};

class CEngineFontManager final : public ILTFontManager {
public:
    const char* GetClassName() override { return "CLTFontManager"; }
};

class CEngineWidgetManager final : public ILTWidgetManager {
public:
    const char* GetClassName() override { return "CLTWidgetManager"; }
};

class CEngineRenderMgr final : public ILTRenderMgr {
public:
    const char* GetClassName() override { return "CLTRenderMgr"; }
};

class CEngineVideoMgr final : public ILTVideoMgr {
public:
    const char* GetClassName() override { return "CLTVideoMgr"; }
};
