// The real program, headless, driven by a frame-keyed pad script and checked
// through the game's per-frame trace: start, menu, level 1-1, two crashes,
// game over, back to the menu, exit.
//
// The sound device is left unopened (SDL_AUDIODRIVER names no driver) unless
// a test asks for one: without samples the menu does not wait for its
// confirmation sample. With a device the wait lasts the sample's length on
// the virtual clock, whatever the device does in real time.
#include "frame_golden.h"
#include "tests/support/run_program.h"
#include "two_programs.h"

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct TraceFrame {
    int number = 0;
    std::map<std::string, std::string> values; // "state" -> "4"
    std::vector<std::string> events;           // the lines before the frame line
};

std::vector<TraceFrame> read_trace(std::string const& path)
{
    std::vector<TraceFrame> frames;
    std::ifstream in(path);
    TraceFrame current;
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, 6, "frame ") != 0) {
            current.events.push_back(line);
            continue;
        }
        std::istringstream words(line.substr(6));
        words >> current.number;
        for (std::string pair; words >> pair;) {
            size_t eq = pair.find('=');
            current.values[pair.substr(0, eq)] = pair.substr(eq + 1);
        }
        frames.push_back(std::move(current));
        current = TraceFrame {};
    }
    return frames;
}

int count_lines(std::string const& path)
{
    std::ifstream in(path);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        ++n;
    return n;
}

class GameRun : public testing::Test {
protected:
    // Runs sorvel_wiz with the pad script (and `extra` environment, whose
    // entries replace those of the same name); returns the exit status, -1
    // when the program did not end within `deadline` seconds (0: no limit).
    int run(std::string const& pad_script, int frame_limit, std::vector<std::string> const& extra = {},
            char const* program = SORVEL_WIZ_PATH, char const* trace_name = "trace", int deadline = 0)
    {
        std::ofstream(dir + "/pad") << pad_script;
        std::vector<std::string> env = {
            "SDL_VIDEODRIVER=dummy",
            "SDL_AUDIODRIVER=none",
            "SORVEL_CLOCK=virtual",
            "SORVEL_FRAME_LIMIT=" + std::to_string(frame_limit),
            "SORVEL_PAD_SCRIPT=" + dir + "/pad",
            "SORVEL_GAME_TRACE=" + dir + "/" + trace_name,
            "SORVEL_JOURNAL=" + dir + "/journal",
            "SORVEL_SD_DIR=" + dir,
            "PATH=/usr/bin:/bin",
        };
        for (std::string const& e : extra) {
            std::string const name = e.substr(0, e.find('=') + 1);
            env.erase(std::remove_if(env.begin(), env.end(),
                                     [&](std::string const& v) { return v.compare(0, name.size(), name) == 0; }),
                      env.end());
            env.push_back(e);
        }
        int const status = deadline > 0 ? wait_program(start_program(program, SORVEL_RUN_PREFIX, env, dir), deadline)
                                        : run_program(program, SORVEL_RUN_PREFIX, env, dir);
        trace = read_trace(dir + "/" + trace_name);
        return status;
    }

    // The states of the traced frames with repeats collapsed.
    std::vector<std::string> state_course() const
    {
        std::vector<std::string> course;
        for (TraceFrame const& f : trace) {
            std::string const& s = f.values.at("state");
            if (course.empty() || course.back() != s)
                course.push_back(s);
        }
        return course;
    }

    // The traced frame number `n`, or null.
    TraceFrame const* traced(uint32_t n) const
    {
        auto f = std::find_if(trace.begin(), trace.end(),
                              [n](TraceFrame const& t) { return t.number == static_cast<int>(n); });
        return f == trace.end() ? nullptr : &*f;
    }

    int count_events(std::string const& line) const
    {
        int n = 0;
        for (TraceFrame const& f : trace) {
            for (std::string const& e : f.events)
                n += e == line;
        }
        return n;
    }

