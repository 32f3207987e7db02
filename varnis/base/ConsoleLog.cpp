// The module's lines on the engine console.
#include "ConsoleLog.h"

#include <cstdarg>
#include <cstdio>

#include "EngineInterfaces.h"
#include "iltclient.h"
#include "iltserver.h"

namespace {

// Formats a line where needed and hands it to the console of the server or client interface. The
// variadic functions expand their arguments into a stack buffer, where overlong text is cut, and
// pass the result on through a fixed format. DebugOutput looks up its console variable on each
// call, so a changed level takes effect with the next text.
constexpr float kDebugLevelShown = 5.0f;
// The engine's own line buffer holds as much.
constexpr size_t kMaxLine = 2048;
constexpr size_t kMaxWarning = 512;

} // namespace

void ConsolePrint(const char* text)
{
    if (g_pLTServer && text)
        g_pLTServer->PrintToConsole("%s", text);
}

void ConsolePrintf(const char* format, ...)
{
    if (!g_pLTServer || !format)
        return;
    char line[kMaxLine];
    va_list args;
    va_start(args, format);
    // At most 2047 characters are kept, as vsnprintf uses the last byte for the terminator.
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    g_pLTServer->PrintToConsole("%s", line);
}

void PrintWarning(const char* format, ...)
{
    if (!g_pLTServer || !format)
        return;
    char text[kMaxWarning];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    g_pLTServer->PrintToConsole("WARNING: %s", text);
}

void ClientConsolePrint(const char* text)
{
    if (g_pLTClient && text)
        g_pLTClient->PrintToConsole("%s", text);
}

void DebugOutput(const char* text)
{
    if (!g_pLTServer || !text)
        return;
    HCONSOLEVAR level = g_pLTServer->FindConsoleVariable("DebugLevel");
    // The negated comparison makes a NaN level count as too low.
    if (!level || !(g_pLTServer->GetConsoleVariableFloat(level) >= kDebugLevelShown))
        return;
    g_pLTServer->PrintToConsole("%s", text);
}
