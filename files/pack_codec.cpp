// The packed-data codec: LZO1X through the LZO library (mode 1) and the
// engine's own LZSS format (any other mode), both directions. Unpacking reads
// outside input and never trusts it: lengths are checked before anything is
// allocated and no read goes past the end of the input.
#include "files/pack_codec.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>

#include <lzo/lzo1x.h>

namespace {

constexpr int window_size = 2048;
constexpr int window_mask = window_size - 1;
constexpr int bucket_slots = 16;
constexpr int max_match = 17;
constexpr int min_match = 3;
// The first result buffer; later ones double, so long LZSS results cost
// linear time rather than a copy of everything every kilobyte.
constexpr int32_t first_growth = 1024 + 8;

bool lzo_ready()
{
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = lzo_init() == LZO_E_OK; });
    return ok;
}

uint32_t read_u32_le(uint8_t const* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void write_u32_le(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

int32_t unpack_lzo(PackCodec& codec, uint8_t const* input, int32_t input_length)
{
    if (input_length < 4 || !lzo_ready())
        return 0;
    uint32_t n = read_u32_le(input);
    if (int64_t(n) > file_pack_max_unpacked(input_length) || n >= uint32_t(INT32_MAX))
        return 0;
    // One spare byte keeps the block non-null for a stored length of 0.
    uint8_t* out = new (std::nothrow) uint8_t[size_t(n) + 1];
    if (!out)
        return 0;
    codec.output = out;
    codec.capacity = int32_t(n) + 1;
    lzo_uint produced = n;
    int r = lzo1x_decompress_safe(input + 4, lzo_uint(input_length - 4), out, &produced, nullptr);
    if (r != LZO_E_OK)
        return 0;
    codec.length = int32_t(produced);
    return codec.length;
}

int32_t unpack_lzss(PackCodec& codec, uint8_t const* input, int32_t input_length)
{
    int32_t i = 0;
    // The stream may end without its end pair: then the bytes produced so
    // far are the result.
    while (i < input_length) {
        uint8_t flags = input[i++];
        for (int bit = 7; bit >= 0; --bit) {
            if (i >= input_length)
                return codec.length;
            if (!(flags & (1 << bit))) {
                file_pack_put_byte(codec, input[i++]);
                continue;
            }
            uint8_t b1 = input[i++];
            if (b1 == 0)
                return codec.length;
            if (i >= input_length)
                return codec.length;
            uint8_t b2 = input[i++];
            if (codec.length > INT32_MAX - max_match)
                return codec.length;
            int count = (b1 & 15) + 2;
            int distance = (b1 >> 4) * 128 + b2;
            for (int k = 0; k < count; ++k)
                file_pack_put_byte(codec, codec.window[(codec.window_pos - distance) & window_mask]);
        }
    }
    return codec.length;
}

int32_t pack_lzo(PackCodec& codec, uint8_t const* input, int32_t input_length)
{
    if (!lzo_ready())
        return 0;
    // LZO's documented worst case for incompressible input, plus the header.
    size_t room = 4 + size_t(input_length) + size_t(input_length) / 16 + 64 + 3;
    uint8_t* out = new (std::nothrow) uint8_t[room];
    if (!out)
        return 0;
    alignas(16) static lzo_align_t work[(LZO1X_1_MEM_COMPRESS + sizeof(lzo_align_t) - 1) / sizeof(lzo_align_t)];
    lzo_uint packed = room - 4;
    if (lzo1x_1_compress(input, lzo_uint(input_length), out + 4, &packed, work) != LZO_E_OK) {
        delete[] out;
        return 0;
    }
    write_u32_le(out, uint32_t(input_length));
    codec.output = out;
    codec.capacity = int32_t(room);
    codec.length = int32_t(4 + packed);
    return codec.length;
}

// Gathers LZSS items behind their flag byte until the group is full.
struct GroupWriter {
    PackCodec& codec;
    uint8_t flags = 0;
    uint8_t bytes[2 * 8] = {};
    int item_count = 0;
    int byte_count = 0;
    bool flushed_full = false;

    void flush()
    {
        file_pack_put_byte(codec, flags);
        for (int i = 0; i < byte_count; ++i)
            file_pack_put_byte(codec, bytes[i]);
        flushed_full = item_count == 8;
        flags = 0;
        item_count = 0;
        byte_count = 0;
    }

    void literal(uint8_t byte)
    {
        bytes[byte_count++] = byte;
        if (++item_count == 8)
            flush();
    }

    void pair(uint8_t b1, uint8_t b2)
    {
        flags |= uint8_t(0x80 >> item_count);
        bytes[byte_count++] = b1;
        bytes[byte_count++] = b2;
        if (++item_count == 8)
            flush();
    }

    void finish()
    {
        if (item_count == 0 && flushed_full) {
            // The last group was full: the end pair gets a group of its own.
            file_pack_put_byte(codec, 0xFF);
        } else {
            flags |= uint8_t(0x80 >> item_count);
            flush();
        }
        file_pack_put_byte(codec, 0);
    }
};

int32_t pack_lzss(PackCodec& codec, uint8_t const* input, int32_t n)
{
    // The byte after the last one counts as 0 for its bucket.
    auto at = [&](int32_t p) -> uint8_t { return p < n ? input[p] : 0; };
    auto bucket_of
        = [&](int32_t p) { return &codec.hash_table[(((at(p) & 63) << 6) | (at(p + 1) & 63)) * bucket_slots]; };
    auto match_length = [&](int32_t c, int32_t p) {
        int limit = n - p < max_match ? int(n - p) : max_match;
        int k = 0;
        while (k < limit && input[c + k] == input[p + k])
            ++k;
        return k;
    };

    for (int32_t& slot : codec.hash_table)
        slot = -1;
    GroupWriter group { codec };
    if (n > 0) {
        file_pack_dict_update(codec.hash_table, at(0), at(1), 0);
        group.literal(input[0]);
    }
    int32_t p = 1;
    while (p < n) {
        int32_t window_start = p - (window_size - 1) > 0 ? p - (window_size - 1) : 0;
        int best = 0;
        int32_t best_pos = 0;
        auto consider = [&](int32_t c) {
            int k = match_length(c, p);
            if (k > best) {
                best = k;
                best_pos = c;
            }
            return best == max_match;
        };
        int32_t const* bucket = bucket_of(p);
        bool done = false;
        int slot = 0;
        for (; slot < bucket_slots; ++slot) {
            int32_t c = bucket[slot];
            if (c < 0 || c < window_start)
                break;
            if (consider(c)) {
                done = true;
                break;
            }
        }
        // A bucket full of recent positions may have dropped better ones:
        // scan the rest of the window by hand.
        if (!done && slot == bucket_slots) {
            for (int32_t c = bucket[bucket_slots - 1] - 1; c >= window_start; --c) {
                if (consider(c))
                    break;
            }
        }
        if (best >= min_match) {
            int32_t d = p - best_pos;
            group.pair(uint8_t(((d >> 7) << 4) | (best - 2)), uint8_t(d & 127));
            for (int32_t q = p; q < p + best; ++q)
                file_pack_dict_update(codec.hash_table, at(q), at(q + 1), q);
            p += best;
        } else {
            group.literal(input[p]);
            file_pack_dict_update(codec.hash_table, at(p), at(p + 1), p);
            ++p;
        }
    }
    group.finish();
    return codec.length;
}

} // namespace

PackCodec::PackCodec()
{
    for (int32_t& slot : hash_table)
        slot = -1;
    std::memset(window, 0, sizeof window);
}

PackCodec::~PackCodec()
{
    delete[] output;
}

void file_pack_free_output(PackCodec& codec)
{
    delete[] codec.output;
    codec.output = nullptr;
    codec.length = 0;
    codec.capacity = 0;
    codec.window_pos = 0;
    // A damaged stream may refer to bytes before its start: it reads zeros.
    std::memset(codec.window, 0, sizeof codec.window);
}

int32_t file_pack_put_byte(PackCodec& codec, uint8_t byte)
{
    // A taker of the result nulls output without knowing the capacity.
    if (!codec.output || codec.length >= codec.capacity) {
        int64_t grown_capacity = codec.output ? int64_t(codec.capacity) * 2 : first_growth;
        if (grown_capacity > INT32_MAX)
            grown_capacity = INT32_MAX;
        uint8_t* grown = new uint8_t[size_t(grown_capacity)];
        if (codec.output && codec.length)
            std::memcpy(grown, codec.output, size_t(codec.length));
        delete[] codec.output;
        codec.output = grown;
        codec.capacity = int32_t(grown_capacity);
    }
    codec.output[codec.length++] = byte;
    codec.window[codec.window_pos] = byte;
    codec.window_pos = uint16_t((codec.window_pos + 1) & window_mask);
    return codec.length;
}

void file_pack_dict_update(int32_t* hash_table, uint8_t b0, uint8_t b1, int32_t position)
{
    int32_t* bucket = hash_table + (((b0 & 63) << 6) | (b1 & 63)) * bucket_slots;
    std::memmove(bucket + 1, bucket, (bucket_slots - 1) * sizeof *bucket);
    bucket[0] = position;
}

int64_t file_pack_max_unpacked(int64_t packed_length)
{
    // An LZO1X byte stands for at most 255 output bytes (a zero byte in a
    // run or match length); the small constant covers the shortest streams.
    if (packed_length <= 4)
        return 0;
    return (packed_length - 4) * 256 + 64;
}

int32_t file_unpack_buffer(PackCodec& codec, uint8_t const* input, int32_t input_length)
{
    file_pack_free_output(codec);
    if (!input || input_length <= 0)
        return 0;
    return codec.mode == 1 ? unpack_lzo(codec, input, input_length) : unpack_lzss(codec, input, input_length);
}

int32_t file_pack_buffer(PackCodec& codec, uint8_t const* input, int32_t input_length)
{
    file_pack_free_output(codec);
    if (input_length < 0 || (!input && input_length > 0))
        return 0;
    return codec.mode == 1 ? pack_lzo(codec, input, input_length) : pack_lzss(codec, input, input_length);
}
