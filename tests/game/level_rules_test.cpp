// The shared level steps, each on its own: vertical modes, steering, bounds,
// timers and the entry bonus with their exact float results, the crash
// sequence, the collision list's outcomes, movers and the exit line.
#include "fake_io.h"
#include "game/level_rules.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Looks up the level table for a game state, so each case can name its level by state number; a
// state with no table records a failure here.
LevelData const& level(float state)
{
    LevelData const* data = level_data_for_state(state);
    EXPECT_NE(data, nullptr);
    return *data;
}

// Builds a float from its IEEE bit pattern, so an expected value matches to the last bit instead
// of depending on how a decimal literal rounds; memcpy is the defined way to reinterpret the
// bytes.
float from_bits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Starting from y 50, glide adds 2, updraft subtracts 3 and downdraft adds 4, so y grows
// downwards. Held (-2) and every unlisted value, fractions included, leave y unchanged.
TEST(VerticalMotion, EachModeMovesByItsAmount)
{
    struct Case {
        float mode;
        float y_after;
    } const cases[] = {
        { 0.0f, 52.0f },  // glide
        { 1.0f, 47.0f },  // updraft
        { -1.0f, 54.0f }, // downdraft
        { -2.0f, 50.0f }, // held
        { 2.0f, 50.0f },  // any other value: none
        { 0.5f, 50.0f },
    };
    for (Case const& c : cases) {
        // A fresh GameGlobals for each case, so no case sees another's state.
        GameGlobals g;
        g.y = 50.0f;
        g.vertical_mode = c.mode;
        level_vertical_motion(g);
        EXPECT_EQ(g.y, c.y_after) << "mode " << c.mode;
    }
}

// Left subtracts 3 and right adds 3. With both held, 100 - 3 + 3 returns to 100. Any nonzero
// crashed value blocks steering entirely.
TEST(Steering, LeftThenRightThreePixelsNotWhileCrashed)
{
    struct Case {
        bool left;
        bool right;
        // Crashed is a float flag; 1 stands for exploding.
        float crashed;
        float x_after;
    } const cases[] = {
        { false, false, 0.0f, 100.0f }, { true, false, 0.0f, 97.0f },
        { false, true, 0.0f, 103.0f },  { true, true, 0.0f, 100.0f }, // both cancel
        { true, false, 1.0f, 100.0f },  { false, true, 1.0f, 100.0f },
    };
    for (Case const& c : cases) {
        GameGlobals g;
        g.x = 100.0f;
        g.crashed = c.crashed;
        // The FakeIo's key set stands for the keys held during this one call.
        FakeIo io;
        if (c.left)
            io.keys.insert(game_key::left);
        if (c.right)
            io.keys.insert(game_key::right);
        level_steer(g, io);
        EXPECT_EQ(g.x, c.x_after) << c.left << c.right << c.crashed;
    }
}

// A y above 0 is clamped to 0 (-3 becomes 0). A y of exactly 200 is allowed, but anything past it,
// even 200.5, sets crashed and leaves y where it is.
TEST(Bounds, HeldAtTheTopCrashesOnlyBelow200)
{
    struct Case {
        float y;
        float y_after;
        float crashed;
    } const cases[] = {
        { -3.0f, 0.0f, 0.0f },    { 0.0f, 0.0f, 0.0f },     { 200.0f, 200.0f, 0.0f },
        { 200.5f, 200.5f, 1.0f }, { 204.0f, 204.0f, 1.0f },
    };
    for (Case const& c : cases) {
        GameGlobals g;
        g.y = c.y;
        level_bounds(g);
        EXPECT_EQ(g.y, c.y_after) << c.y;
        EXPECT_EQ(g.crashed, c.crashed) << c.y;
    }
}

