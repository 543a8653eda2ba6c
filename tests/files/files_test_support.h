// Test helpers for the file layer: a private temporary directory per test as
// the working directory, captured standard output, a limit on file sizes,
// and this program with a resource pack appended.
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

#include "files/file_pack.h"
#include "tests/support/file_bytes.h"
#include "tests/support/pack_builder.h"
#include "tests/support/temp_dir.h"

namespace files_test {

inline bool file_exists_on_disk(std::string const& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The file's bytes; "<missing>" tells a missing file from an empty one.
inline std::string read_file(std::string const& path)
{
    return file_exists_on_disk(path) ? read_text(path) : "<missing>";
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

// Points the pack at the program it is appended to.
inline void set_base_path(FilePack& pack, std::string const& path)
{
    std::snprintf(pack.base_path, sizeof pack.base_path, "%s", path.c_str());
}

// A fresh directory, removed with its contents after the test; the working
// directory moves into it for the test's duration.
class TempDirTest : public ::testing::Test {
protected:
    TempDir temp;
    std::string const& dir = temp.path();
    WorkingDirectory cwd { dir };

    std::string at(std::string const& name) const { return dir + "/" + name; }

    // A copy of this program with a pack of the given items appended.
    std::string program_with_pack(std::vector<PackItem> const& items, bool from_end) const
    {
        std::string path = at("program");
        write_file(path, append_pack(read_exe(), items, from_end));
        return path;
    }
};

} // namespace files_test
