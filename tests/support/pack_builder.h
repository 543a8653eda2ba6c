// Resource packs built the way a release tool builds them, independently of
// the reader: each entry's data (a 4-byte length and the LZO-packed bytes, or
// whatever a test hands in), then the directory (per entry a length-prefixed
// name, its offset and size), a 0, the trailer "sbX" and the directory's
// offset.
#pragma once

#include "tests/support/file_bytes.h"

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include <cstdint>
#include <string>
#include <vector>

inline void put_le32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// Mode-1 packed data made with the LZO library directly: the unpacked
// length, then the packed bytes.
inline Bytes lzo_pack(Bytes const& data)
{
    static bool ready = lzo_init() == LZO_E_OK;
    EXPECT_TRUE(ready);
    std::vector<lzo_align_t> work((LZO1X_1_MEM_COMPRESS + sizeof(lzo_align_t) - 1) / sizeof(lzo_align_t));
    Bytes out(4 + data.size() + data.size() / 16 + 64 + 3);
    lzo_uint n = out.size() - 4;
    EXPECT_EQ(lzo1x_1_compress(data.data(), data.size(), out.data() + 4, &n, work.data()), LZO_E_OK);
    out.resize(4 + n);
    for (int i = 0; i < 4; ++i)
        out[size_t(i)] = uint8_t(data.size() >> (8 * i));
    return out;
}

struct PackItem {
    std::string name;
    Bytes packed; // the entry's bytes as stored
};

// Appends a pack to base. With from_end, the directory offset and every data
// offset count back from the end of the result.
inline Bytes append_pack(Bytes base, std::vector<PackItem> const& items, bool from_end = false)
{
    std::vector<int64_t> offsets;
    for (PackItem const& item : items) {
        offsets.push_back(int64_t(base.size()));
        base.insert(base.end(), item.packed.begin(), item.packed.end());
    }
    int64_t dir_at = int64_t(base.size());
    size_t dir_size = 1 + 7;
    for (PackItem const& item : items)
        dir_size += 1 + item.name.size() + 8;
    int64_t total = dir_at + int64_t(dir_size);
    auto rel = [&](int64_t at) { return uint32_t(int32_t(from_end ? at - total : at)); };
    for (size_t i = 0; i < items.size(); ++i) {
        base.push_back(uint8_t(items[i].name.size()));
        base.insert(base.end(), items[i].name.begin(), items[i].name.end());
        put_le32(base, rel(offsets[i]));
        put_le32(base, uint32_t(items[i].packed.size()));
    }
    base.push_back(0);
    base.push_back('s');
    base.push_back('b');
    base.push_back('X');
    put_le32(base, rel(dir_at));
    return base;
}
