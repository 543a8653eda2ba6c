// What the header checks of sound files share: random access to the bytes of
// a file read through stdio or of a block in memory (a read that does not lie
// wholly inside the data fails), little- and big-endian fields, and the
// channel counts and rates SDL can convert.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

inline uint32_t snd_le16(uint8_t const* p)
{
    return p[0] | p[1] << 8;
}
inline uint32_t snd_le32(uint8_t const* p)
{
    return snd_le16(p) | static_cast<uint32_t>(snd_le16(p + 2)) << 16;
}
inline uint32_t snd_be16(uint8_t const* p)
{
    return p[0] << 8 | p[1];
}
inline uint32_t snd_be32(uint8_t const* p)
{
    return snd_be16(p) << 16 | snd_be16(p + 2);
}

// The channel counts and rates SDL's converter turns into the device's
// format within its table of nine steps (see sound_file_check.cpp).
inline bool snd_channels_and_rate_in_range(double channels, double rate)
{
    return channels >= 1 && channels <= 8 && rate >= 1000 && rate <= 384000;
}

class SoundBytes {
public:
    // Over a block in memory, which must outlive the reader.
    SoundBytes(uint8_t const* data, size_t size)
        : m_data(data)
        , m_size(static_cast<int64_t>(size))
    {
    }
    // Over an open file; its size is measured once here, so a file that is
    // not seekable reads as empty.
    explicit SoundBytes(FILE* file)
        : m_file(file)
    {
        if (file && std::fseek(file, 0, SEEK_END) == 0) {
            long end = std::ftell(file);
            m_size = end > 0 ? end : 0;
        }
    }

    int64_t size() const { return m_size; }

    // 64-bit offsets: chunk sizes are 32-bit and add up past a 32-bit long.
    bool read_at(int64_t offset, void* out, size_t n) const
    {
        if (offset < 0 || offset > m_size || static_cast<int64_t>(n) > m_size - offset)
            return false;
        if (m_data) {
            std::memcpy(out, m_data + offset, n);
            return true;
        }
        return m_file && offset <= LONG_MAX && std::fseek(m_file, static_cast<long>(offset), SEEK_SET) == 0
            && std::fread(out, 1, n, m_file) == n;
    }

private:
    uint8_t const* m_data = nullptr;
    FILE* m_file = nullptr;
    int64_t m_size = 0;
};
