// The socket layer: a table of 1024 slots over BSD sockets, so that the rest
// of the runtime names a socket by a small number. IPv4 only. Failures come
// back as results (a slot or -1, receive codes) and as net_last_error; nothing
// here ends the program. The table may be used from the main thread and the
// multiplayer worker at once; the text results are for the main thread.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int32_t net_slot_count = 1024;

// An IPv4 endpoint, both fields in network byte order: the first octet of the
// dotted form is the lowest byte of `host` in memory.
struct NetAddress {
    uint32_t host = 0;
    uint16_t port = 0;
};

// Resolution's failure result; connect and the UDP send refuse it.
inline bool net_is_no_address(NetAddress const& a)
{
    return a.host == 0 && a.port == 0;
}

// errno after the last socket call of either thread, or 12 when the table
// was full, or 0 after an accept tried on a UDP slot.
extern std::atomic<int32_t> net_last_error;

// Counted start: the first call makes every slot free. Returns 1.
int32_t net_init();
// Counted stop: the call that brings the count to 0 closes every open slot;
// further calls are harmless.
void net_shutdown();

// Listening TCP socket on any local address (backlog 10, non-blocking).
int32_t net_tcp_listen(uint16_t port);
// One pending connection as a new non-blocking slot; peer (when given)
// receives its address. -1 when none is waiting, and for a UDP slot.
int32_t net_tcp_accept(int32_t slot, NetAddress* peer);
// Blocking connect, then non-blocking. The no-address record gives -1 at once.
int32_t net_tcp_connect(NetAddress to);
// UDP socket with broadcast allowed, bound to the port unless it is 0.
int32_t net_udp_open(uint16_t port);
// Frees the slot and closes its socket: TCP gives the close's result (0 or
// -1), UDP always 0. A slot that is not open gives -1.
int32_t net_close(int32_t slot);
// Non-blocking exactly when blocking is 0.
void net_set_blocking(int32_t slot, uint8_t blocking);

// Sends every byte or gives up with -1: on an error, and when the peer has
// taken nothing for net_send_timeout_ms. UDP slots need `to`; TCP slots
// ignore it. Two threads sending on one slot never interleave their bytes.
// Returns length (0 for length <= 0).
int32_t net_send_all(int32_t slot, void const* data, int32_t length, NetAddress const* to);
constexpr int32_t net_send_timeout_ms = 2000;

// One receive: the count, 0 when the peer closed or reset the connection, -2
// when nothing is waiting (non-blocking), -1 on any other error.
int32_t net_recv(int32_t slot, void* buffer, int32_t size);

// The address of a name (null or empty: the machine's own first address,
// else 127.0.0.1) with the port in network order; the no-address record when
// the name is not found.
NetAddress net_resolve(char const* name, uint16_t port);
// The machine's IPv4 addresses except 127.x.x.x, each followed by separator,
// and their number in count; null on failure. Valid until the next call.
char const* net_local_address_list(int32_t* count, char const* separator);
// "a.b.c.d" of the four bytes at address, first byte first.
char const* net_ip_to_text(uint32_t const* address);
// "<number> <text>" of net_last_error.
char const* net_error_text();

uint32_t net_ntohl(uint32_t const* value);
uint16_t net_ntohs(NetAddress address);
// The record of o1.o2.o3.o4 and port, both in network byte order.
void net_make_addr(NetAddress* out, uint8_t o1, uint8_t o2, uint8_t o3, uint8_t o4, uint16_t port);
// The lowest free slot, or -1 (net_last_error 12). Claims nothing.
int32_t net_find_free_slot();
