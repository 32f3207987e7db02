// kyvpeer: the protocol peer as a program. It listens on 127.0.0.1, prints the
// three ports, answers from the script and reports the traffic (message names,
// ids and sizes only; payloads may hold passwords) until it is stopped. With a
// web folder it also serves that folder's files over HTTP (the server list,
// naming the login port) and prints the web port as "web 127.0.0.1 PORT";
// its script reads the folder's address as $web.
// A script with expectations (Peer.h) is checked as the messages come: each
// failure is reported at once ("kyvpeer: FAIL: ..."), and when the peer stops
// it reports the expectations not met and ends with status 1 when anything
// failed or is missing.
// With --control it opens the control listener, whose lines are commands
// (a listener and an action of the script form, see Peer.h), and prints its
// port as "control 127.0.0.1 PORT": the host's chaos player sends its
// server messages through it.
//
//   kyvpeer [--script FILE] [--seconds N] [--ports-file FILE] [--web-folder DIR] [--control]
//   kyvpeer --read MESSAGE HEX   prints the fields of a payload (MESSAGE as the
//                                server sends it) as path=value lines
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Peer.h"
#include "PeerMessages.h"
#include "WebFolder.h"

namespace {
std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }
// Prints the fields of a payload given in hex, for turning a message into
// a script's named form.
int ReadPayload(const std::string& name, const std::string& hex)
{
    const PeerMessageLayout* layout = CPeerLayouts::Get().Find(name, false);
    if (!layout)
        layout = CPeerLayouts::Get().Find(name, true);
    if (!layout || hex.size() % 2) {
        std::fprintf(stderr, "kyvpeer: no message %s, or the hex is cut\n", name.c_str());
        return 2;
    }
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
    PeerFields fields;
    std::string error;
    const bool ok = CPeerLayouts::Get().Read(*layout, bytes.data(), bytes.size(), fields, &error);
    for (const auto& [path, value] : fields)
        std::printf("%s=%s\n", path.c_str(), value.Describe().c_str());
    if (!ok)
        std::fprintf(stderr, "kyvpeer: %s\n", error.c_str());
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const char* usage =
        "usage: kyvpeer [--script FILE] [--seconds N] [--ports-file FILE] [--web-folder DIR] [--control]\n"
        "       kyvpeer --read MESSAGE HEX\n";
    if (argc == 4 && std::string(argv[1]) == "--read")
        return ReadPayload(argv[2], argv[3]);
    std::string scriptPath;
    std::string portsPath;
    std::string webFolder;
    int seconds = 0;
    bool control = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (arg == "--script" && i + 1 < argc)
            scriptPath = argv[++i];
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = std::atoi(argv[++i]);
        else if (arg == "--ports-file" && i + 1 < argc)
            portsPath = argv[++i];
        else if (arg == "--web-folder" && i + 1 < argc)
            webFolder = argv[++i];
        else if (arg == "--control")
            control = true;
        else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    CPeer peer;
    if (!scriptPath.empty()) {
        std::ifstream file(scriptPath);
        if (!file) {
            std::fprintf(stderr, "kyvpeer: cannot read %s\n", scriptPath.c_str());
            return 1;
        }
        std::stringstream text;
        text << file.rdbuf();
        std::string error;
        if (!peer.LoadScript(text.str(), &error)) {
            std::fprintf(stderr, "kyvpeer: %s: %s\n", scriptPath.c_str(), error.c_str());
            return 1;
        }
    }
    peer.SetObserver([](const PeerMessage& m) {
        std::fprintf(stderr, "kyvpeer: %s #%d received %s (id %u, %zu bytes)\n", CPeer::ListenerName(m.nListener),
                     m.nConnection, m.Name().c_str(), unsigned(m.Id()), m.bytes.size());
    });
    peer.SetFailureObserver([](const std::string& failure) { std::fprintf(stderr, "kyvpeer: FAIL: %s\n", failure.c_str()); });
    if (!peer.Start()) {
        std::fprintf(stderr, "kyvpeer: cannot listen on 127.0.0.1\n");
        return 1;
    }
    std::string ports;
    for (int i = 0; i < PEER_LISTENER_COUNT; ++i)
        ports += std::string(CPeer::ListenerName(i)) + " 127.0.0.1 " + std::to_string(peer.GetPort(i)) + "\n";
    // The web folder (the server list) is served once the login port is
    // known, since the list names it.
    std::unique_ptr<HttpFixtureServer> web;
    if (!webFolder.empty()) {
        const uint16_t loginPort = peer.GetPort(PEER_LOGIN);
        web = std::make_unique<HttpFixtureServer>(
            [webFolder, loginPort](const std::string& request) { return ServeWebFolderFile(webFolder, request, loginPort); });
        ports += "web 127.0.0.1 " + std::to_string(web->Port()) + "\n";
        // The game server names the folder to the client as its web
        // services' address.
        peer.SetVariable("web", "http://127.0.0.1:" + std::to_string(web->Port()));
    }
    if (control) {
        const uint16_t port = peer.StartControl();
        if (port == 0) {
            std::fprintf(stderr, "kyvpeer: cannot open the control listener\n");
            return 1;
        }
        ports += "control 127.0.0.1 " + std::to_string(port) + "\n";
    }
    std::fputs(ports.c_str(), stdout);
    std::fflush(stdout);
    if (!portsPath.empty()) {
        std::ofstream out(portsPath);
        out << ports;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!g_stop && (seconds <= 0 || std::chrono::steady_clock::now() < end))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    peer.Stop();
    const std::vector<std::string> unmet = peer.Unmet();
    for (const std::string& line : unmet)
        std::fprintf(stderr, "kyvpeer: FAIL: %s\n", line.c_str());
    const size_t failures = peer.Failures().size() + unmet.size();
    if (peer.ExpectationsMet() > 0 || failures > 0)
        std::fprintf(stderr, "kyvpeer: %d expected requests came as the script says, %zu failures\n",
                     peer.ExpectationsMet(), failures);
    return failures ? 1 : 0;
}
