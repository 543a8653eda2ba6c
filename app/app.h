// The spine of the program: the fixed project options, start-up, the
// per-frame call and the release of the long-lived objects.
#pragma once

#include "sys/frame.h"
#include "sys/options.h"

#include <cstddef>
#include <cstdint>

struct NetGame;
class RtString;

// The long-lived objects: null before app_init and after app_shutdown (the
// scene object is never released). The graphics context, the pad, the sound
// system and slot table, the two packs and the scene object are declared
// with their types (gfx2d/graphics_context.h, input/gpio_pad.h,
// audio/sound.h, app/file_pack.h, scene3d/halcyon3d.h).
extern NetGame* net_game;

extern RtString app_title;

int32_t app_run(void* opaque, int32_t, char const* command_line, int32_t);
// 0 in every case; when the video set-up fails it returns at once, and
// app_run then ends the program with status 1.
int32_t app_init(void* opaque, int32_t, char const* command_line, int32_t, char const* title);

// The program's game, handed over by main before app_run: app_run runs its
// main program, and the system-information key "COMPILED" answers its build
// stamp. The application frame itself does not link a game.
void app_set_game(int32_t (*main)(), RtString (*build_stamp)());
// The game's build stamp; empty while no game is set.
RtString app_game_build_stamp();
// The application's frame, which app_init installs behind app_present_frame:
// frame stamps, the pad, the exit combination, the present and its wait,
// and the reset of the per-frame drawing state.
void app_frame();
// Releases the long-lived objects; safe to call more than once.
void app_shutdown();
// Releases everything and replaces the process with the program at `path`;
// when that fails, prints why and exits with status 0.
[[noreturn]] void app_end_and_run(RtString const& path);

// Fills `text` (capacity bytes, at least 2) with the path of the program file.
void app_program_path(char* text, size_t capacity);
// Cuts `path` at its last separator ('/' or '\\'; position 0 is never
// examined, so "/prog" stays whole).
void app_cut_program_dir(char* path);
// Cuts `path` and changes to what is left; a failed chdir is ignored.
void app_change_to_program_dir(char* path);
