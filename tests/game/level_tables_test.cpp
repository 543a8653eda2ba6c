// The nine table-driven levels as the game plays them: with a glider that
// touches nothing, each frame tests every entry in the level's order and
// draws the level's objects in order; written here from the level plans, not
// from the tables.
#include "fake_io.h"
#include "game/level_rules.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// "sprite@x,y" for each collide or draw call of the log, blank-separated.
std::string placed(std::vector<std::string> const& lines, size_t skip_words)
{
    // Each log line loses its first skip_words words, and the next three are read as sprite, x and
    // y; with skip 1, "draw 10 100 150" becomes "10@100,150".
    std::string out;
    for (std::string const& line : lines) {
        std::istringstream in(line);
        std::string word;
        for (size_t i = 0; i < skip_words; ++i)
            in >> word;
        std::string sprite, x, y;
        in >> sprite >> x >> y;
        // A blank goes only between entries, so the result has no leading or trailing blank, and
        // an empty log gives an empty string.
        out += (out.empty() ? "" : " ") + sprite + "@" + x + "," + y;
    }
    return out;
}

// One level as its plan lays it out. switch_on and bonus_taken are copied into the record before
// the frame, so one state can fill several rows.
struct Plan {
    float state;
    float switch_on;
    float bonus_taken;
    char const* tests; // glider at (100, 150)
    char const* draws; // then the glider and the display
    // exit_line and background are checked against the level's table entry, not against anything
    // the frame logs.
    float exit_line;
    char const* background;
};

// States 5 and 13 each have two rows. With the bonus taken, state 5 still tests 20@80,20 but no
// longer draws 20@90,30. With the switch on, state 13 tests and draws 11 at x 170 where the
// switch-off row has 12, and its 21@170,1 is gone.
Plan const plans[] = {
    { 4, 0, 0, "11@80,150 14@150,60 13@180,170 11@290,150", "11@80,1 14@150,60 13@180,170 11@290,1", 300,
      "gfx/back1.bmp" },
    { 5, 0, 0, "11@10,150 20@80,20 14@80,60 11@200,150 12@150,150", "11@10,1 14@80,60 12@150,1 11@200,1 20@90,30", 290,
      "gfx/back2.bmp" },
    { 5, 0, 1, "11@10,150 20@80,20 14@80,60 11@200,150 12@150,150", "11@10,1 14@80,60 12@150,1 11@200,1", 290,
      "gfx/back2.bmp" },
    { 6, 0, 0, "11@10,150 14@80,150 16@80,1 15@150,100 11@200,150 11@280,150",
      "11@10,1 14@80,150 16@80,1 15@150,100 11@200,1 11@280,1", 290, "gfx/back2.bmp" },
    { 7, 0, 0, "11@10,150 12@50,0 14@100,130 11@140,0 11@200,150 11@280,150 16@200,1 14@40,190",
      "11@10,1 12@50,1 14@40,190 11@140,1 14@100,130 11@200,1 16@200,1 11@280,1", 290, "gfx/back2.bmp" },
    { 8, 0, 0, "11@5,150 11@85,150 15@65,130 20@270,20 16@75,1 14@75,80 11@195,150 15@175,140 11@275,1",
      "11@5,1 11@85,1 15@65,130 16@75,1 14@75,80 11@195,1 15@175,140 12@155,1 11@275,1 20@270,20", 310,
      "gfx/back3.bmp" },
    { 10, 0, 0, "11@10,150 17@80,7 17@100,9 13@130,170 11@200,150 12@150,150",
      "11@10,1 17@80,7 17@100,9 12@150,1 13@130,170 11@200,1", 290, "gfx/back4.bmp" },
    { 11, 0, 0, "11@10,150 18@250,7 17@100,9 13@130,170 16@100,1 11@200,150 12@170,150",
      "11@10,1 17@100,9 12@170,1 13@130,170 11@200,1 16@100,1 18@250,7", 290, "gfx/back5.bmp" },
    { 12, 1, 0, "11@1,150 19@50,180 16@70,1 14@150,75 14@200,140 20@230,170 11@110,150 11@265,150",
      "11@1,1 11@110,1 14@150,75 14@200,140 16@70,1 11@265,1 20@230,170 19@50,180", 290, "gfx/back5.bmp" },
    { 13, 0, 0, "11@1,150 19@120,180 13@30,170 14@100,130 11@300,150 12@170,150",
      "11@1,1 12@170,1 21@170,1 13@30,170 14@100,130 11@300,1 19@120,180", 290, "gfx/back5.bmp" },
    { 13, 1, 0, "11@1,150 19@120,180 13@30,170 14@100,130 11@170,150 11@300,150",
      "11@1,1 11@170,1 13@30,170 14@100,130 11@300,1 19@120,180", 290, "gfx/back5.bmp" },
};

