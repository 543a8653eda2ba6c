// The check of sample files (see sound_file_check.h). Each format's reader
// below follows SDL_mixer 1.2's sample loader step by step, reading what it
// reads in the same order and keeping the same state, so that it knows what
// the loader will allocate, read, divide by and write before the loader
// runs. Where the loader would read past the data its fields are whatever
// its stack held, and the file is refused; where it fails cleanly the file
// is refused too, as it would not load.
#include "audio/sound_file_check.h"

#include "audio/sound_bytes_internal.h"

#include <SDL_audio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// What a loader hands the mixer: the samples' format and their byte count.
struct Decoded {
    uint16_t format = 0; // AUDIO_U8, AUDIO_S8, AUDIO_S16LSB or AUDIO_S16MSB
    int64_t channels = 0;
    int64_t rate = 0;
    int64_t bytes = 0;
};

// ---- RIFF WAVE, as SDL_LoadWAV_RW reads it --------------------------------

struct Chunk {
    uint8_t id[4];
    uint32_t size;
    int64_t data; // offset of its first byte
};

// The next chunk, which SDL reads whole into a buffer of its size. Chunks
// follow each other without the pad byte of an odd size, as SDL reads them;
// an empty chunk fails SDL's read.
bool read_chunk(SoundBytes const& in, int64_t& at, Chunk& chunk)
{
    uint8_t head[8];
    if (!in.read_at(at, head, sizeof head))
        return false;
    std::memcpy(chunk.id, head, 4);
    chunk.size = snd_le32(head + 4);
    chunk.data = at + 8;
    if (chunk.size == 0 || chunk.size > in.size() - chunk.data)
        return false;
    at = chunk.data + chunk.size;
    return true;
}

bool is(uint8_t const* id, char const* name)
{
    return std::memcmp(id, name, 4) == 0;
}

constexpr uint16_t pcm_code = 1;
constexpr uint16_t ms_adpcm_code = 2;
constexpr uint16_t ima_adpcm_code = 0x11;

// The fixed coefficient pairs that every Microsoft ADPCM file carries; the
// decoder's products are only bounded for these.
constexpr int16_t ms_adpcm_coefficients[7][2] = {
    { 256, 0 }, { 512, -256 }, { 0, 0 }, { 192, 64 }, { 240, 0 }, { 460, -208 }, { 392, -232 },
};

// Both ADPCM decoders size their output as (data / block align) blocks of
// samples-per-block frames, then decode block after block, failing when a
// block would need more bytes than the data has or more room than its share
// of the output. So a block must decode from at most block align bytes (else
// a few bytes declare gigabytes, and a block align of 0 divides by zero)
// into exactly its share (else the last blocks fail, and SDL does not free
// the output on that failure). The decoders handle one or two channels of
// 4-bit codes.
bool adpcm_blocks_fit(uint16_t code, uint8_t const* fmt, uint32_t fmt_size, Decoded& out)
{
    uint32_t const channels = snd_le16(fmt + 2);
    uint32_t const block_align = snd_le16(fmt + 12);
    uint32_t const bits = snd_le16(fmt + 14);
    if (channels < 1 || channels > 2 || bits != 4)
        return false;
    // The extra fields follow the 16-byte format and its 2-byte extra size.
    int64_t const samples_per_block = snd_le16(fmt + 18);
    int64_t needed;
    if (code == ms_adpcm_code) {
        // Samples per block, 7 coefficient pairs: 4 + 28 bytes of extra.
        if (fmt_size < 50 || snd_le16(fmt + 20) != 7)
            return false;
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j < 2; ++j)
                if (static_cast<int16_t>(snd_le16(fmt + 22 + 4 * i + 2 * j)) != ms_adpcm_coefficients[i][j])
                    return false;
        // A 7-byte header per channel holding the first two samples, then
        // two codes per byte.
        int64_t const codes = (samples_per_block - 2) * channels;
        if (samples_per_block < 2 || codes % 2 != 0)
            return false;
        needed = 7 * channels + codes / 2;
    } else {
        // A 4-byte header per channel holding the first sample, then 4 bytes
        // per channel for each 8 samples.
        if (fmt_size < 20 || samples_per_block < 1 || (samples_per_block - 1) % 8 != 0)
            return false;
        needed = 4 * channels + 4 * channels * ((samples_per_block - 1) / 8);
    }
    if (needed > block_align)
        return false;
    out.format = AUDIO_S16LSB;
    out.channels = channels;
    out.rate = snd_le32(fmt + 4);
    out.bytes = samples_per_block * channels * 2; // per block, scaled below
    return true;
}

