// Loading an INI file of 1,000 sections (each section allocates its
// 512-entry list, as the format's reader does).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <unistd.h>

#include "app/ini_file.h"

namespace {

void BM_IniLoad1000Sections(benchmark::State& state)
{
    char path[] = "/tmp/sorvel-bench-ini-XXXXXX";
    int fd = mkstemp(path);
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        text += "[section" + std::to_string(i) + "]\r\n";
        text += "width=320\r\nheight=240\r\nname=Glider level " + std::to_string(i) + "\r\n";
    }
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

} // namespace

BENCHMARK(BM_IniLoad1000Sections)->Unit(benchmark::kMillisecond);
