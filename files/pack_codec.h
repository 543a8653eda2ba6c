// The packed-data codec of resource-pack entries. Mode 1 is a 4-byte
// little-endian length followed by an LZO1X stream (the LZO library does the
// work); any other mode is the engine's own LZSS stream with a 2048-byte
// window: groups of a flag byte (bits 7..0, one per item) and up to eight
// items, each a literal byte or a pair b1 b2 (length (b1 & 15) + 2, distance
// (b1 >> 4) * 128 + b2); a pair with b1 == 0 ends the stream.
#pragma once

#include <cstdint>

struct PackCodec {
    // The packer's dictionary: 4096 buckets of 16 input positions, newest
    // first; -1 marks an empty slot.
    int32_t hash_table[65536];
    // The result, owned by the codec until someone takes it over (and sets
    // output to null and length to 0).
    uint8_t* output = nullptr;
    int32_t length = 0;
    // The last 2048 bytes appended to the result.
    uint8_t window[2048];
    uint16_t window_pos = 0;
    // 1: LZO1X; any other value: LZSS.
    int32_t mode = 1;
    // Bytes allocated behind output (LZSS results grow by doubling).
    int32_t capacity = 0;

    PackCodec();
    PackCodec(PackCodec const&) = delete;
    PackCodec& operator=(PackCodec const&) = delete;
    ~PackCodec();
};

// Frees output; output := null, length := 0, window_pos := 0 and the window
// cleared (mode stays).
void file_pack_free_output(PackCodec& codec);

// Appends one byte to output (grown by doubling, from 1032 bytes) and to
// the window; the new length.
int32_t file_pack_put_byte(PackCodec& codec, uint8_t byte);

// Puts position at the front of the bucket of (b0, b1).
void file_pack_dict_update(int32_t* hash_table, uint8_t b0, uint8_t b1, int32_t position);

// The unpacked length (0 on failure or for an empty result); the bytes are
// in output. Never reads past input + input_length. In mode 1 the stored
// length is refused (result 0, nothing allocated) when it exceeds what
// input_length bytes of LZO1X can possibly produce.
int32_t file_unpack_buffer(PackCodec& codec, uint8_t const* input, int32_t input_length);

// The packed length; the packed bytes are in output. 0 for a negative length
// or when memory runs out.
int32_t file_pack_buffer(PackCodec& codec, uint8_t const* input, int32_t input_length);

// The most bytes that packed_length bytes of mode-1 data (header included)
// may claim to unpack to; larger stored lengths are damage.
int64_t file_pack_max_unpacked(int64_t packed_length);
