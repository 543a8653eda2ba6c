// A peer that speaks the multiplayer protocol byte by byte over a plain BSD
// socket, with messages written out by hand here (not by the code under
// test): the scripted client of the session tests, and a scripted host.
#pragma once

#include "tests/net/net_test_support.h"

#include <string>

namespace net_test {

inline std::string le16(uint16_t v)
{
    return std::string { char(v & 0xFF), char(v >> 8) };
}

inline uint16_t le16_at(std::string const& m, size_t at)
{
    return uint16_t(uint8_t(m[at]) | uint8_t(m[at + 1]) << 8);
}

// Header (type, len, dest, src), payload and the trailing zero.
inline std::string message(uint8_t type, uint16_t dest, uint16_t src, std::string const& payload = "")
{
    return std::string(1, char(type)) + le16(uint16_t(payload.size())) + le16(dest) + le16(src) + payload
        + std::string(1, '\0');
}

// The 148-byte registration record: slot -1, id 0xFFFE, query flag, spare,
// 128 bytes of name, 12 bytes of nothing.
inline std::string registration(std::string const& name, uint8_t query = 0)
{
    std::string r = std::string(4, '\xFF') + "\xFE\xFF" + char(query) + '\0' + name;
    r.resize(148, '\0');
    return r;
}

class RawPeer {
public:
    // Connects to 127.0.0.1:port; a receive buffer size makes it a slow taker.
    explicit RawPeer(uint16_t port, int receive_buffer = 0) { fd = loopback_connect(port, receive_buffer); }
    // A peer on an already connected socket (a scripted host's accepted end).
    static RawPeer adopt(int socket_fd)
    {
        RawPeer p;
        p.fd = socket_fd;
        return p;
    }
    RawPeer(RawPeer&& other) noexcept
        : fd(other.fd)
        , m_pending(std::move(other.m_pending))
    {
        other.fd = -1;
    }
    ~RawPeer()
    {
        if (fd >= 0)
            close(fd);
    }

    bool connected() const { return fd >= 0; }

    // Closes the connection from this side.
    void hang_up()
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }

    // Every byte, or false (the host closed on us, or never took them).
    bool send(std::string const& bytes)
    {
        size_t sent = 0;
        auto give_up = std::chrono::steady_clock::now() + patience;
        while (sent < bytes.size() && std::chrono::steady_clock::now() < give_up) {
            pollfd p { fd, POLLOUT, 0 };
            if (poll(&p, 1, 20) <= 0)
                continue;
            ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            if (n > 0)
                sent += size_t(n);
        }
        return sent == bytes.size();
    }

    // The next whole message within the wait; "" when none came.
    std::string next(std::chrono::milliseconds wait = std::chrono::duration_cast<std::chrono::milliseconds>(patience))
    {
        auto give_up = std::chrono::steady_clock::now() + wait;
        for (;;) {
            if (m_pending.size() >= 8) {
                size_t size = 8 + le16_at(m_pending, 1);
                if (m_pending.size() >= size) {
                    std::string m = m_pending.substr(0, size);
                    m_pending.erase(0, size);
                    return m;
                }
            }
            if (!fill(give_up))
                return "";
        }
    }

    // True when the other side closed the connection within the wait (what
    // arrives before the end is skipped).
    bool closed_by_other_side(std::chrono::milliseconds wait
                              = std::chrono::duration_cast<std::chrono::milliseconds>(patience))
    {
        auto give_up = std::chrono::steady_clock::now() + wait;
        while (fill(give_up))
            m_pending.clear();
        return m_eof;
    }

    // Registers a player; its id from the host's answer, 0 when none came.
    uint16_t join(std::string const& name, uint8_t query = 0)
    {
        if (!send(message(1, 0, 0, registration(name, query))))
            return 0;
        std::string answer = next();
        return answer.size() == 8 && answer[0] == 2 ? le16_at(answer, 3) : 0;
    }

    int fd = -1;

private:
    RawPeer() = default;

    // Reads what is there (waiting until give_up); false at the end of the
    // stream or when the time is up.
    bool fill(std::chrono::steady_clock::time_point give_up)
    {
        while (std::chrono::steady_clock::now() < give_up) {
            pollfd p { fd, POLLIN, 0 };
            if (poll(&p, 1, 5) <= 0)
                continue;
            char buffer[65536];
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                m_eof = true;
                return false;
            }
            m_pending.append(buffer, size_t(n));
            return true;
        }
        return false;
    }

    std::string m_pending;
    bool m_eof = false;
};

} // namespace net_test
