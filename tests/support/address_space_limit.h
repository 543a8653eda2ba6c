// Runs a piece of a test in a forked child whose address space is limited,
// as `ulimit -v` limits a program on a small machine: what the piece
// allocates beyond the limit fails, and the child must still end normally.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// AddressSanitizer reserves terabytes of address space for its shadow memory,
// so a sanitized child cannot even start under such a limit.
#if defined(__SANITIZE_ADDRESS__)
#define SORVEL_ADDRESS_SPACE_LIMITS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SORVEL_ADDRESS_SPACE_LIMITS 0
#endif
#endif
#ifndef SORVEL_ADDRESS_SPACE_LIMITS
#define SORVEL_ADDRESS_SPACE_LIMITS 1
#endif

struct LimitedRun {
    bool limited = false;   // false: the limit could not be set here (the test should skip)
    bool exited = false;    // the child ended through exit, not by a signal
    int exit_code = -1;
    std::string output;     // what the child wrote to standard output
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
        int const result = body();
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
