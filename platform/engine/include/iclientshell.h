// The client shell that the client module publishes as "IClientShell.Default"
// (version 4). The engine starts it, drives it every frame, hands it every
// message of the server side and its notices, and ends it. Slots the module
// leaves empty are named after their shape.
#pragma once

#include "iltmessage.h"
#include "ltbasedefs.h"

struct RMode;

class IClientShell : public IBase {
public:
    virtual void OnEngineNotice0() = 0;
    // Switches the effects near the camera between their near and far form.
    virtual void RefreshNearbyObjectFx() = 0;
    // The frame.
    virtual void Update() = 0;
    virtual uint32_t OnEngineQuery3A(uint32_t first, uint32_t second, uint32_t third) = 0;
    // 0 when the client started; otherwise the code of the failed step, and
    // no frame follows.
    virtual LTRESULT OnEngineInitialized(RMode* mode) = 0;
    virtual void OnEngineTerm() = 0;
    // Engine notices (activation, close requests); 'answer' receives the
    // client's answer.
    virtual void OnEngineNotify(uint32_t code, uint32_t* answer) = 0;
    virtual uint32_t OnEngineQuery3B(uint32_t first, uint32_t second, uint32_t third) = 0;
    virtual void OnEngineNotice1A(uint32_t value) = 0;
    virtual uint32_t OnEngineQuery3C(uint32_t first, uint32_t second, uint32_t third) = 0;
    virtual void OnEngineNotice0A() = 0;
    virtual void OnEngineNotice0B() = 0;
    virtual void OnWorldLoadProgress(float progress) = 0;
    virtual void OnEngineNotice1B(uint32_t value) = 0;
    virtual uint32_t OnKeyUp(uint32_t key, uint32_t flags) = 0;
    virtual uint32_t OnKeyDown(uint32_t key, uint32_t flags) = 0;
    virtual void OnEngineNotice1C(uint32_t value) = 0;
    // An engine input command (a number bound to keys by the engine).
    virtual void OnCommand(uint32_t command) = 0;
    virtual void OnSpecialEffectMessage(HOBJECT object, IMessageReader* message) = 0;
    virtual void OnEnterWorld() = 0;
    virtual void OnExitWorld() = 0;
    // Every message of the server side to the client.
    virtual void OnMessage(IMessageReader* message) = 0;
    virtual void OnEngineNotice1D(uint32_t value) = 0;
    virtual uint32_t OnObjectUpdateNotify(HOBJECT object, uint32_t first, uint32_t second) = 0;
    virtual void OnSfxObjectCreated(HOBJECT object, IMessageReader* message) = 0;
    virtual void OnObjectRemoved(HOBJECT object) = 0;
    virtual void OnEngineNotice5A(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) = 0;
    virtual void OnEngineNotice5B(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) = 0;
    // Asked every time the engine is about to draw with an effect shader.
    virtual void OnEffectShaderSetParams(void* effect, uint32_t shaderId, HOBJECT object, void* transforms) = 0;
    virtual void ResetRandomSeed() = 0;
    // An animation of the object's model passed a string key.
    virtual void OnModelKey(HOBJECT object, const ModelStringKey* key, ANIMTRACKERID tracker) = 0;
    virtual ~IClientShell() = default;
};

// The module's instance handle ("IInstanceHandleClient.Default", version 4).
class IInstanceHandleClient : public IBase {
public:
    virtual void SetInstanceHandle(void* handle) = 0;
    virtual void* GetInstanceHandle() = 0;

protected:
    ~IInstanceHandleClient() = default;
};
