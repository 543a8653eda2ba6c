// Whole games: the solver finds inputs through all ten levels, and the real
// program, fed those inputs as a pad script, plays the game from the menu
// through both worlds to the end screen and back to the menu. Once on plain
// test pictures (opaque boxes where the levels expect their shapes), and on
// the game's own pictures beside the program when the build has made them.
#include "core/rt_string.h"
#include "frame_golden.h"
#include "gfx2d/png_file.h"
#include "level_solver.h"
#include "tests/support/run_program.h"
#include "two_programs.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Writes a w x h box, opaque white, or the transparent colour where `hole`
// says so, as an RGBA PNG.
void write_box(std::string const& path, int w, int h, bool (*hole)(int x, int y, int w, int h) = nullptr)
{
    std::vector<uint8_t> bgra(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &bgra[(static_cast<size_t>(y) * w + x) * 4];
            bool transparent = hole && hole(x, y, w, h);
            // RGB(45, 139, 89) is the game's transparent colour.
            p[0] = transparent ? 89 : 255;
            p[1] = transparent ? 139 : 255;
            p[2] = transparent ? 45 : 255;
            p[3] = 255;
        }
    }
    ASSERT_EQ(gfx_png_save(path.c_str(), bgra.data(), w, h), 1) << path;
}

bool ring_hole(int x, int y, int w, int h)
{
    return x > 3 && x < w - 4 && y > 3 && y < h - 4;
}

class FullGame : public testing::Test {
protected:
    void TearDown() override { solver_release_sprites(); }

    // Solves the game on the pictures under `root`/gfx, then runs the program
    // at `program` (its directory holds the same pictures) with the solution.
    // With `goldens`, plays it once more and checks the key frames; with
    // `cross_check`, the F100/F200 program plays it too and must play the
    // same game frame by frame.
    void solve_and_play(std::string const& root, std::string const& program, bool goldens = false,
                        bool cross_check = false)
    {
        solver_load_sprites(root);
        std::vector<LevelSolution> game = solve_game(1500);
        ASSERT_EQ(game.size(), 10u) << "no flight through level state " << game.back().state;
        for (LevelSolution const& level : game) {
            EXPECT_TRUE(level.found) << "level state " << level.state;
            EXPECT_EQ(level.end.crashed, 0.0f);
            EXPECT_GE(level.end.lives, 1.0f);
        }
        ASSERT_TRUE(game.back().found);
        EXPECT_EQ(game.back().end.state, 15.0f);
        EXPECT_EQ(game.back().end.level, 10.0f);

        uint32_t last_frame = 0;
        std::string const script = solver_pad_script(game, 11, last_frame);
        std::ofstream(dir + "/pad") << script;
        // The bench (bench/game_frame_cost.sh) flies level 1-1 by this script.
        char const* keep = std::getenv("SORVEL_GAME_PAD_SCRIPT_OUT");
        if (goldens && keep)
            std::ofstream(keep) << script;
        EXPECT_EQ(run_program(program, last_frame + 100, "trace", { "SORVEL_FRAME_HASHES=" + dir + "/hashes" }), 0);

        // The states in order, the texts seen, and the last frame.
        std::ifstream in(dir + "/trace");
        std::vector<std::string> course;
        std::map<std::string, int> texts;
        std::string last_line;
        for (std::string line; std::getline(in, line);) {
            if (line.compare(0, 5, "text ") == 0) {
                ++texts[line];
                continue;
            }
            if (line.compare(0, 6, "frame ") != 0)
                continue;
            last_line = line;
            size_t at = line.find(" state=") + 7;
            std::string state = line.substr(at, line.find(' ', at) - at);
            if (course.empty() || course.back() != state)
                course.push_back(state);
        }
        EXPECT_EQ(course,
                  (std::vector<std::string> { "1", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15",
                                              "0", "1" }));
        EXPECT_GT(texts["text 80 100 WORLD 1 COMPLETE"], 0);
        EXPECT_GT(texts["text 80 50 CONGRATULATION"], 0);
        EXPECT_GT(texts["text 80 80 WORLD 2 COMPLETE"], 0);
        // The end screen's score is the solver's plus 620; its time frames/100.
        std::string score = RtString::from_float(game.back().end.score + 620.0f).data;
        std::string time = RtString::from_float(game.back().end.total_time).data;
        EXPECT_GT(texts["text 10 20 SCORE: " + score + " in " + time + " Sekunden"], 0)
            << "SCORE: " << score << " in " << time;
        EXPECT_NE(last_line.find("frame " + std::to_string(last_frame) + " state=1 quit=1"), std::string::npos)
            << last_line;
        if (goldens)
            check_key_frames(program, last_frame + 100);
        if (cross_check) {
            EXPECT_EQ(run_program(program, last_frame + 100, "trace-gp2x",
                                  { "SORVEL_FRAME_HASHES=" + dir + "/hashes-gp2x" }, SORVEL_GP2X_PATH),
                      0);
            two_programs::expect_same_game(dir + "/trace", dir + "/trace-gp2x", dir + "/hashes", dir + "/hashes-gp2x");
        }
    }

