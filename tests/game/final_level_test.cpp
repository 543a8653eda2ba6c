// The final level: the ring recurrence with its exact float results, the dash
// and its keys, the rings' catch and sample, the exit, and the reset after a
// lost life.
#include "fake_io.h"
#include "game/level_final.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Tests the final level's step functions against a recording FakeIo and a GameGlobals that SetUp
// has already put through final_level_enter. Each test then calls advance, dash, collisions, draw,
// exit or a whole frame, and checks the globals and the logged calls. The ring test compares
// values bit for bit through from_bits. The last test flies the level from start to the end
// screen.
float from_bits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

class FinalLevel : public testing::Test {
protected:
    // The values set before entering show what entry changes: a score of 1000 becomes 1490,
    // level_time is cleared, and vertical_mode -1 is kept. The log is then cleared so that each
    // test sees only its own calls.
    void SetUp() override
    {
        g.state = GameState::final_level;
        g.score = 1000.0f;
        g.level_time = 2.0f;
        g.vertical_mode = -1.0f;
        final_level_enter(g, io);
        io.clear_log();
    }
    GameGlobals g;
    FakeIo io;
};

TEST_F(FinalLevel, EntryBonusStartAndVariables)
{
    EXPECT_EQ(g.score, 1490.0f);
    EXPECT_EQ(g.level_time, 0.0f);
    EXPECT_EQ(g.x, 0.0f);
    EXPECT_EQ(g.y, 0.0f);
    EXPECT_EQ(g.ring_a_angle, -1.0f);
    EXPECT_EQ(g.vertical_mode, -1.0f) << "kept from level 2-4";
}

TEST_F(FinalLevel, RingsFollowTheRecurrenceInDoublePrecision)
{
    // float32(70 + (float64(sin t) * -0.6) * y), worked out apart from the game.
    uint32_t const left[] = { 0x428C0000, 0x428A88B4, 0x42891961, 0x4287B1E3 };
    uint32_t const right[] = { 0x428C0000, 0x428623F5, 0x4283964C, 0x42810310 };
    // The results are compared with EXPECT_EQ, not within a tolerance, so any change in the
    // precision or order of the ring sum fails here.
    for (int i = 0; i < 4; ++i) {
        final_level_advance(g);
        EXPECT_EQ(g.ring_a_y, from_bits(left[i])) << i;
        EXPECT_EQ(g.ring_b_y, from_bits(right[i])) << i;
    }
    // Starting from angles -1 and 0, four steps of 1 and 2 give 3 and 8. The drops fall 4 and 3
    // per step, giving 16 and 12.
    EXPECT_EQ(g.ring_a_angle, 3.0f);
    EXPECT_EQ(g.ring_b_angle, 8.0f);
    EXPECT_STREQ(RtString::from_float(from_bits(left[1])).data, "69.26699829");
    EXPECT_STREQ(RtString::from_float(from_bits(right[1])).data, "67.07022858");
    EXPECT_EQ(g.drop_a_y, 16.0f);
    EXPECT_EQ(g.drop_b_y, 12.0f);
}

TEST_F(FinalLevel, RingsStayBetweenTheirExtremes)
{
    float low = 1000.0f, high = 0.0f;
    // The first eleven steps are left out, so only the swing of the ring counts, not its starting
    // height.
    for (int i = 0; i < 720; ++i) {
        final_level_advance(g);
        if (i > 10) {
            low = std::min(low, g.ring_a_y);
            high = std::max(high, g.ring_a_y);
        }
    }
    EXPECT_NEAR(low, 43.75f, 0.5f);
    EXPECT_NEAR(high, 175.0f, 1.0f);
}

TEST_F(FinalLevel, WithoutADashTheGliderRidesTheLeftRing)
{
    // While not dashing, y follows ring_a_y only left of x 50. At x 50 it stays at 88.
    g.ring_a_y = 88.0f;
    final_level_dash(g, io);
    EXPECT_EQ(g.y, 88.0f);
    g.x = 50.0f;
    g.ring_a_y = 60.0f;
    final_level_dash(g, io);
    EXPECT_EQ(g.y, 88.0f) << "only left of x 50";
}

