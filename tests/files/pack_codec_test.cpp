// The packed-data codec: hand-worked LZSS streams, exact packer output,
// round trips in both modes, and damaged or hostile mode-1 input.
#include "files/pack_codec.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "files_test_support.h"

using namespace files_test;

namespace {

// Sets the mode, then calls file_pack_free_output, so every test starts from the output state that
// call leaves.
std::unique_ptr<PackCodec> codec_in_mode(int32_t mode)
{
    auto c = std::make_unique<PackCodec>();
    c->mode = mode;
    file_pack_free_output(*c);
    return c;
}

// Copies length bytes of output as text; it is read only after an unpack.
std::string unpacked(PackCodec const& c)
{
    return std::string(reinterpret_cast<char const*>(c.output), size_t(c.length));
}

Bytes packed(PackCodec const& c)
{
    return Bytes(c.output, c.output + c.length);
}

TEST(PackCodecTest, LzssStreamsWorkedByHand)
{
    struct Case {
        char const* what;
        Bytes stream;
        std::string expect;
    };
    Bytes seventeen = { 0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h' };
    // 133 bytes of history, then a pair reaching back exactly 133.
    std::string history;
    Bytes long_stream;
    // A 0x00 flag byte comes before every 8 literals, so the stream is made of 9-byte groups.
    for (int i = 0; i < 133; ++i) {
        if (i % 8 == 0)
            long_stream.push_back(0x00);
        char c = char('A' + i % 50);
        history += c;
        long_stream.push_back(uint8_t(c));
    }
    // 133 literals fill 16 groups and 5 items of the 17th: the pair is item 6.
    long_stream[16 * 9] = 0x04 | 0x02;
    long_stream.push_back(0x1F);
    long_stream.push_back(0x05);
    long_stream.push_back(0x00);
    // History is 133 long, so a copy reaching back 133 starts at history[0] and repeats its first
    // 17 characters.
    std::string long_expect = history + history.substr(0, 17);
    Case const cases[] = {
        { "eight literals, then the end pair",
          { 0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x80, 0x00 },
          "abcdefgh" },
        { "overlapping copy of distance 1", { 0x60, 'a', 0x02, 0x01, 0x00 }, "aaaaa" },
        { "17 bytes from distance 133", long_stream, long_expect },
        { "no end pair: stops at the end of the input", { 0x00, 'x', 'y' }, "xy" },
        { "pair cut after b1", { 0x40, 'a', 0x02 }, "a" },
        { "a pair before the first byte reads zeros", { 0xC0, 0x01, 0x03, 0x00 }, std::string(3, '\0') },
    };
    for (Case const& c : cases) {
        // A fresh codec per case, so no history from one stream reaches the next.
        auto codec = codec_in_mode(0);
        int32_t n = file_unpack_buffer(*codec, c.stream.data(), int32_t(c.stream.size()));
        EXPECT_EQ(n, int32_t(c.expect.size())) << c.what;
        EXPECT_EQ(unpacked(*codec), c.expect) << c.what;
    }
}

TEST(PackCodecTest, LzssPackerWritesTheExactStream)
{
    auto codec = codec_in_mode(0);
    std::string abc = "abcabcabcabc";
    file_pack_buffer(*codec, reinterpret_cast<uint8_t const*>(abc.data()), int32_t(abc.size()));
    // Three literals, a pair of length 9 at distance 3, the end pair's flag.
    EXPECT_EQ(packed(*codec), (Bytes { 0x18, 'a', 'b', 'c', 0x07, 0x03, 0x00 }));

    // The codec is reused, and packed shows only the second stream: each pack replaces the output
    // before it.
    std::string eight = "abcdefgh";
    file_pack_buffer(*codec, reinterpret_cast<uint8_t const*>(eight.data()), 8);
    EXPECT_EQ(packed(*codec), (Bytes { 0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0xFF, 0x00 }));

    // Even empty input gives a two-byte stream.
    file_pack_buffer(*codec, nullptr, 0);
    EXPECT_EQ(packed(*codec), (Bytes { 0x80, 0x00 }));
}

TEST(PackCodecTest, RoundTripsInBothModes)
{
    std::mt19937 rng(7);
    std::vector<Bytes> inputs = { {}, { 'x' }, { 'x', 'y' }, bytes_of("abcabcabcabc") };
    Bytes noise(5000);
    for (uint8_t& b : noise)
        b = uint8_t(rng());
    inputs.push_back(noise);
    Bytes text;
    for (int i = 0; i < 20000; ++i)
        text.push_back(uint8_t("the glider sinks, updrafts lift it "[rng() % 35]));
    inputs.push_back(text);
    // Repeats farther apart than the window, and runs that fill buckets.
    Bytes far = noise;
    // 3000 bytes repeat from 5000 back, then 7000 zeros follow.
    far.insert(far.end(), noise.begin(), noise.begin() + 3000);
    far.insert(far.end(), 7000, 0);
    inputs.push_back(far);

    for (int mode : { 0, 1 }) {
        for (Bytes const& in : inputs) {
            auto pack = codec_in_mode(mode);
            int32_t n = file_pack_buffer(*pack, in.data(), int32_t(in.size()));
            // Every input, the empty one included, packs to at least one byte.
            ASSERT_GT(n, 0);
            Bytes stream = packed(*pack);
            auto unpack = codec_in_mode(mode);
            int32_t m = file_unpack_buffer(*unpack, stream.data(), int32_t(stream.size()));
            ASSERT_EQ(m, int32_t(in.size())) << "mode " << mode;
            EXPECT_TRUE(in.empty() || std::equal(in.begin(), in.end(), unpack->output)) << "mode " << mode;
        }
    }
}

TEST(PackCodecTest, ModeOneMatchesTheLibraryAndRefusesDamage)
{
    Bytes data = bytes_of(std::string(3000, 'q') + "tail");
    // lzo_pack from the test support builds a stream in the format mode 1 reads.
    Bytes stream = lzo_pack(data);
    auto c = codec_in_mode(1);
    ASSERT_EQ(file_unpack_buffer(*c, stream.data(), int32_t(stream.size())), int32_t(data.size()));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), c->output));

    // Stored length 0 with a valid empty stream: the same 0 as damage.
    Bytes empty = lzo_pack({});
    EXPECT_EQ(file_unpack_buffer(*c, empty.data(), int32_t(empty.size())), 0);

    Bytes damaged = stream;
    // One byte inside is flipped and the last two bytes are dropped.
    damaged[6] ^= 0xFF;
    damaged.resize(damaged.size() - 2);
    EXPECT_EQ(file_unpack_buffer(*c, damaged.data(), int32_t(damaged.size())), 0);
    // A failure also resets the length to 0.
    EXPECT_EQ(c->length, 0);

    // A stored length too small for the stream is rejected, not overrun.
    Bytes short_claim = stream;
    // Bytes 0 to 3 hold the stored length; 10, 0, 0, 0 claims 10 bytes for a stream that unpacks
    // to 3004.
    short_claim[0] = 10;
    short_claim[1] = short_claim[2] = short_claim[3] = 0;
    EXPECT_EQ(file_unpack_buffer(*c, short_claim.data(), int32_t(short_claim.size())), 0);

    // A stored length no LZO1X stream of this size can produce is refused
    // before anything is allocated.
    Bytes huge = stream;
    huge[0] = huge[1] = huge[2] = 0xFF;
    huge[3] = 0x7F;
    EXPECT_EQ(file_unpack_buffer(*c, huge.data(), int32_t(huge.size())), 0);
    // output stays null, so no buffer was taken for the refused length.
    EXPECT_EQ(c->output, nullptr);

    // Three bytes is fewer than the four the stored length takes up.
    EXPECT_EQ(file_unpack_buffer(*c, stream.data(), 3), 0);
}