// The Microsoft decoder fails (leaving its output behind) on a block whose
// predictor index, its first byte per channel, is not one of the 7 pairs.
// It decodes (data / block align) blocks one right after the other, each of
// the bytes a block needs, whatever the block align leaves beyond them.
// The blocks are read a few dozen kilobytes at a time.
bool ms_adpcm_predictors_valid(SoundBytes const& in, Chunk const& data, uint8_t const* fmt)
{
    uint32_t const channels = snd_le16(fmt + 2);
    uint32_t const block_align = snd_le16(fmt + 12);
    int64_t const samples_per_block = snd_le16(fmt + 18);
    int64_t const block = 7 * channels + (samples_per_block - 2) * channels / 2;
    int64_t const blocks = data.size / block_align;
    int64_t const per_read = std::max<int64_t>(1, (int64_t { 1 } << 16) / block);
    std::vector<uint8_t> bytes(static_cast<size_t>(std::min(blocks, per_read) * block));
    for (int64_t first = 0; first < blocks; first += per_read) {
        int64_t const count = std::min(per_read, blocks - first);
        if (!in.read_at(data.data + first * block, bytes.data(), static_cast<size_t>(count * block)))
            return false;
        for (int64_t i = 0; i < count; ++i) {
            uint8_t const* predictor = bytes.data() + i * block;
            if (predictor[0] >= 7 || (channels == 2 && predictor[1] >= 7))
                return false;
        }
    }
    return true;
}

bool wave_sample(SoundBytes const& in, Decoded& out)
{
    uint8_t head[12];
    // "RIFF" + "WAVE" at 4 is read by SDL as a header without its length.
    if (!in.read_at(0, head, sizeof head) || !is(head, "RIFF") || is(head + 4, "WAVE") || !is(head + 8, "WAVE"))
        return false;
    int64_t at = 12;
    Chunk chunk;
    do {
        if (!read_chunk(in, at, chunk))
            return false;
    } while (is(chunk.id, "fact") || is(chunk.id, "LIST"));
    // SDL reads the 16-byte format whatever the chunk's size.
    if (!is(chunk.id, "fmt ") || chunk.size < 16)
        return false;
    uint8_t fmt[50] = {};
    uint32_t const fmt_size = chunk.size;
    if (!in.read_at(chunk.data, fmt, std::min<uint32_t>(fmt_size, sizeof fmt)))
        return false;
    uint16_t const code = static_cast<uint16_t>(snd_le16(fmt));
    uint32_t const block_align = snd_le16(fmt + 12);
    if (code == pcm_code) {
        uint32_t const bits = snd_le16(fmt + 14);
        if (bits != 8 && bits != 16)
            return false;
        out.format = bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        out.channels = snd_le16(fmt + 2);
        out.rate = snd_le32(fmt + 4);
    } else if (code == ms_adpcm_code || code == ima_adpcm_code) {
        if (!adpcm_blocks_fit(code, fmt, fmt_size, out))
            return false;
    } else {
        return false;
    }
    // Every chunk up to the data is read whole.
    do {
        if (!read_chunk(in, at, chunk))
            return false;
    } while (!is(chunk.id, "data"));
    if (code == ms_adpcm_code && !ms_adpcm_predictors_valid(in, chunk, fmt))
        return false;
    if (code == pcm_code)
        out.bytes = chunk.size;
    else
        out.bytes *= chunk.size / block_align;
    // SDL keeps whole frames only.
    int64_t const frame = (out.format & 0xFF) / 8 * out.channels;
    out.bytes &= ~(frame - 1);
    return true;
}

// ---- AIFF and 8SVX, as Mix_LoadAIFF_RW reads them --------------------------

// The loader's conversion of the 80-bit rate: 0 (refused by the loader) for
// values it does not take.
uint32_t sane_rate(uint8_t const* s)
{
    if ((s[0] & 0x80) || s[0] <= 0x3F || s[0] > 0x40 || (s[0] == 0x40 && s[1] > 0x1C))
        return 0;
    uint32_t const mantissa = static_cast<uint32_t>(s[2]) << 23 | s[3] << 15 | s[4] << 7 | s[5] >> 1;
    return mantissa >> (29 - s[1]);
}

