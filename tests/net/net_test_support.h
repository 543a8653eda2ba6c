// Helpers of the network tests: a started socket layer per test, loopback
// addresses, bounded waits and plain BSD sockets to play the other side.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/socket_layer.h"
#include "net/socket_layer_internal.h"
#include "tests/support/loopback_sockets.h"
#include "tests/support/net_loopback_names.h"

namespace net_test {

// Under qemu everything is slower: waits are generous, and only failures
// ever wait them out.
constexpr auto patience = std::chrono::seconds(20);

// Polls cond every millisecond until it holds or the patience runs out.
inline bool eventually(std::function<bool()> const& cond)
{
    auto give_up = std::chrono::steady_clock::now() + patience;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > give_up)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline NetAddress loopback(uint16_t port)
{
    NetAddress a;
    net_make_addr(&a, 127, 0, 0, 1, port);
    return a;
}

inline uint16_t port_of(int32_t slot)
{
    NetAddress a;
    EXPECT_TRUE(net_local_endpoint(slot, &a));
    return ntohs(a.port);
}

// A plain BSD socket connected to 127.0.0.1:port, or -1.
inline int raw_connect(uint16_t port)
{
    return loopback_connect(port);
}

// Reads exactly n bytes from a plain socket within the patience.
inline std::string raw_read(int fd, size_t n)
{
    std::string out;
    auto give_up = std::chrono::steady_clock::now() + patience;
    while (out.size() < n && std::chrono::steady_clock::now() < give_up) {
        pollfd p { fd, POLLIN, 0 };
        if (poll(&p, 1, 20) <= 0)
            continue;
        char buffer[4096];
        size_t want = n - out.size() < sizeof buffer ? n - out.size() : sizeof buffer;
        ssize_t got = recv(fd, buffer, want, 0);
        if (got <= 0)
            break;
        out.append(buffer, size_t(got));
    }
    return out;
}

// Accepts on a listening slot within the patience.
inline int32_t accept_within(int32_t listen_slot, NetAddress* peer = nullptr)
{
    int32_t s = -1;
    eventually([&] { return (s = net_tcp_accept(listen_slot, peer)) >= 0; });
    return s;
}

// Receives on a slot until n bytes have come, within the patience.
inline std::string recv_exactly(int32_t slot, size_t n)
{
    std::string out;
    auto give_up = std::chrono::steady_clock::now() + patience;
    std::vector<char> buffer(65536);
    while (out.size() < n && std::chrono::steady_clock::now() < give_up) {
        size_t want = std::min(n - out.size(), buffer.size());
        int32_t got = net_recv_within(slot, buffer.data(), int32_t(want), 20);
        if (got > 0)
            out.append(buffer.data(), size_t(got));
        else if (got != net_recv_nothing)
            break;
    }
    return out;
}

// A listening slot, a slot connected to it and the accepted end.
struct TcpPair {
    int32_t server = -1;
    int32_t client = -1;
    int32_t accepted = -1;
};

inline TcpPair tcp_pair()
{
    TcpPair p;
    p.server = net_tcp_listen(0);
    if (p.server >= 0)
        p.client = net_tcp_connect(loopback(port_of(p.server)));
    if (p.client >= 0)
        p.accepted = accept_within(p.server);
    return p;
}

// Each test starts the layer and leaves nothing open behind it.
class SocketTest : public ::testing::Test {
protected:
    void SetUp() override { net_init(); }
    void TearDown() override { net_shutdown_all(); }
    LoopbackNames names;
};

} // namespace net_test
