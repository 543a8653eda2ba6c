// The real program in a subprocess: the start-up lines in order, the journal
// of console commands and menu-program attempts (none of them run), the end
// report, exit statuses, and the frame hooks.
#include "tests/support/file_bytes.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Splits at newlines with the newline dropped; text ending in a newline gives no empty last entry,
// while a blank line inside gives an empty string, which startup_lines relies on.
std::vector<std::string> lines_of(std::string const& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// True when `wanted` appears in `lines` in this order (others may lie between).
bool in_order(std::vector<std::string> const& lines, std::vector<std::string> const& wanted, std::string& missing)
{
    // Matching is greedy and each wanted line consumes the line it matched, so a line wanted twice
    // must appear twice; e.g. lines {a, x, b} hold {a, b} but not {b, a}, where missing becomes
    // "a".
    size_t at = 0;
    for (std::string const& w : wanted) {
        while (at < lines.size() && lines[at] != w)
            ++at;
        if (at == lines.size()) {
            missing = w;
            return false;
        }
        ++at;
    }
    return true;
}

struct RunResult {
    int status = -1; // exit status, or -1 when killed
    std::string out;
    std::string err;
    std::vector<std::string> journal;
};

class Program : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir.empty());
        mkdir((dir + "/game").c_str(), 0700);
        mkdir((dir + "/devices").c_str(), 0700);
        mkdir((dir + "/sd").c_str(), 0700);
        mkdir((dir + "/frames").c_str(), 0700);
    }

    // Runs the program with the common test environment plus `env`.
    RunResult launch(char const* program, std::vector<std::string> env)
    {
        // Every run gets a virtual clock and a limit of five frames, so it ends without real
        // waiting; journal, device root and SD directory all point into the temporary directory.
        std::vector<std::string> all = {
            "SDL_VIDEODRIVER=dummy",
            "SDL_AUDIODRIVER=dummy",
            "SORVEL_CLOCK=virtual",
            "SORVEL_FRAME_LIMIT=5",
            "SORVEL_JOURNAL=" + dir + "/journal",
            "SORVEL_DEVICE_ROOT=" + dir + "/devices",
            "SORVEL_SD_DIR=" + dir + "/sd",
            "SORVEL_PROGRAM_PATH=" + dir + "/game/sorvel_wiz",
            "PATH=/usr/bin:/bin",
        };
        for (std::string& e : env) {
            // A later entry replaces an earlier one of the same name.
            std::string const prefix = e.substr(0, e.find('=') + 1);
            all.erase(std::remove_if(all.begin(), all.end(),
                                     [&](std::string const& a) { return a.compare(0, prefix.size(), prefix) == 0; }),
                      all.end());
            all.push_back(e);
        }
        RunResult r;
        r.status = run_program(program, SORVEL_RUN_PREFIX, all, dir, { "a" });
        // Output and journal are read back from files in the temporary directory once the run is
        // over.
        r.out = read_text(dir + "/stdout");
        r.err = read_text(dir + "/stderr");
        r.journal = lines_of(read_text(dir + "/journal"));
        return r;
    }

    // The menu-program attempts of one end, the working directory each saw.
    std::vector<std::string> menu_attempts(std::string const& program_dir, std::string const& last_dir)
    {
        // Three attempts in the program's directory, then one more in the last directory, in this
        // order, as the journal's tail must show them.
        return {
            "exec gp2xmenu.pge gp2xmenu.gpe (in " + program_dir + ")",
            "exec gp2xmenu.pgu gp2xmenu.gpu (in " + program_dir + ")",
            "exec gp2xmenu gp2xmenu (in " + program_dir + ")",
            "exec gp2xmenu gp2xmenu (in " + last_dir + ")",
        };
    }

    std::string last_dir()
    {
        struct stat st;
        // The last attempt runs in /usr/gp2x when the test machine has it; otherwise the
        // expectation falls back to the game directory.
        return stat("/usr/gp2x", &st) == 0 ? "/usr/gp2x" : dir + "/game";
    }

    // temp is declared before dir, so it is built first and dir refers to the path it holds for
    // the whole test.
    TempDir temp;
    std::string const& dir = temp.path();
};

// The empty entry matches the blank line printed between the BPP line and FBO.
std::vector<std::string> const startup_lines = {
    "Init GFX",    "Set Vidmode",  "Screen BPP: 16", "",           "FBO",         "Viewport",
    "GFX seem OK", "Init Network", "Init Input",     "Init Sound", "Init Window", "Init Finalized",
};

