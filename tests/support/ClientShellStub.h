// A client shell for engine and host tests: every operation does nothing and
// the start-up answers 0; tests override what they watch.
#pragma once

#include "iclientshell.h"

// Each operation has a body, so the stub can be used as it is, and a derived shell declares only
// the calls it cares about. The "override" on each one makes a changed signature in the interface
// fail to compile here, instead of leaving a function that is no longer called.
class CClientShellStub : public IClientShell {
public:
    // A derived shell reports this name as well, unless it overrides it.
    const char* GetClassName() override { return "CClientShellStub"; }
    void OnEngineNotice0() override {}
    void RefreshNearbyObjectFx() override {}
    void Update() override {}
    uint32_t OnEngineQuery3A(uint32_t, uint32_t, uint32_t) override { return 0; }
    // Reports success without looking at the mode, which may therefore be null.
    LTRESULT OnEngineInitialized(RMode*) override { return LT_OK; }
    void OnEngineTerm() override {}
    // The answer is written even though nothing is done, so a caller does not read a value that
    // was never set. A null pointer is accepted for a caller that wants none.
    void OnEngineNotify(uint32_t, uint32_t* answer) override
    {
        if (answer)
            *answer = 0;
    }
    uint32_t OnEngineQuery3B(uint32_t, uint32_t, uint32_t) override { return 0; }
    void OnEngineNotice1A(uint32_t) override {}
    uint32_t OnEngineQuery3C(uint32_t, uint32_t, uint32_t) override { return 0; }
    void OnEngineNotice0A() override {}
    void OnEngineNotice0B() override {}
    void OnWorldLoadProgress(float) override {}
    void OnEngineNotice1B(uint32_t) override {}
    uint32_t OnKeyUp(uint32_t, uint32_t) override { return 0; }
    uint32_t OnKeyDown(uint32_t, uint32_t) override { return 0; }
    void OnEngineNotice1C(uint32_t) override {}
    void OnCommand(uint32_t) override {}
    void OnSpecialEffectMessage(HOBJECT, IMessageReader*) override {}
    void OnEnterWorld() override {}
    void OnExitWorld() override {}
    void OnMessage(IMessageReader*) override {}
    void OnEngineNotice1D(uint32_t) override {}
    uint32_t OnObjectUpdateNotify(HOBJECT, uint32_t, uint32_t) override { return 0; }
    void OnSfxObjectCreated(HOBJECT, IMessageReader*) override {}
    void OnObjectRemoved(HOBJECT) override {}
    void OnEngineNotice5A(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void OnEngineNotice5B(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {}
    void OnEffectShaderSetParams(void*, uint32_t, HOBJECT, void*) override {}
    void ResetRandomSeed() override {}
    void OnModelKey(HOBJECT, const ModelStringKey*, ANIMTRACKERID) override {}
};