TEST(PackCodecTest, LengthCapHoldsForTheMostCompressibleInput)
{
    // 4 << 20 is 4,194,304 zero bytes.
    Bytes zeros(4 << 20, 0);
    auto c = codec_in_mode(1);
    int32_t n = file_pack_buffer(*c, zeros.data(), int32_t(zeros.size()));
    ASSERT_GT(n, 4);
    // The cap for a stream of n bytes must still cover the 4 MiB that was actually packed, or a
    // valid stream would be refused.
    EXPECT_LE(int64_t(zeros.size()), file_pack_max_unpacked(n));
    Bytes stream = packed(*c);
    EXPECT_EQ(file_unpack_buffer(*c, stream.data(), n), int32_t(zeros.size()));
}

TEST(PackCodecTest, PutByteGrowsInKilobyteSteps)
{
    auto c = codec_in_mode(0);
    // Each put returns the new length, from 1 up to 2500.
    for (int i = 0; i < 2500; ++i)
        EXPECT_EQ(file_pack_put_byte(*c, uint8_t(i)), i + 1);
    // The output keeps every byte, well past the 2048 the window holds.
    EXPECT_EQ(c->output[2049], uint8_t(2049));
    // The window is a ring indexed with & 2047, so byte 2499 sits at 451 and the next write goes
    // to 2500 & 2047 = 452.
    EXPECT_EQ(c->window[(2499) & 2047], uint8_t(2499));
    EXPECT_EQ(c->window_pos, 2500 & 2047);
}

TEST(PackCodecTest, DictionaryBucketsKeepTheNewestSixteen)
{
    auto c = std::make_unique<PackCodec>();
    for (int32_t p = 0; p < 20; ++p)
        file_pack_dict_update(c->hash_table, 0x41, 0x82, p);
    // The bucket comes from the low 6 bits of each byte, (1 << 6) | 2 = 66, and with 16 positions
    // per bucket it starts at entry 1056.
    int32_t const* bucket = c->hash_table + (((0x41 & 63) << 6) | (0x82 & 63)) * 16;
    // Newest first: slot 0 holds 19 and slot 15 holds 4, so positions 0 to 3 were pushed out.
    for (int slot = 0; slot < 16; ++slot)
        EXPECT_EQ(bucket[slot], 19 - slot);
}

} // namespace
