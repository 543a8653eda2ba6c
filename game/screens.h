// The game's screens. Each screen operation runs its entry once, then one
// frame's work and a present per frame while `state` keeps the value that
// selected it, and returns once the state has changed (the frame that changed
// it is finished and presented first). The parameterised forms below them
// run on any record and any GameIo; the argument-less operations use
// game_globals and game_io().
#pragma once

#include "game/game_globals.h"

#include <cstdint>

class GameIo;

// ---- Title menu --------------------------------------------------------------

// Local to one run of the menu.
struct MenuRun {
    int32_t selection = 0; // 0 start, 1 exit
    int32_t down_held = 0; // blocks repeated moves while the key stays down
    int32_t up_held = 0;
};

// Cuts the menu's sprites from "gfx/menu.png" and loads the shade picture.
void menu_enter(MenuRun& menu, GameIo& io);
// One frame without its present; the confirmation sample's wait presents
// frames of its own.
void menu_frame(GameGlobals& g, MenuRun& menu, GameIo& io);
void menu_run(GameGlobals& g, GameIo& io);

// ---- Interludes ----------------------------------------------------------------

void world_1_done_enter(GameGlobals& g, GameIo& io);
void world_1_done_frame(GameGlobals& g, GameIo& io);
void end_screen_enter(GameGlobals& g, GameIo& io);
void end_screen_frame(GameGlobals& g, GameIo& io);
void game_over_enter(GameGlobals& g, GameIo& io);
void game_over_frame(GameGlobals& g, GameIo& io);
// The four credit lines of the end screen.
extern char const* const game_credit_lines[4];

// ---- Main loop -------------------------------------------------------------------

// Frame rate, screen, exit combination off, transparent colour, the sprites and
// the samples; then state := 0.
void game_start_up(GameGlobals& g, GameIo& io);
// One pass of the main loop: the dispatch on `state`, then one present.
void game_main_pass(GameGlobals& g, GameIo& io);
// Start-up, then passes until `quit` is set; 0.
int32_t game_run(GameGlobals& g, GameIo& io);

// ---- The screen operations ---------------------------------------------------

void game_menu();
void game_level_1_1();
void game_level_1_2();
void game_level_1_3();
void game_level_1_4();
void game_level_1_5();
void game_level_2_1();
void game_level_2_2();
void game_level_2_3();
void game_level_2_4();
void game_level_2_5();
void game_world_1_done();
void game_end_screen();
void game_over_screen();

// Entry points that nothing calls: the splash step on its own (0), the project
// options as app_run sets them, and three empty hooks (0).
int32_t game_splash_step();
void game_set_project_options();
int32_t game_hook_1();
int32_t game_hook_2();
int32_t game_hook_3();
