// The interlude screens, the main loop's dispatch and start-up, and the build
// stamp.
#include "fake_io.h"
#include "game/game.h"
#include "game/screens.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// The entry plays sample 2, starts the next music quietly, drops the background and clears to
// black. After that, each frame only prints the text until x or Enter.
TEST(WorldOneDone, EntryThenTextUntilXOrEnter)
{
    GameGlobals g;
    g.state = GameState::world_1_done;
    FakeIo io;
    world_1_done_enter(g, io);
    EXPECT_EQ(io.log,
              (std::vector<std::string> { "sample 2 0 1", "music sound/world2.mp3 1", "music_volume .05000000075",
                                          "drop_background", "fill 0 0 320 240 0" }));
    io.clear_log();
    world_1_done_frame(g, io);
    EXPECT_EQ(io.log, (std::vector<std::string> { "print 80 100 WORLD 1 COMPLETE" }));
    // The state is reset on each round, so both keys are tried from the interlude.
    for (int32_t key : { game_key::x, game_key::enter }) {
        g.state = GameState::world_1_done;
        io.keys = { key };
        io.clear_log();
        world_1_done_frame(g, io);
        // Confirming waits 1000 before the state changes to level_2_1.
        EXPECT_EQ(io.log.back(), "wait 1000");
        EXPECT_EQ(g.state, GameState::level_2_1);
    }
}

// end_screen_enter adds 620 to the score, so 3000 becomes 3620. end_screen_frame copies total_time
// into end_time and prints twelve lines.
TEST(EndScreen, ScoreTimeAndCreditsInOrder)
{
    GameGlobals g;
    g.state = GameState::end_screen;
    g.score = 3000.0f;
    g.total_time = 35.99996567f;
    FakeIo io;
    end_screen_enter(g, io);
    EXPECT_EQ(g.score, 3620.0f);
    EXPECT_EQ(io.calls("music"),
              (std::vector<std::string> { "music sound/world3.mp3 1", "music_volume .05000000075" }));
    io.clear_log();
    end_screen_frame(g, io);
    EXPECT_EQ(g.end_time, g.total_time);
    std::vector<std::string> prints = io.calls("print");
    ASSERT_EQ(prints.size(), 12u);
    EXPECT_EQ(prints[0], "print 10 20 SCORE: 3620 in 35.99996567 Sekunden");
    EXPECT_EQ(prints[1], "print 80 50 CONGRATULATION");
    EXPECT_EQ(prints[2], "print 80 80 WORLD 2 COMPLETE");
    EXPECT_EQ(prints[3], "print 20 90 Credits:");
    EXPECT_EQ(prints[4], "print 20 100 Programming and Graphics");
    // The credit names come from game_credit_lines, indices 0 to 3, placed between fixed headings.
    EXPECT_EQ(prints[5], std::string("print 100 110 ") + game_credit_lines[0]);
    EXPECT_EQ(prints[6], "print 20 130 Help with Sounds and Leveldesign");
    EXPECT_EQ(prints[7], "print 20 140 and Difficult Level");
    EXPECT_EQ(prints[8], std::string("print 100 150 ") + game_credit_lines[1]);
    EXPECT_EQ(prints[9], "print 20 170 Sounds from:");
    EXPECT_EQ(prints[10], std::string("print 80 180 ") + game_credit_lines[2]);
    EXPECT_EQ(prints[11], std::string("print 80 190 ") + game_credit_lines[3]);
    EXPECT_EQ(g.state, GameState::end_screen);
    // Enter leaves for the splash, not for the menu.
    io.keys = { game_key::enter };
    end_screen_frame(g, io);
    EXPECT_EQ(g.state, GameState::splash);
}

// Entry loads the game-over picture and zeroes x and both explosion counters. x is ignored; only
// Enter plays sample 2, waits 1000 and returns to new_game.
TEST(GameOver, ShowsTheCompletedLevelsAndReactsOnlyToEnter)
{
    GameGlobals g;
    g.state = GameState::game_over;
    g.score = 60.0f;
    g.x = 130.0f;
    g.explosion_frame = 2.0f;
    g.explosion_count = 2.0f;
    FakeIo io;
    game_over_enter(g, io);
    EXPECT_EQ(io.log, (std::vector<std::string> { "background gfx/gameover.png" }));
    EXPECT_EQ(g.x, 0.0f);
    EXPECT_EQ(g.explosion_frame, 0.0f);
    EXPECT_EQ(g.explosion_count, 0.0f);
    io.clear_log();
    io.keys = { game_key::x };
    game_over_frame(g, io);
    // The level text reads 0 although the score is 60, because this test sets no level in the
    // record.
    EXPECT_EQ(io.log, (std::vector<std::string> { "print 50 200 Du hast Level 0 erreicht", "print 50 220 Score: 60" }));
    EXPECT_EQ(g.state, GameState::game_over);
    io.keys = { game_key::enter };
    io.clear_log();
    game_over_frame(g, io);
    EXPECT_EQ(io.calls("sample"), (std::vector<std::string> { "sample 2 0 1" }));
    EXPECT_EQ(io.log.back(), "wait 1000");
    EXPECT_EQ(g.state, GameState::new_game);
}

