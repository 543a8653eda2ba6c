// Loading a binary ZRX file of 100,000 vertices (bytes per second, from a
// file and from a memory block), and collision queries per second against
// meshes of 1,000 and 100,000 triangles: spheres, boxes and rays that hit,
// and spheres that the bounding sphere turns away.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "files/file_mem.h"
#include "bench/scene3d_sheet.h"
#include "gfx2d/context/graphics_context.h"
#include "gfx2d/render_target.h"
#include "scene3d/halcyon3d.h"
#include "scene3d/zrx.h"

namespace {

struct Scene {
    OpenGLHalcyon context;
    Halcyon3D scene {&context};
    Scene() { gfx_render_target.create(0, 320, 240, 0); }
};

void BM_LoadZrx(benchmark::State& state)
{
    Scene s;
    build_sheet(s.scene, 500, 100);  // 100,000 vertices
    std::string const path = "/tmp/sorvel-bench-" + std::to_string(getpid()) + ".zrx";
    s.scene.save_object(path.c_str(), 0);
    FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    long const bytes = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    uint8_t* block = new uint8_t[static_cast<size_t>(bytes)];
    size_t const read = std::fread(block, 1, static_cast<size_t>(bytes), f);
    std::fclose(f);
    uint32_t const handle = file_mem_publish(block, static_cast<int32_t>(read));
    char name[32];
    file_mem_make_name(name, static_cast<int32_t>(read), handle);
    bool const from_memory = state.range(0) != 0;
    MeshObjectX mesh;
    for (auto _ : state) {
        if (!x3d_load_zrx(&mesh, from_memory ? name : path.c_str()))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(mesh.frames[0].raw.count);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
    state.counters["vertices"] = mesh.frames[0].raw.count;
    file_mem_withdraw(handle);
    std::remove(path.c_str());
}

enum Query { sphere_hit, sphere_rejected, box_hit, ray };

void BM_Collide(benchmark::State& state)
{
    Scene s;
    int const triangles = static_cast<int>(state.range(0));
    build_sheet(s.scene, (triangles + 197) / 198, 100);
    int32_t const count = s.scene.objects[0].submeshes[0].frames[0].triangles.count / 3;
    Query const query = static_cast<Query>(state.range(1));
    // Queries in the middle of a cell in the middle of the sheet, so the
    // triangle loops run far.
    float const x = 5.05f, z = 0.1f * static_cast<float>((triangles + 197) / 198 / 2) + 0.05f;
    int64_t hits = 0;
    for (auto _ : state) {
        switch (query) {
        case sphere_hit:
            hits += s.scene.collide_sphere(0, 0, 0.05f, x, sheet_height(x, z), z);
            break;
        case sphere_rejected:
            hits += s.scene.collide_sphere(0, 0, 0.5f, x, 1000, z);
            break;
        case box_hit:
            hits += s.scene.collide_box(0, 0, {x, sheet_height(x, z), z}, {0.02f, 0, 0}, {0, 0.02f, 0},
                                        {0, 0, 0.02f});
            break;
        case ray:
            hits += s.scene.collide_ray(0, 0, x, 10, z, 0, -1, 0) > 0.0f;
            break;
        }
    }
    state.counters["queries/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["triangles"] = count;
    state.counters["hit"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_LoadZrx)->Arg(0)->Arg(1)->ArgName("from_memory")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Collide)
    ->ArgsProduct({{1000, 100000}, {sphere_hit, sphere_rejected, box_hit, ray}})
    ->ArgNames({"triangles", "query"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
