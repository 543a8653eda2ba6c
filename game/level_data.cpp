// The nine table-driven levels: what is tested against the glider, in which
// order and with which outcome, what is drawn, what moves, and where each
// level ends. A y written `glider_y` is the glider's own height. The shapes of
// the pictures (gfx/) are laid out to match these positions.
#include "game/level_rules.h"

namespace {

using S = GameGlobals;
namespace sp = game_sprite;
using O = Outcome;

// ---- World 1 ---------------------------------------------------------------

constexpr CollisionEntry collisions_1_1[] = {
    { sp::updraft, 80, glider_y, O::updraft },
    { sp::shelf, 150, 60, O::crash },
    { sp::table, 180, 170, O::crash },
    { sp::updraft, 290, glider_y, O::updraft },
};
constexpr DrawEntry draws_1_1[] = {
    { sp::updraft, 80, 1 },
    { sp::shelf, 150, 60 },
    { sp::table, 180, 170 },
    { sp::updraft, 290, 1 },
};

constexpr FieldReset resets_bonus[] = { { &S::bonus_life_taken, 0.0f } };

// The extra life is tested ten pixels left of and above where it is drawn.
constexpr CollisionEntry collisions_1_2[] = {
    { sp::updraft, 10, glider_y, O::updraft },
    { sp::extra_life, 80, 20, O::extra_life, 100.0f },
    { sp::shelf, 80, 60, O::crash },
    { sp::updraft, 200, glider_y, O::updraft },
    { sp::downdraft, 150, glider_y, O::downdraft },
};
constexpr DrawEntry draws_1_2[] = {
    { sp::updraft, 10, 1 },
    { sp::shelf, 80, 60 },
    { sp::downdraft, 150, 1 },
    { sp::updraft, 200, 1 },
    { sp::extra_life, 90, 30, while_bonus_open },
};

constexpr CollisionEntry collisions_1_3[] = {
    { sp::updraft, 10, glider_y, O::updraft },
    { sp::shelf, 80, 150, O::crash },
    { sp::globe, 80, 1, O::crash },
    { sp::spike, 150, 100, O::crash },
    { sp::updraft, 200, glider_y, O::updraft },
    { sp::updraft, 280, glider_y, O::updraft },
};
constexpr DrawEntry draws_1_3[] = {
    { sp::updraft, 10, 1 },  { sp::shelf, 80, 150 },  { sp::globe, 80, 1 },
    { sp::spike, 150, 100 }, { sp::updraft, 200, 1 }, { sp::updraft, 280, 1 },
};

// The columns at x 50 and 140 are tested at y 0, one pixel above where they
// are drawn. The one at 140 is a low updraft: it catches the glider only
// below y 130 and keeps it from rising above y 140.
constexpr CollisionEntry collisions_1_4[] = {
    { sp::updraft, 10, glider_y, O::updraft },  { sp::downdraft, 50, 0, O::downdraft },
    { sp::shelf, 100, 130, O::crash },          { sp::updraft, 140, 0, O::hover, 140.0f, when_y_above(130.0f) },
    { sp::updraft, 200, glider_y, O::updraft }, { sp::updraft, 280, glider_y, O::updraft },
};
constexpr CollisionEntry always_tests_1_4[] = {
    { sp::globe, 200, 1, O::crash },
    { sp::shelf, 40, 190, O::crash },
};
constexpr DrawEntry draws_1_4[] = {
    { sp::updraft, 10, 1 },  { sp::downdraft, 50, 1 }, { sp::shelf, 40, 190 }, { sp::updraft, 140, 1 },
    { sp::shelf, 100, 130 }, { sp::updraft, 200, 1 },  { sp::globe, 200, 1 },  { sp::updraft, 280, 1 },
};

// The downdraft drawn at (155, 1) has no entry and does not act; the column at
// x 275 is tested where it is drawn.
constexpr CollisionEntry collisions_1_5[] = {
    { sp::updraft, 5, glider_y, O::updraft },
    { sp::updraft, 85, glider_y, O::updraft, 0.0f, when_y_above(125.0f) },
    { sp::spike, 65, 130, O::crash },
    { sp::extra_life, 270, 20, O::extra_life, 120.0f },
    { sp::globe, 75, 1, O::crash },
    { sp::shelf, 75, 80, O::crash },
    { sp::updraft, 195, glider_y, O::updraft, 0.0f, when_y_above(135.0f) },
    { sp::spike, 175, 140, O::crash },
    { sp::updraft, 275, 1, O::updraft },
};
constexpr DrawEntry draws_1_5[] = {
    { sp::updraft, 5, 1 },   { sp::updraft, 85, 1 },
    { sp::spike, 65, 130 },  { sp::globe, 75, 1 },
    { sp::shelf, 75, 80 },   { sp::updraft, 195, 1 },
    { sp::spike, 175, 140 }, { sp::downdraft, 155, 1 },
    { sp::updraft, 275, 1 }, { sp::extra_life, 270, 20, while_bonus_open },
};

// ---- World 2 ---------------------------------------------------------------

constexpr FieldReset resets_2_1[] = { { &S::mover_a, 0.0f }, { &S::mover_b, 0.0f } };
constexpr Faller fallers_2_1[] = { { &S::mover_a, 2.0f }, { &S::mover_b, 3.0f } };
constexpr CollisionEntry collisions_2_1[] = {
    { sp::updraft, 10, glider_y, O::updraft },  { sp::drop, 80, &S::mover_a, O::crash },
    { sp::drop, 100, &S::mover_b, O::crash },   { sp::table, 130, 170, O::crash },
    { sp::updraft, 200, glider_y, O::updraft }, { sp::downdraft, 150, glider_y, O::downdraft },
};
constexpr DrawEntry draws_2_1[] = {
    { sp::updraft, 10, 1 },    { sp::drop, 80, &S::mover_a }, { sp::drop, 100, &S::mover_b },
    { sp::downdraft, 150, 1 }, { sp::table, 130, 170 },       { sp::updraft, 200, 1 },
};

// mover_a is the enemy's y.
constexpr FieldReset resets_2_2[] = { { &S::enemy_x, 320.0f }, { &S::mover_a, 0.0f }, { &S::mover_b, 0.0f } };
constexpr Faller fallers_2_2[] = { { &S::mover_b, 2.0f } };
constexpr CollisionEntry collisions_2_2[] = {
    { sp::updraft, 10, glider_y, O::updraft },
    { sp::enemy, &S::enemy_x, &S::mover_a, O::crash },
    { sp::drop, 100, &S::mover_b, O::crash },
    { sp::table, 130, 170, O::crash },
    { sp::globe, 100, 1, O::crash },
    { sp::updraft, 200, glider_y, O::updraft },
    { sp::downdraft, 170, glider_y, O::downdraft },
};
constexpr DrawEntry draws_2_2[] = {
    { sp::updraft, 10, 1 },
    { sp::drop, 100, &S::mover_b },
    { sp::downdraft, 170, 1 },
    { sp::table, 130, 170 },
    { sp::updraft, 200, 1 },
    { sp::globe, 100, 1 },
    { sp::enemy, &S::enemy_x, &S::mover_a },
};

// Dark until the switch is touched: the black cover hides everything drawn
// before it; the switch, the glider and the head-up display stay visible.
constexpr FieldReset resets_2_3[] = { { &S::switch_on, 0.0f }, { &S::bonus_life_taken, 0.0f } };
constexpr CollisionEntry collisions_2_3[] = {
    { sp::updraft, 1, glider_y, O::updraft },
    { sp::light_switch, 50, 180, O::light_switch },
    { sp::globe, 70, 1, O::crash },
    { sp::shelf, 150, 75, O::crash },
    { sp::shelf, 200, 140, O::crash },
    { sp::extra_life, 230, 170, O::extra_life, 200.0f },
    { sp::updraft, 110, glider_y, O::updraft },
    { sp::updraft, 265, glider_y, O::updraft },
};
constexpr DrawEntry draws_2_3[] = {
    { sp::updraft, 1, 1 },
    { sp::updraft, 110, 1 },
    { sp::shelf, 150, 75 },
    { sp::shelf, 200, 140 },
    { sp::globe, 70, 1 },
    { sp::updraft, 265, 1 },
    { sp::extra_life, 230, 170, while_bonus_open },
    { draw_darkness, 0, 0, when_switch_is(0.0f) },
    { sp::light_switch, 50, 180 },
};

// The switch turns the column at x 170 from a downdraft into an updraft.
constexpr FieldReset resets_2_4[] = { { &S::switch_on, 0.0f } };
constexpr CollisionEntry collisions_2_4[] = {
    { sp::updraft, 1, glider_y, O::updraft },
    { sp::light_switch, 120, 180, O::light_switch },
    { sp::table, 30, 170, O::crash },
    { sp::shelf, 100, 130, O::crash },
    { sp::updraft, 170, glider_y, O::updraft, 0.0f, when_switch_is(1.0f) },
    { sp::updraft, 300, glider_y, O::updraft },
    { sp::downdraft, 170, glider_y, O::downdraft, 0.0f, when_switch_is(0.0f) },
};
constexpr DrawEntry draws_2_4[] = {
    { sp::updraft, 1, 1 },
    { sp::downdraft, 170, 1, when_switch_is(0.0f) },
    { sp::switch_overlay, 170, 1, when_switch_is(0.0f) },
    { sp::updraft, 170, 1, when_switch_is(1.0f) },
    { sp::table, 30, 170 },
    { sp::shelf, 100, 130 },
    { sp::updraft, 300, 1 },
    { sp::light_switch, 120, 180 },
};

// ---- The levels ------------------------------------------------------------

// state, background, first level, bonus, start x, resets, collisions,
// always-tests, draws, enemy, fallers, exit line
constexpr LevelData levels[] = {
    { 4.0f, "gfx/back1.bmp", true, 0.0f, 0.0f, {}, collisions_1_1, {}, draws_1_1, false, {}, 300.0f },
    { 5.0f, "gfx/back2.bmp", false, 320.0f, -30.0f, resets_bonus, collisions_1_2, {}, draws_1_2, false, {}, 290.0f },
    { 6.0f, "gfx/back2.bmp", false, 340.0f, -30.0f, {}, collisions_1_3, {}, draws_1_3, false, {}, 290.0f },
    { 7.0f,
      "gfx/back2.bmp",
      false,
      350.0f,
      -30.0f,
      {},
      collisions_1_4,
      always_tests_1_4,
      draws_1_4,
      false,
      {},
      290.0f },
    { 8.0f, "gfx/back3.bmp", false, 360.0f, -30.0f, resets_bonus, collisions_1_5, {}, draws_1_5, false, {}, 310.0f },
    { 10.0f,
      "gfx/back4.bmp",
      false,
      370.0f,
      0.0f,
      resets_2_1,
      collisions_2_1,
      {},
      draws_2_1,
      false,
      fallers_2_1,
      290.0f },
    { 11.0f,
      "gfx/back5.bmp",
      false,
      380.0f,
      -30.0f,
      resets_2_2,
      collisions_2_2,
      {},
      draws_2_2,
      true,
      fallers_2_2,
      290.0f },
    { 12.0f, "gfx/back5.bmp", false, 390.0f, -30.0f, resets_2_3, collisions_2_3, {}, draws_2_3, false, {}, 290.0f },
    { 13.0f, "gfx/back5.bmp", false, 400.0f, -30.0f, resets_2_4, collisions_2_4, {}, draws_2_4, false, {}, 290.0f },
};

} // namespace

LevelData const* level_data_for_state(float state)
{
    for (LevelData const& level : levels) {
        if (level.state == state)
            return &level;
    }
    return nullptr;
}
