// Frames of fixed 320x240 scenes through the whole pipeline (display lists,
// geometry stage, clipping, shader members), reporting triangles and
// megapixels per second for each shader variant that a scene can select.
// BM_OneFrame draws exactly one frame, for instruction counts:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*draw_frame*'
//     bench_render_scenes --benchmark_filter=BM_OneFrame/scene:0/n:5000/k:5/
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "render/swr.h"
#include "render/swr_state.h"

namespace {

constexpr int frame_width = 320;
constexpr int frame_height = 240;

// Cleared to a colour no scene writes, so written pixels can be counted.
constexpr uint16_t clear_colour = 0xDEAD;

struct Target {
    std::vector<uint16_t> colour = std::vector<uint16_t>(frame_width * frame_height, clear_colour);
    std::vector<int16_t> depth = std::vector<int16_t>(frame_width * frame_height, 0x7F7F);
    Target() { swr_init_target(colour.data(), depth.data(), frame_width, frame_height); }
    void clear()
    {
        std::fill(colour.begin(), colour.end(), clear_colour);
        std::fill(depth.begin(), depth.end(), int16_t { 0x7F7F });
    }
    int64_t written() const
    {
        int64_t n = 0;
        for (uint16_t c : colour)
            n += c != clear_colour;
        return n;
    }
};

uint32_t g_seed = 12345;
float random_unit()
{
    g_seed = g_seed * 1664525u + 1013904223u;
    return static_cast<float>(g_seed >> 8) / 16777216.0f;
}

// Per vertex: x, y, z, u, v, r, g, b, a (all always present here).
void push_vertex(std::vector<float>& d, float x, float y, float z, float u, float v)
{
    d.insert(d.end(), { x, y, z, u, v, 0.25f + 0.75f * random_unit(), random_unit(), 0.5f, 1.0f });
}

enum class SceneKind { SmallTriangles, FullScreen, Clipping };

struct Scene {
    int32_t list = -1;
    int triangles = 0;
    SceneKind kind;
};

// Records a scene into a display list with the attributes of variant k.
Scene build_scene(SceneKind kind, int n, int k)
{
    g_seed = 12345;
    std::vector<float> d;
    Scene scene;
    scene.kind = kind;
    switch (kind) {
    case SceneKind::SmallTriangles:
        // Triangles of about 30 pixels spread over the screen, random depth;
        // counter-clockwise on the screen (y downwards).
        for (int i = 0; i < n; ++i) {
            float const x = random_unit() * 310, y = random_unit() * 230, z = random_unit() * 1.8f - 0.9f;
            push_vertex(d, x, y, z, 0, 0);
            push_vertex(d, x + 1, y + 9, z, 0, 1);
            push_vertex(d, x + 8, y + 4, z, 1, 0.5f);
        }
        break;
    case SceneKind::FullScreen:
        push_vertex(d, 0, 0, 0, 0, 0);
        push_vertex(d, 0, 240, 0, 0, 1);
        push_vertex(d, 320, 240, 0, 1, 1);
        push_vertex(d, 0, 0, 0, 0, 0);
        push_vertex(d, 320, 240, 0, 1, 1);
        push_vertex(d, 320, 0, 0, 1, 0);
        break;
    case SceneKind::Clipping:
        // A floor grid running from behind the eye to far ahead and well
        // past both sides: most triangles cross the near or a side plane.
        for (int gz = 0; gz < 10; ++gz) {
            for (int gx = 0; gx < 10; ++gx) {
                float const x0 = -50 + gx * 10.0f, z0 = 5 - gz * 10.0f;
                push_vertex(d, x0, -1, z0, 0, 0);
                push_vertex(d, x0 + 10, -1, z0, 2, 0);
                push_vertex(d, x0 + 10, -1, z0 - 10, 2, 2);
                push_vertex(d, x0, -1, z0, 0, 0);
                push_vertex(d, x0 + 10, -1, z0 - 10, 2, 2);
                push_vertex(d, x0, -1, z0 - 10, 0, 2);
            }
        }
        break;
    }
    scene.triangles = static_cast<int>(d.size() / 27);
    scene.list = swr_gen_lists(1);
    swr_begin_list(scene.list);
    int const textured = k >> 3 & 1, coloured = k >> 2 & 1, lit = k >> 1 & 1;
    // Normals sit between z and u when present; rebuild the layout then.
    if (lit) {
        std::vector<float> with_normals;
        for (size_t i = 0; i < d.size(); i += 9) {
            with_normals.insert(with_normals.end(), d.begin() + i, d.begin() + i + 3);
            with_normals.insert(with_normals.end(), { 0, 1, 0 });
            with_normals.insert(with_normals.end(), d.begin() + i + 3, d.begin() + i + 9);
        }
        d.swap(with_normals);
    }
    swr_draw_vertex_array(4, scene.triangles * 3, d.data(), 1, lit, textured, coloured, 1);
    swr_end_list(0);
    return scene;
}

uint16_t g_texture[64 * 64];

void set_up_view(SceneKind kind, int k)
{
    for (int i = 0; i < 64 * 64; ++i)
        g_texture[i] = static_cast<uint16_t>(((i * 2654435761u) >> 16 | 0x0820) & 0xFFFE);
    swr_bind_texture(g_texture, 64, 64);
    g_swr.lighting = k >> 1 & 1; // nothing else turns it on; the lit members are built all the same
    swr_set_viewport(0, 0, frame_width, frame_height);
    swr_load_identity();
    if (kind == SceneKind::Clipping) {
        swr_perspective(60.0f, 4.0f / 3.0f, 1.0f, 100.0f);
        swr_look_at(0, 2, 0, 0, 0, -10, 0, 1, 0);
        swr_set_cull_face(0);
    } else {
        swr_ortho(0, frame_width, frame_height, 0, -1.0f, 1.0f);
        swr_set_cull_face(1028);
    }
    swr_set_depth_test(k & 1);
}

__attribute__((noinline)) void draw_frame(Scene const& scene)
{
    swr_call_lists(scene.list, 1);
}

void run_scene(benchmark::State& state, SceneKind kind, int n, int k)
{
    Target target;
    Scene const scene = build_scene(kind, n, k);
    set_up_view(kind, k);
    for (auto _ : state) {
        state.PauseTiming();
        target.clear();
        state.ResumeTiming();
        draw_frame(scene);
        benchmark::ClobberMemory();
    }
    int64_t const pixels = target.written(); // of the last frame, the same every frame
    state.counters["triangles/s"]
        = benchmark::Counter(static_cast<double>(scene.triangles), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["Mpixels/s"]
        = benchmark::Counter(static_cast<double>(pixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pixels"] = static_cast<double>(pixels);
    g_swr.lighting = 0;
}

void BM_SmallTriangles(benchmark::State& state)
{
    run_scene(state, SceneKind::SmallTriangles, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

void BM_FullScreen(benchmark::State& state)
{
    run_scene(state, SceneKind::FullScreen, 0, static_cast<int>(state.range(0)));
}

void BM_Clipping(benchmark::State& state)
{
    run_scene(state, SceneKind::Clipping, 0, static_cast<int>(state.range(0)));
}

void BM_OneFrame(benchmark::State& state)
{
    run_scene(state, static_cast<SceneKind>(state.range(0)), static_cast<int>(state.range(1)),
              static_cast<int>(state.range(2)));
}

// Depth-tested variants only (the odd k) for the triangle scenes.
void small_args(benchmark::internal::Benchmark* b)
{
    for (int n : { 500, 2000, 5000 }) {
        for (int k = 1; k < 16; k += 2)
            b->Args({ n, k });
    }
}

void all_variants(benchmark::internal::Benchmark* b)
{
    for (int k = 0; k < 16; ++k)
        b->Arg(k);
}

BENCHMARK(BM_SmallTriangles)->Apply(small_args)->ArgNames({ "n", "k" })->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullScreen)->Apply(all_variants)->ArgName("k")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Clipping)->Apply(all_variants)->ArgName("k")->Unit(benchmark::kMicrosecond);
// One frame each, for instruction counts.
BENCHMARK(BM_OneFrame)
    ->Args({ 0, 500, 5 })
    ->Args({ 0, 2000, 5 })
    ->Args({ 0, 5000, 5 })
    ->Args({ 1, 0, 8 })
    ->Args({ 1, 0, 13 })
    ->Args({ 2, 0, 5 })
    ->ArgNames({ "scene", "n", "k" })
    ->Iterations(1);

} // namespace
