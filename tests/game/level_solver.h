// A search for pad inputs that carry the glider through each level without a
// crash. It runs the game's own level frame (level_frame, final_level_frame)
// with the sprites the game loads, tested by the engine's pixel-exact
// spr_collide in a headless graphics context, and tries every input in every
// frame, breadth first, keeping one state per distinct glider situation.
#pragma once

#include "game/game_globals.h"

#include <cstdint>
#include <string>
#include <vector>

// What the pad holds in one frame.
enum class SolverInput : uint8_t { none, left, right, dash, stop };

// The pad word of an input (the buttons the keys of the game map to).
uint32_t solver_pad_word(SolverInput input);

struct LevelSolution {
    bool found = false;
    float state = 0.0f;
    std::vector<SolverInput> inputs; // one per frame, the exit frame last
    GameGlobals end;                 // the record after the exit frame
    size_t states_tried = 0;
};

// Loads the game's pictures from `root` (the directory holding gfx/) into a
// headless graphics context, as the game's start-up does. Call once.
void solver_load_sprites(std::string const& root);
// Releases the context.
void solver_release_sprites();

// Enters the level of `state` from `start` (the record as the previous screen
// left it) and searches up to max_frames frames.
LevelSolution solve_level(GameGlobals const& start, float state, int max_frames);

// All ten levels in play order from a new game; stops at the first level
// without a solution (its `found` is false).
std::vector<LevelSolution> solve_game(int max_frames_per_level);

// A pad script ("frame word" lines) that plays a whole game on the real
// program: the menu confirmed after `menu_frame` frames, each level by its
// solution, the interludes confirmed, and after the end screen the menu's exit
// item. `last_frame` receives the number of the program's last frame.
std::string solver_pad_script(std::vector<LevelSolution> const& game, uint32_t menu_frame, uint32_t& last_frame);