TEST(Timers, AddOneHundredthInDoubleAndNarrow)
{
    // Expected values worked out with IEEE single and double arithmetic apart
    // from the game: float32(float64(t) + 0.01), repeated.
    struct Case {
        int frames;
        // The exact float result, given as bits because the drift of repeated rounding is what is
        // being checked.
        uint32_t bits;
        // How RtString::from_float prints that value, with no leading zero before the point.
        char const* text;
    } const cases[] = {
        { 1, 0x3C23D70A, ".009999999776" },
        { 3, 0x3CF5C28F, ".02999999933" },
        { 100, 0x3F7FFFF5, ".9999993443" },
        { 3600, 0x420FFFF7, "35.99996567" }, // one minute at 60 frames per second: about 36
    };
    for (Case const& c : cases) {
        GameGlobals g;
        for (int i = 0; i < c.frames; ++i)
            level_timers(g);
        // Comparing bits catches any change in precision or order. After 3600 steps the drift
        // shows as 35.99996567 instead of 36.
        EXPECT_EQ(g.level_time, from_bits(c.bits)) << c.frames;
        // Both timers advance by the same step, so they stay equal when they start equal.
        EXPECT_EQ(g.total_time, g.level_time);
        EXPECT_STREQ(RtString::from_float(g.total_time).data, c.text);
    }
}

// Entering a level sets score to score + bonus - level_time * 5 in float and zeroes level_time.
// The cases pin each bonus: state 6 gives 0 + 340 - 0 = 340, state 5 gives 100 + 320 - 500 = -80,
// and state 13 gives 1000 + 400 - 10 = 1390. State 5 after 107 frames gives 100 + 320 -
// 5.349996685, which prints as 414.6499939.
TEST(EntryBonus, ScorePlusBonusThenTimeTimesMinusFiveInFloat)
{
    struct Case {
        float state;
        float score;
        float level_time;
        float score_after;
        char const* text;
    } const cases[] = {
        // 107 frames of level 1-1: level_time 1.069999337 (bits 0x3F88F5BD).
        { 5.0f, 100.0f, from_bits(0x3F88F5BD), from_bits(0x43CF5333), "414.6499939" },
        { 6.0f, 0.0f, 0.0f, 340.0f, "340" },
        { 5.0f, 100.0f, 100.0f, -80.0f, "-80" }, // a long level costs more than the bonus
        { 13.0f, 1000.0f, 2.0f, 1390.0f, "1390" },
    };
    for (Case const& c : cases) {
        GameGlobals g;
        g.score = c.score;
        g.level_time = c.level_time;
        FakeIo io;
        level_enter(g, level(c.state), io);
        EXPECT_EQ(g.score, c.score_after) << c.state;
        EXPECT_STREQ(RtString::from_float(g.score).data, c.text);
        EXPECT_EQ(g.level_time, 0.0f);
    }
}

// The first level, state 4, neither adds a bonus nor charges the elapsed time: score stays 100
// while the 3 seconds are dropped. It logs the background, music and volume calls in this order.
TEST(EntryBonus, FirstLevelStartsTheMusicAndKeepsScoreAndX)
{
    GameGlobals g;
    g.score = 100.0f;
    g.level_time = 3.0f;
    g.x = 0.0f;
    FakeIo io;
    level_enter(g, level(4.0f), io);
    EXPECT_EQ(g.score, 100.0f);
    EXPECT_EQ(g.level_time, 0.0f);
    EXPECT_EQ(io.log,
              (std::vector<std::string> { "background gfx/back1.bmp", "music sound/world1.mp3 1",
                                          "music_volume .05000000075" }));
}

