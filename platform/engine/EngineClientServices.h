// Inside the engine: the client's further interfaces. The model interface
// works on the engine's objects and textures (EngineTexInterface.h); the
// client sound manager plays through the engine's sound recorder; the font,
// widget, render and video managers are bound and checked by the client and
// offer nothing yet.
#pragma once

#include <cstdint>
#include <mutex>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "iltfontmanager.h"
#include "iltmodel.h"
#include "iltrendermgr.h"
#include "iltsoundmgr.h"
#include "ilttexinterface.h"
#include "iltvideomgr.h"
#include "iltwidgetmanager.h"

// Gives the client its model, sound, font, widget, render and video interfaces as thin objects
// over engine state that lives elsewhere. Model calls go either to the shared ILTModel or, for
// textures, to the object and texture tables; sound calls go to one CEngineSoundMgr. The render
// manager creates effect shaders and keeps them by id, and both write to the same
// CEngineClientState. The raw pointers given to the constructors are kept without being owned, so
// what they point to has to outlive these objects.
class CEngineObjects;
class CEngineSoundMgr;
struct CEngineClientState;

class CEngineTexInterface;

// Splits its work by who holds the data: sockets, nodes and animations are answered by m_pModel,
// while the texture and highlight calls are handled in this class with the other three pointers.
class CEngineModelClient final : public ILTModelClient {
public:
    // The pointers are stored unchecked and used without null tests later, so all four must be
    // valid.
    CEngineModelClient(ILTModel* model, CEngineObjects* objects, CEngineTexInterface* textures,
                       CEngineClientState* record)
        : m_pModel(model), m_pObjects(objects), m_pTextures(textures), m_pRecord(record)
    {
    }
    // The text returned here differs from the C++ class name, so renaming the class must not
    // change it by accident. The other managers in this file do the same.
    const char* GetClassName() override { return "CLTModelClient"; }
    // The model operations both sides share are the server interface's.
    LTRESULT GetSocket(HOBJECT object, const char* name, HMODELSOCKET* socket) override
    {
        // The result is returned as it comes, so this forward and those below add no checks and
        // share the result codes of m_pModel.
        return m_pModel->GetSocket(object, name, socket);
    }
    LTRESULT GetSocketTransform(HOBJECT object, HMODELSOCKET socket, LTransform* transform, bool world) override
    {
        return m_pModel->GetSocketTransform(object, socket, transform, world);
    }
    LTRESULT GetModelChanges(uint32_t* changes) override { return m_pModel->GetModelChanges(changes); }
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
    LTRESULT SetTrackerLooping(HOBJECT object, ANIMTRACKERID tracker, bool looping) override
    {
        return m_pModel->SetTrackerLooping(object, tracker, looping);
    }
    LTRESULT IsAnimationLooping(HOBJECT object, ANIMTRACKERID tracker) override
    {
        return m_pModel->IsAnimationLooping(object, tracker);
    }
    LTRESULT ResetAnimation(HOBJECT object, ANIMTRACKERID tracker) override
    {
        return m_pModel->ResetAnimation(object, tracker);
    }
    LTRESULT GetNodeCount(HOBJECT object, uint32_t* count) override { return m_pModel->GetNodeCount(object, count); }
    LTRESULT GetNodeName(HOBJECT object, uint32_t node, char* name, uint32_t size) override
    {
        return m_pModel->GetNodeName(object, node, name, size);
    }
    LTRESULT GetNodeTransform(HOBJECT object, uint32_t node, LTransform* transform, bool world) override
    {
        return m_pModel->GetNodeTransform(object, node, transform, world);
    }
    LTRESULT GetModelTexture(HOBJECT object, uint32_t index, HTEXTURE* texture) override;
    // Takes the texture by value, unlike GetModelTexture, because it sets the object's texture; a
    // null handle clears it.
    LTRESULT GetModelResource(HOBJECT object, uint32_t index, HTEXTURE texture) override;
    LTRESULT SetObjectHighlight(HOBJECT object, uint32_t on) override;
    // Answers false for every object, null included.
    bool GetAmbientFlag(HOBJECT object) override;

private:
    ILTModel* m_pModel;
    // Turns an HOBJECT into its record; a null result is treated as a bad parameter.
    CEngineObjects* m_pObjects;
    // Counts texture references: one for the object that holds a texture, and one more for each
    // successful GetModelTexture.
    CEngineTexInterface* m_pTextures;
    CEngineClientState* m_pRecord;
};

