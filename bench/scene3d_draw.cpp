// One 5,000-triangle object per frame: drawn through the scene (transform
// level composed, matrix pushed and multiplied, its display list called, the
// depth marked) and the same triangles in a display list called straight
// under the same matrix. The difference is the scene's own cost; callgrind
// counts it exactly (bench/scene3d_draw_cost.sh):
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*draw_frame_scene*'
//     bench_scene3d_draw --benchmark_filter=BM_SceneOneFrame
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/scene3d_sheet.h"
#include "gfx2d/context/graphics_context.h"
#include "gfx2d/render_target.h"
#include "render/swr.h"
#include "render/swr_state.h"
#include "scene3d/halcyon3d.h"

namespace {

constexpr int strip_columns = 51; // 100 triangles a strip
constexpr int strip_rows = 50;    // 5,000 triangles

struct Frame {
    OpenGLHalcyon context;
    Halcyon3D scene { &context };
    int32_t direct_list = -1;

    Frame()
    {
        gfx_render_target.create(0, 320, 240, 0);
        swr_set_viewport(0, 0, 320, 240);
        swr_perspective(60.0f, 4.0f / 3.0f, 1.0f, 100.0f);
        swr_set_depth_test(1);
        swr_set_cull_face(0);
        build_sheet(scene, strip_rows, strip_columns, 0.2f, -5.0f);
        scene.set_camera(0, 6, 7, 0, 0, 0);
        scene.add_rotation(15, 0, 1, 0);
        record_direct();
    }

    // The scene's triangles as the compile hands them over, in a list of
    // their own.
    void record_direct()
    {
        DynArray<MeshVertex> const& t = scene.objects[0].submeshes[0].frames[0].triangles;
        std::vector<float> data;
        for (int32_t i = 0; i < t.count; ++i) {
            MeshVertex const& v = t[i];
            data.insert(data.end(), { v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v, v.r, v.g, v.b, 1.0f });
        }
        direct_list = swr_gen_lists(1);
        swr_begin_list(direct_list);
        swr_draw_vertex_array(4, t.count, data.data(), 1, 1, 1, 1, 1);
        swr_end_list(0);
    }

    void clear()
    {
        std::fill(gfx_render_target.colour_buffer, gfx_render_target.colour_buffer + 320 * 240, uint16_t { 0 });
        gfx_render_target.depth_dirty = 1;
        gfx_render_target.clear_depth();
    }
};

__attribute__((noinline)) void draw_frame_scene(Frame& f)
{
    f.scene.draw_object(0, 0);
}

__attribute__((noinline)) void draw_frame_direct(Frame& f)
{
    swr_call_lists(f.direct_list, 1);
}

void run(benchmark::State& state, bool through_scene)
{
    Frame f;
    if (!through_scene) {
        // The matrix the scene multiplies in, once, outside the frame.
        f.scene.compose_transform();
        swr_mult_matrix(f.scene.current_level().matrix);
    }
    for (auto _ : state) {
        state.PauseTiming();
        f.clear();
        state.ResumeTiming();
        if (through_scene)
            draw_frame_scene(f);
        else
            draw_frame_direct(f);
        benchmark::ClobberMemory();
    }
    int64_t written = 0;
    for (int i = 0; i < 320 * 240; ++i)
        written += gfx_render_target.colour_buffer[i] != 0;
    state.counters["pixels"] = static_cast<double>(written);
    state.counters["triangles/s"]
        = benchmark::Counter(strip_rows * 2 * (strip_columns - 1), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SceneFrame(benchmark::State& state)
{
    run(state, true);
}

void BM_DirectFrame(benchmark::State& state)
{
    run(state, false);
}

BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectFrame)->Unit(benchmark::kMicrosecond);
// Exactly one frame each, for callgrind.
BENCHMARK(BM_SceneFrame)->Name("BM_SceneOneFrame")->Iterations(1);
BENCHMARK(BM_DirectFrame)->Name("BM_DirectOneFrame")->Iterations(1);

} // namespace
