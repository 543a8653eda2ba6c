// The header checks: of music files, which keeps SDL's converter away from
// channel counts and rates it cannot take, and of samples, which passes only
// what SDL_mixer's sample loaders read and convert safely.
#include "audio/sound_file_check.h"

#include "sound_files.h"

#include <SDL_audio.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace sound_files;

// With `first` a chunk before the format chunk: "LIST" and "fact" chunks are
// passed over, any other stops the music streamer.
Bytes music_wave(uint32_t channels, uint32_t rate, char const* first = nullptr)
{
    Bytes b;
    text(b, "RIFF");
    le(b, 100, 4);
    text(b, "WAVE");
    if (first) {
        text(b, first);
        le(b, 3, 4);
        b.insert(b.end(), { 0, 0, 0 });
    }
    text(b, "fmt ");
    le(b, 16, 4);
    le(b, 1, 2);
    le(b, channels, 2);
    le(b, rate, 4);
    le(b, rate * 2, 4);
    le(b, 2, 2);
    le(b, 16, 2);
    text(b, "data");
    le(b, 4, 4);
    le(b, 0, 4);
    return b;
}

Bytes music_aiff(uint32_t channels, double rate)
{
    Bytes b;
    text(b, "FORM");
    be(b, 100, 4);
    text(b, "AIFF");
    text(b, "COMM");
    be(b, 18, 4);
    be(b, channels, 2);
    be(b, 1, 4);
    be(b, 16, 2);
    Bytes const r = extended(rate);
    b.insert(b.end(), r.begin(), r.end());
    return b;
}

Bytes music_voc(int type, uint32_t a, uint32_t channels_or_mode)
{
    Bytes b;
    text(b, "Creative Voice File");
    b.push_back(0x1A);
    le(b, 26, 2);     // first block
    le(b, 0x010A, 2); // version
    le(b, 0x1129, 2);
    b.push_back(static_cast<uint8_t>(type));
    if (type == 9) {
        le(b, 12, 3);
        le(b, a, 4); // rate
        b.push_back(16);
        b.push_back(static_cast<uint8_t>(channels_or_mode));
        b.insert(b.end(), 6, 0);
    } else { // 8: time constant, pack, mode
        le(b, 4, 3);
        le(b, a, 2);
        b.push_back(0);
        b.push_back(static_cast<uint8_t>(channels_or_mode));
    }
    b.push_back(0);
    return b;
}

Bytes music_ogg(uint32_t channels, uint32_t rate)
{
    Bytes b;
    text(b, "OggS");
    b.insert(b.end(), 22, 0);
    b.push_back(1);  // one segment
    b.push_back(30); // of 30 bytes
    b.push_back(1);
    text(b, "vorbis");
    le(b, 0, 4);
    b.push_back(static_cast<uint8_t>(channels));
    le(b, rate, 4);
    b.insert(b.end(), 12, 0);
    return b;
}

// A check run on the bytes as a file.
template<typename Check>
bool on_file(Bytes const& data, Check check)
{
    char path[] = "/tmp/sorvel-check-XXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    close(fd);
    bool safe = check(path);
    unlink(path);
    return safe;
}

bool check(Bytes const& data)
{
    return on_file(data, snd_file_formats_safe);
}

// The two devices: the Wiz's and the F100/F200's.
SndMixerFormat const wiz_mixer { 22050, AUDIO_S16LSB, 2 };
SndMixerFormat const f100_mixer { 22050, AUDIO_U8, 2 };

// The sample check on a file, which must agree with the same on the bytes
// in memory.
bool sample_safe(Bytes const& data, SndMixerFormat const& mixer = wiz_mixer)
{
    bool const on_disk = on_file(data, [&](char const* path) { return snd_sample_file_safe(path, mixer); });
    EXPECT_EQ(snd_sample_bytes_safe(data.data(), data.size(), mixer), on_disk);
    return on_disk;
}

// Sets a little-endian field of a built file.
Bytes patched(Bytes b, size_t at, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b[at + size_t(i)] = static_cast<uint8_t>(value >> (8 * i));
    return b;
}

} // namespace

