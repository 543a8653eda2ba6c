// Paths per second of path_find_on_grid on random grids with obstacles,
// measured in the same run as a plain textbook A* (std::priority_queue, per-
// cell arrays) and as the search on the sorted list and the 256-bucket hash
// table, with the ratio printed beside them; and the heap bytes per cell each
// holds while it searches.
#include "list_planner.h"
#include "pathfind/path_find.h"
#include "pathfind/planner.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <vector>

namespace {

size_t heap_in_use()
{
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

struct Query {
    int32_t sx, sy, gx, gy;
};

// A size x size grid, a quarter of the cells walls, the rest costing 1..9,
// and start/goal pairs that are connected.
struct Scene {
    int32_t size = 0;
    RtArrayFloat grid;
    std::vector<float> cells; // row after row, as the grid stores them
    std::vector<Query> queries;
};

Scene& scene(int32_t size)
{
    static std::map<int32_t, std::unique_ptr<Scene>> scenes;
    std::unique_ptr<Scene>& s = scenes[size];
    if (s)
        return *s;
    s = std::make_unique<Scene>();
    s->size = size;
    std::mt19937 rng(1234 + size);
    s->grid.dim(size, size);
    s->cells.resize(size_t(size) * size);
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            float v = rng() % 4 == 0 ? 0.0f : float(1 + rng() % 9);
            s->grid.element(x, y) = v;
            s->cells[size_t(y) * size + x] = v;
        }
    }
    // Pairs within one connected region, found by flooding from the start.
    std::vector<int32_t> seen(s->cells.size(), -1);
    for (int q = 0; s->queries.size() < 32; ++q) {
        int32_t start = int32_t(rng() % s->cells.size());
        if (s->cells[start] <= 0.0f)
            continue;
        std::vector<int32_t> region { start };
        seen[start] = q;
        for (size_t i = 0; i < region.size(); ++i) {
            int32_t c = region[i], x = c % size, y = c / size;
            int32_t const nb[4][2] = { { x + 1, y }, { x - 1, y }, { x, y + 1 }, { x, y - 1 } };
            for (auto const& n : nb) {
                if (n[0] < 0 || n[1] < 0 || n[0] >= size || n[1] >= size)
                    continue;
                int32_t nc = n[1] * size + n[0];
                if (s->cells[nc] > 0.0f && seen[nc] != q) {
                    seen[nc] = q;
                    region.push_back(nc);
                }
            }
        }
        if (region.size() < s->cells.size() / 4)
            continue;
        int32_t goal = region[rng() % region.size()];
        if (goal == start)
            continue;
        s->queries.push_back({ start % size, start / size, goal % size, goal / size });
    }
    return *s;
}

// Textbook A*: binary heap of (f, cell) with stale entries skipped, g and
// parent per cell, f = g + Manhattan distance. The same cost rule as the
// planner (c / max + 1, walls never entered, start not counted). Returns the
// number of cells of the route, 0 without one.
int32_t textbook_astar(std::vector<float> const& raw, int32_t w, int32_t h, Query q, float* cost = nullptr,
                       size_t* heap_bytes = nullptr)
{
    size_t const n = size_t(w) * h;
    size_t const base = heap_bytes != nullptr ? heap_in_use() : 0;
    float max = 0.0f;
    for (float v : raw)
        max = v > max ? v : max;
    std::vector<float> c(n);
    for (size_t i = 0; i < n; ++i)
        c[i] = raw[i] > 0.0f ? raw[i] / max + 1.0f : -1.0f;
    std::vector<float> g(n, INFINITY);
    std::vector<int32_t> parent(n, -1);
    std::vector<uint8_t> closed(n, 0);
    using Item = std::pair<float, int32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    int32_t const start = q.sy * w + q.sx, goal = q.gy * w + q.gx;
    g[start] = 0.0f;
    open.push({ 0.0f, start });
    while (!open.empty()) {
        int32_t cell = open.top().second;
        open.pop();
        if (closed[cell])
            continue;
        closed[cell] = 1;
        if (cell == goal) {
            if (heap_bytes != nullptr)
                *heap_bytes = heap_in_use() - base;
            if (cost != nullptr)
                *cost = g[cell];
            int32_t len = 0;
            for (int32_t p = cell; p != -1; p = parent[p])
                ++len;
            return len;
        }
        int32_t const x = cell % w, y = cell / w;
        int32_t const nb[4][2] = { { x, y - 1 }, { x + 1, y }, { x - 1, y }, { x, y + 1 } };
        for (auto const& p : nb) {
            if (p[0] < 0 || p[1] < 0 || p[0] >= w || p[1] >= h)
                continue;
            int32_t nc = p[1] * w + p[0];
            if (c[nc] < 0.0f || closed[nc])
                continue;
            float ng = g[cell] + c[nc];
            if (ng < g[nc]) {
                g[nc] = ng;
                parent[nc] = cell;
                float hd = float(std::abs(q.gx - p[0]) + std::abs(q.gy - p[1]));
                open.push({ ng + hd, nc });
            }
        }
    }
    return 0;
}

