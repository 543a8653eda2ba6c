// The game's shared record of variables and the values that name its
// screens, keys, sprites and samples. Every screen of the game works on the
// one record `game_globals`; the game's numbers are all 32-bit floats, also
// its counters and flags, so a test such as x == 0 is a float comparison.
#pragma once

#include <cstdint>

struct GameGlobals {
    // Common to all screens.
    float state = 0.0f;   // the current GameState value
    float quit = 0.0f;    // 1 ends the main loop (the menu's exit item)
    float crashed = 0.0f; // 1 while the explosion runs
    float x = 0.0f;       // glider, left edge in screen pixels
    float y = 0.0f;       // glider, top edge; grows downwards
    float lives = 0.0f;   // spare lives
    float score = 0.0f;
    float level = 0.0f;            // levels completed in this game
    float bonus_life_taken = 0.0f; // the current level's extra life is collected
    float total_time = 0.0f;       // 0.01 per level frame of this game
    float level_time = 0.0f;       // 0.01 per frame of the current level
    float confirm_sound = 0.0f;    // handle of the menu's confirmation sample
    float explosion_frame = 0.0f;  // 0..2
    float explosion_delay = 0.0f;  // frames since the explosion frame advanced
    float explosion_count = 0.0f;  // how often it advanced
    float vertical_mode = 0.0f;    // next frame: 0 glide, 1 up, -1 down, -2 held

    // Set by the levels and screens that use them, before they use them.
    float mover_a = 0.0f;      // 2-1: drop at x 80; 2-2: enemy y
    float mover_b = 0.0f;      // 2-1, 2-2: drop at x 100
    float enemy_x = 0.0f;      // 2-2
    float switch_on = 0.0f;    // 2-3: light on; 2-4: column switched
    float ring_a_angle = 0.0f; // final level: left ring phase, degrees
    float ring_b_angle = 0.0f; // final level: right ring phase, degrees
    float ring_b_y = 0.0f;
    float dashing = 0.0f;
    float ring_a_x = 0.0f; // never changes from 0
    float ring_a_y = 0.0f;
    float ring_sound_played = 0.0f; // since the last dash started
    float drop_a_y = 0.0f;          // final level: drop at x 80
    float drop_b_y = 0.0f;          // final level: drop at x 150
    float ring_passed = 0.0f;       // the right ring has caught the glider
    float end_time = 0.0f;          // end screen: the total time it shows
};
static_assert(sizeof(GameGlobals) == 31 * sizeof(float), "one record of 32-bit floats");

// The one record, zero at program start.
extern GameGlobals game_globals;

// The screen values kept in GameGlobals::state. Any other value selects no
// screen; the main loop then only presents frames.
struct GameState {
    static constexpr float splash = 0.0f;
    static constexpr float new_game = 1.0f;  // new-game values, then the title menu
    static constexpr float level_1_1 = 4.0f; // world 1: 4..8
    static constexpr float level_1_5 = 8.0f;
    static constexpr float world_1_done = 9.0f;
    static constexpr float level_2_1 = 10.0f; // world 2: 10..14
    static constexpr float final_level = 14.0f;
    static constexpr float end_screen = 15.0f;
    static constexpr float game_over = 100.0f;
};

// PC scan codes the game asks the pad about.
namespace game_key {
inline constexpr int32_t enter = 28; // Start
inline constexpr int32_t x = 45;     // B
inline constexpr int32_t space = 57; // the stick button
inline constexpr int32_t up = 200;
inline constexpr int32_t down = 208;
inline constexpr int32_t left = 203;
inline constexpr int32_t right = 205;
} // namespace game_key

// Sprite slots.
namespace game_sprite {
inline constexpr int32_t item_start_mark = 0; // cut from the menu picture
inline constexpr int32_t item_exit_mark = 1;
inline constexpr int32_t menu_panel = 4;
inline constexpr int32_t menu_shade = 5;
inline constexpr int32_t explosion = 9; // frames of 40 x 35
inline constexpr int32_t glider = 10;
inline constexpr int32_t updraft = 11;
inline constexpr int32_t downdraft = 12;
inline constexpr int32_t table = 13;
inline constexpr int32_t shelf = 14;
inline constexpr int32_t spike = 15;
inline constexpr int32_t globe = 16;
inline constexpr int32_t drop = 17;
inline constexpr int32_t enemy = 18;
inline constexpr int32_t light_switch = 19;
inline constexpr int32_t extra_life = 20;
inline constexpr int32_t switch_overlay = 21;
inline constexpr int32_t ring = 22;
inline constexpr int32_t splash = 1000;
inline constexpr int32_t confirm_picture = 1001;
} // namespace game_sprite

// Sample slots.
namespace game_sample {
inline constexpr int32_t bang = 0;
inline constexpr int32_t select_down = 1;
inline constexpr int32_t confirm = 2;   // also extra life and the interludes
inline constexpr int32_t select_up = 3; // also the rings of the final level
inline constexpr int32_t light = 4;
} // namespace game_sample