TEST(SoundFileCheck, ChannelsAndRates)
{
    struct Case {
        uint32_t channels;
        uint32_t rate;
        bool safe;
    } const cases[] = {
        { 1, 22050, true },       { 2, 44100, true },  { 8, 48000, true },   { 2, 1000, true },
        { 2, 384000, true },      { 0, 22050, false }, { 9, 22050, false },  { 255, 22050, false },
        { 2, 0, false },          { 2, 999, false },   { 2, 384001, false }, { 2, 0x7FFFFFFF, false },
        { 2, 0xFFFFFFFF, false },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.rate);
        EXPECT_EQ(check(music_wave(c.channels, c.rate)), c.safe);
        EXPECT_EQ(check(music_wave(c.channels, c.rate, "LIST")), c.safe);
        // SDL_mixer frees any other first chunk twice.
        EXPECT_FALSE(check(music_wave(c.channels, c.rate, "JUNK")));
        EXPECT_EQ(check(music_aiff(c.channels, c.rate)), c.safe);
        if (c.channels <= 255) {
            EXPECT_EQ(check(music_voc(9, c.rate, c.channels)), c.safe);
        }
        EXPECT_EQ(check(music_ogg(c.channels, c.rate)), c.safe);
    }
    // VOC's extended block: rate 256000000 / (65536 - constant) / channels.
    EXPECT_TRUE(check(music_voc(8, 65536 - 256000000 / 22050, 0)));
    EXPECT_FALSE(check(music_voc(8, 65535, 0)));                     // 256 MHz
    EXPECT_TRUE(check(music_voc(8, 0, 1)));                          // 3906 Hz over two channels: 1953
    EXPECT_FALSE(check(music_voc(8, 0, 3)));                         // over four: 976
    EXPECT_FALSE(check(music_voc(8, 65536 - 256000000 / 22050, 9))); // ten channels
}

TEST(SoundFileCheck, OtherFilesAreLeftToTheLoader)
{
    EXPECT_TRUE(snd_file_formats_safe("/nonexistent/file.wav"));
    EXPECT_TRUE(check(Bytes { 'R', 'I', 'F', 'F' }));
    Bytes cut = music_wave(0, 0);
    cut.resize(20); // the fmt chunk is not there to read
    EXPECT_TRUE(check(cut));
    Bytes mp3(64, 0xFF);
    EXPECT_TRUE(check(mp3));
    // A chunk list whose sizes run past the end: no fmt chunk, nothing to judge.
    Bytes runaway = music_wave(2, 22050);
    runaway[16] = runaway[17] = runaway[18] = runaway[19] = 0xFF;
    runaway[12] = 'X';
    EXPECT_TRUE(check(runaway));
}

TEST(SampleFileCheck, WellFormedSamplesPass)
{
    for (NamedSample const& s : well_formed_samples()) {
        EXPECT_TRUE(sample_safe(s.bytes)) << s.name;
        EXPECT_TRUE(sample_safe(s.bytes, f100_mixer)) << s.name;
    }
}

