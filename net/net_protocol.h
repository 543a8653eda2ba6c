// The multiplayer wire protocol: a star of TCP connections around one host.
// Every message is a 7-byte header, the payload and one trailing zero byte
// (len + 8 bytes in all); every multi-byte field is little-endian, never
// network order. Peers built from the same description speak it byte for
// byte, so nothing here may change.
#pragma once

#include <cstdint>
#include <cstring>

constexpr uint16_t net_default_port = 27910;
constexpr int32_t net_header_size = 7;
constexpr int32_t net_payload_max = 1024;
// The largest message on the wire: header, full payload, trailing byte.
constexpr int32_t net_message_max = net_header_size + net_payload_max + 1;

enum NetMessageType : uint8_t {
    net_msg_register = 1,      // client -> host: a registration record
    net_msg_id = 2,            // host -> client: dest is the new player's id
    net_msg_text = 3,          // player -> host -> player(s)
    net_msg_leave = 4,         // client -> host: src leaves
    net_msg_count = 101,       // request and answer: u16 count of listed players
    net_msg_player_id = 102,   // request u16 n, answer u16 id of the n-th listed player
    net_msg_player_name = 103, // request u16 id, answer the name or "NO_DATA"
    net_msg_handshake = 104,   // request, answer u16 1
};

// Player ids: 0 is the host itself (as dest) or the host speaking (as src);
// 1..0xFEFF are players (the host gives them out from 101); the top values
// mark local players on their way to an id, and every player as a text's dest.
constexpr uint16_t net_id_host = 0;
constexpr uint16_t net_id_first_given = 101;
constexpr uint16_t net_id_last = 0xFEFF;
constexpr uint16_t net_id_none = 0xFF00;
constexpr uint16_t net_id_announced = 0xFFFC;
constexpr uint16_t net_id_new = 0xFFFE;
constexpr uint16_t net_id_everyone = 0xFFFF;

constexpr bool net_is_player_id(uint32_t id)
{
    return id >= 1 && id <= net_id_last;
}

struct NetMessageHeader {
    uint8_t type = 0;
    uint16_t len = 0;
    uint16_t dest = 0;
    uint16_t src = 0;
};

inline uint16_t net_get_u16(uint8_t const* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

inline void net_put_u16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

inline NetMessageHeader net_decode_header(uint8_t const* bytes)
{
    NetMessageHeader h;
    h.type = bytes[0];
    h.len = net_get_u16(bytes + 1);
    h.dest = net_get_u16(bytes + 3);
    h.src = net_get_u16(bytes + 5);
    return h;
}

inline void net_encode_header(NetMessageHeader const& h, uint8_t* bytes)
{
    bytes[0] = h.type;
    net_put_u16(bytes + 1, h.len);
    net_put_u16(bytes + 3, h.dest);
    net_put_u16(bytes + 5, h.src);
}

// One message in its wire form: the header, then a payload area with room
// for every payload and a zero after it. A received packet always has that
// zero at payload offset len, and zeros after it.
struct NetPacket {
    uint8_t bytes[net_message_max] = {};

    NetMessageHeader header() const { return net_decode_header(bytes); }
    uint8_t type() const { return bytes[0]; }
    uint16_t len() const { return net_get_u16(bytes + 1); }
    uint16_t dest() const { return net_get_u16(bytes + 3); }
    uint16_t src() const { return net_get_u16(bytes + 5); }
    void set_dest(uint16_t id) { net_put_u16(bytes + 3, id); }
    void set_src(uint16_t id) { net_put_u16(bytes + 5, id); }
    uint8_t* payload() { return bytes + net_header_size; }
    uint8_t const* payload() const { return bytes + net_header_size; }
    char const* text() const { return reinterpret_cast<char const*>(payload()); }
    // The bytes that go on the wire.
    int32_t wire_size() const { return net_header_size + len() + 1; }
};

// A message with the given header and payload (len taken from `size`, at
// most net_payload_max), the trailing byte and the rest of the area zero.
NetPacket net_make_packet(uint8_t type, uint16_t dest, uint16_t src, void const* payload = nullptr, int32_t size = 0);
// The same with a u16 payload (len 2).
NetPacket net_make_packet_u16(uint8_t type, uint16_t dest, uint16_t src, uint16_t value);

// The registration record, type 1's payload: the sender's slot (i32, -1),
// the id (u16, 0xFFFE), the query flag, a spare zero, the name (128 bytes,
// NUL-terminated) and 12 bytes that mean nothing on the wire (zeros).
constexpr int32_t net_registration_size = 148;
constexpr int32_t net_name_max = 127;

struct NetRegistration {
    int32_t slot = -1;
    uint16_t id = net_id_new;
    uint8_t query = 0;
    char name[net_name_max + 1] = {};
};

void net_encode_registration(NetRegistration const& r, uint8_t* bytes);
// Reads a record from a payload area that is zero beyond the received bytes;
// the name always ends within its 128 bytes.
NetRegistration net_decode_registration(uint8_t const* bytes);
