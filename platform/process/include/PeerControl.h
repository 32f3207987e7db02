// A client of the protocol peer's control listener (kyvpeer --control): each
// command is a line of the peer's command form (tests/support/Peer.h), whose
// answer comes back as a line. The chaos player sends its server messages
// through it, the box storm its disturbances and the peer's checks.
#pragma once

#include <cstdint>
#include <string>

class CPeerControl {
public:
    CPeerControl() = default;
    ~CPeerControl();
    CPeerControl(const CPeerControl&) = delete;
    CPeerControl& operator=(const CPeerControl&) = delete;

    // Connects to the listener on 127.0.0.1.
    bool Connect(uint16_t port);
    // Runs the command; its answer ("ok", "error ...", or "" when the peer
    // did not answer in time).
    std::string Run(const std::string& command);

private:
    int m_Fd = -1;
    std::string m_In;
};
