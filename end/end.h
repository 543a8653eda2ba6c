// End codes and the one way out of the program. A command that cannot go on
// stores its end code with app_set_end_code and calls app_end, which never
// returns.
//
// The seam: app_end runs the installed end sequence (none until start-up
// installs the full one: end report, app_shutdown, write-backs, "sync", the
// menu program), then exits the process with the end code as its status, so
// tests observe end codes as exit statuses (GoogleTest death tests,
// ExitedWithCode(20)). A call of app_end while an earlier one is still
// running (a command failing inside the end sequence) skips the sequence and
// goes straight to the exit. The process exit is never called twice: once it
// is under way (app_end's own, or one from elsewhere that reached
// app_end_at_exit), a further app_end ends the process at once with its
// status.
#pragma once

#include <cstdint>

// The end report's values, all 0 at start.
struct EndReport {
    float line_at_end; // current_line when the end code was stored
    float code;        // the end code
    float position_a;
    float current_line;
};

extern EndReport app_end_report;

// code := the argument, line_at_end := current_line; returns the code.
float app_set_end_code(float code);
// position_a := a, current_line := line.
void app_set_source_pos(int32_t a, int32_t line);
// The status word nothing in the program sets: 0.
int32_t app_get_status_word();
[[noreturn]] void app_end();

// The exit handler start-up registers. After app_end's own exit it returns at
// once (the sequence has run). After an exit from elsewhere (the video
// set-up) it runs the end sequence and returns, so that exit's status stays.
void app_end_at_exit();

// The end sequence run by app_end before the exit; null runs nothing.
// Returns the sequence it replaces.
using AppEndSequence = void (*)();
AppEndSequence app_set_end_sequence(AppEndSequence sequence);

// The exit status of an end code: 0 for code 0, the code for 1..255, 1 for
// any other code (so no failure ever reads as success).
int app_end_exit_status(float code);
