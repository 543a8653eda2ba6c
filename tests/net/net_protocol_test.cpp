// Every message type in its wire form, byte for byte, against bytes written
// out by hand; and the decoding of headers and registration records.
#include "net/net_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies exactly wire_size() bytes (header, payload and closing zero), so a comparison catches
// both wrong content and wrong length.
std::vector<uint8_t> wire(NetPacket const& p)
{
    return std::vector<uint8_t>(p.bytes, p.bytes + p.wire_size());
}

// Builds the expected wire form of a text answer: the hand-written header, then the text, then the
// zero after it. For NO_DATA that is 7 + 7 + 1 = 15 bytes.
std::vector<uint8_t> text_bytes(std::vector<uint8_t> const& head, std::string const& text)
{
    std::string all(head.begin(), head.end());
    all += text;
    all += '\0';
    return std::vector<uint8_t>(all.begin(), all.end());
}

TEST(NetProtocol, EveryMessageTypeByteForByte)
{
    struct Case {
        char const* name;
        NetPacket packet;
        std::vector<uint8_t> bytes;
    };
    // Each wire form is the type byte, then length, destination and source as little-endian 16-bit
    // words, then the payload and one zero byte not counted in the length. For example, "Hi" from
    // 101 to 102 is 03 02 00 66 00 65 00 48 69 00. The _u16 maker carries its value as a two-byte
    // little-endian payload.
    std::vector<Case> cases = {
        { "text Hi from 101 to 102",
          net_make_packet(net_msg_text, 102, 101, "Hi", 2),
          { 0x03, 0x02, 0x00, 0x66, 0x00, 0x65, 0x00, 0x48, 0x69, 0x00 } },
        { "text to everyone from 101",
          net_make_packet(net_msg_text, net_id_everyone, 101, "Hi", 2),
          { 0x03, 0x02, 0x00, 0xFF, 0xFF, 0x65, 0x00, 0x48, 0x69, 0x00 } },
        { "id assigned", net_make_packet(net_msg_id, 0x0102, 0), { 0x02, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00, 0x00 } },
        { "leave of 101", net_make_packet(net_msg_leave, 0, 101), { 0x04, 0x00, 0x00, 0x00, 0x00, 0x65, 0x00, 0x00 } },
        { "count request from 0x1234",
          net_make_packet(net_msg_count, 0, 0x1234),
          { 0x65, 0x00, 0x00, 0x00, 0x00, 0x34, 0x12, 0x00 } },
        { "count answer: three",
          net_make_packet_u16(net_msg_count, 0x1234, 0, 3),
          { 0x65, 0x02, 0x00, 0x34, 0x12, 0x00, 0x00, 0x03, 0x00, 0x00 } },
        { "player-id request n 5",
          net_make_packet_u16(net_msg_player_id, 0, 0x1234, 5),
          { 0x66, 0x02, 0x00, 0x00, 0x00, 0x34, 0x12, 0x05, 0x00, 0x00 } },
        { "player-id answer: none",
          net_make_packet_u16(net_msg_player_id, 0x1234, 0, 0),
          { 0x66, 0x02, 0x00, 0x34, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00 } },
        { "name request of 0x0165",
          net_make_packet_u16(net_msg_player_name, 0, 0x1234, 0x0165),
          { 0x67, 0x02, 0x00, 0x00, 0x00, 0x34, 0x12, 0x65, 0x01, 0x00 } },
        { "name answer NO_DATA", net_make_packet(net_msg_player_name, 0x1234, 0, "NO_DATA", 7),
          text_bytes({ 0x67, 0x07, 0x00, 0x34, 0x12, 0x00, 0x00 }, "NO_DATA") },
        { "handshake request",
          net_make_packet(net_msg_handshake, 0, 0x1234),
          { 0x68, 0x00, 0x00, 0x00, 0x00, 0x34, 0x12, 0x00 } },
        { "handshake answer",
          net_make_packet_u16(net_msg_handshake, 0x1234, 0, 1),
          { 0x68, 0x02, 0x00, 0x34, 0x12, 0x00, 0x00, 0x01, 0x00, 0x00 } },
    };
    for (Case const& c : cases) {
        // Names the failing case, since every case shares one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wire(c.packet), c.bytes);
    }
}

