// The module's debug log.
#include "DebugLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "kyvwin.h"

namespace {

constexpr const char* kDebugLogName = "DebugMsg.log";

std::atomic<int> g_DebugLogInstances{0};

} // namespace

CDebugLog::CDebugLog()
{
    // With no instance alive, opening with "wb" empties the log; further instances leave it as it
    // is.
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
    // Opened and closed for each message, so the line has left the stdio buffer when Write
    // returns.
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

void* AllocOrNull(size_t size)
{
    // Null for size zero is a normal result here, not a sign of exhausted memory.
    return size == 0 ? nullptr : std::malloc(size);
}