// States 5, 8, 11 and 13 start at x -30 and state 10 at 0, while y always carries over. Every
// field gets a nonzero starting value so that any per-level reset shows: 10 zeroes both movers, 11
// also puts the enemy at 320, 5 and 8 clear the taken life, and 13 turns the switch off.
TEST(EntryBonus, StartXAndResetsByLevel)
{
    struct Case {
        float state;
        float x;
    } const cases[] = { { 5, -30 }, { 8, -30 }, { 10, 0 }, { 11, -30 }, { 13, -30 } };
    for (Case const& c : cases) {
        GameGlobals g;
        g.x = 123.0f;
        g.y = 77.0f;
        g.bonus_life_taken = 1.0f;
        g.switch_on = 1.0f;
        g.mover_a = g.mover_b = g.enemy_x = 55.0f;
        FakeIo io;
        level_enter(g, level(c.state), io);
        EXPECT_EQ(g.x, c.x) << c.state;
        EXPECT_EQ(g.y, 77.0f) << "y carries over";
        if (c.state == 10.0f) {
            EXPECT_EQ(g.mover_a, 0.0f);
            EXPECT_EQ(g.mover_b, 0.0f);
        }
        if (c.state == 11.0f) {
            EXPECT_EQ(g.enemy_x, 320.0f);
            EXPECT_EQ(g.mover_a, 0.0f);
            EXPECT_EQ(g.mover_b, 0.0f);
        }
        if (c.state == 5.0f || c.state == 8.0f) {
            EXPECT_EQ(g.bonus_life_taken, 0.0f);
        }
        if (c.state == 13.0f) {
            EXPECT_EQ(g.switch_on, 0.0f);
        }
    }
}

// The glider is already crashed below the 200 limit, with score 300 and an updraft, so the tests
// can see the mode being forced to held and the penalty taken from the score.
class CrashSequence : public testing::Test {
protected:
    void SetUp() override
    {
        g.crashed = 1.0f;
        g.x = 120.0f;
        g.y = 201.0f;
        g.score = 300.0f;
        g.vertical_mode = 1.0f;
    }
    // Runs `frames` crash steps; returns the anim frame drawn in each.
    std::vector<std::string> run(int frames)
    {
        // Each entry is the first anim call of one step, or "-" when that step drew nothing.
        std::vector<std::string> drawn;
        for (int i = 0; i < frames; ++i) {
            // Clearing the log before every step keeps each step's calls apart.
            io.clear_log();
            level_crash_sequence(g, io);
            auto anims = io.calls("anim");
            drawn.push_back(anims.empty() ? "-" : anims[0]);
            // Each drawn explosion frame comes with exactly one sample 0 call.
            EXPECT_EQ(io.calls("sample 0").size(), anims.size());
        }
        return drawn;
    }
    GameGlobals g;
    FakeIo io;
};

// Explosion frame 0 is drawn in steps 1 to 11 and frame 1 in steps 12 to 22. The 23rd step draws
// frame 2, plays the sample, waits 1500 ms and returns life_lost.
TEST_F(CrashSequence, ThreeExplosionFramesOver23FramesThenALifeIsLost)
{
    g.lives = 2.0f;
    std::vector<std::string> drawn = run(22);
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(drawn[i], i < 11 ? "anim 9 0 120 201" : "anim 9 1 120 201") << "frame " << i + 1;
    // While exploding, the mode is held, so the glider does not move.
    EXPECT_EQ(g.vertical_mode, -2.0f);
    EXPECT_EQ(g.crashed, 1.0f);
    EXPECT_EQ(g.lives, 2.0f);

    // Clearing the log here means only the 23rd step's calls are compared, in order.
    io.clear_log();
    EXPECT_EQ(level_crash_sequence(g, io), CrashResult::life_lost);
    EXPECT_EQ(io.log, (std::vector<std::string> { "anim 9 2 120 201", "sample 0 0 1", "wait 1500" }));
    // Losing a life takes lives from 2 to 1, returns the glider to the origin, takes 20 points
    // (300 to 280) and zeroes the crash flag and all three explosion counters.
    EXPECT_EQ(g.lives, 1.0f);
    EXPECT_EQ(g.x, 0.0f);
    EXPECT_EQ(g.y, 0.0f);
    EXPECT_EQ(g.score, 280.0f);
    EXPECT_EQ(g.crashed, 0.0f);
    EXPECT_EQ(g.explosion_frame, 0.0f);
    EXPECT_EQ(g.explosion_delay, 0.0f);
    EXPECT_EQ(g.explosion_count, 0.0f);
    // Back to flying: the next step does nothing.
    io.clear_log();
    // With crashed back at 0 the step returns none and makes no calls at all.
    EXPECT_EQ(level_crash_sequence(g, io), CrashResult::none);
    EXPECT_TRUE(io.log.empty());
}