    TempDir temp;
    std::string const& dir = temp.path();
    std::vector<TraceFrame> trace;
};

// Pad words: B (X key) 0x2000, Start (Enter) 0x100, left 0x4, down 0x10. A line
// holds from its frame (frames presented so far) on.
char const* const two_crashes_script = "11 0x2000\n13 0\n"  // start in the menu
                                       "20 0x4\n21 0\n"     // one step left: the glider sinks to the floor at x -3
                                       "160 0x4\n161 0\n"   // the same after the lost life
                                       "300 0x100\n302 0\n" // Enter on the game-over screen
                                       "310 0x10\n312 0\n"  // Down to the exit item
                                       "315 0x2000\n";      // and confirm

TEST_F(GameRun, TwoCrashesInLevelOneGameOverBackToTheMenuAndExit)
{
    int status = run(two_crashes_script, 600);
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(trace.empty()) << "no trace written";

    EXPECT_EQ(state_course(), (std::vector<std::string> { "1", "4", "100", "1" }));
    // The program ended by the exit item, not by the frame limit: the menu's
    // last frame and the main loop's present, both with quit set.
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(trace.back().values.at("quit"), "1");
    EXPECT_EQ(trace[trace.size() - 2].values.at("quit"), "1");
    EXPECT_EQ(trace.back().number, trace[trace.size() - 2].number + 1);
    EXPECT_LT(trace.back().number, 600);

    // Level 1-1: entered once with its music; the glider held at the origin
    // until the first step left.
    EXPECT_EQ(count_events("background gfx/back1.bmp"), 1);
    EXPECT_EQ(count_events("music sound/world1.mp3"), 1);
    // The first frame of the level is the one that loads its background (the
    // menu's last frame and the main loop's present already show state 4).
    size_t entry = 0;
    while (entry < trace.size()
           && (trace[entry].events.empty() || trace[entry].events.front() != "background gfx/back1.bmp"))
        ++entry;
    ASSERT_LT(entry + 5, trace.size());
    for (size_t i = entry; i < entry + 5; ++i) {
        EXPECT_EQ(trace[i].values.at("x"), "0") << "frame " << trace[i].number;
        EXPECT_EQ(trace[i].values.at("y"), "0") << "frame " << trace[i].number;
        ASSERT_FALSE(trace[i].events.empty());
        EXPECT_EQ(trace[i].events.back(), "text 50 1 Level 0  Leben:1  Score:100");
    }

    // Two explosions of 23 frames each, one lost life with its wait.
    int crashed_frames = 0;
    for (TraceFrame const& f : trace)
        crashed_frames += f.values.at("crashed") == "1" && f.values.at("state") == "4";
    // Each crash: the frame that hits the floor and 22 explosion frames; the
    // 23rd loses the life (crashed 0 again) or ends the game (state 100).
    EXPECT_EQ(crashed_frames, 46);
    EXPECT_EQ(count_events("sample 0"), 46);
    EXPECT_EQ(count_events("wait 1500"), 1);
    EXPECT_GT(count_events("text 50 1 Level 0  Leben:0  Score:80"), 0);

    // Game over with the number of completed levels and the score.
    EXPECT_GT(count_events("text 50 200 Du hast Level 0 erreicht"), 0);
    EXPECT_GT(count_events("text 50 220 Score: 80"), 0);
    EXPECT_EQ(count_events("background gfx/gameover.png"), 1);
    EXPECT_EQ(count_events("wait 1000"), 1);

    // Back in the menu with a new game's values; the menu was entered twice.
    EXPECT_EQ(count_events("background gfx/menu.png"), 2);
    EXPECT_EQ(trace.back().values.at("score"), "100");
    EXPECT_EQ(trace.back().values.at("lives"), "1");
}