// Holds no sound state itself, so volumes and playing sounds are shared with whatever else uses
// the same CEngineSoundMgr.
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
    // A class's own volume (1 until set) under the global volume.
    LTRESULT GetSoundClassVolume(uint8_t soundClass, float* volume) override;
    // Stores the class's own volume without the global one, so a later SetVolume still changes
    // what GetSoundClassVolume reports.
    LTRESULT SetSoundClassVolume(uint8_t soundClass, float volume) override;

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

// An effect shader that takes every parameter and logs it to the client
// calls ("SetFloat 34 g_fFactor", by id and name).
class CEngineEffectShader final : public IEffectShader {
public:
    CEngineEffectShader(int32_t id, CEngineClientState* record) : m_Id(id), m_pRecord(record) {}
    LTRESULT SetFloat(const char* name, float value) override;
    LTRESULT SetInt(const char* name, int32_t value) override;
    LTRESULT SetMatrix(const char* name, const float* matrix) override;
    LTRESULT SetMatrixAlt(const char* name, const float* matrix) override;
    LTRESULT SetTechnique(const char* name) override;
    LTRESULT SetTexture(const char* name, HTEXTURE texture) override;
    LTRESULT SetTargetTexture(const char* name, uint32_t target) override;
    LTRESULT SetVector(const char* name, const float* vector4) override;
    // Reports a fixed name, so a technique chosen through SetTechnique does not show up here.
    LTRESULT GetTechniqueName(char* buffer, uint32_t size) override;

private:
    // Returns LT_INVALIDPARAMS for a null name, which the setters pass straight on to their
    // caller.
    LTRESULT Log(const char* call, const char* name);
    // The id the shader was loaded under, written into each log line to tell shaders apart.
    int32_t m_Id;
    CEngineClientState* m_pRecord;
};

// Loads succeed unless the file is set to fail; each load, the pool calls
// and the back-buffer calls are logged to the client calls.
class CEngineRenderMgr final : public ILTRenderMgr {
public:
    explicit CEngineRenderMgr(CEngineClientState* record) : m_pRecord(record) {}
    const char* GetClassName() override { return "CLTRenderMgr"; }
    LTRESULT CreateEffectPool(uint32_t pool) override;
    LTRESULT ConfigureEffectPool(uint32_t width, uint32_t height, uint32_t count, uint32_t format,
                                 uint32_t flags) override;
    LTRESULT LoadEffectShader(const char* fileName, int32_t id, const D3DVERTEXELEMENT9* declaration,
                              uint32_t declarationSize, uint32_t pool) override;
    // Returns null for an id that has not been loaded. The pointer is borrowed: it ends with the
    // manager or when the same id is loaded again.
    IEffectShader* GetEffectShader(int32_t id) override;
    LTRESULT CaptureBackBuffer() override;
    LTRESULT BindBackBuffer(IEffectShader* shader, const char* name) override;

private:
    // Serves two purposes: it takes the log lines and holds the set of files whose load is to
    // fail. Each shader created gets the same pointer.
    CEngineClientState* m_pRecord;
    // Owns the shaders. An id maps to at most one, and a new load under that id replaces it.
    std::map<int32_t, std::unique_ptr<CEngineEffectShader>> m_Shaders;
};

class CEngineVideoMgr final : public ILTVideoMgr {
public:
    const char* GetClassName() override { return "CLTVideoMgr"; }
    // The engine plays no videos: every handle is unknown.
    LTRESULT SetVideoVolume(HVIDEO video, int32_t volume) override
    {
        (void)video;
        (void)volume;
        // The handle is not looked at, so callers get the same error for a null handle as for any
        // other.
        return LT_INVALIDPARAMS;
    }
    LTRESULT ReleaseVideo(HVIDEO video) override
    {
        (void)video;
        return LT_INVALIDPARAMS;
    }
};
