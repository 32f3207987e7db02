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
    LTRESULT GetViewBox(LTVector* min, LTVector* max) override;
};
