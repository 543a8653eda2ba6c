// Whole games: the solver finds inputs through all ten levels on a set of
// plain test pictures (opaque boxes where the levels expect their shapes),
// and the real program, fed those inputs as a pad script, plays the game from
// the menu through both worlds to the end screen and back to the menu.
#include "core/rt_string.h"
#include "gfx2d/png_file.h"
#include "level_solver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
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
    static void SetUpTestSuite()
    {
        char templ[] = "/tmp/sorvel-full-game-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir = new std::string(templ);
        mkdir((*dir + "/gfx").c_str(), 0700);
        struct Box {
            char const* name;
            int w, h;
            bool (*hole)(int, int, int, int);
        } const boxes[] = {
            { "plane.png", 16, 8, nullptr },     { "up.png", 20, 240, nullptr },
            { "down.png", 20, 240, nullptr },    { "up1.png", 20, 240, nullptr },
            { "tisch.png", 24, 12, nullptr },    { "regal.png", 24, 10, nullptr },
            { "stachel.png", 14, 14, nullptr },  { "globus.png", 16, 16, nullptr },
            { "tropfen.png", 6, 8, nullptr },    { "enemy.png", 14, 10, nullptr },
            { "schalter.png", 12, 12, nullptr }, { "1up.png", 10, 10, nullptr },
            { "ring.png", 22, 22, ring_hole },   { "explosion.png", 120, 35, nullptr },
        };
        for (Box const& b : boxes)
            write_box(*dir + "/gfx/" + b.name, b.w, b.h, b.hole);
        solver_load_sprites(*dir);
        game = new std::vector<LevelSolution>(solve_game(1500));
    }
    static void TearDownTestSuite()
    {
        solver_release_sprites();
        std::system(("rm -rf '" + *dir + "'").c_str());
        delete dir;
        delete game;
    }

    static std::string* dir;
    static std::vector<LevelSolution>* game;
};

std::string* FullGame::dir = nullptr;
std::vector<LevelSolution>* FullGame::game = nullptr;

TEST_F(FullGame, EveryLevelHasAFlightWithoutACrash)
{
    ASSERT_EQ(game->size(), 10u);
    for (LevelSolution const& level : *game) {
        EXPECT_TRUE(level.found) << "level state " << level.state;
        EXPECT_EQ(level.end.crashed, 0.0f);
        EXPECT_GE(level.end.lives, 1.0f);
    }
    EXPECT_EQ(game->back().end.state, 15.0f);
    EXPECT_EQ(game->back().end.level, 10.0f);
}

TEST_F(FullGame, TheRealProgramPlaysTheSolvedGame)
{
    ASSERT_EQ(game->size(), 10u);
    ASSERT_TRUE(game->back().found);
    uint32_t last_frame = 0;
    std::string script = solver_pad_script(*game, 11, last_frame);
    std::ofstream(*dir + "/pad") << script;

    std::vector<std::string> env = {
        "SDL_VIDEODRIVER=dummy",
        "SDL_AUDIODRIVER=none",
        "SORVEL_CLOCK=virtual",
        "SORVEL_FRAME_LIMIT=" + std::to_string(last_frame + 100),
        "SORVEL_PAD_SCRIPT=" + *dir + "/pad",
        "SORVEL_GAME_TRACE=" + *dir + "/trace",
        "SORVEL_PROGRAM_PATH=" + *dir + "/sorvel_wiz",
        "SORVEL_SD_DIR=" + *dir,
        "PATH=/usr/bin:/bin",
    };
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen((*dir + "/stdout").c_str(), "w", stdout) || !std::freopen((*dir + "/stderr").c_str(), "w", stderr))
            _exit(127);
        std::vector<std::string> words;
        std::istringstream prefix(SORVEL_RUN_PREFIX);
        for (std::string w; std::getline(prefix, w, '\t');)
            words.push_back(w);
        words.push_back(SORVEL_WIZ_PATH);
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The states in order, the texts seen, and the last frame.
    std::ifstream in(*dir + "/trace");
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
    EXPECT_EQ(course, (std::vector<std::string> { "1", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14",
                                                  "15", "0", "1" }));
    EXPECT_GT(texts["text 80 100 WORLD 1 COMPLETE"], 0);
    EXPECT_GT(texts["text 80 50 CONGRATULATION"], 0);
    EXPECT_GT(texts["text 80 80 WORLD 2 COMPLETE"], 0);
    // The end screen's score is the solver's, plus 620; its time the frames/100.
    std::string score = RtString::from_float(game->back().end.score + 620.0f).data;
    std::string time = RtString::from_float(game->back().end.total_time).data;
    EXPECT_EQ(texts["text 10 20 SCORE: " + score + " in " + time + " Sekunden"] > 0, true)
        << "SCORE: " << score << " in " << time;
    EXPECT_NE(last_line.find("frame " + std::to_string(last_frame) + " state=1 quit=1"), std::string::npos)
        << last_line;
}

} // namespace
