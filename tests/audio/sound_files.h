// Sound files made byte by byte for the tests: RIFF WAVE (PCM, IMA and
// Microsoft ADPCM), AIFF and 8SVX, Creative Voice, from the formats'
// published layouts rather than from the checks they test.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace sound_files {

using Bytes = std::vector<uint8_t>;

inline void le(Bytes& b, uint64_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void be(Bytes& b, uint64_t v, int n)
{
    for (int i = n - 1; i >= 0; --i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void text(Bytes& b, char const* s)
{
    while (*s)
        b.push_back(static_cast<uint8_t>(*s++));
}

inline Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (Bytes const& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Bytes that vary, so that decoders have something to decode.
inline Bytes noise(size_t n, unsigned seed = 1)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>((i * 37 + seed * 101) ^ (i >> 3));
    return b;
}

// ---- RIFF WAVE ----------------------------------------------------------------

inline Bytes chunk(char const* id, Bytes const& data)
{
    Bytes b;
    text(b, id);
    le(b, data.size(), 4);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

inline Bytes riff(std::initializer_list<Bytes> chunks)
{
    Bytes body;
    text(body, "WAVE");
    for (Bytes const& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes b;
    text(b, "RIFF");
    le(b, body.size(), 4);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// The format chunk; ADPCM formats add the size of their extra fields and
// the fields themselves.
inline Bytes fmt(uint16_t code, uint16_t channels, uint32_t rate, uint16_t block_align, uint16_t bits,
                 Bytes const& extra = {})
{
    Bytes d;
    le(d, code, 2);
    le(d, channels, 2);
    le(d, rate, 4);
    le(d, uint64_t { rate } * block_align, 4);
    le(d, block_align, 2);
    le(d, bits, 2);
    if (code != 1) {
        le(d, extra.size(), 2);
        d.insert(d.end(), extra.begin(), extra.end());
    }
    return chunk("fmt ", d);
}

inline Bytes pcm_wave(uint16_t channels, uint32_t rate, uint16_t bits, size_t frames)
{
    uint16_t const frame = static_cast<uint16_t>(channels * bits / 8);
    return riff({ fmt(1, channels, rate, frame, bits), chunk("data", noise(frames * frame)) });
}

// IMA ADPCM: per block and channel a 4-byte header (first sample, step
// index, 0), then 4 bytes per channel for each 8 samples.
inline uint16_t ima_samples_per_block(uint16_t channels, uint16_t block_align)
{
    return static_cast<uint16_t>((block_align - 4 * channels) * 8 / (4 * channels) + 1);
}

inline Bytes ima_wave(uint16_t channels, uint16_t block_align, int blocks, uint16_t samples_per_block)
{
    Bytes extra;
    le(extra, samples_per_block, 2);
    Bytes data;
    for (int k = 0; k < blocks; ++k) {
        for (int c = 0; c < channels; ++c) {
            le(data, 100 * c + k, 2);
            data.push_back(10);
            data.push_back(0);
        }
        Bytes const codes = noise(block_align - 4u * channels, unsigned(k));
        data.insert(data.end(), codes.begin(), codes.end());
    }
    return riff({ fmt(0x11, channels, 22050, block_align, 4, extra), chunk("data", data) });
}

// Microsoft ADPCM: the seven fixed coefficient pairs; per block and channel
// a predictor index, a delta and two samples (7 bytes), then two codes a byte.
inline std::vector<int16_t> ms_coefficients()
{
    return { 256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232 };
}

inline uint16_t ms_samples_per_block(uint16_t channels, uint16_t block_align)
{
    return static_cast<uint16_t>((block_align - 7 * channels) * 2 / channels + 2);
}

inline Bytes ms_wave(uint16_t channels, uint16_t block_align, int blocks, uint16_t samples_per_block,
                     std::vector<int16_t> const& coefficients = ms_coefficients(), uint8_t predictor = 0)
{
    Bytes extra;
    le(extra, samples_per_block, 2);
    le(extra, coefficients.size() / 2, 2);
    for (int16_t c : coefficients)
        le(extra, static_cast<uint16_t>(c), 2);
    Bytes data;
    for (int k = 0; k < blocks; ++k) {
        for (int c = 0; c < channels; ++c)
            data.push_back(k == blocks - 1 ? predictor : uint8_t(k % 7));
        for (int i = 0; i < 3 * channels; ++i)
            le(data, 16 + i, 2);
        Bytes const codes = noise(block_align - 7u * channels, unsigned(k));
        data.insert(data.end(), codes.begin(), codes.end());
    }
    return riff({ fmt(2, channels, 22050, block_align, 4, extra), chunk("data", data) });
}

// ---- AIFF and 8SVX --------------------------------------------------------------

// An 80-bit IEEE extended number.
inline Bytes extended(double value)
{
    if (value <= 0)
        return Bytes(10, 0);
    Bytes b;
    int const e = static_cast<int>(std::floor(std::log2(value)));
    be(b, static_cast<uint64_t>(e + 16383), 2);
    be(b, static_cast<uint64_t>(std::ldexp(value, 63 - e)), 8);
    return b;
}

inline Bytes iff_chunk(char const* id, Bytes const& data)
{
    Bytes b;
    text(b, id);
    be(b, data.size(), 4);
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() & 1)
        b.push_back(0);
    return b;
}

inline Bytes form(char const* kind, std::initializer_list<Bytes> chunks)
{
    Bytes body;
    text(body, kind);
    for (Bytes const& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes b;
    text(b, "FORM");
    be(b, body.size(), 4);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

inline Bytes comm(uint16_t channels, uint32_t frames, uint16_t bits, double rate)
{
    Bytes d;
    be(d, channels, 2);
    be(d, frames, 4);
    be(d, bits, 2);
    Bytes const r = extended(rate);
    d.insert(d.end(), r.begin(), r.end());
    return iff_chunk("COMM", d);
}

inline Bytes ssnd(Bytes const& samples, uint32_t offset = 0)
{
    Bytes d;
    be(d, offset, 4);
    be(d, 0, 4);
    d.insert(d.end(), samples.begin(), samples.end());
    return iff_chunk("SSND", d);
}

inline Bytes aiff(uint16_t channels, uint32_t frames, uint16_t bits, double rate)
{
    return form("AIFF", { comm(channels, frames, bits, rate), ssnd(noise(size_t { frames } * channels * bits / 8)) });
}

inline Bytes svx(uint16_t rate, size_t samples)
{
    Bytes vhdr;
    be(vhdr, samples, 4);
    be(vhdr, 0, 8);
    be(vhdr, rate, 2);
    vhdr.push_back(1);
    vhdr.push_back(0);
    be(vhdr, 0x10000, 4);
    return form("8SVX", { iff_chunk("VHDR", vhdr), iff_chunk("BODY", noise(samples)) });
}

// ---- Creative Voice -------------------------------------------------------------

inline Bytes voc_block(uint8_t type, Bytes const& data)
{
    Bytes b { type };
    le(b, data.size(), 3);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Type 1: a rate code (256 - 1000000 / rate), packing 0, 8-bit samples.
inline Bytes voc_data(uint8_t rate_code, Bytes const& samples)
{
    Bytes d { rate_code, 0 };
    d.insert(d.end(), samples.begin(), samples.end());
    return voc_block(1, d);
}

// Type 9: rate, bits, channels, 6 more bytes, samples.
inline Bytes voc_data16(uint32_t rate, uint8_t bits, uint8_t channels, Bytes const& samples)
{
    Bytes d;
    le(d, rate, 4);
    d.push_back(bits);
    d.push_back(channels);
    le(d, bits == 16 ? 4 : 0, 2);
    le(d, 0, 4);
    d.insert(d.end(), samples.begin(), samples.end());
    return voc_block(9, d);
}

// Type 8: a 16-bit time constant, packing 0, mode (0 mono, 1 stereo); the
// next data block's own rate code is then not used.
inline Bytes voc_extended(uint16_t constant, uint8_t mode)
{
    Bytes d;
    le(d, constant, 2);
    d.push_back(0);
    d.push_back(mode);
    return voc_block(8, d);
}

// Type 3: a length in samples and a rate code.
inline Bytes voc_silence(uint16_t period, uint8_t rate_code)
{
    Bytes d;
    le(d, period, 2);
    d.push_back(rate_code);
    return voc_block(3, d);
}

inline Bytes voc(std::initializer_list<Bytes> blocks, uint16_t first_block = 26)
{
    Bytes b;
    text(b, "Creative Voice File\x1a");
    le(b, first_block, 2);
    le(b, 0x010A, 2);
    le(b, 0x1129, 2);
    for (Bytes const& block : blocks)
        b.insert(b.end(), block.begin(), block.end());
    return b;
}

// ---- The files found to kill the program ------------------------------------------

// IMA ADPCM with a block align of 0: SDL's WAV loader divides by it.
inline Bytes ima_block_align_zero()
{
    Bytes extra;
    le(extra, 505, 2);
    return riff({ fmt(0x11, 1, 22050, 0, 4, extra), chunk("data", Bytes(16, 0)) });
}

// Microsoft ADPCM with a block align of 0: the same.
inline Bytes ms_block_align_zero()
{
    Bytes b = ms_wave(1, 256, 1, ms_samples_per_block(1, 256));
    b[20 + 12] = b[20 + 13] = 0;
    return b;
}

// An extended block that sets no channel count: SDL_mixer's VOC loader
// divides the rate by the channel count it has, 0.
inline Bytes voc_empty_extended()
{
    return voc({ voc_extended(1000, 0), voc_data(0, Bytes(8, 0x80)), Bytes { 0 } });
}

// ---- Tables of samples ---------------------------------------------------------

struct NamedSample {
    char const* name;
    Bytes bytes;
};

// Samples that SDL_mixer loads and converts to the device's format.
inline std::vector<NamedSample> well_formed_samples()
{
    Bytes list_info;
    text(list_info, "INFOISFT");
    le(list_info, 5, 4);
    text(list_info, "test");
    list_info.push_back(0);
    Bytes fact;
    le(fact, 300, 4);
    Bytes tone(600, 0x80);
    return {
        { "PCM 8-bit mono 11025 Hz", pcm_wave(1, 11025, 8, 300) },
        { "PCM 16-bit stereo 22050 Hz", pcm_wave(2, 22050, 16, 300) },
        { "PCM 16-bit mono 44100 Hz", pcm_wave(1, 44100, 16, 300) },
        { "PCM 16-bit 4 channels 48000 Hz", pcm_wave(4, 48000, 16, 300) },
        { "PCM 8-bit 6 channels 22050 Hz", pcm_wave(6, 22050, 8, 300) },
        { "PCM 16-bit 8 channels 8000 Hz", pcm_wave(8, 8000, 16, 300) },
        { "PCM after a fact and a LIST chunk",
          riff({ chunk("fact", fact), chunk("LIST", list_info), fmt(1, 1, 22050, 2, 16), chunk("data", noise(600)) }) },
        { "IMA ADPCM mono", ima_wave(1, 256, 3, ima_samples_per_block(1, 256)) },
        { "IMA ADPCM stereo", ima_wave(2, 512, 2, ima_samples_per_block(2, 512)) },
        { "Microsoft ADPCM mono", ms_wave(1, 256, 3, ms_samples_per_block(1, 256)) },
        { "Microsoft ADPCM stereo", ms_wave(2, 512, 2, ms_samples_per_block(2, 512)) },
        { "AIFF 16-bit stereo", aiff(2, 300, 16, 22050) },
        { "AIFF 8-bit mono 8000 Hz", aiff(1, 300, 8, 8000) },
        { "8SVX 8363 Hz", svx(8363, 300) },
        { "VOC sound data", voc({ voc_data(166, tone), Bytes { 0 } }) },
        { "VOC 16-bit stereo sound data", voc({ voc_data16(22050, 16, 2, noise(1200)), Bytes { 0 } }) },
        { "VOC extended stereo",
          voc({ voc_extended(65536 - 256000000 / (2 * 22050), 1), voc_data(0, tone), Bytes { 0 } }) },
        { "VOC with text, silence, more data and a loop",
          voc({ voc_block(5, { 'h', 'i', 0 }), voc_data(166, tone), voc_silence(500, 166), voc_block(2, tone),
                voc_block(6, { 2, 0 }), voc_data(166, tone), voc_block(7, {}) }) },
    };
}

// The files found to end the program, and others that SDL's loaders would
// divide by zero on, run past their buffers with, or leak.
inline std::vector<NamedSample> hostile_samples()
{
    return {
        { "IMA ADPCM with block align 0", ima_block_align_zero() },
        { "Microsoft ADPCM with block align 0", ms_block_align_zero() },
        { "VOC extended block without channels", voc_empty_extended() },
        { "IMA ADPCM promising more samples than its blocks hold", ima_wave(2, 16, 4, 65535) },
        { "Microsoft ADPCM with a bad predictor",
          ms_wave(1, 256, 3, ms_samples_per_block(1, 256), ms_coefficients(), 7) },
        { "VOC data after its end", voc({ voc_data(166, Bytes(4, 0x80)), Bytes { 0 }, voc_data(166, noise(4000)) }) },
        { "VOC silence at a rate of 256", voc({ voc_data16(256, 8, 1, Bytes(8, 0x80)), voc_silence(100, 1) }) },
        { "VOC silence before any data", voc({ voc_silence(100, 166), voc_data(166, Bytes(8, 0x80)) }) },
        { "VOC data block of 1 byte", voc({ voc_block(1, { 166 }), Bytes { 0 }, voc_data(166, noise(64)) }) },
        { "AIFF of 2^31 frames", form("AIFF", { comm(2, 0x7FFFFFFF, 16, 22050), ssnd(Bytes(8, 0)) }) },
    };
}

} // namespace sound_files
