// A small HTTP server on 127.0.0.1 (ephemeral port) for the web-query tests:
// each connection gets the reply that the test's handler builds from the
// request text. Replies may be held back to provoke time-outs.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct FixtureReply {
    FixtureReply(int status_ = 200, std::string body_ = "", std::string extraHeaders_ = "", int delayMs_ = 0)
        : status(status_), body(std::move(body_)), extraHeaders(std::move(extraHeaders_)), delayMs(delayMs_)
    {
    }
    int status;
    std::string body;
    std::string extraHeaders; // each line ending in \r\n
    int delayMs;              // before the reply is sent
};

class HttpFixtureServer {
public:
    using Handler = std::function<FixtureReply(const std::string& request)>;

    explicit HttpFixtureServer(Handler handler) : m_handler(std::move(handler))
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        ::listen(m_listen, 16);
        socklen_t len = sizeof(addr);
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }

    ~HttpFixtureServer()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }

    int Port() const { return m_port; }
    std::string Url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + path;
    }
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

private:
    void Serve()
    {
        while (!m_stop) {
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            int c = ::accept(m_listen, nullptr, nullptr);
            if (c < 0)
                continue;
            std::string request;
            char buf[2048];
            // A client that never finishes its request (a TLS hello, say) gets
            // its reply after a second all the same.
            auto readUntil = std::chrono::steady_clock::now() + std::chrono::seconds(1);
            while (request.find("\r\n\r\n") == std::string::npos && !m_stop &&
                   std::chrono::steady_clock::now() < readUntil) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 20) <= 0)
                    continue;
                ssize_t n = ::recv(c, buf, sizeof(buf), 0);
                if (n <= 0)
                    break;
                request.append(buf, static_cast<size_t>(n));
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_requests.push_back(request);
            }
            FixtureReply reply = m_handler(request);
            auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(reply.delayMs);
            while (!m_stop && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nContent-Length: " +
                              std::to_string(reply.body.size()) + "\r\nConnection: close\r\n" + reply.extraHeaders +
                              "\r\n" + reply.body;
            ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }

    Handler m_handler;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};