bool aiff_sample(SoundBytes const& in, Decoded& out)
{
    uint8_t head[12];
    // The loader takes "FFIA" in place of the length as a header without one.
    if (!in.read_at(0, head, sizeof head) || !is(head, "FORM") || is(head + 4, "FFIA"))
        return false;
    bool const aiff = is(head + 8, "AIFF");
    if (!aiff && !is(head + 8, "8SVX"))
        return false;
    bool ssnd = false, comm = false, vhdr = false, body = false;
    uint32_t channels = 0, frames = 0, bits = 0, rate = 0;
    int64_t start = 0;
    int64_t at = 12;
    // Every chunk's fields are read whatever its size, then the walk goes on
    // at its end (rounded up to an even size) until the two it needs are seen.
    while (aiff ? !(ssnd && comm) : !(vhdr && body)) {
        uint8_t chunk[8 + 18];
        if (!in.read_at(at, chunk, 8))
            return false;
        uint32_t const size = snd_be32(chunk + 4);
        if (size == 0)
            break;
        uint8_t const* field = chunk + 8;
        if (is(chunk, "SSND")) {
            if (!in.read_at(at + 8, chunk + 8, 8))
                return false;
            ssnd = true;
            start = at + 16 + snd_be32(field);
        } else if (is(chunk, "COMM")) {
            if (!in.read_at(at + 8, chunk + 8, 18))
                return false;
            comm = true;
            channels = snd_be16(field);
            frames = snd_be32(field + 2);
            bits = snd_be16(field + 6);
            rate = sane_rate(field + 8);
            if (rate == 0)
                return false;
        } else if (is(chunk, "VHDR")) {
            if (!in.read_at(at + 8, chunk + 8, 14))
                return false;
            vhdr = true;
            rate = snd_be16(field + 12);
            channels = 1;
            bits = 8;
        } else if (is(chunk, "BODY")) {
            body = true;
            frames = size;
            start = at + 8;
        }
        at += 8 + int64_t { size } + (size & 1);
    }
    if (aiff ? !(ssnd && comm) : !(vhdr && body))
        return false;
    if (bits != 8 && bits != 16)
        return false;
    // The samples are read in one piece from start; a read that fails (also
    // of 0 bytes) leaves the loader's buffer and file behind.
    int64_t const bytes = int64_t { channels } * frames * (bits / 8);
    if (bytes == 0 || start > in.size() || bytes > in.size() - start)
        return false;
    out.format = bits == 8 ? AUDIO_S8 : AUDIO_S16MSB;
    out.channels = channels;
    out.rate = rate;
    out.bytes = bytes;
    return true;
}

// ---- Creative Voice, as Mix_LoadVOC_RW reads it ----------------------------

constexpr uint32_t voc_no_rate = 0xFFFFFFFF; // the loader's -1 in a Uint32

// The loader's state. Its word size and channel count start uninitialised:
// 0 and -1 here stand for never set.
struct VocState {
    int64_t pos = 0;
    uint32_t rest = 0; // bytes of the current block still to deliver
    uint32_t rate = voc_no_rate;
    bool silent = false;
    uint32_t size = 0;
    int32_t channels = -1;
    bool has_extended = false;
    bool at_end = false; // a block header was cut: nothing more is read
    uint8_t spec_channels = 0;
    int64_t spec_freq = 0;
};

// voc_get_block's results: 1, 0, and what it must never be given.
enum class VocStep { read, failed, unsafe };

struct VocReader {
    SoundBytes const& in;
    VocState v;

    bool byte(uint8_t& b) { return take(&b, 1); }
    bool take(uint8_t* out, int64_t n)
    {
        if (!in.read_at(v.pos, out, static_cast<size_t>(n)))
            return false;
        v.pos += n;
        return true;
    }
    // The loader skips a block by reading it byte by byte.
    bool skip(int64_t n)
    {
        if (n > in.size() - v.pos)
            return false;
        v.pos += n;
        return true;
    }

    VocStep get_block();
};

