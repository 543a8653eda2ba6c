// A resource request that misses everywhere: the case-folded lookup lists a
// directory of 10,000 entries, then the pack directory of 1,000 entries
// appended to the base file is walked to its end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/file_pack.h"

namespace {

struct MissFixture {
    std::string dir;
    FilePack pack;

    MissFixture()
    {
        char pattern[] = "/tmp/sorvel-bench-files-XXXXXX";
        // mkdtemp replaces XXXXXX in the pattern with a unique name and creates the directory.
        dir = mkdtemp(pattern);
        for (int i = 0; i < 10000; ++i) {
            std::string name = dir + "/entry" + std::to_string(i) + ".png";
            // Each file is only created and closed, so all 10000 are empty.
            if (FILE* f = std::fopen(name.c_str(), "wb"))
                std::fclose(f);
        }
        // The base: some bytes, then 1,000 entries of 8 bytes of data each.
        std::vector<uint8_t> base(4096, 'b');
        std::vector<uint8_t> dir_bytes;
        auto le32 = [](std::vector<uint8_t>& b, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                b.push_back(uint8_t(v >> (8 * i)));
        };
        for (int i = 0; i < 1000; ++i) {
            std::string name = "packed" + std::to_string(i) + ".png";
            // Entry layout: one length byte, the name, the data offset (le32), then the size 8
            // (le32). Names reach at most 13 bytes ("packed999.png").
            dir_bytes.push_back(uint8_t(name.size()));
            dir_bytes.insert(dir_bytes.end(), name.begin(), name.end());
            // The offset is taken before this entry's 8 zero bytes are added, so it points at
            // them.
            le32(dir_bytes, uint32_t(base.size()));
            le32(dir_bytes, 8);
            base.insert(base.end(), 8, 0);
        }
        // The directory follows the data: 4096 + 1000 × 8 = 12096.
        uint32_t dir_at = uint32_t(base.size());
        base.insert(base.end(), dir_bytes.begin(), dir_bytes.end());
        // The trailer closes the file: a zero byte after the entries, then "sbX", then the
        // directory's offset as its last four bytes.
        base.push_back(0);
        base.push_back('s');
        base.push_back('b');
        base.push_back('X');
        le32(base, dir_at);
        std::string base_path = dir + "/program";
        FILE* f = std::fopen(base_path.c_str(), "wb");
        std::fwrite(base.data(), 1, base.size(), f);
        std::fclose(f);
        // snprintf cuts the path to fit base_path.
        std::snprintf(pack.base_path, sizeof pack.base_path, "%s", base_path.c_str());
    }

    ~MissFixture()
    {
        // The path is quoted so that rm -rf takes it as one argument.
        std::string cmd = "rm -rf '" + dir + "'";
        if (std::system(cmd.c_str()) != 0)
            std::fprintf(stderr, "cleanup of %s failed\n", dir.c_str());
    }
};

MissFixture& shared_fixture()
{
    // Built on first use and shared by both benchmarks, so the 10000 files and the base are
    // written only once.
    static MissFixture fixture;
    return fixture;
}

void BM_RequestMiss(benchmark::State& state)
{
    MissFixture& fixture = shared_fixture();
    // No entry in the directory or the pack has this name.
    std::string name = fixture.dir + "/missing.png";
    char out[file_path_room];
    // Every miss prints its request line; keep it out of the report.
    std::fflush(stdout);
    // Pending output is flushed before file descriptor 1 is pointed at /dev/null. After the loop,
    // output is flushed again so the discarded lines go there too, and then the saved descriptor
    // is restored.
    int saved = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    int found = 0;
    for (auto _ : state)
        found += fixture.pack.resolve(name.c_str(), out, true);
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(null);
    // The row fails if anything was found, or if the pack was not enabled, since then the pack
    // walk was never timed.
    if (found || !fixture.pack.enabled)
        state.SkipWithError("the miss was not a miss through the pack");
}

// The directory part alone, for comparison.
void BM_DirectoryMiss(benchmark::State& state)
{
    MissFixture& fixture = shared_fixture();
    // The capital M makes the lookup fold case, and no file matches the name in any case.
    std::string name = fixture.dir + "/Missing.png";
    char out[file_path_room];
    for (auto _ : state)
        benchmark::DoNotOptimize(file_find_nocase(name.c_str(), out));
}

} // namespace

BENCHMARK(BM_RequestMiss)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectoryMiss)->Unit(benchmark::kMicrosecond);
