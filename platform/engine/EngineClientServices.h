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
    CEngineModelClient(ILTModel* model, CEngineObjects* objects, CEngineTexInterface* textures,
                       CEngineClientState* record)
        : m_pModel(model), m_pObjects(objects), m_pTextures(textures), m_pRecord(record)
    {
    }
    const char* GetClassName() override { return "CLTModelClient"; }
    // The model operations both sides share are the server interface's.
    LTRESULT GetSocket(HOBJECT object, const char* name, HMODELSOCKET* socket) override
    {
        return m_pModel->GetSocket(object, name, socket);
    }
    LTRESULT GetSocketTransform(HOBJECT object, HMODELSOCKET socket, LTransform* transform, bool world) override
    {
        return m_pModel->GetSocketTransform(object, socket, transform, world);
    }
    LTRESULT GetAnimationLength(HOBJECT object, HMODELANIM animation, uint32_t* length) override
    {
        return m_pModel->GetAnimationLength(object, animation, length);
    }
    LTRESULT GetMainTracker(HOBJECT object, ANIMTRACKERID* tracker) override
    {
        return m_pModel->GetMainTracker(object, tracker);
    }
    LTRESULT SetAnimationTime(HOBJECT object, ANIMTRACKERID tracker, uint32_t time) override
    {
        return m_pModel->SetAnimationTime(object, tracker, time);
    }
    LTRESULT GetModelTexture(HOBJECT object, uint32_t index, HTEXTURE* texture) override;
    LTRESULT GetModelResource(HOBJECT object, uint32_t index, HTEXTURE texture) override;
    LTRESULT SetObjectHighlight(HOBJECT object, uint32_t on) override;

private:
    ILTModel* m_pModel;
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
    LTRESULT StopSound(HLTSOUND sound) override;
    LTRESULT GetSoundValue(HLTSOUND sound, float* length) override;
    LTRESULT IsSoundDone(HLTSOUND sound, bool* done) override;
    LTRESULT GetSound3DProviderList(Sound3DProvider** list, uint32_t flags, uint32_t maxVoices) override;
    LTRESULT ReleaseSound3DProviderList(Sound3DProvider* list) override;
    LTRESULT InitSound(InitSoundInfo* info) override;
    LTRESULT SetVolume(uint16_t volume) override;
    LTRESULT GetVolume(uint16_t* volume) override;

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
    // The engine plays no videos: every handle is unknown.
    LTRESULT SetVideoVolume(HVIDEO video, int32_t volume) override
    {
        (void)video;
        (void)volume;
        return LT_INVALIDPARAMS;
    }
    LTRESULT ReleaseVideo(HVIDEO video) override
    {
        (void)video;
        return LT_INVALIDPARAMS;
    }
};