// With no spare life the 23rd step sets the game-over state, takes no points, moves nothing and
// does not wait.
TEST_F(CrashSequence, WithoutASpareLifeThe23rdFrameEndsTheGame)
{
    g.lives = 0.0f;
    run(22);
    io.clear_log();
    EXPECT_EQ(level_crash_sequence(g, io), CrashResult::game_over);
    EXPECT_EQ(g.state, GameState::game_over);
    EXPECT_EQ(g.score, 300.0f);
    EXPECT_EQ(g.lives, 0.0f);
    EXPECT_EQ(g.crashed, 1.0f);
    EXPECT_EQ(g.x, 120.0f);
    EXPECT_TRUE(io.calls("wait").empty());
}

// The glider, sprite 10, is tested at its truncated position, 12.9 to 12 and 33.7 to 33. State 4's
// entries are tried in table order. The column entries at x 80 and 290 are tested at the glider's
// own y. Since nothing hits, the mode falls back to glide.
TEST(Collisions, GliderTestedAtItsTruncatedPositionAgainstEachEntryInOrder)
{
    GameGlobals g;
    g.x = 12.9f;
    g.y = 33.7f;
    g.vertical_mode = 1.0f;
    FakeIo io;
    level_collisions(g, level(4.0f), io);
    EXPECT_EQ(io.log,
              (std::vector<std::string> {
                  "collide 10 12 33 11 80 33",
                  "collide 10 12 33 14 150 60",
                  "collide 10 12 33 13 180 170",
                  "collide 10 12 33 11 290 33",
              }));
    EXPECT_EQ(g.vertical_mode, 0.0f) << "no hit: glide";
}

// A hit with sprite 11 sets updraft and one with sprite 12 sets downdraft. Sprite 14 crashes
// without touching the mode, which starts at 0.5 so that a kept mode is visible. The number of
// collide calls shows that the first hit ends the list.
TEST(Collisions, OutcomesAndTheFirstHitEndsTheList)
{
    struct Case {
        float state;
        int32_t sprite, bx, by; // the one entry that hits (by -1: the glider's y)
        float mode_after;
        float crashed_after;
        // Counts collide calls, which shows where the list stopped.
        size_t tests_run;
    } const cases[] = {
        { 4, 11, 80, -1, 1.0f, 0.0f, 1 },   // updraft
        { 4, 14, 150, 60, 0.5f, 1.0f, 2 },  // crash keeps the mode
        { 5, 12, 150, -1, -1.0f, 0.0f, 5 }, // downdraft, last entry
        { 8, 11, 275, 1, 1.0f, 0.0f, 9 },   // tested where drawn
    };
    for (Case const& c : cases) {
        GameGlobals g;
        g.x = 100.0f;
        g.y = 150.0f;
        g.vertical_mode = 0.5f;
        FakeIo io;
        // A by below 0 stands for the glider's own y of 150, where column entries are tested.
        io.hit_at(c.sprite, c.bx, c.by < 0 ? 150 : c.by);
        level_collisions(g, level(c.state), io);
        EXPECT_EQ(g.vertical_mode, c.mode_after) << c.state << " " << c.sprite;
        EXPECT_EQ(g.crashed, c.crashed_after);
        EXPECT_EQ(io.calls("collide").size(), c.tests_run);
    }
}