TEST_F(FinalLevel, DashKeysStartADashNotWhileCrashed)
{
    for (int32_t key : { game_key::x, game_key::space }) {
        // Each key gets its own copy of the globals, so both start from the same state. One dash
        // step moves x from 0 to 5.
        GameGlobals h = g;
        h.ring_sound_played = 1.0f;
        io.keys = { key };
        final_level_dash(h, io);
        EXPECT_EQ(h.dashing, 1.0f);
        EXPECT_EQ(h.ring_sound_played, 0.0f) << "the ring sample is re-armed";
        EXPECT_EQ(h.x, 5.0f);
        EXPECT_EQ(h.vertical_mode, -2.0f);
    }
    g.crashed = 1.0f;
    io.keys = { game_key::x };
    final_level_dash(g, io);
    EXPECT_EQ(g.dashing, 0.0f);

    // A dash that runs when the glider crashes stays on but no longer moves it.
    g.dashing = 1.0f;
    g.x = 120.0f;
    final_level_dash(g, io);
    EXPECT_EQ(g.x, 120.0f);
    EXPECT_EQ(g.vertical_mode, -2.0f);
}

TEST_F(FinalLevel, RightRingCatchesOnceAndCarriesTheGlider)
{
    g.x = 197.0f;
    g.y = 30.0f;
    g.dashing = 1.0f;
    g.ring_b_y = 66.0f;
    // Sprite 22 hits only when tested at (200, 66), which is the right ring at x 200 with the
    // current ring_b_y. The catch snaps the glider to that point.
    io.hit_at(22, 200, 66);
    final_level_collisions(g, io);
    EXPECT_EQ(g.x, 200.0f);
    EXPECT_EQ(g.y, 66.0f);
    EXPECT_EQ(g.dashing, 0.0f);
    EXPECT_EQ(g.ring_passed, 1.0f);
    EXPECT_EQ(io.calls("sample"), (std::vector<std::string> { "sample 3 0 1" }));
    EXPECT_EQ(g.vertical_mode, -1.0f) << "a ring hit keeps the mode";

    // Later touches only set y and leave a new dash running; no second sample.
    io.clear_log();
    g.dashing = 1.0f;
    g.x = 210.0f;
    final_level_collisions(g, io);
    EXPECT_EQ(g.x, 210.0f);
    EXPECT_EQ(g.dashing, 1.0f);
    EXPECT_TRUE(io.calls("sample").empty());
}

TEST_F(FinalLevel, LeftRingIsTestedAtTheGlidersHeightAndPlaysOncePerDash)
{
    g.x = 3.0f;
    g.y = 71.9f;
    g.vertical_mode = 1.0f;
    // The tested point is (0, 71), not 71.9: the logged call shows that the glider's height is
    // passed as a whole number.
    io.hit_at(22, 0, 71);
    final_level_collisions(g, io);
    final_level_collisions(g, io);
    EXPECT_EQ(io.calls("sample").size(), 1u);
    EXPECT_EQ(io.calls("collide").front(), "collide 10 3 71 22 0 71");
    EXPECT_EQ(g.vertical_mode, 1.0f);
}

TEST_F(FinalLevel, DropsCrashAndNothingHitGlides)
{
    // With nothing hit, the four collide tests move vertical_mode from -2 to 0. A hit on sprite 17
    // at (150, drop_b_y) sets crashed.
    g.vertical_mode = -2.0f;
    final_level_collisions(g, io);
    EXPECT_EQ(g.vertical_mode, 0.0f);
    EXPECT_EQ(io.calls("collide").size(), 4u);
    g.drop_b_y = 40.0f;
    io.hit_at(17, 150, 40);
    final_level_collisions(g, io);
    EXPECT_EQ(g.crashed, 1.0f);
}