PlanRequest request_for(Scene const& s, Query q)
{
    PlanRequest r {};
    r.start_x = q.sx;
    r.start_y = q.sy;
    r.goal_x = q.gx;
    r.goal_y = q.gy;
    r.diagonal_sqrt2 = 1;
    r.hash_bits = 8;
    r.weight = 0.5f;
    r.width = s.size;
    r.height = s.size;
    return r;
}

using Clock = std::chrono::steady_clock;

long minor_faults()
{
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

double seconds_since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// One query per iteration: the command (timed as the benchmark's time), then
// the reference on the same query; both totals and their ratio as counters.
void compare(benchmark::State& state, std::function<int32_t(Scene&, Query)> const& reference, char const* name)
{
    Scene& s = scene(int32_t(state.range(0)));
    RtArrayFloat out;
    double ours = 0.0, theirs = 0.0;
    long our_faults = 0, their_faults = 0;
    size_t i = 0;
    for (auto _ : state) {
        Query q = s.queries[i++ % s.queries.size()];
        long const f0 = minor_faults();
        Clock::time_point t0 = Clock::now();
        int32_t n = path_find_on_grid(s.grid, out, 0.5f, q.sx, q.sy, q.gx, q.gy);
        double t = seconds_since(t0);
        long const f1 = minor_faults();
        state.SetIterationTime(t);
        ours += t;
        Clock::time_point t1 = Clock::now();
        int32_t m = reference(s, q);
        theirs += seconds_since(t1);
        our_faults += f1 - f0;
        their_faults += minor_faults() - f1;
        if (n == 0 || m == 0)
            state.SkipWithError("a connected pair found no route");
    }
    double runs = double(state.iterations());
    state.counters["paths/s"] = runs / ours;
    state.counters[std::string(name) + " paths/s"] = runs / theirs;
    state.counters["speed ratio"] = theirs / ours;
    state.counters["time ratio"] = ours / theirs;
    state.counters["faults/call"] = double(our_faults) / runs;
    state.counters[std::string(name) + " faults/call"] = double(their_faults) / runs;
}

void BM_PathFindVsTextbook(benchmark::State& state)
{
    compare(
        state, [](Scene& s, Query q) { return textbook_astar(s.cells, s.size, s.size, q); }, "textbook");
}

void BM_PathFindVsSortedList(benchmark::State& state)
{
    compare(
        state,
        [](Scene& s, Query q) {
            ListPlanner list;
            PlanRequest r = request_for(s, q);
            std::vector<double> wide(s.cells.begin(), s.cells.end());
            r.cells = wide.data();
            list.init(r);
            list.start();
            list.search();
            return int32_t(list.path_length());
        },
        "sorted list");
}

// Heap bytes per cell while a search runs: the planner as the command sizes it
// (after init, everything it will use), and the textbook A* at its goal.
void BM_MemoryPerCell(benchmark::State& state)
{
    Scene& s = scene(int32_t(state.range(0)));
    Query q = s.queries[0];
    double cells = double(s.size) * s.size;
    size_t planner_bytes = 0, textbook_bytes = 0, list_bytes = 0;
    for (auto _ : state) {
        size_t base = heap_in_use();
        {
            AStarPlanner planner;
            planner.init(request_for(s, q), s.cells.data());
            planner_bytes = heap_in_use() - base;
        }
        textbook_astar(s.cells, s.size, s.size, q, nullptr, &textbook_bytes);
        base = heap_in_use();
        {
            ListPlanner list;
            PlanRequest r = request_for(s, q);
            std::vector<double> wide(s.cells.begin(), s.cells.end());
            r.cells = wide.data();
            list.init(r);
            list_bytes = heap_in_use() - base - wide.size() * sizeof(double);
        }
    }
    state.counters["planner bytes/cell"] = double(planner_bytes) / cells;
    state.counters["textbook bytes/cell"] = double(textbook_bytes) / cells;
    state.counters["sorted list bytes/cell"] = double(list_bytes) / cells;
}

// The first eight queries once each on both sides, for instruction counts
// (bench/pathfind_cost.sh counts path_find_on_grid and textbook_astar).
void BM_EightCalls(benchmark::State& state)
{
    Scene& s = scene(int32_t(state.range(0)));
    RtArrayFloat out;
    for (auto _ : state) {
        for (size_t i = 0; i < 8; ++i) {
            Query q = s.queries[i];
            benchmark::DoNotOptimize(path_find_on_grid(s.grid, out, 0.5f, q.sx, q.sy, q.gx, q.gy));
            benchmark::DoNotOptimize(textbook_astar(s.cells, s.size, s.size, q));
        }
    }
}

}

BENCHMARK(BM_EightCalls)->Arg(64)->Arg(256)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathFindVsTextbook)->Arg(64)->Arg(256)->UseManualTime()->Unit(benchmark::kMillisecond);
// At least every query once: their lengths differ widely.
BENCHMARK(BM_PathFindVsTextbook)->Arg(1024)->Iterations(32)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathFindVsSortedList)->Arg(64)->Arg(256)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathFindVsSortedList)->Arg(1024)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryPerCell)->Arg(64)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond);
