// What start-up and program end call in other parts of the engine (the fonts
// and the background of the graphics context, the file channels, the INI and
// line files, the module registry), gathered in one place so each call site
// in app.cpp and shutdown.cpp reads as its step.
#pragma once

#include <cstdint>

// Installs the end sequence and registers the exit handler.
void app_install_end();
// The end sequence itself: end report, app_shutdown, write-backs, "sync",
// the program's directory and the menu program.
void app_end_sequence();

void app_startup_select_font_index(int32_t index);
// Extra image 0 freed and the back buffer cleared.
void app_startup_drop_background();
// The built-in font into slot 0 and "Loading..." in the middle of the screen.
void app_startup_show_loading();
// Font 0 from "smalfont.png" or "smalfont.bmp" beside the program, then selected.
void app_startup_load_default_font();

// The exit handlers of the input/output globals, in their order: module
// registry, line file, file channels, INI file, command line.
void app_register_io_exit_handlers();

// Program end: the eight file channels closed.
void app_close_file_channels();
// Program end: a changed INI file and line file written back now, since a
// replaced process runs no exit handler.
void app_write_back_files();
