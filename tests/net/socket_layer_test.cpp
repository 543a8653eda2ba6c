// The socket layer over loopback: TCP and UDP with the result conventions,
// the counted start and stop, the slot checks, the bounded send, and the
// address conversions and texts.
#include "tests/net/net_test_support.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

using namespace net_test;

namespace {

TEST(SocketLayerBeforeStart, NothingOpensAndTheErrorIsTwelve)
{
    // In a child process of its own: the table must never have been started.
    EXPECT_EXIT(
        {
            bool ok = net_tcp_listen(0) == -1 && net_udp_open(0) == -1 && net_last_error == 12
                && std::strncmp(net_error_text(), "12 ", 3) == 0;
            // Slot 0 of the untouched table is not descriptor 0.
            char byte;
            ok = ok && net_recv(0, &byte, 1) == -1 && net_close(0) == -1;
            _exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

using SocketLayer = SocketTest;

TEST_F(SocketLayer, TcpListenConnectAcceptSendReceiveClose)
{
    int32_t server = net_tcp_listen(0);
    ASSERT_GE(server, 0);
    uint16_t port = port_of(server);
    NetAddress none;
    EXPECT_EQ(net_tcp_accept(server, &none), -1); // nothing pending yet
    EXPECT_EQ(net_last_error, EAGAIN);

    int32_t client = net_tcp_connect(loopback(port));
    ASSERT_GE(client, 0);
    NetAddress peer;
    int32_t accepted = accept_within(server, &peer);
    ASSERT_GE(accepted, 0);
    EXPECT_STREQ(net_ip_to_text(&peer.host), "127.0.0.1");
    EXPECT_EQ(ntohs(peer.port), port_of(client));
    EXPECT_TRUE(accepted != server && accepted != client && server != client);

    EXPECT_EQ(net_send_all(client, "hello", 5, nullptr), 5);
    EXPECT_EQ(recv_exactly(accepted, 5), "hello");
    char buffer[16];
    EXPECT_EQ(net_recv(accepted, buffer, sizeof buffer), -2); // idle, non-blocking
    EXPECT_EQ(net_send_all(accepted, "x", 0, nullptr), 0);

    EXPECT_EQ(net_close(client), 0);
    EXPECT_TRUE(eventually([&] { return net_recv(accepted, buffer, sizeof buffer) == 0; }));
    EXPECT_EQ(net_close(client), -1); // already free
    EXPECT_EQ(net_close(accepted), 0);
    EXPECT_EQ(net_close(server), 0);
}

TEST_F(SocketLayer, LowestFreeSlotIsTakenAndGivenBack)
{
    int32_t a = net_udp_open(0);
    int32_t b = net_udp_open(0);
    ASSERT_GE(a, 0);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(net_find_free_slot(), b + 1);
    EXPECT_EQ(net_close(a), 0);
    EXPECT_EQ(net_find_free_slot(), a);
    EXPECT_EQ(net_udp_open(0), a);
}

TEST_F(SocketLayer, UdpSendsToAnAddressAndBroadcastsWithPermission)
{
    uint16_t port = free_port();
    int32_t receiver = net_udp_open(port);
    ASSERT_GE(receiver, 0);
    int32_t sender = net_udp_open(0);
    ASSERT_GE(sender, 0);
    NetAddress local;
    ASSERT_TRUE(net_local_endpoint(sender, &local));
    EXPECT_EQ(local.port, 0); // unbound until it sends

    NetAddress to = loopback(port);
    EXPECT_EQ(net_send_all(sender, "ping", 4, &to), 4);
    char buffer[16] = {};
    EXPECT_TRUE(eventually([&] { return net_recv(receiver, buffer, sizeof buffer) == 4; }));
    EXPECT_STREQ(buffer, "ping");

    // 127.255.255.255 is the loopback network's broadcast address: the
    // system refuses it to sockets without the broadcast permission.
    NetAddress broadcast;
    net_make_addr(&broadcast, 127, 255, 255, 255, port);
    EXPECT_EQ(net_send_all(sender, "all", 3, &broadcast), 3);
    std::memset(buffer, 0, sizeof buffer);
    EXPECT_TRUE(eventually([&] { return net_recv(receiver, buffer, sizeof buffer) == 3; }));
    EXPECT_STREQ(buffer, "all");
    int plain = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in b {};
    b.sin_family = AF_INET;
    b.sin_port = broadcast.port;
    b.sin_addr.s_addr = broadcast.host;
    EXPECT_EQ(sendto(plain, "x", 1, 0, reinterpret_cast<sockaddr*>(&b), sizeof b), -1);
    EXPECT_EQ(errno, EACCES);
    close(plain);

    // A UDP send needs a destination; the no-address record is none.
    NetAddress nowhere;
    EXPECT_EQ(net_send_all(sender, "x", 1, nullptr), -1);
    EXPECT_EQ(net_send_all(sender, "x", 1, &nowhere), -1);
    EXPECT_EQ(net_tcp_accept(receiver, nullptr), -1); // not a TCP slot
    EXPECT_EQ(net_last_error, 0);
    int before = net_last_error;
    EXPECT_EQ(net_close(sender), 0);
    EXPECT_EQ(net_last_error, before);
}

TEST_F(SocketLayer, CountedStartAndStop)
{
    net_init(); // two starts now
    int32_t server = net_tcp_listen(0);
    ASSERT_GE(server, 0);
    uint16_t port = port_of(server);
    int peer = raw_connect(port);
    ASSERT_GE(peer, 0);
    int32_t accepted = accept_within(server);
    ASSERT_GE(accepted, 0);

    net_shutdown(); // one start left: everything stays open
    EXPECT_EQ(net_send_all(accepted, "a", 1, nullptr), 1);
    EXPECT_EQ(raw_read(peer, 1), "a");

    net_shutdown();                   // the last: every socket closes
    EXPECT_EQ(raw_read(peer, 1), ""); // end of stream
    EXPECT_EQ(net_send_all(accepted, "a", 1, nullptr), -1);
    EXPECT_EQ(net_close(server), -1);
    net_shutdown(); // harmless
    close(peer);

    // The count stays at 0: one start is matched by one stop again.
    net_init();
    int32_t again = net_tcp_listen(port); // the port is free again at once
    EXPECT_GE(again, 0);
    net_shutdown();
    EXPECT_EQ(net_close(again), -1);
}

TEST_F(SocketLayer, ConnectToTheNoAddressRecordTouchesNothing)
{
    net_last_error = 77;
    EXPECT_EQ(net_tcp_connect(NetAddress {}), -1);
    EXPECT_EQ(net_last_error, 77);
    EXPECT_EQ(net_find_free_slot(), 0);
    // Nothing listens on a port just found free: refused.
    EXPECT_EQ(net_tcp_connect(loopback(free_port())), -1);
    EXPECT_EQ(net_last_error, ECONNREFUSED);
    EXPECT_EQ(net_find_free_slot(), 0);
}

TEST_F(SocketLayer, SlotNumbersAreCheckedAgainstTheTable)
{
    char buffer[4];
    for (int32_t slot : { -1, 5, 1024, 0x7FFFFFFF, int32_t(0x80000000) }) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(net_close(slot), -1);
        EXPECT_EQ(net_recv(slot, buffer, 4), -1);
        EXPECT_EQ(net_send_all(slot, "x", 1, nullptr), -1);
        EXPECT_EQ(net_tcp_accept(slot, nullptr), -1);
        net_set_blocking(slot, 1);
    }
}

TEST_F(SocketLayer, FullTableRefusesWithTwelveAndClosesTheAcceptedConnection)
{
    rlimit files;
    getrlimit(RLIMIT_NOFILE, &files);
    rlimit raised = files;
    raised.rlim_cur = files.rlim_max;
    if (raised.rlim_cur < rlim_t(net_slot_count + 64) || setrlimit(RLIMIT_NOFILE, &raised) != 0)
        GTEST_SKIP() << "too few descriptors for a full table";

    int32_t server = net_tcp_listen(0);
    ASSERT_GE(server, 0);
    uint16_t port = port_of(server);
    std::vector<int32_t> fill;
    for (int32_t s; (s = net_udp_open(0)) >= 0;)
        fill.push_back(s);
    EXPECT_EQ(fill.size(), size_t(net_slot_count - 1));
    EXPECT_EQ(net_last_error, 12);
    EXPECT_EQ(std::string(net_error_text()), std::string("12 ") + std::strerror(12));
    EXPECT_EQ(net_tcp_listen(0), -1);
    EXPECT_EQ(net_find_free_slot(), -1);

    int peer = raw_connect(port);
    ASSERT_GE(peer, 0);
    EXPECT_TRUE(eventually([&] {
        net_tcp_accept(server, nullptr);
        return net_last_error == 12;
    }));
    EXPECT_EQ(raw_read(peer, 1), ""); // closed by the layer
    close(peer);
    net_shutdown_all();
    setrlimit(RLIMIT_NOFILE, &files);
}

TEST_F(SocketLayer, SendGivesUpOnAPeerThatStopsReading)
{
    auto [server, client, accepted] = tcp_pair(); // the accepted end never reads
    ASSERT_GE(accepted, 0);
    std::vector<char> lots(64 << 20, 'x');
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(net_send_all_within(client, lots.data(), int32_t(lots.size()), nullptr, 100), -1);
    EXPECT_EQ(net_last_error, ETIMEDOUT);
    // The command's own bound is a couple of seconds, not forever.
    EXPECT_EQ(net_send_all(client, lots.data(), int32_t(lots.size()), nullptr), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, patience);
}

TEST_F(SocketLayer, TwoThreadsSendingOnOneSlotNeverInterleave)
{
    // A receiver with a small window: large messages go out in many partial
    // sends, between which the other thread would get its turn.
    uint16_t port = 0;
    int listener = loopback_listen(port, 1, 4096);
    ASSERT_GE(listener, 0);
    int32_t client = net_tcp_connect(loopback(port));
    ASSERT_GE(client, 0);
    int reader = accept(listener, nullptr, nullptr);
    ASSERT_GE(reader, 0);

    constexpr int messages = 6;
    constexpr size_t size = 512 * 1024;
    auto sender = [&](char letter) {
        std::string m(size, letter);
        for (int i = 0; i < messages; ++i)
            EXPECT_EQ(net_send_all(client, m.data(), int32_t(size), nullptr), int32_t(size));
    };
    std::thread first(sender, 'a');
    std::thread second(sender, 'b');
    std::string all = raw_read(reader, 2 * messages * size);
    first.join();
    second.join();
    close(reader);
    close(listener);
    ASSERT_EQ(all.size(), 2 * messages * size);
    for (size_t m = 0; m < all.size(); m += size) {
        std::string one = all.substr(m, size);
        ASSERT_EQ(one, std::string(size, one[0])) << "message at " << m << " is mixed";
    }
}

TEST_F(SocketLayer, ClosingWakesAReceiveWaitingOnAnotherThread)
{
    auto [server, client, accepted] = tcp_pair();
    ASSERT_GE(accepted, 0);
    net_set_blocking(accepted, 1);
    std::atomic<int32_t> result { 99 };
    std::thread reader([&] {
        char byte;
        result = net_recv(accepted, &byte, 1);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // well inside recv by now
    EXPECT_EQ(net_close(accepted), 0);
    reader.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(net_close(accepted), -1);
    // The slot is free again for the next socket.
    EXPECT_EQ(net_find_free_slot(), accepted);
}

TEST_F(SocketLayer, BlockingModeMakesReceiveWait)
{
    auto [server, client, accepted] = tcp_pair();
    ASSERT_GE(accepted, 0);
    char buffer[4];
    EXPECT_EQ(net_recv(accepted, buffer, 4), -2);
    net_set_blocking(accepted, 1);
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        net_send_all(client, "z", 1, nullptr);
    });
    EXPECT_EQ(net_recv(accepted, buffer, 4), 1); // waited for it
    late.join();
    net_set_blocking(accepted, 0);
    EXPECT_EQ(net_recv(accepted, buffer, 4), -2);
}

TEST(SocketAddresses, ConversionsAndTexts)
{
    uint8_t const bytes[4] = { 0xC0, 0xA8, 0x01, 0x02 };
    uint32_t address;
    std::memcpy(&address, bytes, 4);
    EXPECT_STREQ(net_ip_to_text(&address), "192.168.1.2");
    EXPECT_EQ(net_ntohl(&address), 0xC0A80102u);

    NetAddress a;
    net_make_addr(&a, 192, 168, 1, 2, 8080);
    EXPECT_EQ(std::memcmp(&a.host, bytes, 4), 0);
    uint8_t port_bytes[2];
    std::memcpy(port_bytes, &a.port, 2);
    EXPECT_EQ(port_bytes[0], 0x1F);
    EXPECT_EQ(port_bytes[1], 0x90);
    EXPECT_EQ(net_ntohs(a), 8080);

    net_last_error = ECONNREFUSED;
    EXPECT_EQ(std::string(net_error_text()), std::to_string(ECONNREFUSED) + " " + std::strerror(ECONNREFUSED));
}

TEST(SocketResolve, OwnAddressNamesAndFailures)
{
    {
        LoopbackNames names; // only 127.0.0.1 on this machine
        NetAddress a = net_resolve("", 27910);
        EXPECT_STREQ(net_ip_to_text(&a.host), "127.0.0.1");
        EXPECT_EQ(ntohs(a.port), 27910);
        a = net_resolve(nullptr, 1);
        EXPECT_STREQ(net_ip_to_text(&a.host), "127.0.0.1");
        a = net_resolve("localhost", 80);
        EXPECT_STREQ(net_ip_to_text(&a.host), "127.0.0.1");
        a = net_resolve("no.such.host", 80);
        EXPECT_TRUE(net_is_no_address(a));
    }
    {
        LoopbackNames names({ "127.0.0.1", "10.0.0.5", "10.0.0.6" });
        NetAddress a = net_resolve("", 5);
        EXPECT_STREQ(net_ip_to_text(&a.host), "10.0.0.5"); // the first that is not 127.x
    }
}

TEST(SocketResolve, AddressListSkipsLoopbackAndStopsBeforeTheBufferFills)
{
    LoopbackNames names({ "10.0.0.5", "127.0.0.1", "127.1.2.3", "192.168.7.77" });
    int32_t count = -1;
    EXPECT_STREQ(net_local_address_list(&count, ", "), "10.0.0.5, 192.168.7.77, ");
    EXPECT_EQ(count, 2);

    // 700 addresses of 15 characters and a 1-byte separator: the running
    // total, skipped addresses included, reaches 4096 with the 256th.
    own_addresses().clear();
    for (int i = 0; i < 700; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "%d.111.%d.%d", i % 2 ? 100 : 127, 100 + i / 100, 100 + i % 100);
        own_addresses().push_back(dotted(text));
    }
    char const* list = net_local_address_list(&count, "|");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(count, 127); // the odd ones among the first 255
    EXPECT_EQ(std::strlen(list), 127u * 16);
    EXPECT_EQ(std::string(list).substr(0, 32), "100.111.100.101|100.111.100.103|");
    EXPECT_EQ(std::string(list).substr(126 * 16), "100.111.102.153|");
}

} // namespace
