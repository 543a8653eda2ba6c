// Unpack speed of the packed-data codec: LZO1X (every pack entry) and the
// engine's LZSS, in unpacked megabytes per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "files/pack_codec.h"

namespace {

// Resource-like data: runs of 16-bit pixels with some noise, and text.
std::vector<uint8_t> sample(size_t n)
{
    // Seed 1 makes the sample, and so its packed size and ratio, the same on every run.
    std::mt19937 rng(1);
    std::vector<uint8_t> out;
    out.reserve(n);
    // When only one byte is left, no pixel fits. The loop then repeats until a text insert fills
    // that last byte.
    while (out.size() < n) {
        uint16_t colour = uint16_t(rng());
        size_t run = 1 + rng() % 40;
        // A pixel takes two bytes, so the run stops once fewer than two bytes remain before n.
        for (size_t i = 0; i < run && out.size() + 1 < n; ++i) {
            // One pixel in eight flips bits 0x0821. These are bit 0, bit 5 and bit 11, the lowest
            // bit of each RGB565 field, which keeps the noise small.
            uint16_t c = rng() % 8 == 0 ? uint16_t(colour ^ (rng() & 0x0821)) : colour;
            // Low byte first: little-endian pixels.
            out.push_back(uint8_t(c));
            out.push_back(uint8_t(c >> 8));
        }
        if (rng() % 16 == 0)
            for (char const* t = "glider updraft downdraft level score "; *t && out.size() < n; ++t)
                out.push_back(uint8_t(*t));
    }
    out.resize(n);
    return out;
}

void unpack(benchmark::State& state, int32_t mode)
{
    // The size comes from the registration: 65536 or 1048576 bytes.
    std::vector<uint8_t> data = sample(size_t(state.range(0)));
    auto codec = std::make_unique<PackCodec>();
    codec->mode = mode;
    // The data is packed once, outside the timed loop. Its output is copied into a vector of its
    // own, which every iteration unpacks.
    file_pack_buffer(*codec, data.data(), int32_t(data.size()));
    std::vector<uint8_t> packed(codec->output, codec->output + codec->length);
    for (auto _ : state) {
        int32_t n = file_unpack_buffer(*codec, packed.data(), int32_t(packed.size()));
        benchmark::DoNotOptimize(n);
    }
    // Bytes are counted unpacked, so the rate reads as unpacked megabytes per second.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    // Packed size over unpacked size; for example, 0.4 means the packed data is 40 % of the
    // original.
    state.counters["ratio"] = double(packed.size()) / double(data.size());
}

void BM_LzoUnpack(benchmark::State& state)
{
    unpack(state, 1);
}
void BM_LzssUnpack(benchmark::State& state)
{
    unpack(state, 0);
}

void BM_LzoPack(benchmark::State& state)
{
    std::vector<uint8_t> data = sample(size_t(state.range(0)));
    auto codec = std::make_unique<PackCodec>();
    codec->mode = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(file_pack_buffer(*codec, data.data(), int32_t(data.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}

} // namespace

BENCHMARK(BM_LzoUnpack)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_LzssUnpack)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_LzoPack)->Arg(1 << 20);