TEST_F(Program, StartsPresentsAndEndsThroughTheMenuJournal)
{
    // Menu programs that would leave a mark if anything ran them.
    for (char const* name : { "gp2xmenu.pge", "gp2xmenu.pgu", "gp2xmenu" }) {
        std::string path = dir + "/game/" + name;
        std::ofstream(path) << "#!/bin/sh\ntouch '" << dir << "/menu-ran'\n";
        chmod(path.c_str(), 0755);
    }
    RunResult r = launch(SORVEL_WIZ_PATH, {});
    EXPECT_NE(access((dir + "/menu-ran").c_str(), F_OK), 0) << "a menu program was run";
    EXPECT_EQ(r.status, 0) << r.err;
    std::string missing;
    EXPECT_TRUE(in_order(lines_of(r.out), startup_lines, missing)) << "missing " << missing << " in\n" << r.out;
    // The terminal was never cleared and no report is printed without debug.
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(r.out.find("-End On Line"), std::string::npos);

    // One end gives clear, killall and sync followed by the four menu attempts, seven lines in
    // all.
    std::vector<std::string> expected = { "shell clear", "shell killall -9 gp2xmenu", "shell sync" };
    for (std::string const& a : menu_attempts(dir + "/game", last_dir()))
        expected.push_back(a);
    EXPECT_EQ(r.journal, expected);
}

TEST_F(Program, DebugPrintsTheEndReportOnce)
{
    RunResult r = launch(SORVEL_WIZ_PATH, { "SORVEL_DEBUG=1" });
    EXPECT_EQ(r.status, 0);
    // The search starts at the last start-up line, so only a report printed after start-up counts.
    size_t at = r.out.find("Init Finalized\n");
    ASSERT_NE(at, std::string::npos) << r.out;
    std::string tail = r.out.substr(at);
    size_t report = tail.find("-End On Line\n0\n-1\n0\n0\n");
    EXPECT_NE(report, std::string::npos) << tail;
    // Searching again from one past the report's start finds any second copy.
    EXPECT_EQ(tail.find("-End On Line", report + 1), std::string::npos) << "report printed twice";
}

TEST_F(Program, EndCodeIsTheExitStatusWhenNoMenuStarts)
{
    RunResult r = launch(SORVEL_PROBE_PATH, { "PROBE_ACTION=code:9", "SORVEL_DEBUG=1" });
    EXPECT_EQ(r.status, 9);
    EXPECT_NE(r.out.find("-End On Line\n9\n-1\n0\n0\n"), std::string::npos) << r.out;
    // One end: one sync and four attempts, not a second round from the exit handler.
    std::vector<std::string> expected = { "shell clear", "shell killall -9 gp2xmenu", "shell sync" };
    for (std::string const& a : menu_attempts(dir + "/game", last_dir()))
        expected.push_back(a);
    EXPECT_EQ(r.journal, expected);

    // Without debug, each end code still becomes the exit status.
    for (int code : { 3, 7, 8, 20 })
        EXPECT_EQ(launch(SORVEL_PROBE_PATH, { "PROBE_ACTION=code:" + std::to_string(code) }).status, code);
}

TEST_F(Program, MenuThatStartsReplacesTheProcess)
{
    // With the third attempt starting the menu, the status is 0 although the end code is 9.
    RunResult r = launch(SORVEL_PROBE_PATH, { "PROBE_ACTION=code:9", "SORVEL_MENU_STARTS=3" });
    EXPECT_EQ(r.status, 0);
    // Checked first so that back() is never taken on an empty journal.
    ASSERT_GE(r.journal.size(), 3u);
    EXPECT_EQ(r.journal.back(), "exec gp2xmenu gp2xmenu (in " + dir + "/game)");
    // Clear, killall, sync and three attempts make six lines, ending at the attempt that started.
    EXPECT_EQ(r.journal.size(), 6u);
}

TEST_F(Program, ChangedIniAndLineFileAreWrittenBeforeTheMenuReplacesTheProcess)
{
    // The menu "starts" at the first attempt: no exit handler runs after it,
    // so whatever reached the disk was written by the end sequence itself.
    RunResult r = launch(SORVEL_PROBE_PATH, { "PROBE_ACTION=files:" + dir, "SORVEL_MENU_STARTS=1" });
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_FALSE(r.journal.empty());
    EXPECT_EQ(r.journal.back(), "exec gp2xmenu.pge gp2xmenu.gpe (in " + dir + "/game)");
    EXPECT_EQ(read_text(dir + "/game.ini"), "[score]\r\nbest=4711\r\n");
    EXPECT_EQ(read_text(dir + "/lines.txt"), "\r\n\r\nthird line\r\n");
}

TEST_F(Program, ExtractsGoToTheSdStandInPrivateByDefault)
{
    RunResult configured = launch(SORVEL_PROBE_PATH, { "PROBE_ACTION=sd" });
    EXPECT_EQ(configured.status, 0);
    // With SORVEL_SD_DIR set, extracts go to that directory with a trailing slash.
    EXPECT_NE(configured.out.find("extracts go to " + dir + "/sd/\n"), std::string::npos) << configured.out;

    RunResult private_dir = launch(SORVEL_PROBE_PATH, { "PROBE_ACTION=sd", "SORVEL_SD_DIR=", "TMPDIR=" + dir });
    EXPECT_EQ(private_dir.status, 0);
    std::string marker = "extracts go to " + dir + "/sorvel-sd-";
    size_t at = private_dir.out.find(marker);
    ASSERT_NE(at, std::string::npos) << private_dir.out;
    // 15 is the length of "extracts go to ", so the substring is the path alone up to the line
    // end.
    std::string path = private_dir.out.substr(at + 15, private_dir.out.find('\n', at) - at - 15);
    struct stat st;
    // The private directory must be gone once the program has ended.
    EXPECT_NE(stat(path.c_str(), &st), 0) << path << " was not removed";
}

