// path_find_on_grid against MicroPather, the A* library a user would pick
// instead, on the grids and queries of bench_pathfind_astar: time ratios over
// interleaved rounds and page faults per call (BM_RoundsVsMicroPather), and
// the first eight queries on both sides for callgrind (BM_EightCalls). The
// library is compiled from the peers' folder as it ships; it sees a graph
// with the command's neighbours and costs, and a fresh MicroPather per query,
// since its path cache would otherwise carry routes from one query to the
// next, which the command may not do.
#include "bench/pathfind_scenes.h"

#include <cstring> // micropather.h uses memcpy without including it

#include "micropather.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using namespace pathfind_bench;

// The grid as MicroPather sees it: a state is a cell's index, its neighbours
// the four straight ones in the command's order, each costing what entering
// it costs the command, and the estimate the Manhattan distance.
class GridGraph final : public micropather::Graph {
public:
    explicit GridGraph(Scene const& s)
        : m_scene(s)
    {
    }

    static void* state_of(int32_t cell) { return reinterpret_cast<void*>(static_cast<uintptr_t>(cell)); }
    static int32_t cell_of(void* state) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(state)); }

    float LeastCostEstimate(void* from, void* to) override
    {
        int32_t const a = cell_of(from), b = cell_of(to), w = m_scene.size;
        return float(std::abs(a % w - b % w) + std::abs(a / w - b / w));
    }

    void AdjacentCost(void* state, MP_VECTOR<micropather::StateCost>* adjacent) override
    {
        int32_t const cell = cell_of(state), w = m_scene.size;
        int32_t const x = cell % w, y = cell / w;
        int32_t const nb[4][2] = { { x, y - 1 }, { x + 1, y }, { x - 1, y }, { x, y + 1 } };
        for (auto const& p : nb) {
            if (p[0] < 0 || p[1] < 0 || p[0] >= w || p[1] >= w)
                continue;
            int32_t const nc = p[1] * w + p[0];
            if (m_scene.cells[nc] > 0.0f)
                adjacent->push_back({ state_of(nc), entry_cost(m_scene, nc) });
        }
    }

    void PrintStateInfo(void*) override {}

private:
    Scene const& m_scene;
};

// One query as its users would run it on a map they may change between
// queries: a MicroPather made for it, allocating a quarter of the states
// at a time as its documentation advises for large maps (all of them for
// a map of a few thousand), without the cache.
[[gnu::noinline]] Outcome micropather_route(Scene& s, Query q)
{
    GridGraph graph(s);
    unsigned const states = unsigned(s.size) * unsigned(s.size);
    micropather::MicroPather pather(&graph, states <= 4096 ? states : states / 4, 4, false);
    MP_VECTOR<void*> path;
    float cost = 0.0f;
    int const result = pather.Solve(GridGraph::state_of(q.sy * s.size + q.sx),
                                    GridGraph::state_of(q.gy * s.size + q.gx), &path, &cost);
    if (result != micropather::MicroPather::SOLVED)
        return {};
    return { int32_t(path.size()), cost };
}

void BM_RoundsVsMicroPather(benchmark::State& state)
{
    interleaved_rounds(state, micropather_route);
}

void BM_EightCalls(benchmark::State& state)
{
    eight_calls(state, micropather_route);
}

} // namespace

BENCHMARK(BM_EightCalls)->Arg(64)->Arg(256)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundsVsMicroPather)->Arg(64)->Arg(256)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond);
