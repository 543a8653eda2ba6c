/*
 * Checks the DATA reader: app_data_restore selects a block and rewinds its cursor, each read
 * consumes one item and converts it by the item's kind, and a read with no item left or no block
 * selected ends the process with code 20. The last test checks that the end statement exits with
 * code 0 and reports 0 to the end sequence.
 */
#include "core/data_read.h"

#include "end/end.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The blocks of these tests are locals: none stays selected after a test.
class DataRead : public testing::Test {
protected:
    // Unselecting on both sides keeps a block that lived on one test's stack from staying selected
    // into the next test.
    void SetUp() override { app_data_unselect(); }
    void TearDown() override { app_data_unselect(); }
};

using DataReadDeathTest = DataRead;

// An item with a non-null second field is a text; otherwise its first field is the number.
DataItem const items[] = {
    { 0.5f, nullptr }, { 3.0f, nullptr },   { 2.75f, nullptr }, { 0, "12abc" },   { 0, "abc" },
    { 0, "-3.9" },     { -2.75f, nullptr }, { 1e10f, nullptr }, { NAN, nullptr },
};

TEST_F(DataRead, ConvertsByItemKind)
{
    // The block starts with next at 5, and the check below shows that restore puts it back to 0.
    DataBlock block = { items, 9, 5 };
    app_data_restore(block);
    EXPECT_EQ(block.next, 0);

    RtString text("old text");
    app_data_read_text(text);
    // A number read as text: 0.5 gives ".5", with no leading zero, and 3.0 gives "3".
    EXPECT_STREQ(text.data, ".5");
    app_data_read_text(text);
    EXPECT_STREQ(text.data, "3");
    int32_t n = 0;
    app_data_read_int(n);
    EXPECT_EQ(n, 2);

    float f = -1;
    app_data_read_float(f);
    // Text read as a float takes its leading number: "12abc" gives 12 and "abc" gives 0.
    EXPECT_EQ(f, 12.0f);
    app_data_read_float(f);
    EXPECT_EQ(f, 0.0f);
    app_data_read_int(n);
    // "-3.9" gives -3 and -2.75 gives -2 at 794: both texts and numbers are cut toward zero, not
    // rounded.
    EXPECT_EQ(n, -3);
    app_data_read_int(n);
    EXPECT_EQ(n, -2);
    app_data_read_int(n);
    EXPECT_EQ(n, INT32_MAX); // saturates
    app_data_read_int(n);
    EXPECT_EQ(n, 0); // NaN
    EXPECT_EQ(block.next, 9);
}

TEST_F(DataRead, TextItemsReadAsText)
{
    DataBlock block = { items + 3, 1, 0 };
    app_data_restore(block);
    RtString text;
    app_data_read_text(text);
    EXPECT_STREQ(text.data, "12abc");
    EXPECT_EQ(text.length, 5u);
}

TEST_F(DataRead, RestoreRewinds)
{
    DataBlock block = { items, 3, 0 };
    app_data_restore(block);
    float f;
    app_data_read_float(f);
    app_data_read_float(f);
    EXPECT_EQ(f, 3.0f);
    app_data_restore(block);
    app_data_read_float(f);
    EXPECT_EQ(f, 0.5f);
}

TEST_F(DataReadDeathTest, ReadingPastTheEndEndsWithCode20)
{
    DataBlock block = { items, 3, 0 };
    // The child writes a marker after three reads succeed, so matching it proves the exit came
    // from the fourth read.
    EXPECT_EXIT(
        {
            app_data_restore(block);
            float f;
            for (int i = 0; i < 3; ++i)
                app_data_read_float(f);
            std::fputs("three reads done\n", stderr);
            app_data_read_float(f);
        },
        testing::ExitedWithCode(20), "three reads done");

    // With a count of 0 the very first read is already past the end.
    DataBlock empty = { items, 0, 0 };
    EXPECT_EXIT(
        {
            app_data_restore(empty);
            int32_t n;
            app_data_read_int(n);
        },
        testing::ExitedWithCode(20), "");
    // Setting next to 3 after the restore leaves no item, and a text read ends the same way.
    EXPECT_EXIT(
        {
            app_data_restore(block);
            block.next = 3;
            RtString text;
            app_data_read_text(text);
        },
        testing::ExitedWithCode(20), "");
}

TEST_F(DataReadDeathTest, ReadBeforeAnyRestoreEndsWithCode20)
{
    EXPECT_EXIT(
        {
            float f;
            app_data_read_float(f);
        },
        testing::ExitedWithCode(20), "");
}

// Runs as the end sequence in the child and prints the code the end path stored, so stderr shows
// which code was reported.
void print_end_code()
{
    std::fprintf(stderr, "ending with code %d\n", static_cast<int>(app_end_report.code));
}

TEST_F(DataReadDeathTest, EndStatementEndsWithCode0)
{
    // The code set to 9 beforehand is overridden: app_end_zero reports 0 and exits with 0.
    EXPECT_EXIT(
        {
            app_set_end_sequence(print_end_code);
            app_set_end_code(9);
            app_end_zero();
        },
        testing::ExitedWithCode(0), "ending with code 0");
}

} // namespace