// The F100/F200 program plays the same script the same way, frame by frame.
TEST_F(GameRun, TheF100ProgramPlaysTheTwoCrashesFrameForFrame)
{
    EXPECT_EQ(run(two_crashes_script, 600, { "SORVEL_FRAME_HASHES=" + dir + "/hashes" }), 0);
    EXPECT_EQ(
        run(two_crashes_script, 600, { "SORVEL_FRAME_HASHES=" + dir + "/hashes-gp2x" }, SORVEL_GP2X_PATH, "trace-gp2x"),
        0);
    two_programs::expect_same_game(dir + "/trace", dir + "/trace-gp2x", dir + "/hashes", dir + "/hashes-gp2x");
}

// The same run's key frames bit for bit: the title menu, level 1-1 with the
// glider sinking, the first explosion, and the game-over screen with its texts.
TEST_F(GameRun, KeyFramesOfTheTwoCrashesMatchTheGoldenFrames)
{
    struct KeyFrame {
        uint32_t number;
        char const* golden;
        char const* state;
        char const* crashed;
    } const keys[] = {
        { 11, "e2e-menu", "1", "0" },
        { 60, "e2e-level-1-1", "4", "0" },
        { 140, "e2e-explosion", "4", "1" },
        { 295, "e2e-game-over", "100", "1" },
    };
    std::string list;
    for (KeyFrame const& k : keys)
        list += (list.empty() ? "" : ",") + std::to_string(k.number);
    EXPECT_EQ(run(two_crashes_script, 600,
                  { "SORVEL_FRAME_DUMP=" + list, "SORVEL_FRAME_DUMP_FORMAT=rgb565", "SORVEL_FRAME_DUMP_DIR=" + dir }),
              0);
    for (KeyFrame const& k : keys) {
        // The trace pins down what the frame is before its pixels are judged.
        TraceFrame const* f = traced(k.number);
        ASSERT_NE(f, nullptr) << "frame " << k.number << " not traced";
        EXPECT_EQ(f->values.at("state"), k.state) << "frame " << k.number;
        EXPECT_EQ(f->values.at("crashed"), k.crashed) << "frame " << k.number;
        frame_golden::expect_dumped_frame_matches(dir, k.number, k.golden);
    }
    // The explosion shown is the first crash's, with a life still to lose;
    // the game-over frame printed its texts.
    ASSERT_NE(traced(140), nullptr);
    EXPECT_EQ(traced(140)->values.at("lives"), "1");
    EXPECT_NE(traced(140)->values.at("explosion"), "0");
    ASSERT_NE(traced(295), nullptr);
    EXPECT_EQ(traced(295)->events,
              (std::vector<std::string> { "text 50 200 Du hast Level 0 erreicht", "text 50 220 Score: 80" }));
}

