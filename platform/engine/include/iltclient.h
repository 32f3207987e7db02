// The engine's client interface ("ILTClient.Default", version 404).
#pragma once

#include "iltcsbase.h"
#include "ltbasedefs.h"

class ILTClient : public ILTCSBase {
public:
    // Delivery to the server shell.
    virtual LTRESULT SendToServer(IMessageReader* message, uint32_t flags) = 0;
    // LT_ALREADYEXISTS when the name is taken.
    virtual LTRESULT RegisterConsoleCommand(const char* name, LTCommandFn command) = 0;
    virtual LTRESULT UnregisterConsoleCommand(const char* name) = 0;
    // Runs a console line: "name value" sets a variable, a command name runs
    // the command with the rest as its arguments.
    virtual LTRESULT RunConsoleCommand(const char* line) = 0;
    // The part of the world around the camera that the client renders: its
    // minimum and maximum corner.
    virtual LTRESULT GetViewBox(LTVector* min, LTVector* max) = 0;

protected:
    ~ILTClient() = default;
};
