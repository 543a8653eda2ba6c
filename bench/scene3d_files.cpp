// Loading ZRX files and world files, and collision queries against loaded
// meshes:
// - a binary ZRX file of 100,000 separate triangles (300,000 vertices,
//   6.6 MB) loaded again and again (from a file and from a memory block),
//   and loaded once by a fresh process: time, page faults and the fresh
//   memory they stand for per byte of file;
// - a world file of 1,000 objects of five vertices each (150-byte ZRX
//   files): time, heap held per object and the heap's peak; the same
//   files loaded one to a slot: heap held per slot;
// - collision queries per second against meshes of 1,000 and 100,000
//   triangles: spheres, boxes and rays that hit, and spheres that the
//   bounding sphere turns away.
// The fresh-process load runs this program again with "--first-load path".
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/heap_peak.h"
#include "bench/scene3d_sheet.h"
#include "files/file_mem.h"
#include "gfx2d/context/graphics_context.h"
#include "gfx2d/render_target.h"
#include "scene3d/halcyon3d.h"
#include "scene3d/zrx.h"

extern char** environ;

namespace {

struct Scene {
    OpenGLHalcyon context;
    Halcyon3D scene { &context };
    Scene() { gfx_render_target.create(0, 320, 240, 0); }
};

template<typename T>
void put(std::vector<uint8_t>& out, T const& value)
{
    uint8_t const* p = reinterpret_cast<uint8_t const*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

// A version 2.0 file of one frame: a separate-triangles marker, then
// `triangles` triangles of three vertices in eight colours.
std::vector<uint8_t> triangle_file(int32_t triangles)
{
    int32_t const vertices = 3 * triangles + 1;
    std::vector<uint8_t> out;
    put(out, x3d_zrx_magic);
    put(out, 2.0);
    put(out, int32_t { 1 });
    put(out, int32_t { 9 });
    put(out, vertices);
    put(out, 0xFFFFFFFFu);
    for (uint32_t c = 0; c < 8; ++c)
        put(out, 0x00204080u + 0x10u * c);
    for (int32_t i = 0; i < vertices; ++i) {
        put(out, 0.001f * static_cast<float>(i % 1000));
        put(out, 0.001f * static_cast<float>(i / 1000));
    }
    put(out, vertices);
    for (int32_t i = 0; i < vertices; ++i) {
        float const x = static_cast<float>(i % 300), z = static_cast<float>(i / 300);
        put(out, x);
        put(out, sheet_height(x, z));
        put(out, z);
        out.push_back(static_cast<uint8_t>(i % 162));
        out.push_back(static_cast<uint8_t>(i == 0 ? 0 : 1 + i % 8));
    }
    return out;
}

void write_file(std::string const& path, std::vector<uint8_t> const& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string temp_path(char const* name)
{
    return "/tmp/sorvel-bench-" + std::to_string(getpid()) + "-" + name;
}

void BM_LoadZrx(benchmark::State& state)
{
    std::vector<uint8_t> const bytes = triangle_file(100000);
    std::string const path = temp_path("again.zrx");
    write_file(path, bytes);
    // The registry takes the block over.
    auto* block = new uint8_t[bytes.size()];
    std::memcpy(block, bytes.data(), bytes.size());
    uint32_t const handle = file_mem_publish(block, static_cast<int32_t>(bytes.size()));
    char name[32];
    file_mem_make_name(name, static_cast<int32_t>(bytes.size()), handle);
    bool const from_memory = state.range(0) != 0;
    MeshObjectX mesh;
    for (auto _ : state) {
        if (!x3d_load_zrx(&mesh, from_memory ? name : path.c_str()))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(mesh.frames[0].raw.count);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["vertices"] = mesh.frames[0].raw.count;
    file_mem_withdraw(handle);
    std::remove(path.c_str());
}

long minor_faults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The child's side: one load, then "seconds faults" on standard output.
int first_load(char const* path)
{
    MeshObjectX mesh;
    long const faults = minor_faults();
    auto const start = std::chrono::steady_clock::now();
    int32_t const loaded = x3d_load_zrx(&mesh, path);
    auto const end = std::chrono::steady_clock::now();
    std::printf("%.9f %ld\n", std::chrono::duration<double>(end - start).count(), minor_faults() - faults);
    return loaded ? 0 : 1;
}

// The parent's side: every iteration is a new process that loads the file
// once, so every page the load writes is a fresh one.
void BM_LoadZrxFirstInFreshProcess(benchmark::State& state)
{
    std::vector<uint8_t> const bytes = triangle_file(100000);
    std::string const path = temp_path("first.zrx");
    write_file(path, bytes);
    char self[4096];
    ssize_t const length = readlink("/proc/self/exe", self, sizeof self - 1);
    self[length > 0 ? length : 0] = '\0';
    double faults = 0;
    for (auto _ : state) {
        int out[2];
        if (pipe(out) != 0) {
            state.SkipWithError("pipe failed");
            break;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char first_load_flag[] = "--first-load";
        char* argv[] = { self, first_load_flag, const_cast<char*>(path.c_str()), nullptr };
        pid_t pid = 0;
        int const spawned = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        char text[128] = {};
        ssize_t const got = read(out[0], text, sizeof text - 1);
        close(out[0]);
        int status = 0;
        double seconds = 0;
        long child_faults = 0;
        if (spawned != 0 || waitpid(pid, &status, 0) != pid || status != 0 || got <= 0
            || std::sscanf(text, "%lf %ld", &seconds, &child_faults) != 2) {
            state.SkipWithError("the loading process failed");
            break;
        }
        state.SetIterationTime(seconds);
        faults += static_cast<double>(child_faults);
    }
    double const loads = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["faults"] = faults / loads;
    state.counters["fresh_bytes/file_byte"] = faults / loads * 4096.0 / static_cast<double>(bytes.size());
    std::remove(path.c_str());
}

// A world of `objects` entries, each its own 150-byte file: a strip of four
// vertices behind its marker, three colours.
std::string write_world(int32_t objects)
{
    std::string const folder = temp_path("world");
    mkdir(folder.c_str(), 0700);
    std::string ini = ";ZRW\r\n[objects]\r\ncount=" + std::to_string(objects) + "\r\n";
    for (int32_t n = 1; n <= objects; ++n) {
        std::vector<uint8_t> out;
        put(out, x3d_zrx_magic);
        put(out, 2.0);
        put(out, int32_t { 1 });
        put(out, int32_t { 3 });
        put(out, int32_t { 5 });
        put(out, 0xFFFFFFFEu);
        put(out, 0x00102030u + static_cast<uint32_t>(n));
        put(out, 0x00FFFFFFu);
        for (int i = 0; i < 5; ++i) {
            put(out, 0.25f * static_cast<float>(i));
            put(out, 0.5f);
        }
        put(out, int32_t { 5 });
        for (int i = 0; i < 5; ++i) {
            put(out, static_cast<float>(n) + static_cast<float>(i % 2));
            put(out, static_cast<float>(i / 2));
            put(out, 0.0f);
            out.push_back(5);
            out.push_back(static_cast<uint8_t>(i == 0 ? 0 : 1 + i % 2));
        }
        std::string const name = "o" + std::to_string(n) + ".zrx";
        write_file(folder + "/" + name, out);
        ini += std::to_string(n) + "=" + name + "\r\n";
    }
    write_file(folder + "/world.zrw", std::vector<uint8_t>(ini.begin(), ini.end()));
    return folder;
}

void BM_LoadWorld(benchmark::State& state)
{
    int32_t const objects = static_cast<int32_t>(state.range(0));
    std::string const folder = write_world(objects);
    std::string const world = folder + "/world.zrw";
    Scene s;
    int64_t held = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.scene.objects[0].clear();
        // A fresh list table for every load, as a new scene would have.
        gfx_render_target.create(0, 320, 240, 0);
        int64_t const start = heap_peak::live;
        heap_peak::reset();
        state.ResumeTiming();

        if (!s.scene.load_object(world.c_str(), 0))
            state.SkipWithError("load failed");

        state.PauseTiming();
        held = heap_peak::live - start;
        peak = heap_peak::peak_since(start);
        state.ResumeTiming();
    }
    if (s.scene.objects[0].submeshes.count != objects || s.scene.objects[0].submeshes[objects - 1].frames.count != 1)
        state.SkipWithError("the world did not load whole");
    state.counters["objects/s"] = benchmark::Counter(objects, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["held_bytes/object"] = static_cast<double>(held) / objects;
    state.counters["peak_bytes"] = static_cast<double>(peak);
    s.scene.objects[0].clear();
    for (int32_t n = 1; n <= objects; ++n)
        std::remove((folder + "/o" + std::to_string(n) + ".zrx").c_str());
    std::remove(world.c_str());
    rmdir(folder.c_str());
}

// The same objects loaded one to a slot: the heap each slot then holds.
void BM_LoadObjects(benchmark::State& state)
{
    int32_t const objects = static_cast<int32_t>(state.range(0));
    std::string const folder = write_world(objects);
    Scene s;
    int64_t held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int32_t n = 0; n < objects; ++n)
            s.scene.objects[n].clear();
        gfx_render_target.create(0, 320, 240, 0);
        int64_t const start = heap_peak::live;
        state.ResumeTiming();

        for (int32_t n = 0; n < objects; ++n) {
            std::string const path = folder + "/o" + std::to_string(n + 1) + ".zrx";
            if (!s.scene.load_object(path.c_str(), n))
                state.SkipWithError("load failed");
        }

        state.PauseTiming();
        held = heap_peak::live - start;
        state.ResumeTiming();
    }
    state.counters["objects/s"] = benchmark::Counter(objects, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["held_bytes/object"] = static_cast<double>(held) / objects;
    for (int32_t n = 0; n < objects; ++n)
        s.scene.objects[n].clear();
    for (int32_t n = 1; n <= objects; ++n)
        std::remove((folder + "/o" + std::to_string(n) + ".zrx").c_str());
    std::remove((folder + "/world.zrw").c_str());
    rmdir(folder.c_str());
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
            hits += s.scene.collide_box(0, 0, { x, sheet_height(x, z), z }, { 0.02f, 0, 0 }, { 0, 0.02f, 0 },
                                        { 0, 0, 0.02f });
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
BENCHMARK(BM_LoadZrxFirstInFreshProcess)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWorld)->Arg(1000)->ArgName("objects")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadObjects)->Arg(1000)->ArgName("objects")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Collide)
    ->ArgsProduct({ { 1000, 100000 }, { sphere_hit, sphere_rejected, box_hit, ray } })
    ->ArgNames({ "triangles", "query" })
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--first-load") == 0)
        return first_load(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
