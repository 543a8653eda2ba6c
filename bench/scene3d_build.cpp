// Building objects vertex by vertex and ending them (colour list, normals,
// compile, bounds) for 10,000 and 100,000 vertices in each normal mode:
// time, time per vertex and peak heap per vertex. Both per-vertex figures
// must stay flat from 10k to 100k: the build grows linearly.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include "bench/heap_peak.h"
#include "bench/scene3d_sheet.h"
#include "gfx2d/context/graphics_context.h"
#include "gfx2d/render_target.h"
#include "scene3d/halcyon3d.h"

namespace {

void BM_BuildObject(benchmark::State& state)
{
    static OpenGLHalcyon* context = [] {
        // Freed blocks stay with the process: otherwise every build maps its
        // large lists afresh and the time is that of first-touch page faults
        // (very slow on a virtual machine), not the engine's own.
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        return new OpenGLHalcyon;
    }();
    int const vertices = static_cast<int>(state.range(0));
    int64_t peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh pipeline list table and scene for every build.
        gfx_render_target.create(0, 320, 240, 0);
        auto* scene = new Halcyon3D(context);
        scene->normal_mode = static_cast<int32_t>(state.range(1));
        int64_t const start = heap_peak::live;
        heap_peak::reset();
        state.ResumeTiming();

        // Strips of 200 vertices: welding finds every inner vertex twice
        // (in the strip above and below).
        build_sheet(*scene, vertices / 200, 100);

        state.PauseTiming();
        peak = heap_peak::peak_since(start);
        benchmark::DoNotOptimize(scene->objects[0].submeshes[0].frames[0].triangles.count);
        delete scene;
        state.ResumeTiming();
    }
    state.counters["vertices/s"] = benchmark::Counter(vertices, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_bytes"] = static_cast<double>(peak);
    state.counters["peak_bytes/vertex"] = static_cast<double>(peak) / vertices;
}

// The small builds first: the pipeline records every display list with at
// least the room of the largest vertex array it has converted so far, so a
// small build after a large one would report the large one's room.
BENCHMARK(BM_BuildObject)
    ->Args({ 10000, 0 })
    ->Args({ 10000, 1 })
    ->Args({ 10000, 2 })
    ->Args({ 100000, 0 })
    ->Args({ 100000, 1 })
    ->Args({ 100000, 2 })
    ->ArgNames({ "vertices", "normal_mode" })
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.2)
    ->MinTime(0.5);

} // namespace
