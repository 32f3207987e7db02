// The server shell that the shared module publishes as "IServerShell.Default"
// (version 4). The engine drives it at start-up, each frame, for every
// message of the client side, and at shut-down. Slots the module leaves
// empty are named after their shape.
#pragma once

#include "iltmessage.h"
#include "ltbasedefs.h"

class IServerShell : public IBase {
public:
    virtual LTRESULT OnServerInitialized() = 0;
    virtual void OnServerTerm() = 0;
    virtual uint32_t OnEngineQuery1(void* value) = 0;
    virtual void OnAddClient(HCLIENT client) = 0;
    virtual void OnRemoveClient(HCLIENT client) = 0;
    virtual void ResetLiteObjects(void* value) = 0;
    virtual void PrepareWorld() = 0;
    virtual ILTBaseClass* OnClientEnterWorld(HCLIENT client) = 0;
    virtual void ResetObjectManager(void* value) = 0;
    virtual void Update(float frameTime) = 0;
    virtual void OnMessage(HCLIENT client, IMessageReader* message) = 0;
    virtual void OnEngineNotice2(void* first, void* second) = 0;
    virtual void OnEngineNotice0() = 0;
    virtual void CacheFiles() = 0;
    virtual void SeedRandom(uint32_t seed) = 0;
    virtual uint32_t OnEngineQuery2(void* first, void* second) = 0;
    virtual uint32_t OnEngineQuery3(void* first, void* second, void* third) = 0;
    virtual ~IServerShell() = default;
};

// What a module's server shell derives from: the slots that a shell has no
// use for answer 0 or do nothing here.
class IServerShellStub : public IServerShell {
public:
    uint32_t OnEngineQuery1(void*) override { return 0; }
    void OnEngineNotice2(void*, void*) override {}
    void OnEngineNotice0() override {}
    uint32_t OnEngineQuery2(void*, void*) override { return 0; }
    uint32_t OnEngineQuery3(void*, void*, void*) override { return 0; }
};

// The module's instance handle ("IInstanceHandleServer.Default", version 1).
class IInstanceHandleServer : public IBase {
public:
    virtual void SetInstanceHandle(void* handle) = 0;
    virtual void* GetInstanceHandle() = 0;

protected:
    ~IInstanceHandleServer() = default;
};
