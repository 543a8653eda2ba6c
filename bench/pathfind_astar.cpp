// path_find_on_grid on random grids with obstacles against the textbook heap
// A* (bench/pathfind_scenes.h) and against the step-by-step search on the
// sorted list and the 256-bucket hash table: time ratios over interleaved
// rounds, page faults per call, instructions per call (BM_EightCalls, for
// callgrind) and the heap bytes per cell each holds while it searches.
#include "bench/pathfind_scenes.h"
#include "list_planner.h"
#include "pathfind/planner.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace pathfind_bench;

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

// Seven rounds of the 32 queries, the command and the textbook A* taking
// turns query by query (bench/pathfind_cost.sh reads the counters).
void BM_RoundsVsTextbook(benchmark::State& state)
{
    interleaved_rounds(state, [](Scene& s, Query q) { return textbook_astar(s, q); });
}

// One round against the step-by-step search, which is far slower.
void BM_RoundsVsSortedList(benchmark::State& state)
{
    interleaved_rounds(
        state,
        [](Scene& s, Query q) {
            ListPlanner list;
            PlanRequest r = request_for(s, q);
            std::vector<double> wide(s.cells.begin(), s.cells.end());
            r.cells = wide.data();
            list.init(r);
            list.start();
            list.search();
            return Outcome { int32_t(list.path_length()), list.path_cost() };
        },
        1);
}

// Heap bytes per cell the planner holds when its search has ended (as the
// command runs it), and the textbook A* when it takes the goal.
void BM_MemoryPerCell(benchmark::State& state)
{
    Scene& s = scene(int32_t(state.range(0)));
    Query q = s.queries[0];
    double cells = double(s.size) * s.size;
    size_t planner_bytes = 0, textbook_bytes = 0;
    for (auto _ : state) {
        size_t base = heap_in_use();
        {
            AStarPlanner planner;
            planner.init(request_for(s, q), s.cells.data(), Planner::GridUse::whole_search);
            planner.start();
            planner.search();
            planner_bytes = heap_in_use() - base;
        }
        textbook_astar(s, q, &textbook_bytes);
    }
    state.counters["planner bytes/cell"] = double(planner_bytes) / cells;
    state.counters["textbook bytes/cell"] = double(textbook_bytes) / cells;
}

void BM_EightCalls(benchmark::State& state)
{
    eight_calls(state, [](Scene& s, Query q) { return textbook_astar(s, q); });
}

} // namespace

BENCHMARK(BM_EightCalls)->Arg(64)->Arg(256)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundsVsTextbook)->Arg(64)->Arg(256)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundsVsSortedList)->Arg(64)->Arg(256)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryPerCell)->Arg(64)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond);
