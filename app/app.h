// The spine of the program: the fixed project options, start-up, the
// per-frame call and the release of the long-lived objects.
#pragma once

#include <cstddef>
#include <cstdint>

class OpenGLHalcyon;
struct NetGame;
class RtString;

// Written once by app_run before app_init.
struct AppOptions {
    int32_t width = 0;
    int32_t height = 0;
    int32_t fullscreen = 0;
    int32_t frame_rate = 0;
    int32_t video_flag = 0;
    int32_t debug = 0;
    int32_t grab_input = 0;
};
extern AppOptions app_options;

// The long-lived objects: null before app_init and after app_shutdown (the
// scene object is never released). The pad, the sound system and slot table,
// the two packs and the scene object are declared with their types
// (input/gpio_pad.h, audio/sound.h, app/file_pack.h, scene3d/halcyon3d.h).
extern OpenGLHalcyon* gfx_context;
extern NetGame* net_game;

extern RtString app_title;

int32_t app_run(void* opaque, int32_t, char const* command_line, int32_t);
// 0 in every case; when the video set-up fails it returns at once, and
// app_run then ends the program with status 1.
int32_t app_init(void* opaque, int32_t, char const* command_line, int32_t, char const* title);

// Ends one frame; may not return (program end).
void app_present_frame();
void app_set_exit_combo(float on);
// 1 while the exit combination is on; the waits that poll the pad themselves honour it.
int32_t app_exit_combo_enabled();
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
