// Fill rate of every shader variant at 320x240, affine and perspective side
// by side: each iteration fills the whole target with two triangles on the
// affine path and then with the same two on the perspective path (w from 1
// to 4 across the screen, so the varyings really are foreshortened), timing
// each on its own. Reported per variant: megapixels per second of both paths
// and the perspective cost over affine as a ratio of the times per pixel.
// Times are the thread's processor time, so other work on the machine does
// not show up in the ratio.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "render/clip_vertex.h"
#include "render/rasterizer.h"
#include "render/swr.h"
#include "render/swr_state.h"

namespace {

constexpr int frame_width = 320;
constexpr int frame_height = 240;

struct Frame {
    std::vector<uint16_t> colour = std::vector<uint16_t>(frame_width * frame_height, 0);
    std::vector<int16_t> depth = std::vector<int16_t>(frame_width * frame_height, 0x7F7F);
    std::vector<uint16_t> texture = std::vector<uint16_t>(64 * 64);
    swr::ClipVertex corner[4] = {};

    explicit Frame(int k)
    {
        swr_init_target(colour.data(), depth.data(), frame_width, frame_height);
        swr_set_viewport(0, 0, frame_width, frame_height);
        // A texture without the key colour, so every pixel is written.
        for (size_t i = 0; i < texture.size(); ++i)
            texture[i] = static_cast<uint16_t>(((i * 2654435761u) >> 16 | 0x0820) & 0xFFFE);
        swr_bind_texture(texture.data(), 64, 64);
        swr::select_shader_variant(g_swr.rasterizer, k);
        // Corners of the screen in 28.4, with depth rising to the right, two
        // repeats of the texture, colour and light varying across.
        int32_t const xs[4] = { 0, 0, 16 * frame_width, 16 * frame_width };
        int32_t const ys[4] = { 0, 16 * frame_height, 16 * frame_height, 0 };
        for (int i = 0; i < 4; ++i) {
            swr::ClipVertex& v = corner[i];
            bool const right = i >= 2, bottom = i == 1 || i == 2;
            v.x = xs[i];
            v.y = ys[i];
            v.z = (right ? 9000 : 1000) << 16;
            v.w = right ? 4 * swr::fx_one : swr::fx_one;
            int32_t attributes[6] = { right ? 2 * swr::fx_one : 0,
                                      bottom ? 2 * swr::fx_one : 0,
                                      right ? swr::fx_one : swr::fx_one / 4,
                                      bottom ? swr::fx_one / 2 : swr::fx_one,
                                      swr::fx_one / 2,
                                      (bottom ? 200 : 20) * swr::fx_one };
            int n = 0;
            if (k & 8) {
                v.varying[n++] = attributes[0];
                v.varying[n++] = attributes[1];
            }
            if (k & 4) {
                v.varying[n++] = attributes[2];
                v.varying[n++] = attributes[3];
                v.varying[n++] = attributes[4];
            }
            if (k & 2)
                v.varying[n] = attributes[5];
        }
    }
    ~Frame()
    {
        swr_init_target(nullptr, nullptr, 0, 0);
        swr_bind_texture(nullptr, 0, 0);
    }

    // The whole screen: (0, 1, 2) and (0, 2, 3), both of positive area.
    void fill(bool perspective)
    {
        std::fill(depth.begin(), depth.end(), int16_t { 0x7F7F });
        auto& r = g_swr.rasterizer;
        r.perspective = perspective ? 1 : 0;
        r.min_perspective_area = 0;
        r.draw_triangle(&corner[0], &corner[1], &corner[2]);
        r.draw_triangle(&corner[0], &corner[2], &corner[3]);
        r.perspective = 0;
    }
};

double thread_seconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_Variant(benchmark::State& state)
{
    int const k = static_cast<int>(state.range(0));
    Frame frame(k);
    double affine_s = 0, perspective_s = 0;
    for (auto _ : state) {
        double const t0 = thread_seconds();
        frame.fill(false);
        benchmark::ClobberMemory();
        double const t1 = thread_seconds();
        frame.fill(true);
        benchmark::ClobberMemory();
        affine_s += t1 - t0;
        perspective_s += thread_seconds() - t1;
    }
    double const pixels = static_cast<double>(frame_width) * frame_height * static_cast<double>(state.iterations());
    state.counters["affine_Mpix/s"] = pixels / affine_s / 1e6;
    state.counters["persp_Mpix/s"] = pixels / perspective_s / 1e6;
    state.counters["persp/affine"] = perspective_s / affine_s;
}

BENCHMARK(BM_Variant)->DenseRange(0, 15)->ArgName("k")->Unit(benchmark::kMicrosecond);

} // namespace
