// The format check of music files (see sound_file_check.h).
//
// The bounds: towards 22050 Hz the converter adds one step per doubling of
// the rate (a remainder is left as it is); from 1000 or 384000 Hz that is
// four. The sample format takes up to two more and the channels, up to 8,
// two more: eight, within the table's nine beside its terminator.
#include "audio/sound_file_check.h"

#include "audio/sound_bytes_internal.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Enough for every header and chunk list worth reading; longer lists are
// left to the loader.
constexpr int max_chunks = 256;

// RIFF WAVE, walked as SDL_mixer's music streamer walks it: chunks back to
// back (no pad byte after an odd size), "fact" and "LIST" chunks read whole
// and passed over. The next chunk must be "fmt ", whose channels and rate
// count; the streamer frees any other chunk there twice.
bool wave_safe(SoundBytes const& file)
{
    int64_t at = 12;
    for (int i = 0; i < max_chunks; ++i) {
        uint8_t chunk[16];
        if (!file.read_at(at, chunk, 8))
            return true;
        uint32_t size = snd_le32(chunk + 4);
        if (std::memcmp(chunk, "fact", 4) == 0 || std::memcmp(chunk, "LIST", 4) == 0) {
            at += 8 + int64_t { size };
            continue;
        }
        if (size == 0 || size > file.size() - (at + 8))
            return true; // not read whole: the streamer fails on it cleanly
        if (std::memcmp(chunk, "fmt ", 4) != 0)
            return false;
        if (!file.read_at(at + 8, chunk, 8))
            return true;
        return snd_channels_and_rate_in_range(snd_le16(chunk + 2), snd_le32(chunk + 4));
    }
    return true;
}

// An 80-bit IEEE extended number (the AIFF rate).
double extended(uint8_t const* p)
{
    int exponent = static_cast<int>(snd_be16(p) & 0x7FFF) - 16383;
    double mantissa = static_cast<double>(snd_be32(p + 2)) * 4294967296.0 + snd_be32(p + 6);
    double value = std::ldexp(mantissa, exponent - 63);
    return (p[0] & 0x80) ? -value : value;
}

// FORM AIFF / AIFC: the "COMM" chunk's channels and rate.
bool aiff_safe(SoundBytes const& file)
{
    int64_t at = 12;
    for (int i = 0; i < max_chunks; ++i) {
        uint8_t chunk[26];
        if (!file.read_at(at, chunk, 8))
            return true;
        uint32_t size = snd_be32(chunk + 4);
        if (std::memcmp(chunk, "COMM", 4) == 0) {
            if (!file.read_at(at + 8, chunk, 18))
                return true;
            return snd_channels_and_rate_in_range(snd_be16(chunk), extended(chunk + 8));
        }
        at += 8 + int64_t { size } + (size & 1);
    }
    return true;
}

// Creative Voice: the blocks that carry their own rate and channels. The
// plain sound-data block's rate, 1000000 / (256 - constant), is always fine.
bool voc_safe(SoundBytes const& file)
{
    uint8_t header[26];
    if (!file.read_at(0, header, sizeof header))
        return true;
    int64_t at = snd_le16(header + 20);
    for (int i = 0; i < max_chunks; ++i) {
        uint8_t block[16];
        if (!file.read_at(at, block, 4) || block[0] == 0)
            return true;
        uint32_t size = block[1] | block[2] << 8 | block[3] << 16;
        if (block[0] == 8 && file.read_at(at + 4, block, 4)) {
            uint32_t channels = block[3] + 1u;
            double rate = 256000000.0 / (65536.0 - snd_le16(block)) / channels;
            if (!snd_channels_and_rate_in_range(channels, rate))
                return false;
        } else if (block[0] == 9 && file.read_at(at + 4, block, 6)) {
            if (!snd_channels_and_rate_in_range(block[5], snd_le32(block)))
                return false;
        }
        at += 4 + int64_t { size };
    }
    return true;
}

// Ogg Vorbis: the identification header at the start of the first page.
bool ogg_safe(SoundBytes const& file)
{
    uint8_t page[27];
    if (!file.read_at(0, page, sizeof page))
        return true;
    int64_t packet = 27 + page[26];
    uint8_t id[16];
    if (!file.read_at(packet, id, sizeof id) || std::memcmp(id, "\x01vorbis", 7) != 0)
        return true;
    return snd_channels_and_rate_in_range(id[11], snd_le32(id + 12));
}

} // namespace

bool snd_file_formats_safe(char const* path)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return true;
    std::unique_ptr<FILE, int (*)(FILE*)> closer(f, std::fclose);
    SoundBytes file(f);
    uint8_t magic[20];
    if (!file.read_at(0, magic, sizeof magic))
        return true;
    if (std::memcmp(magic, "RIFF", 4) == 0 && std::memcmp(magic + 8, "WAVE", 4) == 0)
        return wave_safe(file);
    if (std::memcmp(magic, "FORM", 4) == 0
        && (std::memcmp(magic + 8, "AIFF", 4) == 0 || std::memcmp(magic + 8, "AIFC", 4) == 0))
        return aiff_safe(file);
    if (std::memcmp(magic, "Creative Voice File", 19) == 0)
        return voc_safe(file);
    if (std::memcmp(magic, "OggS", 4) == 0)
        return ogg_safe(file);
    return true;
}
