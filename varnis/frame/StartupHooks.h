// The hooks and sources through which the lower layers of the shared module
// call up into the specs and the server shell. The server shell installs
// every one of them at start-up; this table lists them so that start-up can
// tell which one is missing. A new hook gets its row here.
#pragma once

#include <cstddef>
#include <span>

struct StartupHookRow {
    const char* szName;
    bool (*pIsInstalled)();
};

std::span<const StartupHookRow> GetServerStartupHooks();

// Prints "Hook not installed: <name>" on the console for every row that is
// not installed; answers how many.
size_t ReportMissingServerHooks();
