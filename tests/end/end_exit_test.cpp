// The exit handler of the program end: the process exit is called once.
#include "end/end.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

void print_sequence()
{
    std::fprintf(stderr, "sequence code %d\n", static_cast<int>(app_end_report.code));
}

// An exit handler registered before the end's (so it runs after it) that
// ends the program again, as a failing command inside a late handler would.
void late_handler_ends_again()
{
    std::fprintf(stderr, "late handler\n");
    app_set_end_code(7);
    app_end();
}

using EndExitDeathTest = testing::Test;

TEST(EndExitDeathTest, ExitFromElsewhereRunsTheSequenceAndKeepsItsStatus)
{
    EXPECT_EXIT(
        {
            app_set_end_sequence(print_sequence);
            std::atexit(app_end_at_exit);
            std::exit(1);
        },
        testing::ExitedWithCode(1), "^sequence code 0\n$");
}

TEST(EndExitDeathTest, AppEndsOwnExitDoesNotRunTheSequenceTwice)
{
    EXPECT_EXIT(
        {
            app_set_end_sequence(print_sequence);
            std::atexit(app_end_at_exit);
            app_set_end_code(9);
            app_end();
        },
        testing::ExitedWithCode(9), "^sequence code 9\n$");
}

TEST(EndExitDeathTest, AppEndInsideAnExitHandlerEndsWithoutASecondExit)
{
    EXPECT_EXIT(
        {
            std::atexit(late_handler_ends_again);
            app_set_end_sequence(print_sequence);
            std::atexit(app_end_at_exit);
            app_set_end_code(3);
            app_end();
        },
        testing::ExitedWithCode(7), "^sequence code 3\nlate handler\n$");
}

TEST(EndReport, SourcePositionAndStatusWord)
{
    EndReport saved = app_end_report;
    app_set_source_pos(4, 120);
    EXPECT_EQ(app_end_report.position_a, 4.0f);
    EXPECT_EQ(app_end_report.current_line, 120.0f);
    app_set_end_code(9);
    EXPECT_EQ(app_end_report.line_at_end, 120.0f);
    EXPECT_EQ(app_get_status_word(), 0);
    app_end_report = saved;
}

} // namespace
