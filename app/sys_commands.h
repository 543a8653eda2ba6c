// The commands that talk to the operating system rather than to the screen
// or the file channels: the shell, console output and input, the working
// directory, file deletion, the unsupported movie commands, the debug print
// and the runtime flag.
#pragma once

#include <cstdint>

class RtString;

// Runs the command with the shell; wait 0.0 runs it in the background.
// out := the shell's status. Always 1.0.
float sys_shell(RtString const& command, float wait, float& out);
void sys_print_stdout(RtString const& text);
void sys_print_stdout_alt(RtString const& text);
void sys_print_stderr(RtString const& text);
RtString sys_read_stdin_line();
float file_set_current_dir(RtString const& path);
int32_t file_delete(RtString const& name);
int32_t sys_movie_unsupported();
int32_t sys_movie_play_unsupported();
int32_t sys_movie_loop_unsupported();
void app_debug_print(char const* text);
int32_t app_set_runtime_flag(int32_t value);
extern uint8_t app_runtime_flag;
