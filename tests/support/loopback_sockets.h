// Plain BSD sockets on 127.0.0.1 for the network tests and benchmarks: the
// other side of a connection, written without the code under test.
#pragma once

#include <cstdint>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net_test {

inline sockaddr_in loopback_endpoint(uint16_t port)
{
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A TCP socket listening on 127.0.0.1:port (0: a port the system picks,
// written back to port), or -1. A receive buffer size passes on to every
// connection it accepts.
inline int loopback_listen(uint16_t& port, int backlog = 16, int receive_buffer = 0)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (receive_buffer > 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in a = loopback_endpoint(port);
    socklen_t length = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, backlog) != 0
        || getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        close(fd);
        return -1;
    }
    port = ntohs(a.sin_port);
    return fd;
}

// A TCP socket connected to 127.0.0.1:port, or -1. A small receive buffer
// makes it a slow taker; no_delay sends small messages at once.
inline int loopback_connect(uint16_t port, int receive_buffer = 0, bool no_delay = false)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (receive_buffer > 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    int on = 1;
    if (no_delay)
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    sockaddr_in a = loopback_endpoint(port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A port that was free a moment ago (the system's pick).
inline uint16_t free_port()
{
    uint16_t port = 0;
    int fd = loopback_listen(port);
    if (fd >= 0)
        close(fd);
    return port;
}

} // namespace net_test