TEST_F(FinalLevel, EnterStopsTheDashWhileDrawing)
{
    g.dashing = 1.0f;
    io.keys = { game_key::enter };
    final_level_draw(g, io);
    EXPECT_EQ(g.dashing, 0.0f);
    // The order of the draw log is the order of the calls: both drops, then the glider, then both
    // rings.
    EXPECT_EQ(
        io.calls("draw"),
        (std::vector<std::string> { "draw 17 80 0", "draw 17 150 0", "draw 10 0 0", "draw 22 0 0", "draw 22 200 0" }));
}

TEST_F(FinalLevel, ExitNeedsTheRightRingElseItIsACrash)
{
    // Without ring_passed, x 291 is a crash. With it, x 290 is not yet an exit but 295 is, and
    // level becomes 1.
    g.x = 291.0f;
    final_level_exit(g);
    EXPECT_EQ(g.crashed, 1.0f);
    EXPECT_EQ(g.state, GameState::final_level);
    g.crashed = 0.0f;
    g.ring_passed = 1.0f;
    g.x = 290.0f;
    final_level_exit(g);
    EXPECT_EQ(g.state, GameState::final_level);
    g.x = 295.0f;
    final_level_exit(g);
    EXPECT_EQ(g.state, GameState::end_screen);
    EXPECT_EQ(g.level, 1.0f);
}

TEST_F(FinalLevel, LostLifeResetsRingsDropsAndFlags)
{
    g.lives = 1.0f;
    g.crashed = 1.0f;
    g.x = 295.0f;
    g.dashing = 1.0f;
    g.ring_a_angle = 50.0f;
    g.ring_b_angle = 100.0f;
    g.ring_sound_played = 1.0f;
    g.drop_a_y = 33.0f;
    // The 23rd crashed frame loses the life and waits 1500 ms. That frame then goes on to one ring
    // and drop step, so the angles read 0 and 2.
    for (int i = 0; i < 23; ++i)
        final_level_frame(g, io);
    EXPECT_EQ(g.lives, 0.0f);
    EXPECT_EQ(g.crashed, 0.0f);
    EXPECT_EQ(g.dashing, 0.0f);
    // The frame goes on after the reset: one step of the rings and drops.
    EXPECT_EQ(g.ring_a_angle, 0.0f);
    EXPECT_EQ(g.ring_b_angle, 2.0f);
    EXPECT_EQ(g.ring_a_y, 70.0f);
    EXPECT_EQ(g.drop_a_y, 4.0f);
    EXPECT_EQ(g.ring_sound_played, 0.0f);
    EXPECT_EQ(g.x, 0.0f);
    EXPECT_EQ(io.calls("wait"), (std::vector<std::string> { "wait 1500" }));
}

TEST_F(FinalLevel, AFullFlightWithScriptedRings)
{
    // Rings anywhere the glider's height or the right ring's place says; the
    // drops never hit. Dash at once, get caught at x 200, dash again.
    io.collide = [&](int32_t, int32_t ax, int32_t, int32_t b, int32_t bx, int32_t) {
        // Sprite 22 counts as a hit at the left ring while ax is below 30, and at the right ring
        // while ax is between 195 and 230. Every other sprite misses.
        if (b != 22)
            return 0;
        return (bx == 0 && ax < 30) || (bx == 200 && ax >= 195 && ax <= 230) ? 1 : 0;
    };
    io.keys = { game_key::x };
    int frames = 0;
    float caught_at = -1.0f;
    // The 200-frame cap ends a flight that never reaches the end screen, so the test fails instead
    // of hanging.
    while (g.state == GameState::final_level && frames < 200) {
        final_level_frame(g, io);
        ++frames;
        if (g.ring_passed == 1.0f && caught_at < 0.0f)
            caught_at = g.x;
    }
    EXPECT_EQ(caught_at, 200.0f);
    EXPECT_EQ(g.state, GameState::end_screen);
    EXPECT_EQ(g.crashed, 0.0f);
}

} // namespace
