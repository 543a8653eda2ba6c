// The strong cross-check of the two programs: the Wiz program (SDL screen,
// heap buffers) and the F100/F200 program (the emulated MMSP2's frame
// buffers, blitter and upper memory) fed one pad script must play one game:
// the same per-frame trace and, frame by frame, the same pixels on display
// (compared through SORVEL_FRAME_HASHES, one hash per presented frame).
//
// Where the two programs are made to differ, none of it shows in these runs:
//   - the F100/F200's background copy takes the picture's top-left 320 x 240
//     pixels unkeyed over the frame two flips old, the Wiz's keyed over the
//     last frame: the same wherever the background covers the screen, as
//     every background of the game's own pictures does but the title menu's,
//     which the menu then covers with its own drawing;
//   - its blits leave out key pixels by the picture's has-key flag, the Wiz's
//     by its per-row flags: the same pixels;
//   - its clock is the time of day, the Wiz's SDL's: both the virtual clock
//     in a test run; its audio is unsigned 8-bit: no sound device here;
//   - it answers "DEVICE" and "ID" from its hardware, runs "sync" after file
//     writes and has no window caption, grab or quit event: none of which the
//     game uses, and none of which the trace records.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace two_programs {

// The first line at which two files differ, with its number; empty when
// they hold the same lines.
inline std::string first_difference(std::string const& a, std::string const& b)
{
    std::ifstream in_a(a), in_b(b);
    std::string line_a, line_b;
    for (int n = 1;; ++n) {
        bool const more_a = static_cast<bool>(std::getline(in_a, line_a));
        bool const more_b = static_cast<bool>(std::getline(in_b, line_b));
        if (!more_a && !more_b)
            return "";
        if (more_a != more_b || line_a != line_b)
            return "line " + std::to_string(n) + ": \"" + (more_a ? line_a : "(end)") + "\" against \""
                + (more_b ? line_b : "(end)") + "\"";
    }
}

// The F100/F200 run (its trace and frame hashes) is the Wiz run.
inline void expect_same_game(std::string const& wiz_trace, std::string const& gp2x_trace, std::string const& wiz_hashes,
                             std::string const& gp2x_hashes)
{
    std::ifstream hashes(wiz_hashes);
    std::string first;
    ASSERT_TRUE(std::getline(hashes, first)) << "the Wiz run presented no frame";
    EXPECT_EQ(first_difference(wiz_trace, gp2x_trace), "") << "the game's trace";
    EXPECT_EQ(first_difference(wiz_hashes, gp2x_hashes), "") << "the frames on display (\"frame hash\")";
}

} // namespace two_programs
