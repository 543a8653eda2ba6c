// The socket layer as commands of the runtime: 32-bit ints and RtStrings in,
// slots and byte counts out. IPv4 numbers are ints in host order here (the
// first octet of the dotted form is the most significant byte); ports are the
// low 16 bits of an int. Failures are the socket layer's results, passed on.
#pragma once

#include <cstdint>

class RtString;

int32_t net_cmd_init();
void net_cmd_shutdown();
int32_t net_cmd_tcp_listen(int32_t port);
int32_t net_cmd_udp_open(int32_t port);
// 1 when the close succeeded, else 0.
int32_t net_cmd_close(int32_t slot);
// An empty host connects to the machine's own address.
int32_t net_cmd_connect(RtString const& host, int32_t port);
// On success ip receives the peer's address; on failure it is not written.
int32_t net_cmd_accept(int32_t slot, int32_t& ip);
int32_t net_cmd_send(int32_t slot, RtString const& data);
int32_t net_cmd_send_to(int32_t slot, RtString const& data, int32_t ip, int32_t port);
// At most n bytes into data, which then holds them up to the first zero byte;
// returns what the receive returned (the count, 0 closed, -2 nothing yet,
// -1 error). A negative n receives nothing and gives -1.
int32_t net_cmd_receive(int32_t slot, RtString& data, int32_t n);
// -1 when the name is not found.
int32_t net_cmd_resolve_ip(RtString const& host);
RtString net_cmd_ip_to_text(int32_t ip);
RtString net_cmd_error_text();
// The machine's addresses other than 127.x.x.x joined by "|"; "" when none.
RtString net_cmd_local_addresses();
