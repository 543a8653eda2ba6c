// Runs a program of this build in a child process, as the end-to-end tests
// need it: its own environment only, standard output and error captured in
// files of a directory, and the emulator's words in front on a cross build.
#pragma once

#include <csignal>
#include <cstdio>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

// Starts the program: `run_prefix` holds the emulator's words separated by
// tabs (empty on the host); `args` follow the program. Returns the child's
// pid, or -1.
inline pid_t start_program(std::string const& program, std::string const& run_prefix, std::vector<std::string> env,
                           std::string const& out_dir, std::vector<std::string> const& args = {})
{
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen((out_dir + "/stdout").c_str(), "w", stdout)
            || !std::freopen((out_dir + "/stderr").c_str(), "w", stderr))
            _exit(127);
        std::vector<std::string> words;
        std::istringstream prefix(run_prefix);
        for (std::string w; std::getline(prefix, w, '\t');)
            words.push_back(w);
        words.push_back(program);
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// The exit status of a started program, or -1 when it did not exit; one
// still running after `seconds` is killed.
inline int wait_program(pid_t pid, int seconds)
{
    int status = 0;
    for (int waited_ms = 0; waitpid(pid, &status, WNOHANG) == 0; waited_ms += 10) {
        if (waited_ms >= seconds * 1000) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(10000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the program to its end and returns its exit status (-1 when it did
// not exit).
inline int run_program(std::string const& program, std::string const& run_prefix, std::vector<std::string> env,
                       std::string const& out_dir, std::vector<std::string> const& args = {})
{
    pid_t pid = start_program(program, run_prefix, std::move(env), out_dir, args);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
