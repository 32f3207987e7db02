// kyvhost: runs a module in the headless engine.
//
//   kyvhost --module path/to/libVarnis.so [--frames N] [--game-folder D] [--login-road PORT]
//
// Loads the module, binds it to the engine's master database, starts its
// server shell when it has one, runs frames at a fixed step (about a second
// by default) and reports what was bound.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KyvEngine.h"
#include "KyvHost.h"
#include "LoginRoad.h"
#include "kyvwin.h"

namespace {

constexpr uint32_t kStepMs = 33;
constexpr uint32_t kDefaultFrames = 30;

int Usage()
{
    std::fprintf(stderr, "usage: kyvhost --module PATH [--frames N] [--game-folder DIR] [--login-road PORT]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const char* modulePath = nullptr;
    uint32_t frames = kDefaultFrames;
    uint16_t loginPort = 0;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--module") == 0 && hasValue) {
            modulePath = argv[++i];
        } else if (std::strcmp(argv[i], "--frames") == 0 && hasValue) {
            char* end = nullptr;
            const unsigned long value = std::strtoul(argv[++i], &end, 10);
            if (!end || *end || value > 1000000)
                return Usage();
            frames = uint32_t(value);
        } else if (std::strcmp(argv[i], "--login-road") == 0 && hasValue) {
            char* end = nullptr;
            const unsigned long value = std::strtoul(argv[++i], &end, 10);
            if (!end || *end || value == 0 || value > 65535)
                return Usage();
            loginPort = uint16_t(value);
        } else if (std::strcmp(argv[i], "--game-folder") == 0 && hasValue) {
            KyvSetGameFolder(argv[++i]);
        } else {
            return Usage();
        }
    }
    if (!modulePath)
        return Usage();

    CKyvEngine engine;
    engine.SetConsoleEcho(true);
    CKyvHost host(engine);
    std::string error;
    if (!host.LoadModule(modulePath, &error)) {
        std::fprintf(stderr, "kyvhost: cannot load %s: %s\n", modulePath, error.c_str());
        return 1;
    }

    const CModuleBindReport& report = host.GetReport();
    std::printf("kyvhost: loaded %s\n", report.m_Path.c_str());
    for (const std::string& name : report.m_Published)
        std::printf("  published %s\n", name.c_str());
    for (const CModuleBindReport::Holder& holder : report.m_Holders)
        std::printf("  holds %s (%d holder%s, %s)\n", holder.m_Name.c_str(), holder.m_Count,
                    holder.m_Count == 1 ? "" : "s", holder.m_bBound ? "bound" : "not offered by the engine");
    if (report.m_bHasObjectDLLSetup)
        std::printf("  ObjectDLLSetup: %d classes\n", report.m_ClassCount);
    if (!report.m_VersionError.empty())
        std::printf("  version mismatch: %s\n", report.m_VersionError.c_str());
    std::printf("  IInstanceHandleServer.Default: %s\n", report.m_bInstanceHandle ? "found" : "missing");
    std::printf("  IServerShell.Default: %s\n", report.m_bServerShell ? "found" : "missing");

    if (report.m_bServerShell) {
        const uint32_t result = host.StartServerShell();
        std::printf("  server shell started: result %u\n", result);
    }
    int roadResult = 0;
    if (loginPort != 0)
        roadResult = RunLoginRoad(engine, host, loginPort, 5000);
    else
        host.RunFrames(frames, kStepMs);
    std::printf("kyvhost: ran %u frames of %u ms, %zu messages sent\n", engine.GetFrameCount(), kStepMs,
                engine.GetRecordedMessages().size());
    host.UnloadModule();
    std::printf("kyvhost: unloaded, %d engine strings left\n", engine.GetLiveStringCount());
    return roadResult;
}