TEST(LevelTables, TestsAndDrawsInTheLevelsOrder)
{
    for (Plan const& plan : plans) {
        LevelData const* level = level_data_for_state(plan.state);
        ASSERT_NE(level, nullptr) << plan.state;
        EXPECT_STREQ(level->background, plan.background);
        EXPECT_EQ(level->exit_line, plan.exit_line);

        GameGlobals g;
        g.state = plan.state;
        g.x = 100.0f;
        g.y = 150.0f;
        g.switch_on = plan.switch_on;
        g.bonus_life_taken = plan.bonus_taken;
        // mover_a 7, mover_b 9 and enemy_x 250 are distinct values so they can be recognised in
        // the expected coordinates, as in state 10's 17@80,7 and 17@100,9 and state 11's 18@250,7.
        g.mover_a = 7.0f;
        g.mover_b = 9.0f;
        g.enemy_x = 250.0f;
        FakeIo io;
        // Collisions run before drawing on the same FakeIo, so the log holds both kinds of call,
        // and each kind is picked out by its first word.
        level_collisions(g, *level, io);
        level_draw(g, *level, io);
        std::string where
            = "level state " + std::to_string(int(plan.state)) + " switch " + std::to_string(int(plan.switch_on));
        // Four words come before the sprite number in a collide line.
        EXPECT_EQ(placed(io.calls("collide"), 4), plan.tests) << where;
        // Every draw call is returned, the glider's included. The glider is sprite 10 at the
        // record's own 100, 150, and it is removed before the remaining draws are compared.
        std::vector<std::string> draws = io.calls("draw");
        ASSERT_FALSE(draws.empty());
        EXPECT_EQ(draws.back(), "draw 10 100 150") << "the glider last";
        draws.pop_back();
        EXPECT_EQ(placed(draws, 1), plan.draws) << where;
        // Level, lives and score are left at their defaults, so the display shows zeros, and it is
        // the last call of every level.
        EXPECT_EQ(io.log.back(), "print 50 1 Level 0  Leben:0  Score:0");
    }
    // States between and beyond the tabled ones have no level data: 9 lies between 8 and 10, and
    // 14 lies past 13.
    EXPECT_EQ(level_data_for_state(9.0f), nullptr);
    EXPECT_EQ(level_data_for_state(14.0f), nullptr);
}

// With switch_on at its default, state 12's drawing ends in a full-screen fill with colour 0,
// after which only sprite 19, the glider and the display are drawn.
TEST(LevelTables, DarkLevelCoversAllButTheSwitchGliderAndDisplay)
{
    GameGlobals g;
    g.state = 12.0f;
    g.x = 100.0f;
    g.y = 150.0f;
    FakeIo io;
    level_draw(g, *level_data_for_state(12.0f), io);
    // Only the last four log entries are compared; whatever comes before the fill is not checked.
    std::vector<std::string> const tail(io.log.end() - 4, io.log.end());
    EXPECT_EQ(tail,
              (std::vector<std::string> { "fill 0 0 320 240 0", "draw 19 50 180", "draw 10 100 150",
                                          "print 50 1 Level 0  Leben:0  Score:0" }));
}

// With a crashed glider and a life left, level_frame starts animation 9 at the glider's 40, 80
// once, as its first log entry, and draws no sprite 10; calls matches by prefix, as "draw 10"
// shows.
TEST(LevelTables, CrashedGliderIsNotDrawnButTheExplosionComesFirst)
{
    GameGlobals g;
    g.state = 6.0f;
    g.crashed = 1.0f;
    g.lives = 1.0f;
    g.x = 40.0f;
    g.y = 80.0f;
    FakeIo io;
    level_frame(g, *level_data_for_state(6.0f), io);
    EXPECT_EQ(io.calls("anim").size(), 1u);
    EXPECT_EQ(io.log.front(), "anim 9 0 40 80");
    EXPECT_TRUE(io.calls("draw 10").empty());
}

} // namespace
