// The client shell that the client module publishes as "IClientShell.Default"
// (version 4). The engine hands it every message of the server side. Only
// what the engine calls so far is declared; the client shell completes it.
#pragma once

#include "iltmessage.h"
#include "ltbasedefs.h"

class IClientShell : public IBase {
public:
    virtual void OnMessage(IMessageReader* message) = 0;

protected:
    ~IClientShell() = default;
};
