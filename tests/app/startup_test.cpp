// The program path and the program directory.
#include "app/app.h"
#include "core/rt_string.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

// The cut is at the last '/' or '\\', whichever comes later, unless that separator is at position
// 0. So "/prog" and "/" stay whole, "./" becomes "." and "dir/sub\\x" becomes "dir/sub".
TEST(ProgramDir, CutsAtTheLastSeparatorButNeverAtPositionZero)
{
    struct Case {
        char const* path;
        char const* dir;
    } const cases[] = {
        { "/mnt/sd/game/prog.gpe", "/mnt/sd/game" },
        { "/prog", "/prog" }, // root file: not cut
        { "prog", "prog" },   // no separator
        { "./", "." },
        { "a\\b\\c.exe", "a\\b" },
        { "dir/sub\\x", "dir/sub" },
        { "dir/", "dir" },
        { "", "" },
        { "/", "/" },
    };
    for (Case const& c : cases) {
        char text[64];
        std::strcpy(text, c.path);
        app_cut_program_dir(text);
        EXPECT_STREQ(text, c.dir) << c.path;
    }
}

TEST(ProgramDir, FailedChangeKeepsTheWorkingDirectory)
{
    char before[PATH_MAX];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    char path[] = "/no-such-directory-here/prog";
    // The directory does not exist, so the change fails and the working directory must be the one
    // read before.
    app_change_to_program_dir(path);
    char after[PATH_MAX];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(before, after);
}

TEST(ProgramPath, OverrideThenProcExe)
{
    // The environment override answers before /proc/self/exe is looked at.
    setenv("SORVEL_PROGRAM_PATH", "/mnt/sd/game/prog.gpe", 1);
    char text[1024];
    app_program_path(text, sizeof text);
    EXPECT_STREQ(text, "/mnt/sd/game/prog.gpe");
    unsetenv("SORVEL_PROGRAM_PATH");

    app_program_path(text, sizeof text);
    char expected[PATH_MAX];
    // readlink writes no NUL, so one byte is kept free for the terminator set below.
    ssize_t n = readlink("/proc/self/exe", expected, sizeof expected - 1);
    ASSERT_GT(n, 0);
    expected[n] = '\0';
    EXPECT_STREQ(text, expected);
}

TEST(ProgramPath, ALinkThatFillsTheBufferIsNotUsed)
{
    // With room for fewer bytes than the path, readlink fills the buffer: the
    // cut path must not be used; the fallbacks answer instead.
    unsetenv("SORVEL_PROGRAM_PATH");
    char full[1024];
    app_program_path(full, sizeof full);
    size_t len = std::strlen(full);
    ASSERT_GT(len, 4u);
    // The shell's "_" variable is another fallback for the program path. It is removed so that
    // only "./" can answer, and restored afterwards.
    std::string saved = std::getenv("_") ? std::getenv("_") : "";
    unsetenv("_");
    char small[8];
    // The size is at most the path's length, which leaves no room for the whole link plus a NUL: a
    // 20-byte path is read into 8 bytes.
    app_program_path(small, len < sizeof small ? len : sizeof small);
    EXPECT_STREQ(small, "./");
    if (!saved.empty())
        setenv("_", saved.c_str(), 1);
}

// Runs app_end_and_run(path) in a child; its exit status and standard output.
std::pair<int, std::string> end_and_run(char const* path)
{
    char out[] = "/tmp/sorvel-endrun-XXXXXX";
    int fd = mkstemp(out);
    pid_t pid = fork();
    if (pid == 0) {
        // The child's standard output goes to the temporary file. The child never returns from
        // app_end_and_run: it is replaced or exits.
        dup2(fd, 1);
        app_end_and_run(RtString(path));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(fd);
    std::FILE* f = std::fopen(out, "r");
    char text[256] = "";
    size_t n = f ? std::fread(text, 1, sizeof text - 1, f) : 0;
    text[n] = '\0';
    if (f)
        std::fclose(f);
    std::remove(out);
    // -1 when the child did not exit normally, for instance when it was killed by a signal.
    return { WIFEXITED(status) ? WEXITSTATUS(status) : -1, text };
}

TEST(EndAndRun, ReplacesTheProcessOrReportsAndEndsWithZero)
{
    // /bin/false ending with 1 shows the process was replaced.
    auto replaced = end_and_run("/bin/false");
    // Status 1 comes from /bin/false itself, after the line printed before the replacement.
    EXPECT_EQ(replaced.first, 1);
    EXPECT_EQ(replaced.second, "end with: /bin/false\n");

    auto failed = end_and_run("/no/such/program");
    EXPECT_EQ(failed.first, 0);
    // When the program cannot be started, the child prints the failure line and still exits with
    // 0.
    EXPECT_EQ(failed.second, "end with: /no/such/program\nfailed to call: /no/such/program\n");
}

} // namespace