// A replay on the virtual clock is the same in every run whatever the audio
// device does in real time: the menu's wait for its confirmation sample
// lasts the sample's length on that clock. The devices here play it out as
// the dummy driver does (about real time), at once (the disk driver without
// delay) or far slower than real time (with one); frames take no real time.
// The F100/F200 program, whose device takes 8-bit samples, waits as long.
TEST_F(GameRun, TheMenuWaitsForItsSampleOnTheVirtualClockWhateverTheAudioDevice)
{
    // Down and Up (each with its sample), then X: level 1-1 and a crash, whose
    // explosion plays the bang sample while the glider burns.
    char const* const script = "14 0x10\n15 0\n17 0x1\n18 0\n20 0x2000\n22 0\n50 0x4\n51 0\n";
    struct Device {
        char const* name;
        std::vector<std::string> env;
        char const* program = SORVEL_WIZ_PATH;
    } const devices[] = {
        { "dummy", { "SDL_AUDIODRIVER=dummy" } },
        { "dummy-again", { "SDL_AUDIODRIVER=dummy" } },
        { "at-once", { "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null", "SDL_DISKAUDIODELAY=0" } },
        { "slow", { "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null", "SDL_DISKAUDIODELAY=200" } },
        { "f100", { "SDL_AUDIODRIVER=dummy" }, SORVEL_GP2X_PATH },
    };
    int const frames = 220;
    for (Device const& d : devices) {
        std::vector<std::string> env = d.env;
        env.push_back("SORVEL_FRAME_HASHES=" + dir + "/hashes-" + d.name);
        EXPECT_EQ(run(script, frames, env, d.program, "trace", 60), 0) << d.name;
        EXPECT_EQ(count_lines(dir + "/hashes-" + d.name), frames) << d.name;

        // The confirmation sample, selection2.wav, lasts 0.4 s: 24 frame
        // periods at 60 per second. The splash shows for 24 frames, or 25 when
        // the frame times the clock adds up land a hair short of the end.
        auto const confirmed = std::find_if(trace.begin(), trace.end(), [](TraceFrame const& f) {
            return std::find(f.events.begin(), f.events.end(), "sample 2") != f.events.end();
        });
        ASSERT_NE(confirmed, trace.end()) << d.name;
        auto const level
            = std::find_if(confirmed, trace.end(), [](TraceFrame const& f) { return f.values.at("state") == "4"; });
        EXPECT_GE(level - confirmed, 24) << d.name;
        EXPECT_LE(level - confirmed, 25) << d.name;
        EXPECT_EQ(count_events("sample 0"), 23) << d.name << ": the explosion";
    }
    for (Device const& d : devices)
        EXPECT_EQ(two_programs::first_difference(dir + "/hashes-dummy", dir + "/hashes-" + d.name), "") << d.name;
}

// A FIFO without a writer at a fixed path of the console would hold the
// F200 program in its open for ever. As the calibration file it counts as a
// missing file: the same frames as without one. At every fixed path the
// program opens, it starts as an F100 whose memory set-up found no module.
TEST_F(GameRun, FifosAtTheConsolesFixedPathsHoldTheF200ProgramNowhere)
{
    std::string const root = dir + "/devices";
    for (char const* d : { "", "/dev", "/dev/touchscreen", "/etc" })
        ASSERT_EQ(mkdir((root + d).c_str(), 0700), 0) << d;
    std::ofstream(root + "/dev/touchscreen/wm97xx").flush();
    std::ofstream(root + "/dev/mmuhack").flush();
    int const frames = 40;
    auto run_f200 = [&](char const* name) {
        std::vector<std::string> const env
            = { "SORVEL_DEVICE_ROOT=" + root, "SORVEL_FRAME_HASHES=" + dir + "/hashes-" + name };
        int const status = run(two_crashes_script, frames, env, SORVEL_GP2X_PATH, "trace-gp2x", 30);
        EXPECT_EQ(count_lines(dir + "/hashes-" + name), frames) << name;
        return status;
    };
    EXPECT_EQ(run_f200("no-calibration"), 0);

    ASSERT_EQ(mkfifo((root + "/etc/pointercal").c_str(), 0600), 0);
    EXPECT_EQ(run_f200("calibration-fifo"), 0);
    EXPECT_EQ(read_text(dir + "/stdout").find("touchscreen device not present"), std::string::npos);
    EXPECT_EQ(two_programs::first_difference(dir + "/hashes-no-calibration", dir + "/hashes-calibration-fifo"), "");

    for (char const* path : { "/dev/touchscreen/wm97xx", "/dev/mmuhack", "/etc/open2x" }) {
        std::remove((root + path).c_str());
        ASSERT_EQ(mkfifo((root + path).c_str(), 0600), 0) << path;
    }
    EXPECT_EQ(run_f200("every-fifo"), 0);
    EXPECT_NE(read_text(dir + "/stdout").find("touchscreen device not present\n"), std::string::npos);
    EXPECT_NE(read_text(dir + "/stdout").find("MMU hack failed\n"), std::string::npos);
    EXPECT_EQ(read_text(dir + "/journal").find("modprobe"), std::string::npos);
}

} // namespace
