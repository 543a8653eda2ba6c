// The network commands: conversions between the runtime's values and the
// socket layer's slots, records and byte orders.
#include "net/net_commands.h"

#include "core/rt_string.h"
#include "net/socket_layer.h"

#include <cstring>
#include <memory>

#include <arpa/inet.h>

namespace {

uint16_t low_port(int32_t port)
{
    return uint16_t(port & 0xFFFF);
}

} // namespace

int32_t net_cmd_init()
{
    return net_init();
}

void net_cmd_shutdown()
{
    net_shutdown();
}

int32_t net_cmd_tcp_listen(int32_t port)
{
    return net_tcp_listen(low_port(port));
}

int32_t net_cmd_udp_open(int32_t port)
{
    return net_udp_open(low_port(port));
}

// The socket layer's 0 for success becomes the runtime's 1; any other result becomes 0.
int32_t net_cmd_close(int32_t slot)
{
    return net_close(slot) == 0 ? 1 : 0;
}

int32_t net_cmd_connect(RtString const& host, int32_t port)
{
    // A name that does not resolve gives -1 without trying a connection.
    NetAddress to = net_resolve(host.data, low_port(port));
    if (net_is_no_address(to))
        return -1;
    return net_tcp_connect(to);
}

int32_t net_cmd_accept(int32_t slot, int32_t& ip)
{
    NetAddress peer;
    int32_t fresh = net_tcp_accept(slot, &peer);
    if (fresh >= 0)
        ip = int32_t(net_ntohl(&peer.host));
    return fresh;
}

int32_t net_cmd_send(int32_t slot, RtString const& data)
{
    return net_send_all(slot, data.data, int32_t(data.length), nullptr);
}

int32_t net_cmd_send_to(int32_t slot, RtString const& data, int32_t ip, int32_t port)
{
    NetAddress to;
    // The reverse of accept: the host-order int and the port are put into network order for the
    // socket layer.
    to.host = htonl(uint32_t(ip));
    to.port = htons(low_port(port));
    return net_send_all(slot, data.data, int32_t(data.length), &to);
}

int32_t net_cmd_receive(int32_t slot, RtString& data, int32_t n)
{
    // Cleared first, so every failure leaves data empty.
    data.clear();
    if (n < 0)
        return -1;
    // One byte more than n so a terminator fits after a full receive; the sum is done in 32-bit
    // unsigned so n equal to INT32_MAX does not overflow.
    data.reserve(uint32_t(n) + 1, true);
    int32_t r = net_recv(slot, data.data, n);
    if (r < 0)
        return r;
    // The result counts every byte; the string ends at the first zero byte.
    data.data[r] = '\0';
    // The length is recounted up to the first zero byte, so it can be shorter than the returned
    // count.
    data.update_length();
    return r;
}

int32_t net_cmd_resolve_ip(RtString const& host)
{
    NetAddress a = net_resolve(host.data, 0);
    if (net_is_no_address(a))
        return -1;
    return int32_t(net_ntohl(&a.host));
}

RtString net_cmd_ip_to_text(int32_t ip)
{
    // net_ip_to_text takes an address in network order, so the host-order int is converted before
    // it is passed.
    uint32_t address = htonl(uint32_t(ip));
    return RtString(net_ip_to_text(&address));
}

RtString net_cmd_error_text()
{
    return RtString(net_error_text());
}

RtString net_cmd_local_addresses()
{
    RtString result;
    // strncpy copies at most 4095 bytes and does not end a longer source with a terminator, hence
    // the explicit zero at the last byte.
    auto work = std::make_unique<char[]>(4096);
    // The query is wrapped in its own start and shutdown of the socket layer, so it works whether
    // or not the program has started it.
    net_init();
    int32_t count = 0;
    if (char const* list = net_local_address_list(&count, "|")) {
        std::strncpy(work.get(), list, 4095);
        work[4095] = '\0';
        if (char* last = std::strrchr(work.get(), '|'))
            *last = '\0';
        // A count of 0 leaves the result empty even when some text came back.
        if (count != 0)
            result.assign_text(work.get());
    }
    net_shutdown();
    return result;
}
