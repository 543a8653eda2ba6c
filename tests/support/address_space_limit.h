// Runs a piece of a test in a forked child whose address space is limited,
// as `ulimit -v` limits a program on a small machine: what the piece
// allocates beyond the limit fails, and the child must still end normally.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// AddressSanitizer reserves terabytes of address space for its shadow memory,
// so a sanitized child cannot even start under such a limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_space_can_be_limited = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool address_space_can_be_limited = false;
#else
constexpr bool address_space_can_be_limited = true;
#endif
#else
constexpr bool address_space_can_be_limited = true;
#endif

// The address space this process holds now, in bytes, for limits set
// relative to it: a child forked from here starts with as much. 0 when it
// cannot be read.
inline rlim_t address_space_in_use()
{
    unsigned long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    if (std::fscanf(statm, "%lu", &pages) != 1)
        pages = 0;
    std::fclose(statm);
    return rlim_t { pages } * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// Takes up the free memory the heap already holds (left by earlier tests of
// the same process), so that what a child allocates afterwards needs new
// address space, which its limit counts. The blocks stay taken; the child
// ends with _exit.
inline void take_up_free_heap()
{
    // Below the size from which the allocator maps blocks of their own.
    for (size_t size = 32768; size >= 64; size /= 2) {
        while (mallinfo2().fordblks >= size) {
            size_t const before = mallinfo2().fordblks;
            if (!std::malloc(size - 2 * sizeof(size_t)) || mallinfo2().fordblks >= before)
                break;
        }
    }
}

struct LimitedRun {
    bool limited = false; // false: the limit could not be set here (the test should skip)
    bool exited = false;  // the child ended through exit, not by a signal
    int exit_code = -1;
    std::string output; // what the child wrote to standard output
};

// Forks, limits the child's address space to `bytes`, runs `body` there
// and exits with its result. The limit is checked after it is set: qemu's
// user mode, for one, accepts it and applies nothing.
inline LimitedRun run_with_address_space_limit(rlim_t bytes, std::function<int()> const& body)
{
    constexpr int not_limited = 77;
    LimitedRun run;
    int out[2];
    if (pipe(out) != 0) {
        ADD_FAILURE() << "pipe failed";
        return run;
    }
    std::fflush(stdout);
    pid_t const pid = fork();
    if (pid == 0) {
        close(out[0]);
        dup2(out[1], STDOUT_FILENO);
        rlimit limit { bytes, bytes };
        rlimit now {};
        if (setrlimit(RLIMIT_AS, &limit) != 0 || getrlimit(RLIMIT_AS, &now) != 0 || now.rlim_cur != bytes)
            _exit(not_limited);
        // Nothing may leave the child but through _exit: an exception would
        // run the test's own clean-up (temporary files) a second time.
        int result = 1;
        try {
            result = body();
        } catch (std::exception const& e) {
            std::printf("uncaught exception: %s\n", e.what());
        } catch (...) {
            std::printf("uncaught exception\n");
        }
        std::fflush(stdout);
        _exit(result);
    }
    close(out[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        ADD_FAILURE() << "fork or wait failed";
        return run;
    }
    run.exited = WIFEXITED(status);
    run.exit_code = run.exited ? WEXITSTATUS(status) : -1;
    run.limited = !(run.exited && run.exit_code == not_limited);
    if (!run.exited)
        run.output += "\n(ended by signal " + std::to_string(WTERMSIG(status)) + ")";
    return run;
}
