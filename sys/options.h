// The fixed project options: written once by app_run before start-up and
// read by the video set-up, the end report and the debug print;
// gfx_set_screen records a requested screen in them.
#pragma once

#include <cstdint>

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
