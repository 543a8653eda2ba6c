// The title menu: its sprites cut on entry, the selection with its hold
// flags, the samples of every held frame, and the confirmation with its wait.
#include "fake_io.h"
#include "game/screens.h"

#include <gtest/gtest.h>

namespace {

// Each test starts just after menu_enter. SetUp leaves the entry commands in the log, and the
// first test reads them before any frame clears it.
class Menu : public testing::Test {
protected:
    void SetUp() override
    {
        g.state = GameState::new_game;
        io.globals = &g;
        menu_enter(menu, io);
    }
    // One frame with these keys held; returns the samples it started.
    std::vector<std::string> frame(std::set<int32_t> keys)
    {
        io.keys = std::move(keys);
        // Clearing before each frame makes the log and the returned samples hold that one frame
        // only.
        io.clear_log();
        menu_frame(g, menu, io);
        return io.calls("sample");
    }
    GameGlobals g;
    MenuRun menu;
    FakeIo io;
};

TEST_F(Menu, EntryCutsTheMarksAndPanelFromTheMenuPicture)
{
    EXPECT_EQ(io.log,
              (std::vector<std::string> {
                  "background gfx/menu.png",
                  "grab 0 0 0 128 14",
                  "grab 1 0 66 128 14",
                  "grab 4 0 80 128 80",
                  "load 5 gfx/menbg.png",
              }));
    // A fresh menu starts on item 0.
    EXPECT_EQ(menu.selection, 0);
}

// The panel under alpha .5 is drawn first, and the mode goes back to 0 before the second panel and
// the mark. With item 1 selected, the mark is sprite 1, 22 pixels lower.
TEST_F(Menu, FrameReloadsTheSplashAndDrawsShadePanelAndMark)
{
    frame({});
    EXPECT_EQ(io.log,
              (std::vector<std::string> {
                  "background gfx/splash.png",
                  "alpha .5",
                  "draw 5 180 130",
                  "alpha 0",
                  "draw 4 170 140",
                  "draw 0 170 140",
              }));
    frame({ game_key::down });
    EXPECT_EQ(io.log.back(), "draw 1 170 162");
}

// A selection change needs a release first, while the move sample repeats in every frame the key
// is held. The selection stops at items 0 and 1 rather than wrapping; with both keys held, Down's
// sample comes before Up's.
TEST_F(Menu, SelectionMovesOncePerPressAndSamplesPlayEveryHeldFrame)
{
    struct Step {
        std::set<int32_t> keys;
        int32_t selection;
        std::vector<std::string> samples;
    } const steps[] = {
        { { game_key::down }, 1, { "sample 1 0 1" } },
        { { game_key::down }, 1, { "sample 1 0 1" } }, // held: sample again, no move
        { {}, 1, {} },
        { { game_key::down }, 1, { "sample 1 0 1" } }, // on item 1: only the sample
        { { game_key::up }, 0, { "sample 3 0 1" } },
        { { game_key::up }, 0, { "sample 3 0 1" } },
        { {}, 0, {} },
        { { game_key::up }, 0, { "sample 3 0 1" } },                                 // on item 0: only the sample
        { { game_key::down, game_key::up }, 0, { "sample 1 0 1", "sample 3 0 1" } }, // down then up
    };
    int n = 0;
    for (Step const& step : steps) {
        EXPECT_EQ(frame(step.keys), step.samples) << "step " << n;
        EXPECT_EQ(menu.selection, step.selection) << "step " << n;
        ++n;
    }
}

// From item 1 with Down held, a new Up still moves to item 0. Only after every key is released
// does Down move again.
TEST_F(Menu, UpReleasedWhileDownHeldDoesNotRepeat)
{
    frame({ game_key::down });
    frame({ game_key::down, game_key::up });
    EXPECT_EQ(menu.selection, 0);
    frame({ game_key::down, game_key::up });
    EXPECT_EQ(menu.selection, 0) << "both flags hold";
    frame({});
    frame({ game_key::down });
    EXPECT_EQ(menu.selection, 1);
}

TEST_F(Menu, ConfirmWaitsForTheSampleShowingTheConfirmPicture)
{
    // The state is reset on each round, so x and Enter are each tried from the menu.
    for (int32_t key : { game_key::x, game_key::enter }) {
        g.state = GameState::new_game;
        io.sample_handle = 0x203;
        io.playing_polls = 3;
        frame({ key });
        // The sample handle 0x203 is stored as confirm_sound, 515.
        EXPECT_EQ(g.confirm_sound, 515.0f);
        EXPECT_EQ(g.state, GameState::level_1_1);
        // The sample is reported playing for three polls, so the confirm picture 1001 is drawn and
        // presented once per poll before the state moves on.
        EXPECT_EQ(io.calls("draw 1001 0 0").size(), 3u);
        EXPECT_EQ(io.calls("present").size(), 3u);
        // The rest of the frame is drawn before the menu returns.
        EXPECT_EQ(io.log.back(), "draw 0 170 140");
    }
}

// With a negative handle there is nothing to wait for: no present at all, yet the state still
// changes.
TEST_F(Menu, NegativeHandleSkipsTheWait)
{
    io.sample_handle = -1;
    io.playing_polls = 5;
    frame({ game_key::x });
    EXPECT_EQ(g.state, GameState::level_1_1);
    EXPECT_TRUE(io.calls("present").empty());
}

// Down, then a frame with no key to release it, then Enter confirms item 1: quit is set and the
// state stays new_game.
TEST_F(Menu, ExitItemSetsQuit)
{
    frame({ game_key::down });
    frame({});
    frame({ game_key::enter });
    EXPECT_EQ(g.quit, 1.0f);
    EXPECT_EQ(g.state, GameState::new_game);
}

// The keys are scripted by present count: Down at present 2, Up at 4 and x at 6, and the seventh
// present is the last one menu_run makes.
TEST(MenuRun, LeavesOnStartAndEachEntryStartsAtItemZero)
{
    GameGlobals g;
    g.state = GameState::new_game;
    FakeIo io;
    io.globals = &g;
    io.on_present = [&](int32_t n) {
        io.keys.clear();
        if (n == 2)
            io.keys = { game_key::down };
        if (n == 4)
            io.keys = { game_key::up };
        if (n == 6)
            io.keys = { game_key::x };
    };
    menu_run(g, io);
    EXPECT_EQ(g.state, GameState::level_1_1);
    EXPECT_EQ(io.presents, 7);
}

} // namespace
