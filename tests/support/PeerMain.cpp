// kyvpeer: the protocol peer as a program. It listens on 127.0.0.1, prints the
// three ports, answers from the script and reports the traffic (message ids
// and sizes only; payloads may hold passwords) until it is stopped. With a
// web folder it also serves that folder's files over HTTP (the server list,
// naming the login port) and prints the web port as "web 127.0.0.1 PORT".
// With --control it opens the control listener, whose lines are commands
// (a listener and an action of the script form, see Peer.h), and prints its
// port as "control 127.0.0.1 PORT": the host's chaos player sends its
// server messages through it.
//
//   kyvpeer [--script FILE] [--seconds N] [--ports-file FILE] [--web-folder DIR] [--control]
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "Peer.h"
#include "WebFolder.h"

namespace {
std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }
} // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const char* usage =
        "usage: kyvpeer [--script FILE] [--seconds N] [--ports-file FILE] [--web-folder DIR] [--control]\n";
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
        std::fprintf(stderr, "kyvpeer: %s #%d received id %u (%zu bytes)\n", CPeer::ListenerName(m.nListener),
                     m.nConnection, unsigned(m.Id()), m.bytes.size());
    });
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
    return 0;
}
