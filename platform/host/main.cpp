// kyvhost: runs modules in the headless engine.
//
//   kyvhost --module path/to/libVarnis.so [--module path/to/libQuenlo.so]...
//           [--frames N] [--game-folder D] [--login-road PORT]
//
// Loads the modules in the given order, binds each to the engine's master
// database and reports what each bound, starts the server shell and the
// client shell when they were published, runs frames at a fixed step (about
// a second by default) or walks the login road, and unloads the modules in
// the reverse order.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KyvEngine.h"
#include "KyvHost.h"
#include "LoginRoad.h"
#include "kyvwin.h"

namespace {

constexpr uint32_t kStepMs = 33;
constexpr uint32_t kDefaultFrames = 30;

int Usage()
{
    std::fprintf(stderr, "usage: kyvhost --module PATH [--module PATH]... [--frames N] [--game-folder DIR] "
                         "[--login-road PORT]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<const char*> modulePaths;
    uint32_t frames = kDefaultFrames;
    uint16_t loginPort = 0;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--module") == 0 && hasValue) {
            modulePaths.push_back(argv[++i]);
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
    if (modulePaths.empty())
        return Usage();

    CKyvEngine engine;
    engine.SetConsoleEcho(true);
    CKyvHost host(engine);
    for (const char* path : modulePaths) {
        std::string error;
        if (!host.LoadModule(path, &error)) {
            std::fprintf(stderr, "kyvhost: cannot load %s: %s\n", path, error.c_str());
            return 1;
        }
    }
    std::fputs(DescribeBindReports(host.GetReports()).c_str(), stdout);

    if (host.GetServerShell()) {
        const uint32_t result = host.StartServerShell();
        std::printf("  server shell started: result %u\n", result);
    }
    if (host.GetClientShell()) {
        const uint32_t result = host.StartClientShell();
        std::printf("  client shell started: result %u\n", result);
    }
    int roadResult = 0;
    if (loginPort != 0)
        roadResult = RunLoginRoad(engine, host, loginPort, 5000);
    else
        host.RunFrames(frames, kStepMs);
    std::printf("kyvhost: ran %u frames of %u ms, %zu messages sent\n", engine.GetFrameCount(), kStepMs,
                engine.GetRecordedMessages().size());
    host.UnloadModules();
    std::printf("kyvhost: unloaded, %d engine strings left\n", engine.GetLiveStringCount());
    return roadResult;
}
