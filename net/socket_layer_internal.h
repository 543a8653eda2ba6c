// What the network layer's own parts (HTTP, the multiplayer worker, program
// end) need of the socket table beyond the commands. net/ only.
#pragma once

#include "net/socket_layer.h"

// net_tcp_accept that also tells why no slot came: `failed` is false when
// nobody was waiting (or the one waiting found the table full and was closed),
// true when accept itself failed, out of descriptors say. A connection can
// still be waiting then, and the listener reads as ready until it is taken.
int32_t net_tcp_accept_checked(int32_t slot, NetAddress* peer, bool* failed);

// net_send_all with its own bound on how long the peer may take nothing.
int32_t net_send_all_within(int32_t slot, void const* data, int32_t length, NetAddress const* to, int32_t timeout_ms);

// As much of data as a TCP slot takes without waiting: the count (0 when it
// takes nothing now, or while another thread sends on it), -1 on an error.
int32_t net_send_some(int32_t slot, void const* data, int32_t length);

// A receive whose outcomes stay apart: > 0 bytes, 0 an orderly close,
// net_recv_nothing when no data came within wait_ms (0: no wait),
// net_recv_reset for a reset connection, net_recv_failed for anything else
// (a slot that is not open too).
constexpr int32_t net_recv_failed = -1;
constexpr int32_t net_recv_nothing = -2;
constexpr int32_t net_recv_reset = -3;
int32_t net_recv_within(int32_t slot, void* buffer, int32_t size, int32_t wait_ms);

// Waits until one of the slots can be read (or written, for want_write), or
// timeout_ms passes; `ready` tells which. Slots that are not open are never
// ready.
struct NetWaitSlot {
    int32_t slot = -1;
    bool want_write = false;
    bool ready = false;
};
void net_wait(NetWaitSlot* slots, int32_t count, int32_t timeout_ms);

// The local address and port of an open slot.
bool net_local_endpoint(int32_t slot, NetAddress* out);

// Program end: closes every open slot and leaves the count at 0, however
// many starts are still unmatched.
void net_shutdown_all();