// In state 8 the column at x 85 lifts only when y is past 125, and the one at x 195 only past 135;
// at or above those heights the list ends in glide. In state 13 the column at x 170 pushes down
// until switch_on is set and lifts afterwards. Both sprites are registered as hits, so whichever
// sprite an entry uses, it collides.
TEST(Collisions, ConditionsGateTheColumns)
{
    struct Case {
        float state;
        int32_t bx, by;
        float y;
        float switch_on;
        float mode_after;
    } const cases[] = {
        { 8, 85, 125, 125.0f, 0, 0.0f }, // 1-5: x 85 lifts only below y 125
        { 8, 85, 126, 126.0f, 0, 1.0f },
        { 8, 195, 135, 135.0f, 0, 0.0f }, // x 195 only below y 135
        { 8, 195, 136, 136.0f, 0, 1.0f },
        { 13, 170, 100, 100.0f, 0, -1.0f }, // 2-4: x 170 presses down before the switch
        { 13, 170, 100, 100.0f, 1, 1.0f },  // and lifts after it
    };
    for (Case const& c : cases) {
        GameGlobals g;
        g.x = 100.0f;
        g.y = c.y;
        g.switch_on = c.switch_on;
        g.vertical_mode = 0.5f;
        FakeIo io;
        io.hit_at(11, c.bx, c.by);
        io.hit_at(12, c.bx, c.by);
        level_collisions(g, level(c.state), io);
        EXPECT_EQ(g.vertical_mode, c.mode_after) << c.state << " x " << c.bx << " y " << c.y;
    }
}

// In state 7 an updraft hit at x 140 moves a glider at 135 down to 140. At 141 only the mode
// changes. At 130 the entry has no effect, and with no further hit the list ends in glide.
TEST(Collisions, LowUpdraftOfLevel1_4HoldsTheGliderAt140)
{
    struct Case {
        float y;
        float y_after;
        float mode_after;
    } const cases[] = {
        { 135.0f, 140.0f, 1.0f }, // entering at 135: set to 140
        { 141.0f, 141.0f, 1.0f }, // below 140: lifted by the next motion only
        { 130.0f, 130.0f, 0.0f }, // at 130 and above: no effect, the list goes on
    };
    for (Case const& c : cases) {
        GameGlobals g;
        g.x = 140.0f;
        g.y = c.y;
        FakeIo io;
        io.hit_at(11, 140, 0);
        level_collisions(g, level(7.0f), io);
        EXPECT_EQ(g.y, c.y_after) << c.y;
        EXPECT_EQ(g.vertical_mode, c.mode_after) << c.y;
    }
}

// After a column has already set updraft, touching sprite 16 or sprite 14 in state 7 still crashes
// without changing the mode. When neither is touched, the column's updraft stands and nothing
// crashes.
TEST(Collisions, Level1_4GlobeAndShelfCrashEvenAfterAColumnHit)
{
    for (auto [sprite, bx, by] : { std::tuple { 16, 200, 1 }, std::tuple { 14, 40, 190 } }) {
        GameGlobals g;
        g.x = 200.0f;
        g.y = 20.0f;
        FakeIo io;
        io.hit_at(11, 200, 20);
        io.hit_at(sprite, bx, by);
        level_collisions(g, level(7.0f), io);
        EXPECT_EQ(g.vertical_mode, 1.0f);
        EXPECT_EQ(g.crashed, 1.0f) << sprite;
    }
    // A miss of both leaves the list's result alone.
    GameGlobals g;
    g.vertical_mode = 1.0f;
    FakeIo io;
    io.hit_at(11, 10, 0);
    level_collisions(g, level(7.0f), io);
    EXPECT_EQ(g.vertical_mode, 1.0f);
    EXPECT_EQ(g.crashed, 0.0f);
}

