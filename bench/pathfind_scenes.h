// What the planner's benchmarks share: random grids of 64, 256 and 1024
// cells a side with connected start/goal pairs, the textbook heap A* a user
// would write instead, the cost of a route by the command's rule, and side-
// by-side rounds that time the command and an opponent on the same queries,
// interleaved, and check that both found routes of the same cost.
#pragma once

#include "core/rt_array.h"
#include "pathfind/path_find.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace pathfind_bench {

struct Query {
    int32_t sx, sy, gx, gy;
};

// A size x size grid, a quarter of the cells walls, the rest costing 1..9,
// and 32 start/goal pairs that are connected.
struct Scene {
    int32_t size = 0;
    RtArrayFloat grid;
    std::vector<float> cells; // row after row, as the grid stores them
    float max_cost = 0.0f;
    std::vector<Query> queries;
};

inline Scene& scene(int32_t size)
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
            s->max_cost = std::max(s->max_cost, v);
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

inline size_t heap_in_use()
{
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The command's cost of entering a cell: raw / largest + 1.
inline float entry_cost(Scene const& s, int32_t cell)
{
    return s.cells[cell] / s.max_cost + 1.0f;
}

// What one side of a comparison did with a query: the cells of its route
// (0 without one) and what the route costs.
struct Outcome {
    int32_t cells = 0;
    float cost = -1.0f;
};

// The command on a query; the route's cost summed from the start as the
// search sums it.
inline Outcome command_route(Scene& s, RtArrayFloat& out, Query q)
{
    Outcome o;
    o.cells = path_find_on_grid(s.grid, out, 0.5f, q.sx, q.sy, q.gx, q.gy);
    o.cost = 0.0f;
    for (int32_t k = 1; k < o.cells; ++k)
        o.cost += entry_cost(s, int32_t(out.element(k, 1)) * s.size + int32_t(out.element(k, 0)));
    return o;
}

// The textbook A* a user would write: a std::priority_queue of (f, cell)
// and std::vectors for g and the parent link, made inside the call; f = g +
// the Manhattan distance, which orders the cells as the command's weight 0.5
// does, and each cell's cost taken by the command's rule as it is entered.
// An entry whose f no longer matches its cell's g is left behind. With
// `held`, the heap bytes in use when the goal is taken are stored there.
[[gnu::noinline]] inline Outcome textbook_astar(Scene const& s, Query q, size_t* held = nullptr)
{
    size_t const base = held != nullptr ? heap_in_use() : 0;
    int32_t const w = s.size, h = s.size;
    size_t const n = size_t(w) * h;
    std::vector<float> g(n, INFINITY);
    std::vector<int32_t> parent(n, -1);
    using Item = std::pair<float, int32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    auto const distance = [&](int32_t x, int32_t y) { return float(std::abs(q.gx - x) + std::abs(q.gy - y)); };
    int32_t const start = q.sy * w + q.sx, goal = q.gy * w + q.gx;
    g[start] = 0.0f;
    open.push({ distance(q.sx, q.sy), start });
    while (!open.empty()) {
        auto const [f, cell] = open.top();
        open.pop();
        int32_t const x = cell % w, y = cell / w;
        if (f > g[cell] + distance(x, y))
            continue;
        if (cell == goal) {
            if (held != nullptr)
                *held = heap_in_use() - base;
            Outcome o;
            o.cost = g[cell];
            for (int32_t p = cell; p != -1; p = parent[p])
                ++o.cells;
            return o;
        }
        int32_t const nb[4][2] = { { x, y - 1 }, { x + 1, y }, { x - 1, y }, { x, y + 1 } };
        for (auto const& p : nb) {
            if (p[0] < 0 || p[1] < 0 || p[0] >= w || p[1] >= h)
                continue;
            int32_t const nc = p[1] * w + p[0];
            if (s.cells[nc] <= 0.0f)
                continue;
            float const ng = g[cell] + entry_cost(s, nc);
            if (ng < g[nc]) {
                g[nc] = ng;
                parent[nc] = cell;
                open.push({ ng + distance(p[0], p[1]), nc });
            }
        }
    }
    return {};
}

inline long minor_faults()
{
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// Rounds of every query of the scene on both sides, interleaved query by
// query (which side goes first alternates), each round's time ratio ours /
// theirs; the routes must be found on both sides and cost the same, up to
// the last bits that a different order of the same sums may change. Counters:
// the ratios' min, median and max, each side's milliseconds per path and
// page faults per call (as the kernel counts them for the process).
inline void interleaved_rounds(benchmark::State& state, std::function<Outcome(Scene&, Query)> const& theirs,
                               int rounds = 7)
{
    using Clock = std::chrono::steady_clock;
    Scene& s = scene(int32_t(state.range(0)));
    RtArrayFloat out;
    std::vector<double> ratios;
    double our_total = 0.0, their_total = 0.0;
    long our_faults = 0, their_faults = 0;
    size_t calls = 0;
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round) {
            double ours_s = 0.0, theirs_s = 0.0;
            for (size_t i = 0; i < s.queries.size(); ++i) {
                Query const q = s.queries[i];
                Outcome a, b;
                auto const run_ours = [&] {
                    long const f = minor_faults();
                    auto const t = Clock::now();
                    a = command_route(s, out, q);
                    ours_s += std::chrono::duration<double>(Clock::now() - t).count();
                    our_faults += minor_faults() - f;
                };
                auto const run_theirs = [&] {
                    long const f = minor_faults();
                    auto const t = Clock::now();
                    b = theirs(s, q);
                    theirs_s += std::chrono::duration<double>(Clock::now() - t).count();
                    their_faults += minor_faults() - f;
                };
                if ((i + round) % 2 == 0) {
                    run_ours();
                    run_theirs();
                } else {
                    run_theirs();
                    run_ours();
                }
                ++calls;
                if (a.cells == 0 || b.cells == 0) {
                    state.SkipWithError("a connected pair found no route");
                    return;
                }
                if (std::fabs(a.cost - b.cost) > 1e-5f * b.cost) {
                    state.SkipWithError(
                        ("route costs differ: " + std::to_string(a.cost) + " and " + std::to_string(b.cost)).c_str());
                    return;
                }
            }
            ratios.push_back(ours_s / theirs_s);
            our_total += ours_s;
            their_total += theirs_s;
        }
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio min"] = ratios.front();
    state.counters["ratio median"] = ratios[ratios.size() / 2];
    state.counters["ratio max"] = ratios.back();
    state.counters["ours ms"] = 1e3 * our_total / double(calls);
    state.counters["theirs ms"] = 1e3 * their_total / double(calls);
    state.counters["ours faults"] = double(our_faults) / double(calls);
    state.counters["theirs faults"] = double(their_faults) / double(calls);
}

// The first eight queries once each on both sides, for instruction counts
// (bench/pathfind_cost.sh and bench/peers.sh count path_find_on_grid and
// the other side's route function).
template<typename Theirs>
void eight_calls(benchmark::State& state, Theirs theirs)
{
    Scene& s = scene(int32_t(state.range(0)));
    RtArrayFloat out;
    for (auto _ : state) {
        for (size_t i = 0; i < 8; ++i) {
            Query q = s.queries[i];
            benchmark::DoNotOptimize(path_find_on_grid(s.grid, out, 0.5f, q.sx, q.sy, q.gx, q.gy));
            benchmark::DoNotOptimize(theirs(s, q));
        }
    }
}

} // namespace pathfind_bench
