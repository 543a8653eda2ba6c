// Runs a program of this build in a child process, as the end-to-end tests
// need it: its own environment only, standard output and error captured in
// files of a directory, and the emulator's words in front on a cross build.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// `run_prefix` holds the emulator's words separated by tabs (empty on the
// host); `args` follow the program. Returns the exit status, or -1 when the
// program did not exit.
inline int run_program(std::string const& program, std::string const& run_prefix,
                       std::vector<std::string> env, std::string const& out_dir,
                       std::vector<std::string> const& args = {})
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
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
