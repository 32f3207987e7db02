// A server that accepts one client on 127.0.0.1 and sends its handshake one
// byte at a time, a fixed pause apart: it never stops short, it only drips.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

// Start opens the socket and launches the thread, and Stop ends both. The thread works through
// this, so the object must outlive it, which the destructor ensures by calling Stop. The flags and
// the byte count are atomic because the test reads them while the thread runs.
class CDrippingServer {
public:
    CDrippingServer(std::vector<uint8_t> handshake, int pauseMs) : m_Handshake(std::move(handshake)), m_nPauseMs(pauseMs) {}
    ~CDrippingServer() { Stop(); }

    bool Start()
    {
        // Parenthesised: the sockets stand-in maps the plain name to its own.
        m_Listen = (::socket)(AF_INET, SOCK_STREAM, 0);
        if (m_Listen < 0)
            return false;
        // The port stays 0, so the system picks a free one and getsockname reads it back. On
        // failure no thread exists, and Stop closes the socket.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(m_Listen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(m_Listen, 1) != 0 ||
            ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        m_nPort = ntohs(address.sin_port);
        m_Thread = std::thread([this] { Run(); });
        return true;
    }
    void Stop()
    {
        // The join comes before the close, since the thread may still be polling the socket. A
        // second call does nothing.
        m_bStop = true;
        if (m_Thread.joinable())
            m_Thread.join();
        if (m_Listen >= 0)
            ::close(m_Listen);
        m_Listen = -1;
    }
    uint16_t GetPort() const { return m_nPort; }
    bool Accepted() const { return m_bAccepted.load(); }
    size_t BytesSent() const { return m_nSent.load(); }

private:
    void Run()
    {
        int client = -1;
        while (!m_bStop && client < 0) {
            // A short timeout lets the loop notice m_bStop when no client comes.
            pollfd p{m_Listen, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0)
                client = ::accept(m_Listen, nullptr, nullptr);
        }
        if (client < 0)
            return;
        m_bAccepted = true;
        auto next = std::chrono::steady_clock::now();
        // Runs on after the last byte, keeping the connection open until Stop.
        while (!m_bStop) {
            if (m_nSent < m_Handshake.size() && std::chrono::steady_clock::now() >= next) {
                if (::write(client, &m_Handshake[m_nSent], 1) == 1)
                    ++m_nSent;
                // Counts from the planned time and not from now, so the 5 ms sleeps do not add up.
                next += std::chrono::milliseconds(m_nPauseMs);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ::close(client);
    }

    std::vector<uint8_t> m_Handshake;
    int m_nPauseMs;
    int m_Listen = -1;
    uint16_t m_nPort = 0;
    std::thread m_Thread;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bAccepted{false};
    std::atomic<size_t> m_nSent{0};
};
