// The module's debug output.
#include "DebugLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "EngineInterfaces.h"
#include "iltserver.h"
#include "kyvwin.h"

namespace {

// Appends formatted lines to one shared log file and prints gated debug text on the console. A log
// object keeps no file open: each Write opens the file, appends its line and closes it again. The
// objects share only the instance count, which decides when the constructor empties the file.
constexpr const char* kDebugLogName = "DebugMsg.log";
constexpr float kDebugLevelShown = 5.0f;

std::atomic<int> g_DebugLogInstances{0};

} // namespace

CDebugLog::CDebugLog()
{
    // The file is emptied whenever no instance is alive, so also when a new one is made after all
    // the earlier ones have gone.
    if (g_DebugLogInstances.load() == 0) {
        if (FILE* file = KyvOpenFile(kDebugLogName, "wb"))
            std::fclose(file);
    }
    ++g_DebugLogInstances;
}

CDebugLog::~CDebugLog()
{
    --g_DebugLogInstances;
}

int CDebugLog::GetInstanceCount()
{
    return g_DebugLogInstances.load();
}

void CDebugLog::Write(const char* format, ...)
{
    if (!format)
        return;
    FILE* file = KyvOpenFile(kDebugLogName, "a+");
    if (!file)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(file, format, args);
    va_end(args);
    std::fputc('\n', file);
    std::fclose(file);
}

void DebugOutput(const char* text)
{
    if (!g_pLTServer || !text)
        return;
    HCONSOLEVAR level = g_pLTServer->FindConsoleVariable("DebugLevel");
    if (!level || !(g_pLTServer->GetConsoleVariableFloat(level) >= kDebugLevelShown))
        return;
    // The text may come from data files: it is printed, never used as a format.
    g_pLTServer->PrintToConsole("%s", text);
}

void* AllocOrNull(size_t size)
{
    return size == 0 ? nullptr : std::malloc(size);
}
