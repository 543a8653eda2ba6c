/*
 * Checks the program end. app_set_end_code records the code, and the line current at that moment,
 * in the global app_end_report. app_end_exit_status maps a float code to a process status. app_end
 * runs the installed end sequence once and then exits with the code. Death tests run in a child
 * process, so globals changed there do not reach the rest of the suite.
 */
#include "end/end.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

TEST(AppEnd, SetEndCodeStoresTheLine)
{
    // The report is global, so it is saved and restored around the test.
    EndReport saved = app_end_report;
    app_end_report.current_line = 42;
    EXPECT_EQ(app_set_end_code(3.0f), 3.0f);
    EXPECT_EQ(app_end_report.code, 3.0f);
    EXPECT_EQ(app_end_report.line_at_end, 42.0f);
    app_end_report = saved;
}

TEST(AppEnd, ExitStatusOfEndCodes)
{
    struct Case {
        float code;
        int status;
    };
    // Whole codes 0 to 255 become their own status, with -0 counting as 0; fractions, negatives,
    // NaN and anything above 255 give 1.
    Case const cases[] = {
        { 0, 0 },     { -0.0f, 0 }, { 3, 3 },    { 7, 7 },  { 8, 8 },   { 9, 9 },     { 20, 20 },
        { 255, 255 }, { 256, 1 },   { 0.5f, 1 }, { -1, 1 }, { NAN, 1 }, { 1e30f, 1 },
    };
    for (Case const& c : cases)
        EXPECT_EQ(app_end_exit_status(c.code), c.status) << c.code;
}

using AppEndDeathTest = testing::Test;

TEST(AppEndDeathTest, ExitsWithTheEndCode)
{
    EXPECT_EXIT(
        {
            app_set_end_code(9);
            app_end();
        },
        testing::ExitedWithCode(9), "");
    EXPECT_EXIT(
        {
            app_set_end_code(0);
            app_end();
        },
        testing::ExitedWithCode(0), "");
}

void report_sequence()
{
    std::fprintf(stderr, "end sequence, code %d\n", static_cast<int>(app_end_report.code));
}

TEST(AppEndDeathTest, RunsTheInstalledSequenceFirst)
{
    EXPECT_EXIT(
        {
            EXPECT_EQ(app_set_end_sequence(report_sequence), nullptr);
            app_set_end_code(3);
            app_end();
        },
        testing::ExitedWithCode(3), "end sequence, code 3");
}

// The counter is only ever incremented inside a death test's child, so each child starts from 0
// and prints run 1.
int sequence_runs = 0;

void failing_sequence()
{
    std::fprintf(stderr, "sequence run %d\n", ++sequence_runs);
    // The nested app_end skips the running sequence, which is printed once, and exits with 7
    // instead of the outer 20.
    app_set_end_code(7); // a command failing inside the end sequence
    app_end();
}

TEST(AppEndDeathTest, ReentrySkipsTheSequence)
{
    EXPECT_EXIT(
        {
            app_set_end_sequence(failing_sequence);
            app_set_end_code(20);
            app_end();
        },
        testing::ExitedWithCode(7), "^sequence run 1\n$");
}

} // namespace