// Start-up replaces any state, 7 here, with splash.
TEST(StartUp, LoadsInTheGivenOrder)
{
    GameGlobals g;
    g.state = 7.0f;
    FakeIo io;
    game_start_up(g, io);
    EXPECT_EQ(g.state, GameState::splash);
    // The exact log is compared, so order matters: pictures 1000 and 1001, animation 9, sprites 10
    // to 22, then samples 0 to 4.
    std::vector<std::string> const expected = {
        "fps 60",
        "screen 320 240 0",
        "exit_combo 0",
        "transparent 5868333",
        "load 1000 gfx/splash.png",
        "load 1001 gfx/splash2.png",
        "load_anim 9 gfx/explosion.png 40 35",
        "load 10 gfx/plane.png",
        "load 11 gfx/up.png",
        "load 12 gfx/down.png",
        "load 13 gfx/tisch.png",
        "load 14 gfx/regal.png",
        "load 15 gfx/stachel.png",
        "load 16 gfx/globus.png",
        "load 17 gfx/tropfen.png",
        "load 18 gfx/enemy.png",
        "load 19 gfx/schalter.png",
        "load 20 gfx/1up.png",
        "load 21 gfx/up1.png",
        "load 22 gfx/ring.png",
        "load_sample 0 sound/bang.wav 1",
        "load_sample 1 sound/selection1.wav 1",
        "load_sample 2 sound/selection2.wav 1",
        "load_sample 3 sound/selection3.wav 1",
        "load_sample 4 sound/light.wav 1",
    };
    EXPECT_EQ(io.log, expected);
}

// A main pass runs one state's work. The splash draws picture 1000, presents twice and moves to
// new_game, leaving score and lives alone.
TEST(MainLoop, SplashThenNewGameThenMenu)
{
    GameGlobals g;
    g.state = GameState::splash;
    g.score = 999.0f;
    g.lives = 5.0f;
    FakeIo io;
    io.globals = &g;
    game_main_pass(g, io);
    EXPECT_EQ(io.log, (std::vector<std::string> { "draw 1000 0 0", "present", "present" }));
    EXPECT_EQ(g.state, GameState::new_game);
    EXPECT_EQ(g.score, 999.0f) << "reset only on entering state 1";

    // The menu: exit chosen at once, then two more presents end the program.
    // Down in the menu's first frame, Enter in its second.
    io.clear_log();
    io.keys = { game_key::down };
    // Every present switches the keys to Enter, so Down holds for the menu's first frame and Enter
    // for the second, which confirms the exit item.
    io.on_present = [&](int32_t) { io.keys = { game_key::enter }; };
    game_main_pass(g, io);
    EXPECT_EQ(g.quit, 1.0f);
    // Lives 1 and score 100 are the values set on entering state 1.
    EXPECT_EQ(g.lives, 1.0f);
    EXPECT_EQ(g.score, 100.0f);
    EXPECT_EQ(io.calls("present").size(), 3u) << "the menu's two frames and the main loop's";
}

// State 3 matches no screen, so a pass does nothing but present.
TEST(MainLoop, UnknownStatesOnlyPresent)
{
    GameGlobals g;
    g.state = 3.0f;
    FakeIo io;
    game_main_pass(g, io);
    EXPECT_EQ(io.log, (std::vector<std::string> { "present" }));
}

TEST(MainLoop, GameOverInLevelOneThenBackToTheMenu)
{
    // A whole game through the state machine: start, sink to the floor twice
    // (the second crash without a spare life), the game-over screen, Enter,
    // and the exit item of the next menu.
    GameGlobals g;
    FakeIo io;
    io.globals = &g;
    // The run is capped at 2000 presents; the check below shows it ended before reaching that.
    io.present_limit = 2000;
    std::vector<std::string> states;
    int second_menu_frames = 0;
    // Each present records the state as text when it changes. It then picks keys from the current
    // state and from how many states have been seen.
    io.on_present = [&](int32_t) {
        std::string s = RtString::from_float(g.state).data;
        if (states.empty() || states.back() != s)
            states.push_back(s);
        io.keys.clear();
        // Start in the first menu; Down, then Enter (exit) in the second.
        if (g.state == GameState::new_game && states.size() < 4)
            io.keys = { game_key::x };
        if (g.state == GameState::new_game && states.size() >= 4)
            io.keys = { ++second_menu_frames <= 2 ? game_key::down : game_key::enter };
        if (g.state == GameState::level_1_1 && g.x == 0.0f && g.y == 0.0f)
            io.keys = { game_key::right }; // leave the hold
        if (g.state == GameState::game_over)
            io.keys = { game_key::enter };
    };
    EXPECT_EQ(game_run(g, io), 0);
    // New game, the level, the game-over screen, and new game again, each recorded once as its
    // number.
    EXPECT_EQ(states, (std::vector<std::string> { "1", "4", "100", "1" }));
    EXPECT_EQ(g.quit, 1.0f);
    EXPECT_LT(io.presents, 2000);
    std::vector<std::string> texts = io.calls("print 50 200");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "print 50 200 Du hast Level 0 erreicht");
    // Exactly one wait of 1500 happens in the whole game.
    EXPECT_EQ(io.calls("wait 1500").size(), 1u);
}

TEST(BuildStamp, DateHyphenTime)
{
    // The stamp must be a capitalised three-letter word, a space-padded day, a four-digit year, a
    // hyphen and an hh:mm:ss time.
    RtString stamp = game_build_stamp();
    EXPECT_TRUE(std::regex_match(stamp.data, std::regex(R"([A-Z][a-z]{2} [ 1-3]\d \d{4}-\d\d:\d\d:\d\d)")))
        << stamp.data;
}

} // namespace
