// The server side's developer commands on the engine console. They change
// the local player's data, move test NPCs, play effects, fire spells and send
// test requests; they are not part of normal play.
#pragma once

#include <cstddef>

class CServerCommands {
public:
    // Made on first use; its constructor registers every command.
    static CServerCommands* GetInstance();
    static void DeleteInstance();

    // The commands in registration order.
    static size_t GetCommandCount();
    static const char* GetCommandName(size_t index);

private:
    CServerCommands();
};

// Registers the commands with the engine (through the client interface).
void RegisterServerCommands();
// Takes them out of the engine again; run at module unload, so that the
// engine never keeps a command of a module that is gone.
void UnregisterServerCommands();
