// The random generator and DynArray growth.
#include "core/dyn_array.h"
#include "core/num_math.h"
#include "core/rt_string.h"

#include <benchmark/benchmark.h>

namespace {

// Every draw runs a full 256-word refill, so this is the cost of a refill.
void BM_NumRandom(benchmark::State& state)
{
    // A fixed seed gives every run the same sequence of draws.
    num_random_seed(12345);
    for (auto _ : state)
        benchmark::DoNotOptimize(num_random(100));
}
BENCHMARK(BM_NumRandom);

void BM_DynArrayAppendInts(benchmark::State& state)
{
    for (auto _ : state) {
        // The array is declared inside the loop, so each iteration grows it from empty through
        // every reallocation and also times its destruction.
        DynArray<int32_t> array;
        for (int32_t i = 0; i < 100000; ++i)
            array.append(i);
        benchmark::DoNotOptimize(array.data);
    }
    // Items are appends: 100000 per iteration.
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_DynArrayAppendInts)->Unit(benchmark::kMillisecond);

// Eight floats, so 32 bytes with 4-byte floats. It is a larger element than the int rows, appended
// the same 100000 times.
struct Vertex {
    float x, y, u, v, r, g, b, a;
};

void BM_DynArrayAppendVertices(benchmark::State& state)
{
    Vertex vertex = { 1, 2, 0.5f, 0.5f, 1, 1, 1, 1 };
    for (auto _ : state) {
        DynArray<Vertex> array;
        for (int32_t i = 0; i < 100000; ++i)
            array.append(vertex);
        benchmark::DoNotOptimize(array.data);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_DynArrayAppendVertices)->Unit(benchmark::kMillisecond);

void BM_DynArrayAppendStrings(benchmark::State& state)
{
    // The same string is appended each time, setting a non-trivial element type against the int
    // and Vertex rows.
    RtString text("a module name");
    for (auto _ : state) {
        DynArray<RtString> array;
        for (int32_t i = 0; i < 100000; ++i)
            array.append(text);
        benchmark::DoNotOptimize(array.data);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_DynArrayAppendStrings)->Unit(benchmark::kMillisecond);

} // namespace
