/*
 * Appends messages to one shared file, reopened for each entry; a log constructed while no other
 * is alive empties the file first.
 */
#include "HUDDebugLog.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "kyvwin.h"

namespace {
std::atomic<int> g_LiveLogs{0};
}

CHUDDebugLog::CHUDDebugLog()
{
    if (g_LiveLogs.load() == 0) {
        if (FILE* file = KyvOpenFile(kFileName, "wb"))
            std::fclose(file);
    }
    ++g_LiveLogs;
}

CHUDDebugLog::~CHUDDebugLog()
{
    --g_LiveLogs;
}

int CHUDDebugLog::Write(const char* text)
{
    FILE* file = KyvOpenFile(kFileName, "a+");
    if (!file)
        return 0;
    // Null text still leaves an empty line.
    if (text)
        std::fwrite(text, 1, std::strlen(text), file);
    std::fwrite("\n", 1, 1, file);
    return std::fclose(file);
}