// Sprite 20 in states 5, 8 and 12 gives a life and 100, 120 or 200 points, sets bonus_life_taken
// and plays one sample, even while crashed. Its entry ends the list without setting a mode, so the
// previous frame's mode stays.
TEST(Collisions, ExtraLifeOncePerVisitAndATakenOneStillEndsTheList)
{
    struct Case {
        float state;
        int32_t bx, by;
        float points;
    } const cases[] = { { 5, 80, 20, 100 }, { 8, 270, 20, 120 }, { 12, 230, 170, 200 } };
    for (Case const& c : cases) {
        GameGlobals g;
        g.lives = 0.0f;
        g.score = 50.0f;
        g.vertical_mode = -1.0f;
        g.switch_on = 1.0f;
        g.crashed = 1.0f; // also while exploding
        FakeIo io;
        io.hit_at(20, c.bx, c.by);
        level_collisions(g, level(c.state), io);
        EXPECT_EQ(g.lives, 1.0f) << c.state;
        EXPECT_EQ(g.score, 50.0f + c.points);
        EXPECT_EQ(g.bonus_life_taken, 1.0f);
        EXPECT_EQ(g.vertical_mode, -1.0f) << "the mode of the previous frame stays";
        EXPECT_EQ(io.calls("sample").size(), 1u);

        // On a second touch there is no life, no points and no sound, yet the list still stops at
        // this entry, as the last collide call shows.
        io.clear_log();
        level_collisions(g, level(c.state), io);
        EXPECT_EQ(g.lives, 1.0f);
        EXPECT_EQ(g.score, 50.0f + c.points);
        EXPECT_TRUE(io.calls("sample").empty());
        EXPECT_EQ(g.vertical_mode, -1.0f);
        EXPECT_EQ(io.calls("collide").back(), "collide 10 0 0 20 " + std::to_string(c.bx) + " " + std::to_string(c.by));
    }
}

// Sprite 19 in states 12 and 13 sets switch_on and plays sample 4 only on the first touch; the
// mode is untouched and a repeat touch is silent.
TEST(Collisions, SwitchPlaysOnlyAtTheFirstTouch)
{
    for (float state : { 12.0f, 13.0f }) {
        GameGlobals g;
        g.vertical_mode = 1.0f;
        FakeIo io;
        int32_t bx = state == 12.0f ? 50 : 120;
        io.hit_at(19, bx, 180);
        level_collisions(g, level(state), io);
        EXPECT_EQ(g.switch_on, 1.0f);
        EXPECT_EQ(io.calls("sample"), (std::vector<std::string> { "sample 4 0 1" }));
        EXPECT_EQ(g.vertical_mode, 1.0f);
        io.clear_log();
        level_collisions(g, level(state), io);
        EXPECT_TRUE(io.calls("sample").empty());
        EXPECT_EQ(g.switch_on, 1.0f);
    }
}

// A drop adds its speed and wraps to 0 only once the sum passes 240: 238 + 2 stays at 240, while
// 240 + 2 goes to 0, not 2. At speed 3, steps 79 to 81 give 237, 240 and 0.
TEST(Movers, DropsWrapOnlyAbove240)
{
    EXPECT_EQ(level_fall(236.0f, 2.0f), 238.0f);
    EXPECT_EQ(level_fall(238.0f, 2.0f), 240.0f);
    EXPECT_EQ(level_fall(240.0f, 2.0f), 0.0f);
    float y = 0.0f;
    std::vector<float> tail;
    for (int i = 0; i < 81; ++i) {
        y = level_fall(y, 3.0f);
        if (i >= 78)
            tail.push_back(y);
    }
    EXPECT_EQ(tail, (std::vector<float> { 237.0f, 240.0f, 0.0f }));
}

// In state 10 mover_a falls 2 per frame and mover_b 3, so 238 + 3 = 241 wraps to 0.
TEST(Movers, Level2_1DropsFallAtTwoAndThree)
{
    GameGlobals g;
    g.mover_a = 10.0f;
    g.mover_b = 238.0f;
    level_advance_movers(g, level(10.0f));
    EXPECT_EQ(g.mover_a, 12.0f);
    EXPECT_EQ(g.mover_b, 0.0f);
}

