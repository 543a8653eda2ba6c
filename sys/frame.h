// The per-frame call as every frame loop sees it. Drawing code, the waits
// and the game call app_present_frame; what it does is installed by start-up
// (the application's frame: pad, exit combination, present and wait), so the
// libraries below the application reach the frame without linking it, the
// way app_end reaches the end sequence.
#pragma once

#include <cstdint>

// Ends one frame by running the installed frame sequence; may not return
// (program end). Nothing happens while none is installed.
void app_present_frame();

// The frame sequence run by app_present_frame; null runs nothing. Returns the
// sequence it replaces.
using AppFrameSequence = void (*)();
AppFrameSequence app_set_frame_sequence(AppFrameSequence sequence);

// The exit combination (both volume buttons end the program at the next
// present): on at process start; the game turns it off.
void app_set_exit_combo(float on);
// 1 while the exit combination is on; the waits that poll the pad themselves honour it.
int32_t app_exit_combo_enabled();
