// The network commands: byte orders, string results and the receive rules.
#include "tests/net/net_test_support.h"

#include "core/rt_string.h"
#include "net/net_commands.h"

#include <cstring>

using namespace net_test;

namespace {

using NetCommands = SocketTest;

TEST_F(NetCommands, AddressesAreHostOrderNumbers)
{
    EXPECT_EQ(net_cmd_resolve_ip(RtString("127.0.0.1")), 127 * (1 << 24) + 1);
    EXPECT_EQ(net_cmd_resolve_ip(RtString("10.20.30.40")), 0x0A141E28);
    EXPECT_EQ(net_cmd_resolve_ip(RtString("no.such.host")), -1);
    EXPECT_EQ(net_cmd_resolve_ip(RtString("0.0.0.0")), -1); // equals the no-address record
    EXPECT_STREQ(net_cmd_ip_to_text(127 * (1 << 24) + 1).data, "127.0.0.1");
    EXPECT_STREQ(net_cmd_ip_to_text(int32_t(0xC0A80102)).data, "192.168.1.2");
    EXPECT_STREQ(net_cmd_ip_to_text(-1).data, "255.255.255.255");
}

TEST_F(NetCommands, ConnectAcceptSendReceive)
{
    int32_t server = net_cmd_tcp_listen(0);
    ASSERT_GE(server, 0);
    uint16_t port = port_of(server);
    int32_t ip = 12345;
    EXPECT_EQ(net_cmd_accept(server, ip), -1);
    EXPECT_EQ(ip, 12345); // not written on failure
    // Only the low 16 bits of the port count; an empty host is this machine.
    int32_t client = net_cmd_connect(RtString(""), port + 3 * 65536);
    ASSERT_GE(client, 0);
    int32_t accepted = -1;
    EXPECT_TRUE(eventually([&] { return (accepted = net_cmd_accept(server, ip)) >= 0; }));
    EXPECT_STREQ(net_cmd_ip_to_text(ip).data, "127.0.0.1");

    // Five bytes with a zero in the middle: all counted, the string stops there.
    RtString five;
    five.assign_text("ab?cd");
    five.data[2] = '\0';
    EXPECT_EQ(net_cmd_send(client, five), 5); // the length, not the text, counts
    RtString data("old");
    int32_t n = -2;
    EXPECT_TRUE(eventually([&] { return (n = net_cmd_receive(accepted, data, 16)) != -2; }));
    EXPECT_EQ(n, 5);
    EXPECT_STREQ(data.data, "ab");
    EXPECT_EQ(data.length, 2u);

    EXPECT_EQ(net_cmd_receive(accepted, data, 16), -2);
    EXPECT_EQ(data.length, 0u);
    // A zero-length receive reserves one byte and returns what recv gives.
    EXPECT_EQ(net_cmd_receive(accepted, data, 0), -2);
    EXPECT_EQ(data.length, 0u);
    EXPECT_EQ(net_cmd_receive(accepted, data, -5), -1);

    EXPECT_EQ(net_cmd_send(client, RtString("tail")), 4);
    EXPECT_TRUE(eventually([&] { return (n = net_cmd_receive(accepted, data, 2)) != -2; }));
    EXPECT_EQ(n, 2);
    EXPECT_STREQ(data.data, "ta");

    EXPECT_EQ(net_cmd_close(client), 1);
    EXPECT_EQ(net_cmd_close(client), 0);
    EXPECT_TRUE(eventually([&] { return net_cmd_receive(accepted, data, 8) == 0; })); // "il", then the end
}

TEST_F(NetCommands, UdpSendToAddressAndBroadcast)
{
    int32_t receiver = net_cmd_udp_open(free_port() + 65536); // low 16 bits
    ASSERT_GE(receiver, 0);
    uint16_t port = port_of(receiver);
    int32_t sender = net_cmd_udp_open(0);
    EXPECT_EQ(net_cmd_send_to(sender, RtString("to one"), 0x7F000001, port), 6);
    EXPECT_EQ(net_cmd_send_to(sender, RtString("to all"), 0x7FFFFFFF, port), 6);
    EXPECT_EQ(net_cmd_send_to(sender, RtString("nowhere"), 0, 0), -1);
    RtString data;
    std::string got;
    EXPECT_TRUE(eventually([&] {
        if (net_cmd_receive(receiver, data, 64) > 0)
            got += std::string(data.data) + ";";
        return got.size() >= 14;
    }));
    EXPECT_EQ(got, "to one;to all;");
    EXPECT_EQ(net_cmd_close(sender), 1); // UDP always 1
}

TEST_F(NetCommands, ErrorText)
{
    net_cmd_close(900);
    EXPECT_EQ(std::string(net_cmd_error_text().data), std::to_string(EBADF) + " " + std::strerror(EBADF));
}

TEST(NetCommandsLocal, OwnAddressesJoinedByABar)
{
    {
        LoopbackNames names({ "10.0.0.5", "127.0.0.1" });
        EXPECT_STREQ(net_cmd_local_addresses().data, "10.0.0.5");
    }
    {
        LoopbackNames names({ "127.0.0.1" });
        EXPECT_STREQ(net_cmd_local_addresses().data, "");
    }
    {
        LoopbackNames names({ "10.0.0.5", "127.0.0.1", "10.0.0.6" });
        EXPECT_STREQ(net_cmd_local_addresses().data, "10.0.0.5|10.0.0.6");
    }
    // Its own start of the layer is released again: nothing stays started.
    LoopbackNames names;
    net_init();
    int32_t s = net_udp_open(0);
    net_cmd_local_addresses();
    EXPECT_EQ(net_close(s), 0); // still open
    net_shutdown();
}

} // namespace
