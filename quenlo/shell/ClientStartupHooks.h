// The hooks through which the widget toolkit calls into the client module.
// The module's load and the client shell's start install every one of them;
// this table lists them so that the start can tell which one is missing. A
// new hook gets its row here.
#pragma once

#include <cstddef>
#include <span>

struct ClientStartupHookRow {
    const char* szName;
    bool (*pIsInstalled)();
};

std::span<const ClientStartupHookRow> GetClientStartupHooks();

// Prints "Hook not installed: <name>" on the console for every row that is
// not installed; answers how many.
size_t ReportMissingClientHooks();