TEST(NetProtocol, RegistrationRecord)
{
    // Only name and query are set here, yet the expected bytes below hold slot -1 and id 0xFFFE.
    NetRegistration r;
    std::strcpy(r.name, "Ann");
    r.query = 0;
    uint8_t payload[net_registration_size];
    net_encode_registration(r, payload);
    NetPacket m = net_make_packet(net_msg_register, 0, 0, payload, net_registration_size);
    // The 148-byte record holds a four-byte slot, a two-byte id, query at offset 6, a spare byte
    // at offset 7, and the name from offset 8.
    std::vector<uint8_t> expected = { 0x01, 0x94, 0x00, 0x00, 0x00, 0x00, 0x00, // header, len 148
                                      0xFF, 0xFF, 0xFF, 0xFF,                   // slot -1
                                      0xFE, 0xFF,                               // id 0xFFFE
                                      0x00, 0x00,                               // query, spare
                                      'A',  'n',  'n' };
    // The packet is 7 + 148 + 1 = 156 bytes. The name takes 128 bytes from offset 8, which leaves
    // 148 - 136 = 12 zero bytes after it.
    expected.resize(7 + 148 + 1, 0); // the rest of the name, 12 bytes of nothing, trailing zero
    EXPECT_EQ(wire(m), expected);

    NetRegistration query;
    std::strcpy(query.name, "query");
    query.query = 1;
    net_encode_registration(query, payload);
    EXPECT_EQ(payload[6], 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(payload + 8)), "query");

    // Decoding: the name always ends inside its 128 bytes.
    uint8_t hostile[net_registration_size];
    // Fills every byte with 'x', name field included, so the input holds no terminator at all.
    std::memset(hostile, 'x', sizeof hostile);
    NetRegistration d = net_decode_registration(hostile);
    // The decoder cuts the name at 127 characters, keeping its terminator inside the 128-byte
    // field.
    EXPECT_EQ(std::string(d.name), std::string(127, 'x'));
    EXPECT_EQ(d.query, 'x');
    // Skips the seven header bytes to decode the record encoded above, checking the round trip.
    NetRegistration back = net_decode_registration(expected.data() + 7);
    EXPECT_EQ(back.slot, -1);
    EXPECT_EQ(back.id, 0xFFFE);
    EXPECT_EQ(back.query, 0);
    EXPECT_STREQ(back.name, "Ann");
}

TEST(NetProtocol, HeaderDecodingAndBounds)
{
    // The length bytes 00 04, read little-endian, give 0x0400 = 1024. The destination FF FF is the
    // everyone address from the first test.
    uint8_t const bytes[7] = { 0x03, 0x00, 0x04, 0xFF, 0xFF, 0x34, 0x12 };
    NetMessageHeader h = net_decode_header(bytes);
    EXPECT_EQ(h.type, 3);
    EXPECT_EQ(h.len, 1024);
    EXPECT_EQ(h.dest, 0xFFFF);
    EXPECT_EQ(h.src, 0x1234);
    uint8_t out[7];
    net_encode_header(h, out);
    // Encoding the decoded header must give back the same seven bytes.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 7), std::vector<uint8_t>(bytes, bytes + 7));

    std::string big(2000, 'b');
    // A 2000-byte payload is cut to 1024 bytes, so the wire holds 7 + 1024 + 1 = 1032 bytes, the
    // last being the zero at index 1031.
    NetPacket full = net_make_packet(net_msg_text, 1, 2, big.data(), int32_t(big.size()));
    EXPECT_EQ(full.len(), 1024);
    EXPECT_EQ(full.wire_size(), 1032);
    EXPECT_EQ(full.bytes[1031], 0);
    // 1 and 0xFEFF are accepted as player ids. 0, 0xFF00 and 0xFFFC are rejected.
    EXPECT_TRUE(net_is_player_id(1) && net_is_player_id(0xFEFF));
    EXPECT_FALSE(net_is_player_id(0) || net_is_player_id(0xFF00) || net_is_player_id(0xFFFC));
}

} // namespace
