// The clock and the commands that talk to the operating system: ticks, frame
// time, waits, system information, the shell, console output and input.
#pragma once

#include <cstdint>

class RtString;
union SDL_Event;

// ---- Clock -----------------------------------------------------------------

// The three frame stamps, in milliseconds on the sys_get_ticks clock.
struct ClockStamps {
    double start = 0.0;          // when start-up finished
    double current_frame = 0.0;  // tick count at the start of the latest present
    double previous_frame = 0.0; // the current stamp of the frame before
};
extern ClockStamps sys_clock;

void sys_init_timer();
// Milliseconds since SDL started, never negative (a 32-bit count that reads
// negative as int32 is taken as unsigned); the virtual clock when chosen.
double sys_get_ticks();
// The length of the previous frame; 1.0 when the stamps are equal.
float sys_get_frame_time();
float sys_get_elapsed_ms();
// Spins until n more milliseconds have passed: no sleep, no event polling.
void sys_busy_wait_ms(float n);
void sys_sleep_ms(uint32_t n);

// ---- System information and shell -----------------------------------------

RtString sys_query_info(RtString const& key);
int32_t sys_battery_percent();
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
int32_t inp_is_quit_event(SDL_Event const& event);
int32_t app_set_runtime_flag(int32_t value);
extern uint8_t app_runtime_flag;

// The "TIME" answer for one broken-down local time: YYYY-MM-DD HH:MM:SS.
struct tm;
void sys_format_time(struct tm const& t, char* out, unsigned capacity);
// The battery level for one raw "/dev/batt" reading (0..100).
int32_t sys_battery_from_raw(uint16_t raw);
