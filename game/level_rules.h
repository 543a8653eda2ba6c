// The level procedure that all ten levels share, and the data that tells the
// nine table-driven levels apart. A level is a table (level_data.cpp); the
// frame is a fixed sequence of small steps over GameGlobals, each of which the
// tests drive on its own. The final level reuses the steps it shares
// (level_final.h).
#pragma once

#include "core/rt_string.h"
#include "game/game_globals.h"

#include <cstddef>
#include <cstdint>

class GameIo;

// A read-only view of a constant table.
template<typename T>
class TableView {
public:
    constexpr TableView() = default;
    template<size_t N>
    constexpr TableView(T const (&entries)[N])
        : m_data(entries)
        , m_size(N)
    {
    }
    constexpr T const* begin() const { return m_data; }
    constexpr T const* end() const { return m_data + m_size; }
    constexpr size_t size() const { return m_size; }
    constexpr T const& operator[](size_t i) const { return m_data[i]; }

private:
    T const* m_data = nullptr;
    size_t m_size = 0;
};

// One coordinate of a test or draw position: a fixed number, or a GameGlobals
// field read at the moment of use (the glider's own y, a mover), truncated
// toward zero.
struct Coord {
    float GameGlobals::*field = nullptr;
    int16_t value = 0;

    constexpr Coord(int v)
        : value(static_cast<int16_t>(v))
    {
    }
    constexpr Coord(float GameGlobals::*f)
        : field(f)
    {
    }
    int32_t at(GameGlobals const& g) const;
};

// "y" in a position: the glider's own height, so the test does not depend on
// where the glider is vertically.
inline constexpr float GameGlobals::*glider_y = &GameGlobals::y;

// A condition on a collision or draw entry.
struct Condition {
    enum class Kind : uint8_t { always, y_above, switch_is, bonus_open };
    Kind kind = Kind::always;
    float value = 0.0f;

    bool holds(GameGlobals const& g) const;
};
inline constexpr Condition always {};
constexpr Condition when_y_above(float v)
{
    return { Condition::Kind::y_above, v };
}
constexpr Condition when_switch_is(float v)
{
    return { Condition::Kind::switch_is, v };
}
// The level's extra life has not been collected yet.
inline constexpr Condition while_bonus_open { Condition::Kind::bonus_open, 0.0f };

enum class Outcome : uint8_t {
    updraft,      // vertical_mode := 1
    downdraft,    // vertical_mode := -1
    crash,        // crashed := 1
    extra_life,   // once per visit: a life, `amount` points, sample 2
    light_switch, // sample 4 at the first touch; switch_on := 1
    hover,        // updraft, and y := `amount` while the glider is below it
};

// One entry of an ordered collision list: the glider (sprite 10 at its
// position) is tested against `sprite` at (x, y); a hit ends the list.
struct CollisionEntry {
    int32_t sprite;
    Coord x;
    Coord y;
    Outcome outcome;
    float amount = 0.0f; // extra life: points; hover: the lowest y it keeps the glider at
    Condition condition = always;
};

// Sprite number of the draw entry that covers the whole screen in black.
inline constexpr int32_t draw_darkness = -1;

struct DrawEntry {
    int32_t sprite;
    Coord x;
    Coord y;
    Condition condition = always;
};

// A level variable set on entry.
struct FieldReset {
    float GameGlobals::*field;
    float value;
};

// A drop falling `speed` pixels per frame; above y 240 it starts again at 0.
struct Faller {
    float GameGlobals::*field;
    float speed;
};

struct LevelData {
    float state;
    char const* background;
    // Level 1-1: starts the world's music, takes no entry bonus, keeps the new
    // game's x and holds the glider at (0, 0) until it is steered.
    bool first_level;
    float entry_bonus;
    float start_x;
    TableView<FieldReset> resets;
    TableView<CollisionEntry> collisions;
    // Tested every frame after the list, whatever it gave; a hit ends them,
    // and a miss leaves the vertical mode alone.
    TableView<CollisionEntry> always_tests;
    TableView<DrawEntry> draws;
    bool enemy; // the enemy of level 2-2 flies (before the fallers move)
    TableView<Faller> fallers;
    float exit_line; // the level ends when x > exit_line
};

// Levels 1-1 to 2-4, by state 4..8, 10..13; null for any other state.
LevelData const* level_data_for_state(float state);

// ---- The steps of a level frame, in the frame's order ----------------------

// Entry: background, music or entry bonus and time penalty, start x, resets.
void level_enter(GameGlobals& g, LevelData const& level, GameIo& io);

// level_time and total_time + 0.01, each in double precision.
void level_timers(GameGlobals& g);

enum class CrashResult { none, exploding, life_lost, game_over };
// One frame of the explosion while crashed = 1; a lost life puts the glider
// back to (0, 0) after a 1500 ms busy wait.
CrashResult level_crash_sequence(GameGlobals& g, GameIo& io);

// Level 1-1: the glider at (0, 0) does not move vertically.
void level_hold(GameGlobals& g);
// Left, then Right: 3 pixels each, not while crashed.
void level_steer(GameGlobals& g, GameIo& io);
// 0: + 2; 1: - 3; -1: + 4; anything else: none.
void level_vertical_motion(GameGlobals& g);

// Runs the list up to its first hit and applies that entry's outcome.
// Returns whether an entry hit.
bool level_run_collisions(GameGlobals& g, TableView<CollisionEntry> list, GameIo& io);
// The level's list, then its always-tests; no hit in the list: glide.
void level_collisions(GameGlobals& g, LevelData const& level, GameIo& io);

// Held at the top; below y 200 the glider crashes.
void level_bounds(GameGlobals& g);

// A value falling by speed that starts again at 0 once above 240.
float level_fall(float value, float speed);
void level_advance_movers(GameGlobals& g, LevelData const& level);

// The draw list, the glider when not crashed, then the head-up display.
void level_draw(GameGlobals& g, LevelData const& level, GameIo& io);
// "Level <level>  Leben:<lives>  Score:<score>".
RtString level_hud_text(GameGlobals const& g);
void level_draw_hud(GameGlobals const& g, GameIo& io);

// x > exit_line: state + 1 and level + 1.
void level_exit(GameGlobals& g, float exit_line);

// One frame of a level, everything but the present: timers, crash sequence,
// the first level's hold, steering, vertical motion, collisions, bounds,
// movers, drawing and the exit test, in that order.
void level_frame(GameGlobals& g, LevelData const& level, GameIo& io);
// Entry, then frames with a present each while state keeps its value.
void level_run(GameGlobals& g, LevelData const& level, GameIo& io);
