// Building messages and the registration record in their wire form.
#include "net/net_protocol.h"

NetPacket net_make_packet(uint8_t type, uint16_t dest, uint16_t src, void const* payload, int32_t size)
{
    // The packet starts all zero, so the trailing byte after the payload and the unused area stay
    // zero without further writes.
    NetPacket p;
    // The size is clamped before it becomes len, so the copy stays inside the payload area: 2000
    // gives len 1024, and -5 gives an empty payload.
    if (size < 0)
        size = 0;
    if (size > net_payload_max)
        size = net_payload_max;
    NetMessageHeader h;
    h.type = type;
    h.len = uint16_t(size);
    h.dest = dest;
    h.src = src;
    net_encode_header(h, p.bytes);
    if (payload && size > 0)
        std::memcpy(p.payload(), payload, size_t(size));
    return p;
}

NetPacket net_make_packet_u16(uint8_t type, uint16_t dest, uint16_t src, uint16_t value)
{
    uint8_t payload[2];
    net_put_u16(payload, value);
    return net_make_packet(type, dest, src, payload, 2);
}

void net_encode_registration(NetRegistration const& r, uint8_t* bytes)
{
    std::memset(bytes, 0, net_registration_size);
    // The slot goes out little-endian byte by byte; slot -1 becomes four 0xFF bytes.
    uint32_t slot = uint32_t(r.slot);
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(slot >> (8 * i));
    net_put_u16(bytes + 4, r.id);
    bytes[6] = r.query;
    bytes[7] = 0;
    // At most 127 name bytes are copied; the earlier memset keeps the terminator and the 12
    // trailing bytes zero.
    std::memcpy(bytes + 8, r.name, strnlen(r.name, net_name_max));
}

NetRegistration net_decode_registration(uint8_t const* bytes)
{
    NetRegistration r;
    r.slot
        = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
    r.id = net_get_u16(bytes + 4);
    r.query = bytes[6];
    std::memcpy(r.name, bytes + 8, net_name_max);
    // Forcing the last byte to zero ends the name even if all 127 copied bytes are non-zero.
    r.name[net_name_max] = '\0';
    return r;
}
