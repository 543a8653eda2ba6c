// A tiny HTTP server on 127.0.0.1 for the tests and benchmarks of the GET
// commands: each connection's request is read up to its blank line and kept
// byte for byte, then the scripted reply goes out and the connection is
// closed, reset or held open. Every wait is bounded; the destructor stops it.
#pragma once

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/loopback_sockets.h"

namespace net_test {

class HttpTestServer {
public:
    enum class End { close, reset, hold };
    struct Reply {
        std::string bytes;
        End end = End::close;
    };

    // Listens on 127.0.0.1:port (0: a free port the system picks).
    explicit HttpTestServer(Reply reply, uint16_t port = 0)
        : m_reply(std::move(reply))
    {
        m_port = port;
        m_listen = loopback_listen(m_port);
        if (m_listen < 0)
            return;
        m_thread = std::thread([this] { run(); });
    }

    ~HttpTestServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listen >= 0)
            close(m_listen);
        for (int fd : m_held)
            close(fd);
    }

    HttpTestServer(HttpTestServer const&) = delete;
    HttpTestServer& operator=(HttpTestServer const&) = delete;

    bool ok() const { return m_listen >= 0; }
    uint16_t port() const { return m_port; }
    int connections() const { return m_connections.load(); }

    // The bytes of the i-th request, up to and including its blank line.
    std::string request(size_t i = 0) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return i < m_requests.size() ? m_requests[i] : std::string("<none>");
    }

private:
    static bool wait_for(int fd, short events, int ms)
    {
        pollfd p { fd, events, 0 };
        return poll(&p, 1, ms) > 0;
    }

    void run()
    {
        while (!m_stop) {
            if (!wait_for(m_listen, POLLIN, 20))
                continue;
            int fd = accept(m_listen, nullptr, nullptr);
            if (fd < 0)
                continue;
            ++m_connections;
            serve(fd);
        }
    }

    void serve(int fd)
    {
        std::string request;
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 && !m_stop
               && std::chrono::steady_clock::now() < give_up) {
            if (!wait_for(fd, POLLIN, 20))
                continue;
            char buffer[2048];
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, size_t(n));
        }
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_requests.push_back(request);
        }
        size_t sent = 0;
        while (sent < m_reply.bytes.size() && !m_stop) {
            if (!wait_for(fd, POLLOUT, 20))
                continue;
            ssize_t n = send(fd, m_reply.bytes.data() + sent, m_reply.bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                break;
            if (n > 0)
                sent += size_t(n);
        }
        if (m_reply.end == End::hold) {
            m_held.push_back(fd);
            return;
        }
        if (m_reply.end == End::reset) {
            linger hard { 1, 0 };
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        }
        close(fd);
    }

    Reply m_reply;
    int m_listen = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_connections { 0 };
    mutable std::mutex m_lock;
    std::vector<std::string> m_requests;
    std::vector<int> m_held;
    std::thread m_thread;
};

} // namespace net_test
