// Loading INI files: 1,000 sections (each section allocates its 512-entry
// list, as the format's reader does) and one section of 200,000 keys.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "files/ini_file.h"

namespace {

// Loads text, written to a file of its own, once per iteration.
void load_each_iteration(benchmark::State& state, std::string const& text)
{
    char path[] = "/tmp/sorvel-bench-ini-XXXXXX";
    int fd = mkstemp(path);
    if (write(fd, text.data(), text.size()) != ssize_t(text.size()))
        state.SkipWithError("write failed");
    close(fd);
    RtString name(path);
    for (auto _ : state) {
        IniFile ini;
        ini.load(name);
        benchmark::DoNotOptimize(ini.sections.count);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    unlink(path);
}

void BM_IniLoad1000Sections(benchmark::State& state)
{
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        text += "[section" + std::to_string(i) + "]\r\n";
        text += "width=320\r\nheight=240\r\nname=Glider level " + std::to_string(i) + "\r\n";
    }
    load_each_iteration(state, text);
}

// 4 MB in one section: the reader's time grows with the file, not with the
// square of a section's entries.
void BM_IniLoadOneSectionOf200000Keys(benchmark::State& state)
{
    std::string text = "[keys]\r\n";
    for (int i = 0; i < 200000; ++i)
        text += "key" + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
    load_each_iteration(state, text);
}

} // namespace

BENCHMARK(BM_IniLoad1000Sections)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IniLoadOneSectionOf200000Keys)->Unit(benchmark::kMillisecond);
