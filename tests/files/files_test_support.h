// Test helpers for the file layer: a private temporary directory per test,
// whole-file reads and writes, captured standard output and a packer that
// builds resource packs the way a release tool would, independently of the
// reader.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <lzo/lzo1x.h>

#include "app/file_pack.h"

namespace files_test {

using Bytes = std::vector<uint8_t>;

inline Bytes bytes_of(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

inline void write_file(const std::string& path, const std::string& data)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

inline void write_file(const std::string& path, const Bytes& data)
{
    write_file(path, std::string(data.begin(), data.end()));
}

inline bool file_exists_on_disk(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

inline std::string read_file(const std::string& path)
{
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return "<missing>";
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    std::fclose(f);
    return out;
}

inline Bytes read_exe()
{
    std::string s = read_file("/proc/self/exe");
    return Bytes(s.begin(), s.end());
}

// From now on files may not grow beyond `bytes`: writes past it fail rather
// than raise SIGXFSZ. Returns the old limit, to be set back with setrlimit.
inline rlimit limit_file_size(rlim_t bytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit;
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit small = old_limit;
    small.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    return old_limit;
}

inline void start_capture()
{
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
}

inline std::string end_capture()
{
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

inline void put_le32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// Mode-1 packed data made with the LZO library directly.
inline Bytes lzo_pack(const Bytes& data)
{
    static bool ready = lzo_init() == LZO_E_OK;
    EXPECT_TRUE(ready);
    std::vector<lzo_align_t> work((LZO1X_1_MEM_COMPRESS + sizeof(lzo_align_t) - 1) / sizeof(lzo_align_t));
    Bytes out(4 + data.size() + data.size() / 16 + 64 + 3);
    lzo_uint n = out.size() - 4;
    EXPECT_EQ(lzo1x_1_compress(data.data(), data.size(), out.data() + 4, &n, work.data()), LZO_E_OK);
    out.resize(4 + n);
    for (int i = 0; i < 4; ++i)
        out[size_t(i)] = uint8_t(data.size() >> (8 * i));
    return out;
}

struct PackItem {
    std::string name;
    Bytes packed;
};

// Appends a pack to base: the entries' data, then the directory, then the
// trailer. With from_end, the directory offset and every data offset count
// back from the end of the result.
inline Bytes append_pack(Bytes base, const std::vector<PackItem>& items, bool from_end)
{
    std::vector<int64_t> offsets;
    for (const PackItem& item : items) {
        offsets.push_back(int64_t(base.size()));
        base.insert(base.end(), item.packed.begin(), item.packed.end());
    }
    int64_t dir_at = int64_t(base.size());
    size_t dir_size = 1 + 7;
    for (const PackItem& item : items)
        dir_size += 1 + item.name.size() + 8;
    int64_t total = dir_at + int64_t(dir_size);
    auto rel = [&](int64_t at) { return uint32_t(int32_t(from_end ? at - total : at)); };
    for (size_t i = 0; i < items.size(); ++i) {
        base.push_back(uint8_t(items[i].name.size()));
        base.insert(base.end(), items[i].name.begin(), items[i].name.end());
        put_le32(base, rel(offsets[i]));
        put_le32(base, uint32_t(items[i].packed.size()));
    }
    base.push_back(0);
    base.push_back('s');
    base.push_back('b');
    base.push_back('X');
    put_le32(base, rel(dir_at));
    return base;
}

// Points the pack at the program it is appended to.
inline void set_base_path(FilePack& pack, const std::string& path)
{
    std::snprintf(pack.base_path, sizeof pack.base_path, "%s", path.c_str());
}

// A fresh directory, removed with its contents after the test; the working
// directory moves into it for the test's duration.
class TempDirTest : public ::testing::Test {
protected:
    std::string dir;
    std::string old_cwd;

    void SetUp() override
    {
        char pattern[] = "/tmp/sorvel-files-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        old_cwd = cwd;
        ASSERT_EQ(chdir(dir.c_str()), 0);
    }

    void TearDown() override
    {
        if (chdir(old_cwd.c_str()) != 0)
            ADD_FAILURE() << "chdir back failed";
        std::string cmd = "rm -rf '" + dir + "'";
        if (std::system(cmd.c_str()) != 0)
            ADD_FAILURE() << "cleanup failed";
    }

    std::string at(const std::string& name) const { return dir + "/" + name; }

    // A copy of this program with a pack of the given items appended.
    std::string program_with_pack(const std::vector<PackItem>& items, bool from_end) const
    {
        std::string path = at("program");
        write_file(path, append_pack(read_exe(), items, from_end));
        return path;
    }
};

} // namespace files_test