TEST(SampleFileCheck, HeadersTheLoadersTripOverAreRefused)
{
    std::vector<NamedSample> cases = hostile_samples();
    // Offsets in a WAV of ours: the format chunk's fields from 20, its
    // extra fields from 38; the data chunk right after the format chunk.
    Bytes const pcm = pcm_wave(2, 22050, 16, 100);
    Bytes const ima = ima_wave(1, 256, 2, ima_samples_per_block(1, 256));
    Bytes const ms = ms_wave(1, 256, 2, ms_samples_per_block(1, 256));
    std::vector<int16_t> odd_coefficients = ms_coefficients();
    odd_coefficients[5] = -255;
    std::vector<int16_t> six_pairs = ms_coefficients();
    six_pairs.resize(12);
    Bytes const short_aiff = aiff(1, 32, 16, 22050);
    Bytes list_with_pad;
    text(list_with_pad, "LIST");
    le(list_with_pad, 3, 4);
    list_with_pad.insert(list_with_pad.end(), { 'a', 'b', 'c', 0 });
    Bytes const tone(64, 0x80);
    Bytes silence_bomb = voc({ voc_data(166, tone) });
    for (int i = 0; i < 1100; ++i) { // 1100 x 65535 bytes of silence: 72 MB
        Bytes const block = voc_silence(65535, 166);
        silence_bomb.insert(silence_bomb.end(), block.begin(), block.end());
    }
    Bytes const big_data = voc({ voc_data(166, Bytes(4000, 0x80)) });
    std::vector<NamedSample> const more = {
        // RIFF WAVE
        { "PCM of 12 bits", patched(pcm, 34, 12, 2) },
        { "PCM of 3 channels", pcm_wave(3, 22050, 16, 100) },
        { "PCM of 0 channels", patched(pcm, 22, 0, 2) },
        { "PCM at 999 Hz", patched(pcm, 24, 999, 4) },
        { "PCM at 2^31 Hz", patched(pcm, 24, 0x80000000u, 4) },
        { "an unknown encoding", patched(pcm, 20, 0x55, 2) },
        { "data beyond the end of the file", patched(pcm, 40, 401, 4) },
        { "a format chunk beyond the end of the file", patched(pcm, 16, 0x10000, 4) },
        { "a format chunk of 14 bytes",
          riff({ chunk("fmt ", Bytes(pcm.begin() + 20, pcm.begin() + 34)), chunk("data", tone) }) },
        { "an empty data chunk", riff({ fmt(1, 1, 22050, 2, 16), chunk("data", {}) }) },
        { "no data chunk", riff({ fmt(1, 1, 22050, 2, 16), chunk("note", tone) }) },
        { "a LIST chunk with its pad byte",
          join({ Bytes(pcm.begin(), pcm.begin() + 12), list_with_pad, Bytes(pcm.begin() + 12, pcm.end()) }) },
        { "a chunk before the format that SDL does not skip",
          riff({ chunk("JUNK", tone), fmt(1, 1, 22050, 2, 16), chunk("data", tone) }) },
        { "WAVE where SDL reads the length", patched(pcm, 4, 0x45564157, 4) },
        { "IMA ADPCM of 3 channels", ima_wave(3, 256, 1, ima_samples_per_block(3, 256)) },
        { "IMA ADPCM of 8 bits", patched(ima, 34, 8, 2) },
        { "IMA ADPCM without samples per block", riff({ fmt(0x11, 1, 22050, 256, 4), chunk("data", Bytes(256, 0)) }) },
        { "IMA ADPCM of 9 samples too many per block", patched(ima, 38, ima_samples_per_block(1, 256) + 8, 2) },
        { "IMA ADPCM with samples per block not 1 + 8n", patched(ima, 38, 500, 2) },
        { "Microsoft ADPCM of an odd number of samples per mono block", patched(ms, 38, 499, 2) },
        { "Microsoft ADPCM of more samples than a block holds", patched(ms, 38, 1000, 2) },
        { "Microsoft ADPCM with other coefficients",
          ms_wave(1, 256, 2, ms_samples_per_block(1, 256), odd_coefficients) },
        { "Microsoft ADPCM with 6 coefficient pairs", ms_wave(1, 256, 2, ms_samples_per_block(1, 256), six_pairs) },
        // The data starts at 78: 12 + a format chunk of 8 + 50 + 8.
        { "Microsoft ADPCM stereo with a bad right predictor in block 600",
          patched(ms_wave(2, 512, 600, ms_samples_per_block(2, 512)), 78 + 599 * 512 + 1, 7, 1) },
        // AIFF and 8SVX
        { "AIFF samples beyond the end of the file", form("AIFF", { comm(1, 1000, 16, 22050), ssnd(tone) }) },
        { "AIFF samples after an offset beyond the end", form("AIFF", { comm(1, 32, 16, 22050), ssnd(tone, 1000) }) },
        { "AIFF without COMM", form("AIFF", { ssnd(tone) }) },
        { "AIFF at a rate of 0", form("AIFF", { comm(1, 32, 16, 0), ssnd(tone) }) },
        { "AIFF of 12 bits", form("AIFF", { comm(1, 32, 12, 22050), ssnd(tone) }) },
        { "AIFF cut inside COMM", Bytes(short_aiff.begin(), short_aiff.begin() + 30) },
        { "AIFC", patched(short_aiff, 8, 0x43464941, 4) },
        { "FFIA where the loader reads the length", patched(short_aiff, 4, 0x41494646, 4) },
        { "8SVX at 500 Hz", svx(500, 300) },
        // Creative Voice
        { "VOC 16-bit data of 0 channels", voc({ voc_data16(22050, 16, 0, tone), Bytes { 0 } }) },
        { "VOC 16-bit data of 3 channels", voc({ voc_data16(22050, 16, 3, Bytes(66, 0)), Bytes { 0 } }) },
        { "VOC 16-bit data block of 5 bytes", voc({ voc_block(9, { 0x22, 0x56, 0, 0, 8 }), voc_data(166, tone) }) },
        { "VOC data beyond the end of the file", Bytes(big_data.begin(), big_data.end() - 100) },
        { "VOC first block beyond the end of the file", voc({ voc_data(166, tone) }, 5000) },
        { "VOC of 72 MB of silence", silence_bomb },
        { "a signature cut short", patched(voc({ voc_data(166, tone) }), 10, 'x', 1) },
        // Formats the sample loaders are not given
        { "Ogg Vorbis", music_ogg(2, 22050) },
        { "FLAC", join({ Bytes { 'f', 'L', 'a', 'C', 0x80, 0, 0, 34 }, Bytes(34, 1) }) },
        { "MP3", join({ Bytes { 0xFF, 0xFB, 0x90, 0x64 }, Bytes(400, 0) }) },
        { "WAVE at the start", patched(pcm, 0, 0x45564157, 4) },
        { "3 bytes", Bytes { 'R', 'I', 'F' } },
        { "nothing", Bytes {} },
    };
    // The files most cases are made from pass as they are.
    for (Bytes const* base : { &pcm, &ima, &ms, &short_aiff })
        EXPECT_TRUE(sample_safe(*base));
    EXPECT_TRUE(sample_safe(ms_wave(2, 512, 600, ms_samples_per_block(2, 512))));
    EXPECT_TRUE(sample_safe(voc({ voc_data(166, tone) })));
    cases.insert(cases.end(), more.begin(), more.end());
    for (NamedSample const& s : cases) {
        EXPECT_FALSE(sample_safe(s.bytes)) << s.name;
        EXPECT_FALSE(sample_safe(s.bytes, f100_mixer)) << s.name;
    }
    EXPECT_FALSE(snd_sample_file_safe("/nonexistent/file.wav", wiz_mixer));
    EXPECT_FALSE(snd_sample_bytes_safe(nullptr, 0, wiz_mixer));
}

TEST(SampleFileCheck, ASampleMayNeedUpTo64MegabytesOnceConverted)
{
    // 8-bit mono at 1000 Hz becomes 16-bit stereo at 16000 Hz (the nearest
    // doubling below 22050): 2 x 2 x 16 = 64 bytes for each byte of the file.
    size_t const most = size_t { 64 } << 20;
    for (size_t frames : { most / 64, most / 64 + 1 })
        EXPECT_EQ(sample_safe(riff({ fmt(1, 1, 1000, 1, 8), chunk("data", Bytes(frames, 0x80)) })),
                  frames == most / 64);
    // Silence takes 7 bytes of a VOC file for up to 65535 bytes of samples.
    Bytes voc_file = voc({ voc_data(166, Bytes(64, 0x80)) });
    for (int i = 0; i < 100; ++i) {
        Bytes const block = voc_silence(65535, 166);
        voc_file.insert(voc_file.end(), block.begin(), block.end());
    }
    EXPECT_TRUE(sample_safe(voc_file));
}
