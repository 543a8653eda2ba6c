// The header check that keeps SDL's converter away from channel counts and
// rates it cannot take.
#include "audio/sound_file_check.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void le(Bytes& b, uint64_t v, int n)
{
    for (int i = 0; i < n; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void be(Bytes& b, uint64_t v, int n)
{
    for (int i = n - 1; i >= 0; --i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void text(Bytes& b, char const* s)
{
    while (*s)
        b.push_back(static_cast<uint8_t>(*s++));
}

Bytes wave(uint32_t channels, uint32_t rate, bool junk_chunk_first)
{
    Bytes b;
    text(b, "RIFF");
    le(b, 100, 4);
    text(b, "WAVE");
    if (junk_chunk_first) {
        text(b, "JUNK");
        le(b, 3, 4);
        b.insert(b.end(), {0, 0, 0, 0});  // odd size, padded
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

Bytes aiff(uint32_t channels, double rate)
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
    if (rate <= 0) {
        be(b, 0, 2);
        be(b, 0, 8);
    } else {
        int e = static_cast<int>(std::floor(std::log2(rate)));
        be(b, static_cast<uint64_t>(e + 16383), 2);
        be(b, static_cast<uint64_t>(std::ldexp(rate, 63 - e)), 8);
    }
    return b;
}

Bytes voc(int type, uint32_t a, uint32_t channels_or_mode)
{
    Bytes b;
    text(b, "Creative Voice File");
    b.push_back(0x1A);
    le(b, 26, 2);      // first block
    le(b, 0x010A, 2);  // version
    le(b, 0x1129, 2);
    b.push_back(static_cast<uint8_t>(type));
    if (type == 9) {
        le(b, 12, 3);
        le(b, a, 4);  // rate
        b.push_back(16);
        b.push_back(static_cast<uint8_t>(channels_or_mode));
        b.insert(b.end(), 6, 0);
    } else {  // 8: time constant, pack, mode
        le(b, 4, 3);
        le(b, a, 2);
        b.push_back(0);
        b.push_back(static_cast<uint8_t>(channels_or_mode));
    }
    b.push_back(0);
    return b;
}

Bytes ogg(uint32_t channels, uint32_t rate)
{
    Bytes b;
    text(b, "OggS");
    b.insert(b.end(), 22, 0);
    b.push_back(1);   // one segment
    b.push_back(30);  // of 30 bytes
    b.push_back(1);
    text(b, "vorbis");
    le(b, 0, 4);
    b.push_back(static_cast<uint8_t>(channels));
    le(b, rate, 4);
    b.insert(b.end(), 12, 0);
    return b;
}

bool check(Bytes const& data)
{
    char path[] = "/tmp/sorvel-check-XXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    close(fd);
    bool safe = snd_file_formats_safe(path);
    unlink(path);
    return safe;
}

} // namespace

TEST(SoundFileCheck, ChannelsAndRates)
{
    struct Case {
        uint32_t channels;
        uint32_t rate;
        bool safe;
    } const cases[] = {
        {1, 22050, true}, {2, 44100, true}, {8, 48000, true}, {2, 1000, true}, {2, 384000, true},
        {0, 22050, false}, {9, 22050, false}, {255, 22050, false}, {2, 0, false}, {2, 999, false},
        {2, 384001, false}, {2, 0x7FFFFFFF, false}, {2, 0xFFFFFFFF, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.rate);
        EXPECT_EQ(check(wave(c.channels, c.rate, false)), c.safe);
        EXPECT_EQ(check(wave(c.channels, c.rate, true)), c.safe);
        EXPECT_EQ(check(aiff(c.channels, c.rate)), c.safe);
        if (c.channels <= 255) {
            EXPECT_EQ(check(voc(9, c.rate, c.channels)), c.safe);
        }
        EXPECT_EQ(check(ogg(c.channels, c.rate)), c.safe);
    }
    // VOC's extended block: rate 256000000 / (65536 - constant) / channels.
    EXPECT_TRUE(check(voc(8, 65536 - 256000000 / 22050, 0)));
    EXPECT_FALSE(check(voc(8, 65535, 0)));   // 256 MHz
    EXPECT_TRUE(check(voc(8, 0, 1)));        // 3906 Hz over two channels: 1953
    EXPECT_FALSE(check(voc(8, 0, 3)));       // over four: 976
    EXPECT_FALSE(check(voc(8, 65536 - 256000000 / 22050, 9)));  // ten channels
}

TEST(SoundFileCheck, OtherFilesAreLeftToTheLoader)
{
    EXPECT_TRUE(snd_file_formats_safe("/nonexistent/file.wav"));
    EXPECT_TRUE(check(Bytes {'R', 'I', 'F', 'F'}));
    Bytes cut = wave(0, 0, false);
    cut.resize(20);  // the fmt chunk is not there to read
    EXPECT_TRUE(check(cut));
    Bytes mp3(64, 0xFF);
    EXPECT_TRUE(check(mp3));
    // A chunk list whose sizes run past the end: no fmt chunk, nothing to judge.
    Bytes runaway = wave(2, 22050, false);
    runaway[16] = runaway[17] = runaway[18] = runaway[19] = 0xFF;
    runaway[12] = 'X';
    EXPECT_TRUE(check(runaway));
}
