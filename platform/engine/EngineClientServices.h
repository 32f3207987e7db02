// Inside the engine: the client's further interfaces. The model interface
// works on the engine's objects and textures (EngineTexInterface.h); the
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

class CEngineTexInterface;

class CEngineModelClient final : public ILTModelClient {
public:
    CEngineModelClient(CEngineObjects* objects, CEngineTexInterface* textures, CEngineClientState* record)
        : m_pObjects(objects), m_pTextures(textures), m_pRecord(record)
    {
    }
    const char* GetClassName() override { return "CLTModelClient"; }
    LTRESULT GetModelTexture(HOBJECT object, uint32_t index, HTEXTURE* texture) override;
    LTRESULT GetModelResource(HOBJECT object, uint32_t index, HTEXTURE texture) override;

private:
    CEngineObjects* m_pObjects;
    CEngineTexInterface* m_pTextures;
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