    // Picks the key frames from the trace of the first run, plays the same
    // pad script again dumping them, and checks that the second run's trace
    // is the first's, byte for byte, and its frames are the golden ones.
    void check_key_frames(std::string const& program, uint32_t frame_limit)
    {
        std::ifstream in(dir + "/trace");
        std::string const first_trace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        uint32_t world_1_complete = 0, end_screen = 0;
        std::vector<uint32_t> final_level;
        bool shows_world_1 = false, shows_end = false;
        std::istringstream lines(first_trace);
        for (std::string line; std::getline(lines, line);) {
            shows_world_1 |= line == "text 80 100 WORLD 1 COMPLETE";
            shows_end |= line == "text 80 50 CONGRATULATION";
            if (line.compare(0, 6, "frame ") != 0)
                continue;
            uint32_t n = static_cast<uint32_t>(std::stoul(line.substr(6)));
            if (shows_world_1)
                world_1_complete = n;
            if (shows_end)
                end_screen = n;
            if (line.find(" state=14 ") != std::string::npos)
                final_level.push_back(n);
            shows_world_1 = shows_end = false;
        }
        ASSERT_NE(world_1_complete, 0u);
        ASSERT_NE(end_screen, 0u);
        ASSERT_FALSE(final_level.empty());
        // Halfway through the final level: the rings and the glider among them.
        uint32_t const final_frame = final_level[final_level.size() / 2];

        std::string const list
            = std::to_string(world_1_complete) + "," + std::to_string(final_frame) + "," + std::to_string(end_screen);
        EXPECT_EQ(run_program(program, frame_limit, "trace2",
                              { "SORVEL_FRAME_DUMP=" + list, "SORVEL_FRAME_DUMP_FORMAT=rgb565",
                                "SORVEL_FRAME_DUMP_DIR=" + dir }),
                  0);
        std::ifstream in2(dir + "/trace2");
        std::string const second_trace((std::istreambuf_iterator<char>(in2)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(second_trace == first_trace) << "the same pad script played differently";

        frame_golden::expect_dumped_frame_matches(dir, world_1_complete, "full-world-1-complete");
        frame_golden::expect_dumped_frame_matches(dir, final_frame, "full-final-level");
        frame_golden::expect_dumped_frame_matches(dir, end_screen, "full-end-screen");
    }

    int run_program(std::string const& program, uint32_t frame_limit, std::string const& trace = "trace",
                    std::vector<std::string> const& extra = {}, char const* executable = SORVEL_WIZ_PATH)
    {
        std::vector<std::string> env = {
            "SDL_VIDEODRIVER=dummy",
            // No sound device: the menu's wait for its sample would tie the
            // frame count to the audio thread's real time.
            "SDL_AUDIODRIVER=none",
            "SORVEL_CLOCK=virtual",
            "SORVEL_FRAME_LIMIT=" + std::to_string(frame_limit),
            "SORVEL_PAD_SCRIPT=" + dir + "/pad",
            "SORVEL_GAME_TRACE=" + dir + "/" + trace,
            "SORVEL_PROGRAM_PATH=" + program,
            "SORVEL_SD_DIR=" + dir,
            "PATH=/usr/bin:/bin",
        };
        env.insert(env.end(), extra.begin(), extra.end());
        return ::run_program(executable, SORVEL_RUN_PREFIX, env, dir);
    }

    TempDir temp;
    std::string const& dir = temp.path();
};

TEST_F(FullGame, PlainBoxesAreSolvedAndTheProgramPlaysTheSolution)
{
    mkdir((dir + "/gfx").c_str(), 0700);
    struct Box {
        char const* name;
        int w, h;
        bool (*hole)(int, int, int, int);
    } const boxes[] = {
        { "plane.png", 16, 8, nullptr },     { "up.png", 20, 240, nullptr },        { "down.png", 20, 240, nullptr },
        { "up1.png", 20, 240, nullptr },     { "tisch.png", 24, 12, nullptr },      { "regal.png", 24, 10, nullptr },
        { "stachel.png", 14, 14, nullptr },  { "globus.png", 16, 16, nullptr },     { "tropfen.png", 6, 8, nullptr },
        { "enemy.png", 14, 10, nullptr },    { "schalter.png", 12, 12, nullptr },   { "1up.png", 10, 10, nullptr },
        { "ring.png", 22, 22, ring_hole },   { "explosion.png", 120, 35, nullptr }, { "splash.png", 32, 24, nullptr },
        { "splash2.png", 32, 24, nullptr },  { "menu.png", 128, 160, nullptr },     { "menbg.png", 32, 24, nullptr },
        { "gameover.png", 32, 24, nullptr },
    };
    for (Box const& b : boxes)
        write_box(dir + "/gfx/" + b.name, b.w, b.h, b.hole);
    solve_and_play(dir, dir + "/sorvel_wiz");
}

TEST_F(FullGame, TheGamesOwnPicturesAreSolvedAndTheProgramPlaysTheSolution)
{
    std::string program = SORVEL_WIZ_PATH;
    std::string root = program.substr(0, program.rfind('/'));
    struct stat st;
    if (stat((root + "/gfx/plane.png").c_str(), &st) != 0)
        GTEST_SKIP() << "the build has not made the game's pictures in " << root << "/gfx";
    solve_and_play(root, program, true, true);
}

} // namespace