VocStep VocReader::get_block()
{
    v.silent = false;
    while (v.rest == 0) {
        uint8_t block, b[4];
        if (v.at_end || !byte(block) || block == 0)
            return VocStep::read;
        if (!take(b, 3)) {
            v.at_end = true;
            return VocStep::read;
        }
        uint32_t const length = b[0] | b[1] << 8 | b[2] << 16;
        switch (block) {
        case 1: { // sound data: rate code, packing, 8-bit samples
            uint8_t code, packing;
            if (!byte(code))
                return VocStep::failed;
            if (!v.has_extended) {
                if (code == 0 || (v.rate != voc_no_rate && code != v.rate))
                    return VocStep::failed;
                v.rate = code;
                // The loader's (Uint16) cast of 1000000.0 / (256 - code).
                v.spec_freq = static_cast<uint16_t>(static_cast<uint32_t>(1000000.0 / (256 - code)));
                v.channels = 1;
            }
            if (!byte(packing) || packing != 0)
                return VocStep::failed;
            v.has_extended = false;
            v.rest = length - 2;
            v.size = 1;
            return VocStep::read;
        }
        case 9: { // sound data: rate, bits, channels, 6 more bytes
            uint8_t bits, channels, trash[6];
            if (!take(b, 4))
                return VocStep::failed;
            uint32_t const rate = snd_le32(b);
            if (rate == 0 || (v.rate != voc_no_rate && rate != v.rate))
                return VocStep::failed;
            v.rate = rate;
            v.spec_freq = static_cast<int32_t>(rate);
            if (!byte(bits) || (bits != 8 && bits != 16))
                return VocStep::failed;
            v.size = bits / 8;
            if (!byte(channels))
                return VocStep::failed;
            v.channels = channels;
            if (!take(trash, 6))
                return VocStep::failed;
            v.rest = length - 12;
            return VocStep::read;
        }
        case 2: // more sound data
            v.rest = length;
            return VocStep::read;
        case 3: { // silence: a period and a rate code
            uint8_t code;
            if (!take(b, 2) || !byte(code) || code == 0)
                return VocStep::failed;
            uint32_t period = snd_le16(b);
            if (v.rate != voc_no_rate && code != v.rate) {
                // The loader's unsigned division: 256 - rate wraps for the
                // rates of the other blocks and is 0 for a rate of 256.
                uint32_t const divisor = 256u - v.rate;
                if (divisor == 0)
                    return VocStep::unsafe;
                period = static_cast<uint16_t>(period * (256 - code) / divisor);
            } else {
                v.rate = code;
            }
            v.rest = period;
            v.silent = true;
            return VocStep::read;
        }
        case 6: // repeat loops are skipped
        case 7:
            if (!skip(length))
                return VocStep::failed;
            break;
        case 8: { // extended: the rate and channels of the next data block
            uint8_t packing, mode;
            v.has_extended = true;
            if (!take(b, 2))
                return VocStep::failed;
            uint32_t const rate = snd_le16(b);
            if (rate == 0 || (v.rate != voc_no_rate && rate != v.rate))
                return VocStep::failed;
            v.rate = rate;
            if (!byte(packing) || packing != 0 || !byte(mode))
                return VocStep::failed;
            if (mode)
                v.spec_channels = 2;
            // The loader divides by the channel count it has so far.
            if (v.spec_channels == 0)
                return VocStep::unsafe;
            v.spec_freq = (256000000 / (65536 - int64_t { v.rate })) / v.spec_channels;
            break; // its length is not used: the next block follows
        }
        case 4: // marker: 2 bytes, then its length skipped as well
            if (!take(b, 2))
                return VocStep::failed;
            [[fallthrough]];
        default: // text and other blocks
            if (!skip(length))
                return VocStep::failed;
            break;
        }
    }
    return VocStep::read;
}

bool voc_sample(SoundBytes const& in, Decoded& out)
{
    uint8_t head[22];
    if (!in.read_at(0, head, sizeof head) || std::memcmp(head, "Creative Voice File\x1a", 20) != 0)
        return false;
    VocReader r { in, {} };
    VocState& v = r.v;
    v.pos = snd_le16(head + 20);
    if (v.pos > in.size())
        return false;
    if (r.get_block() != VocStep::read || v.rate == voc_no_rate || v.size == 0)
        return false;
    // The first block decides the format; later ones only the rate and
    // channels.
    out.format = v.size == 2 ? AUDIO_S16LSB : AUDIO_U8;
    if (v.spec_channels == 0) {
        if (v.channels < 0)
            return false;
        v.spec_channels = static_cast<uint8_t>(v.channels);
    }
    // The buffer is sized by the blocks the main loop has seen; each block
    // is written where the last one ended. A block that the read step fetches
    // itself (after one of 0 bytes) gets no room.
    int64_t length = v.rest;
    int64_t fill = 0;
    for (;;) {
        if (length > snd_sample_max_bytes)
            return false;
        if (v.rest == 0) {
            VocStep const step = r.get_block();
            if (step == VocStep::unsafe)
                return false;
            if (step == VocStep::failed || v.rest == 0)
                break;
        }
        int64_t done;
        if (v.silent) {
            if (fill + v.rest > length)
                return false;
            done = v.rest;
            v.rest = 0;
        } else {
            // Data beyond the end of the file would leave the rest of the
            // buffer as the allocator gave it.
            if (fill + v.rest > length || v.rest > in.size() - v.pos)
                return false;
            v.pos += v.rest;
            done = v.size == 2 ? v.rest >> 1 : v.rest;
            v.rest = 0;
        }
        if (done == 0)
            break;
        if (r.get_block() != VocStep::read)
            return false;
        length += v.rest;
        fill = length - v.rest;
    }
    out.channels = v.spec_channels;
    out.rate = v.spec_freq;
    int64_t const frame = (out.format & 0xFF) / 8 * int64_t { v.spec_channels };
    out.bytes = frame > 0 ? length & ~(frame - 1) : 0;
    return true;
}

