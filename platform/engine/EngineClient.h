// Inside the engine: the client interface (ILTClient).
#pragma once

#include "EngineInterfaceBase.h"
#include "iltclient.h"

class CEngineClient final : public TEngineCSBase<ILTClient> {
public:
    using TEngineCSBase::TEngineCSBase;
    const char* GetClassName() override { return "CLTClient"; }

    LTRESULT SendToServer(IMessageReader* message, uint32_t flags) override;
    LTRESULT RegisterConsoleCommand(const char* name, LTCommandFn command) override;
    LTRESULT UnregisterConsoleCommand(const char* name) override;
    LTRESULT RunConsoleCommand(const char* line) override;

    // The widget toolkit's calls (EngineClientToolkit.cpp).
    void RefreshClientShell() override;
    LTBOOL IsShutdownRequested() override;
    LTRESULT SetGameInputEnabled(bool enabled) override;
    HSURFACE GetScreenSurface() override;
    LTRESULT GetSurfaceDims(HSURFACE surface, uint32_t* width, uint32_t* height) override;
    HOBJECT CreateObject(ObjectCreateStruct* record) override;
    LTRESULT QueryTextureInfo(HOBJECT object, ILTTextureInfo** info) override;
    LTRESULT RemoveObject(HOBJECT object) override;
};
