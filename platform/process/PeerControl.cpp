/*
 * Sends text commands over a loopback TCP socket and waits for one line of answer. Connect has to
 * succeed before Run is of use, and both work on the descriptor and on m_In, the bytes received
 * but not yet returned. Run blocks its caller, and neither method takes a lock.
 */
#include "PeerControl.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

CPeerControl::~CPeerControl()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
}

bool CPeerControl::Connect(uint16_t port)
{
    if (m_Fd >= 0)
        ::close(m_Fd);
    // Leftovers of an earlier connection would pass for answers on the new one.
    m_In.clear();
    m_Fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_Fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const int one = 1;
    setsockopt(m_Fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    return ::connect(m_Fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
}

std::string CPeerControl::Run(const std::string& command)
{
    if (m_Fd < 0)
        return std::string();
    const std::string line = command + "\n";
    size_t sent = 0;
    // send may take only part of the line; the rest follows from the offset reached.
    while (sent < line.size()) {
        const ssize_t n = ::send(m_Fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return std::string();
        sent += size_t(n);
    }
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const size_t end = m_In.find('\n');
        if (end != std::string::npos) {
            std::string answer = m_In.substr(0, end);
            // Bytes after the newline wait for the next call.
            m_In.erase(0, end + 1);
            return answer;
        }
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10))
            return std::string();
        pollfd wait{m_Fd, POLLIN, 0};
        // Waits of 100 ms let the ten-second limit be checked while the peer is silent.
        if (::poll(&wait, 1, 100) <= 0)
            continue;
        char chunk[512];
        const ssize_t n = ::recv(m_Fd, chunk, sizeof(chunk), 0);
        if (n <= 0)
            return std::string();
        m_In.append(chunk, size_t(n));
    }
}