// ---- The mixer's conversion ------------------------------------------------

// SDL_BuildAudioCVT's plan for converting the samples to the device: the
// factor by which its buffer exceeds the samples, or 0 when it has no plan
// that arrives at the device's channel count, or one that would not fit its
// table of nine steps.
int64_t conversion_multiplier(Decoded const& in, SndMixerFormat const& to)
{
    int steps = 0;
    int64_t multiplier = 1;
    uint16_t const from = in.format;
    if ((from & 0x1000) != (to.format & 0x1000) && (from & 0xFF) == 16 && (to.format & 0xFF) == 16)
        ++steps;
    if ((from & 0x8000) != (to.format & 0x8000))
        ++steps;
    if ((from & 0xFF) != (to.format & 0xFF)) {
        switch (to.format & 0x10FF) {
        case AUDIO_U8:
            ++steps;
            break;
        case AUDIO_U16LSB:
        case AUDIO_U16MSB:
            ++steps;
            multiplier *= 2;
            break;
        }
    }
    int64_t channels = in.channels;
    int64_t const wanted = to.channels;
    if (channels != wanted) {
        if (channels == 1 && wanted > 1) {
            ++steps, multiplier *= 2, channels = 2;
        }
        if (channels == 2 && wanted == 6) {
            ++steps, multiplier *= 3, channels = 6;
        }
        if (channels == 2 && wanted == 4) {
            ++steps, multiplier *= 2, channels = 4;
        }
        while (channels * 2 <= wanted) {
            ++steps, multiplier *= 2, channels *= 2;
        }
        if (channels == 6 && wanted <= 2) {
            ++steps, channels = 2;
        }
        if (channels == 6 && wanted == 4) {
            ++steps, channels = 4;
        }
        while (channels % 2 == 0 && channels / 2 >= wanted) {
            ++steps, channels /= 2;
        }
        if (channels != wanted)
            return 0; // SDL would go on and play the samples as wrongly shaped
    }
    if (in.rate / 100 != to.rate / 100) {
        if (channels != 1 && channels != 2 && channels != 4 && channels != 6)
            return 0; // SDL refuses this one itself
        bool const up = in.rate < to.rate;
        int64_t low = up ? in.rate : to.rate;
        int64_t const high = up ? to.rate : in.rate;
        while (low * 2 / 100 <= high / 100) {
            if (++steps > 9)
                return 0;
            if (up)
                multiplier *= 2;
            low *= 2;
        }
    }
    return steps <= 9 ? multiplier : 0;
}

// The mixer copies the whole sample into a buffer of the converter's size
// for the part of it that is a whole number of frames.
bool converts(Decoded const& in, SndMixerFormat const& mixer)
{
    if (!snd_channels_and_rate_in_range(double(in.channels), double(in.rate)) || in.bytes > snd_sample_max_bytes)
        return false;
    bool const same = in.format == mixer.format && in.channels == mixer.channels && in.rate == mixer.rate;
    if (same)
        return true;
    int64_t const multiplier = conversion_multiplier(in, mixer);
    if (multiplier == 0)
        return false;
    int64_t const frame = (in.format & 0xFF) / 8 * in.channels;
    int64_t const whole = in.bytes & ~(frame - 1);
    return whole * multiplier >= in.bytes && whole * multiplier <= snd_sample_max_bytes;
}

bool sample_safe(SoundBytes const& in, SndMixerFormat const& mixer)
{
    uint8_t magic[4];
    if (!in.read_at(0, magic, sizeof magic))
        return false;
    Decoded decoded;
    bool read;
    if (is(magic, "RIFF"))
        read = wave_sample(in, decoded);
    else if (is(magic, "FORM"))
        read = aiff_sample(in, decoded);
    else if (is(magic, "Crea"))
        read = voc_sample(in, decoded);
    else
        read = false;
    return read && converts(decoded, mixer);
}

} // namespace

bool snd_sample_bytes_safe(uint8_t const* data, size_t size, SndMixerFormat const& mixer)
{
    return data && sample_safe(SoundBytes(data, size), mixer);
}

bool snd_sample_file_safe(char const* path, SndMixerFormat const& mixer)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(path ? std::fopen(path, "rb") : nullptr, std::fclose);
    return file && sample_safe(SoundBytes(file.get()), mixer);
}