// In state 11 the enemy moves 2 left and mover_a 1 down per frame, so after 175 frames x is 320 -
// 350 = -30 and y is 175. mover_b falls 2 per frame: it wraps at frame 121 (242 becomes 0) and
// then reaches 54 * 2 = 108. Frame 176 restarts the enemy while mover_b keeps falling.
TEST(Movers, EnemyFliesDownLeftAndRestartsInThe176thFrame)
{
    GameGlobals g;
    g.enemy_x = 320.0f;
    g.mover_a = 0.0f;
    g.mover_b = 0.0f;
    // These hold the enemy's position after the last frame of the loop.
    float lowest_x = 320.0f, lowest_y = 0.0f;
    for (int frame = 1; frame <= 175; ++frame) {
        level_advance_movers(g, level(11.0f));
        lowest_x = g.enemy_x;
        lowest_y = g.mover_a;
    }
    EXPECT_EQ(lowest_x, -30.0f);
    EXPECT_EQ(lowest_y, 175.0f);
    EXPECT_EQ(g.mover_b, 108.0f); // wrapped once, in frame 121
    level_advance_movers(g, level(11.0f));
    EXPECT_EQ(g.enemy_x, 320.0f);
    EXPECT_EQ(g.mover_a, 0.0f);
    EXPECT_EQ(g.mover_b, 110.0f);
}

// An x equal to the line does not exit; 300.5 moves state 4 to 5 and leaves level at 1.
TEST(Exit, NeedsXStrictlyBeyondTheLine)
{
    GameGlobals g;
    g.state = 4.0f;
    g.x = 300.0f;
    level_exit(g, 300.0f);
    EXPECT_EQ(g.state, 4.0f);
    g.x = 300.5f;
    level_exit(g, 300.0f);
    EXPECT_EQ(g.state, 5.0f);
    EXPECT_EQ(g.level, 1.0f);
}

// The HUD formats its numbers with the same float rule, so 414.65f prints as 414.6499939.
TEST(Hud, LevelLivesAndScoreByTheNumberRule)
{
    GameGlobals g;
    g.level = 0.0f;
    g.lives = 1.0f;
    g.score = 414.65f;
    EXPECT_STREQ(level_hud_text(g).data, "Level 0  Leben:1  Score:414.6499939");
}

// In state 4 an unsteered glider stays at the origin. In the first steered frame x moves 3 while y
// does not, because that frame's vertical motion still uses the held mode. The following frame
// glides down by 2.
TEST(LevelFrame, Level1_1HoldsTheGliderAtTheOriginUntilSteered)
{
    GameGlobals g;
    g.state = 4.0f;
    g.lives = 1.0f;
    FakeIo io;
    for (int i = 0; i < 5; ++i)
        level_frame(g, level(4.0f), io);
    EXPECT_EQ(g.y, 0.0f);
    EXPECT_EQ(g.x, 0.0f);
    // The frame that moves it still has no vertical motion; the next one sinks.
    io.keys.insert(game_key::right);
    level_frame(g, level(4.0f), io);
    EXPECT_EQ(g.x, 3.0f);
    EXPECT_EQ(g.y, 0.0f);
    level_frame(g, level(4.0f), io);
    EXPECT_EQ(g.x, 6.0f);
    EXPECT_EQ(g.y, 2.0f);
}

// In state 5 a held mode lasts for one frame only: the first frame does not move, nothing is hit
// so the mode turns to glide, and the second frame moves y to 2.
TEST(LevelFrame, OtherLevelsDoNotHold)
{
    GameGlobals g;
    g.state = 5.0f;
    g.vertical_mode = -2.0f;
    FakeIo io;
    level_frame(g, level(5.0f), io);
    level_frame(g, level(5.0f), io);
    EXPECT_EQ(g.y, 2.0f);
}

// Steering right takes x past the exit while gliding takes y from 199 to 201 and sets crashed, yet
// the same frame still moves on to state 6.
TEST(LevelFrame, ACrashInTheExitFrameStillEndsTheLevel)
{
    GameGlobals g;
    g.state = 5.0f;
    g.x = 289.0f;
    g.y = 199.0f;
    FakeIo io;
    io.keys.insert(game_key::right);
    level_frame(g, level(5.0f), io);
    EXPECT_EQ(g.y, 201.0f);
    EXPECT_EQ(g.crashed, 1.0f);
    EXPECT_EQ(g.state, 6.0f);
    EXPECT_EQ(g.level, 1.0f);
}

} // namespace