TEST_F(Program, VideoFailureEndsThereWithStatusOne)
{
    RunResult r = launch(SORVEL_WIZ_PATH, { "SDL_VIDEODRIVER=no-such-driver" });
    EXPECT_EQ(r.status, 1);
    // rfind at position 0 tests that stderr starts with the message.
    EXPECT_EQ(r.err.rfind("Couldn't initialize SDL: ", 0), 0u) << r.err;
    EXPECT_NE(r.out.find("Init GFX"), std::string::npos);
    // Start-up stops after the graphics step, so no later start-up line appears.
    EXPECT_EQ(r.out.find("Init Network"), std::string::npos);
    // The exit handler still ends the way every end does.
    ASSERT_GE(r.journal.size(), 2u);
    EXPECT_EQ(r.journal[0], "shell clear");
    EXPECT_EQ(r.journal[1], "shell sync");
    // No killall is journalled here: clear, sync and the four menu attempts make six lines.
    EXPECT_EQ(r.journal.size(), 6u);
}

TEST_F(Program, VolumeButtonsTogetherEndTheProgramBeforeThePresent)
{
    // Both volume buttons (bits 16 and 17) from the third presented frame on.
    std::ofstream(dir + "/pad") << "3 0x30000\n";
    // The frame limit is raised to 50 so the end comes from the buttons, not the limit.
    RunResult r = launch(SORVEL_WIZ_PATH,
                         { "SORVEL_PAD_SCRIPT=" + dir + "/pad", "SORVEL_FRAME_LIMIT=50", "SORVEL_FRAME_DUMP=3,4",
                           "SORVEL_FRAME_DUMP_FORMAT=rgb565", "SORVEL_FRAME_DUMP_DIR=" + dir + "/frames" });
    EXPECT_EQ(r.status, 0) << r.err;
    // Frame 3 is dumped but frame 4 never is, so the end comes before frame 4 is presented; the
    // check counts on a frame that was not dumped reading back as empty.
    EXPECT_FALSE(read_text(dir + "/frames/frame-00003.rgb565").empty());
    EXPECT_TRUE(read_text(dir + "/frames/frame-00004.rgb565").empty());
    // The buttons end the program through the full end sequence, seven lines as in a normal end.
    EXPECT_EQ(r.journal.size(), 7u);
}

TEST_F(Program, FrameDumpWritesTheChosenFrames)
{
    RunResult r = launch(SORVEL_WIZ_PATH, { "SORVEL_FRAME_DUMP=2,4", "SORVEL_FRAME_DUMP_DIR=" + dir + "/frames" });
    EXPECT_EQ(r.status, 0);
    std::string png = read_text(dir + "/frames/frame-00002.png");
    ASSERT_GE(png.size(), 8u);
    // The first eight bytes are the PNG file signature.
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_FALSE(read_text(dir + "/frames/frame-00004.png").empty());
    // Only the listed frames are dumped: 2 and 4 but not 3.
    EXPECT_TRUE(read_text(dir + "/frames/frame-00003.png").empty());

    RunResult raw = launch(
        SORVEL_WIZ_PATH,
        { "SORVEL_FRAME_DUMP=1", "SORVEL_FRAME_DUMP_FORMAT=rgb565", "SORVEL_FRAME_DUMP_DIR=" + dir + "/frames" });
    EXPECT_EQ(raw.status, 0);
    // A raw dump is 320 x 240 pixels at two bytes each, 153600 bytes with no padding.
    EXPECT_EQ(read_text(dir + "/frames/frame-00001.rgb565").size(), 320u * 240u * 2u);
}

TEST_F(Program, LoadingIsShownInTheBuiltInFontInTheMiddleOfTheScreen)
{
    // The present inside start-up is the second one; with no font file beside
    // the program, "Loading..." is ten 8x8 cells at (120, 116).
    RunResult r = launch(
        SORVEL_WIZ_PATH,
        { "SORVEL_FRAME_DUMP=2", "SORVEL_FRAME_DUMP_FORMAT=rgb565", "SORVEL_FRAME_DUMP_DIR=" + dir + "/frames" });
    EXPECT_EQ(r.status, 0);
    std::string const frame = read_text(dir + "/frames/frame-00002.rgb565");
    ASSERT_EQ(frame.size(), 320u * 240u * 2u);
    int inside = 0, outside = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            // A pixel counts as lit when either of its two bytes is non-zero.
            bool lit = frame[2 * (y * 320 + x)] != 0 || frame[2 * (y * 320 + x) + 1] != 0;
            // Ten 8-pixel cells span 80 columns; (320 - 80) / 2 = 120 and (240 - 8) / 2 = 116
            // centre the 80 x 8 box.
            bool in_text = x >= 120 && x < 200 && y >= 116 && y < 124;
            (in_text ? inside : outside) += lit;
        }
    // Some pixels inside the box must be lit and none outside it.
    EXPECT_GT(inside, 40);
    EXPECT_EQ(outside, 0);
}

} // namespace
