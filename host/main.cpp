// kyvhost: runs modules in the headless engine.
//
//   kyvhost --module path/to/libVarnis.so [--module path/to/libQuenlo.so]...
//           [--frames N] [--game-folder D] [--login-road PORT]
//           [--server-list URL] [--png FILE] [--world-road] [--gallery DIR]
//           [--chaos SEED --events N --peer-control PORT [--chaos-verbose]]
//           [--box-storm [--box-storm-boxes N] --peer-control PORT]
//
// Loads the modules in the given order, binds each to the engine's master
// database and reports what each bound, starts the server shell and the
// client shell when they were published, runs frames at a fixed step (about
// a second by default) or walks the login road, and unloads the modules in
// the reverse order. --server-list names the web folder the client's server
// list is fetched from (before the client shell starts, which fetches it);
// --png paints the world screen, with the portrait naming the road's
// character, into a PNG; --world-road lets the player go on along the world
// road once in the world, and --gallery paints the world screen at entry and
// each of the road's steps into the folder, with a list of the pictures. --chaos plays N chaos events drawn from the seed once the road is
// in the world (ChaosPlayer.h), sending its server messages through the
// protocol peer's control listener. --box-storm walks the world road
// storming every box it opens (the client's ClientBoxStorm.h), or the
// first N (--box-storm-boxes), with the disturbances and the peer's checks
// sent through that listener.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ChaosPlayer.h"
#include "KyvEngine.h"
#include "KyvHost.h"
#include "LoginRoad.h"
#include "PeerControl.h"
#include "kyvwin.h"

namespace {

constexpr uint32_t kStepMs = 33;
constexpr uint32_t kDefaultFrames = 30;

const char kUsage[] = "usage: kyvhost --module PATH [--module PATH]... [--frames N] [--game-folder DIR] "
                      "[--login-road PORT] [--server-list URL] [--png FILE] [--world-road] [--gallery DIR]\n"
                      "               [--chaos SEED --events N --peer-control PORT [--chaos-verbose]]\n"
                      "               [--box-storm [--box-storm-boxes N] --peer-control PORT]\n";
// The box storm walks the world road many times over.
constexpr uint32_t kBoxStormTimeoutMs = 40 * 60 * 1000;

bool ParseNumber(const char* text, uint64_t limit, uint64_t& value)
{
    char* end = nullptr;
    const unsigned long long parsed = std::strtoull(text, &end, 10);
    if (!end || *end || !*text || parsed > limit)
        return false;
    value = parsed;
    return true;
}
// Where the client's server list looks for its web folder.
constexpr const char* kServerListVariable = "env_region_tag";

int Usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// What the server shell's start-up result says.
const char* StartMeaning(uint32_t result)
{
    switch (result) {
    case 0: return "ready";
    case 1: return "an attribute file could not be read, see DebugMsg.log; the game state is there";
    case 73: return "an engine interface is missing";
    default: return "failed";
    }
}

} // namespace

// The sanitizers' settings of this program, before those of the environment:
// whatever the caller sets, a report ends the program (the build makes every
// check of the undefined-behaviour sanitizer end it already; the thread
// sanitizer's reports would go on).
extern "C" __attribute__((visibility("default"), used)) const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}
#if defined(__SANITIZE_THREAD__)
extern "C" __attribute__((visibility("default"), used)) const char* __tsan_default_options()
{
    return "halt_on_error=1";
}
#endif

int main(int argc, char** argv)
{
    // One line at a time, so that a log of the host and the protocol peer
    // keeps their lines in time order.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<const char*> modulePaths;
    uint32_t frames = kDefaultFrames;
    LoginRoadOptions road;
    ChaosOptions chaos;
    bool chaosAsked = false;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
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
            road.nLoginPort = uint16_t(value);
        } else if (std::strcmp(argv[i], "--server-list") == 0 && hasValue) {
            const char* url = argv[++i];
            if (std::strncmp(url, "http://", 7) != 0 && std::strncmp(url, "https://", 8) != 0)
                return Usage();
            ::setenv(kServerListVariable, url, 1);
        } else if (std::strcmp(argv[i], "--png") == 0 && hasValue) {
            road.strPicturePath = argv[++i];
        } else if (std::strcmp(argv[i], "--world-road") == 0) {
            road.bWorldRoad = true;
        } else if (std::strcmp(argv[i], "--gallery") == 0 && hasValue) {
            road.strGalleryFolder = argv[++i];
        } else if (std::strcmp(argv[i], "--chaos") == 0 && hasValue) {
            if (!ParseNumber(argv[++i], ~0ull, chaos.nSeed))
                return Usage();
            chaosAsked = true;
        } else if (std::strcmp(argv[i], "--events") == 0 && hasValue) {
            if (!ParseNumber(argv[++i], 1000000000ull, chaos.nEvents))
                return Usage();
        } else if (std::strcmp(argv[i], "--peer-control") == 0 && hasValue) {
            uint64_t port = 0;
            if (!ParseNumber(argv[++i], 65535, port) || port == 0)
                return Usage();
            chaos.nControlPort = uint16_t(port);
        } else if (std::strcmp(argv[i], "--chaos-verbose") == 0) {
            chaos.bVerbose = true;
        } else if (std::strcmp(argv[i], "--box-storm") == 0) {
            road.bBoxStorm = true;
        } else if (std::strcmp(argv[i], "--box-storm-boxes") == 0 && hasValue) {
            uint64_t boxes = 0;
            if (!ParseNumber(argv[++i], 1000, boxes))
                return Usage();
            road.nBoxStormBoxes = uint32_t(boxes);
        } else if (std::strcmp(argv[i], "--game-folder") == 0 && hasValue) {
            // The game folder holds the data tables too, whatever its name.
            const char* folder = argv[++i];
            KyvSetGameFolder(folder);
            KyvSetDataFolder(folder);
        } else {
            return Usage();
        }
    }
    if (modulePaths.empty())
        return Usage();
    // Chaos and the box storm need the road into the world and the peer's
    // control listener.
    if ((chaosAsked || road.bBoxStorm) && (road.nLoginPort == 0 || chaos.nControlPort == 0))
        return Usage();
    if (chaosAsked && road.bBoxStorm)
        return Usage();
    CPeerControl stormPeer;
    if (road.bBoxStorm) {
        if (!stormPeer.Connect(chaos.nControlPort)) {
            std::printf("kyvhost: cannot reach the protocol peer's control listener on port %u\n",
                        unsigned(chaos.nControlPort));
            return 1;
        }
        road.peerCommand = [&stormPeer](const std::string& command) { return stormPeer.Run(command); };
        road.nWorldRoadTimeoutMs = kBoxStormTimeoutMs;
    }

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
        std::printf("  server shell started: result %u, %s\n", result, StartMeaning(result));
    }
    if (host.GetClientShell()) {
        const uint32_t result = host.StartClientShell();
        std::printf("  client shell started: result %u\n", result);
    }
    int roadResult = 0;
    if (chaosAsked)
        roadResult = RunChaos(engine, host, road, chaos);
    else if (road.nLoginPort != 0)
        roadResult = RunLoginRoad(engine, host, road);
    else
        host.RunFrames(frames, kStepMs);
    std::printf("kyvhost: ran %u frames, %zu messages sent\n", engine.GetFrameCount(),
                engine.GetRecordedMessages().size());
    host.UnloadModules();
    std::printf("kyvhost: unloaded, %d engine strings left\n", engine.GetLiveStringCount());
    return roadResult;
}
