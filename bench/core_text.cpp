// Number text, the HUD concatenation chain and split: the string work a
// frame of the game does.
#include "core/num_text.h"
#include "core/rt_string_array.h"
#include "core/txt.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_FloatToText(benchmark::State& state)
{
    // The value starts with a fraction and grows by 1.25 each iteration, so no two iterations
    // convert the same number.
    float value = 1234.5678f;
    for (auto _ : state) {
        RtString text = RtString::from_float(value);
        benchmark::DoNotOptimize(text.data);
        value += 1.25f;
    }
}
BENCHMARK(BM_FloatToText);

void BM_WholeFloatToText(benchmark::State& state)
{
    float value = 0;
    for (auto _ : state) {
        RtString text = RtString::from_float(value);
        benchmark::DoNotOptimize(text.data);
        // Every value stays whole: it counts 0, 1, 2 … up to 100000 and then wraps to 0. A float
        // holds all of these exactly, so no fraction ever appears.
        value = value < 100000 ? value + 1 : 0;
    }
}
BENCHMARK(BM_WholeFloatToText);

void BM_IntToText(benchmark::State& state)
{
    // Starting at -500000 and stepping by 7, the value crosses zero after about 71429 iterations,
    // so long runs convert both signs.
    int32_t value = -500000;
    for (auto _ : state) {
        RtString text = RtString::from_int(value);
        benchmark::DoNotOptimize(text.data);
        value += 7;
    }
}
BENCHMARK(BM_IntToText);

void BM_TextToFloat(benchmark::State& state)
{
    RtString text("1234.5678");
    for (auto _ : state)
        benchmark::DoNotOptimize(text.to_float());
}
BENCHMARK(BM_TextToFloat);

// The status line of a level, as the game builds it every frame.
void BM_HudLine(benchmark::State& state)
{
    float level = 3, lives = 5, score = 1250, seconds = 42.5f;
    for (auto _ : state) {
        // The calls nest inside out into "Level 3  Leben:5  Score:". The first values of level and
        // lives give that text, and they never change.
        RtString line = txt_concat_st(txt_concat_sf(txt_concat_st(txt_concat_tf("Level ", level), "  Leben:"), lives),
                                      "  Score:");
        // Each append returns the line, so the chain extends the same string with the score, the
        // label and the seconds.
        line.append_float(score).append_text("  Sekunden:").append_float(seconds);
        benchmark::DoNotOptimize(line.data);
        // The score grows by 10 each frame, so the appended number differs every iteration.
        score += 10;
    }
}
BENCHMARK(BM_HudLine);

void BM_Split10000Fields(benchmark::State& state)
{
    // The source is built once, outside the timed loop: 10000 fields, each followed by a comma, so
    // the text also ends with one.
    std::string source;
    for (int i = 0; i < 10000; ++i)
        source += "field" + std::to_string(i) + ",";
    RtString text(source.c_str());
    RtString comma(",");
    for (auto _ : state) {
        // A fresh array each iteration, so the timed split fills it from empty.
        RtStringArray fields;
        benchmark::DoNotOptimize(txt_split(text, fields, comma));
    }
    // Items are fields: 10000 per iteration.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Split10000Fields)->Unit(benchmark::kMicrosecond);

} // namespace
