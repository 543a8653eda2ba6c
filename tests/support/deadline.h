// A guard against calls that block for ever: when the guarded calls have not
// returned within the given seconds, the test program ends with a message
// and status 1, so a regression fails its test instead of hanging the run.
#pragma once

#include <csignal>
#include <unistd.h>

class Deadline {
public:
    explicit Deadline(unsigned seconds)
    {
        std::signal(SIGALRM, [](int) {
            char const message[] = "\ndeadline passed: a guarded call blocked\n";
            if (write(STDERR_FILENO, message, sizeof message - 1) < 0) {
                // Nothing more to say: the exit status tells.
            }
            _exit(1);
        });
        alarm(seconds);
    }
    ~Deadline()
    {
        alarm(0);
        std::signal(SIGALRM, SIG_DFL);
    }
    Deadline(Deadline const&) = delete;
    Deadline& operator=(Deadline const&) = delete;
};
