/*
 * Checks RtStringArray, an array of RtString values of up to four dimensions whose storage grows
 * in blocks of 64 strings. dim sets a shape and empties strings, append adds to a one-dimensional
 * or never-dimensioned array, and redim_keep reshapes while keeping strings by index. Empty slots
 * point at txt_empty_text. A bad index ends the process with code 9, append on more than one
 * dimension with code 8, and an oversized shape with code 7.
 */
#include "core/rt_string_array.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Takes the range from the caller, since dim does not always empty the whole capacity.
bool all_empty(RtStringArray const& array, int32_t from, int32_t to)
{
    for (int32_t i = from; i < to; ++i) {
        if (array.data[i].length != 0)
            return false;
    }
    return true;
}

TEST(RtStringArray, DimShapes)
{
    struct Case {
        int32_t d[4];
        int32_t ndims;
        int32_t capacity;
    };
    // Every capacity fits the count rounded down to a multiple of 64, plus 64: 63 gives 64, 64
    // gives 128, 10 x 10 x 2 = 200 gives 256.
    Case const cases[] = {
        { { 10, 0, 0, 0 }, 1, 64 }, { { 63, 0, 0, 0 }, 1, 64 }, { { 64, 0, 0, 0 }, 1, 128 },
        { { 0, 0, 0, 0 }, 0, 64 },  { { 3, 2, 0, 0 }, 2, 64 },  { { 10, 10, 2, 0 }, 3, 256 },
    };
    for (Case const& c : cases) {
        RtStringArray array;
        array.dim(c.d[0], c.d[1], c.d[2], c.d[3]);
        EXPECT_EQ(array.ndims, c.ndims) << c.d[0];
        EXPECT_EQ(array.capacity, c.capacity) << c.d[0];
        EXPECT_TRUE(all_empty(array, 0, array.capacity));
        EXPECT_EQ(array.data[0].data, txt_empty_text);
    }
}

TEST(RtStringArray, DimKeepsLargeStorageAndEmptiesIt)
{
    RtStringArray array;
    array.dim(100);
    RtString* storage = array.data;
    array.element(99).assign_text("x");
    array.data[127].assign_text("z");
    // The same shape again keeps the 128 slots and empties every one, slot 127 outside the 100
    // included.
    array.dim(100);
    EXPECT_EQ(array.data, storage);
    EXPECT_TRUE(all_empty(array, 0, 128));

    array.dim(10); // needs 64: the strings from 64 on keep their text
    array.data[70].assign_text("stale");
    array.dim(10);
    EXPECT_STREQ(array.data[70].data, "stale");
    array.dim(0); // a new storage
    EXPECT_EQ(array.capacity, 64);
    EXPECT_TRUE(all_empty(array, 0, 64));
}

TEST(RtStringArray, ElementIndexing)
{
    RtStringArray array;
    array.dim(4, 3);
    array.element(3, 2).assign_text("last");
    // (3, 2) in a 4 x 3 array is at 3 + 2 * 4 = 11.
    EXPECT_STREQ(array.data[3 + 2 * 4].data, "last");
    array.dim(4);
    array.element(3).assign_text("d");
    // As in RtArray, a negative first index counts from the end.
    EXPECT_EQ(&array.element(-1), &array.element(3));
}

TEST(RtStringArray, AppendToANeverDimensionedArray)
{
    RtStringArray array;
    for (char const* text : { "a", "b", "c" })
        array.append(RtString(text));
    EXPECT_EQ(array.dim1, 3);
    EXPECT_EQ(array.ndims, 1);
    EXPECT_STREQ(array.element(0).data, "a");
    EXPECT_STREQ(array.element(1).data, "b");
    EXPECT_STREQ(array.element(2).data, "c");
}

TEST(RtStringArray, AppendMovesStorageEvery64)
{
    RtStringArray array;
    array.append(RtString("0"));
    RtString* storage = array.data;
    for (int i = 1; i < 63; ++i)
        array.append(RtString(std::to_string(i).c_str()));
    EXPECT_EQ(array.data, storage);
    EXPECT_EQ(array.capacity, 64);
    // The 64th string needs 64 slots, which the block rule turns into 128, so the strings move to
    // new storage and must arrive in order.
    array.append(RtString("63"));
    EXPECT_NE(array.data, storage);
    EXPECT_EQ(array.capacity, 128);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(std::string(array.element(i).data), std::to_string(i));
}

TEST(RtStringArray, AppendOfItsOwnElement)
{
    RtStringArray array;
    array.append(RtString("a string long enough to own its buffer"));
    for (int i = 1; i < 130; ++i)
        array.append(array.element(i - 1)); // the storage moves at 64 and 128
    for (int i = 0; i < 130; ++i)
        EXPECT_STREQ(array.element(i).data, "a string long enough to own its buffer") << i;

    // From outside the shape, after the shape was forgotten.
    array.redim_keep(0);
    // data[5] lies outside the dropped shape but still holds its text; the append restarts the
    // array at one element.
    array.append(array.data[5]);
    EXPECT_EQ(array.dim1, 1);
    EXPECT_STREQ(array.element(0).data, "a string long enough to own its buffer");
}

TEST(RtStringArray, RedimKeep)
{
    RtStringArray array;
    for (char const* text : { "a", "b", "c" })
        array.append(RtString(text));
    // Growing from 3 to 5 keeps a, b and c and leaves the new slots empty.
    array.redim_keep(5);
    EXPECT_EQ(array.dim1, 5);
    EXPECT_STREQ(array.element(2).data, "c");
    EXPECT_EQ(array.element(4).length, 0u);

    RtStringArray cube;
    cube.dim(2, 2, 2);
    cube.element(1, 1, 0).assign_text("kept");
    cube.element(1, 1, 1).assign_text("dropped");
    cube.redim_keep(2, 2, 2);
    EXPECT_STREQ(cube.element(1, 1, 0).data, "kept");
    EXPECT_EQ(cube.element(1, 1, 1).length, 0u);

    RtStringArray flat;
    flat.dim(3, 2);
    flat.element(2, 0).assign_text("x");
    flat.element(2, 1).assign_text("y");
    // Going from 3 x 2 to 3 keeps the first column: (2, 0) becomes element 2.
    flat.redim_keep(3);
    EXPECT_STREQ(flat.element(2).data, "x");

    RtString* storage = flat.data;
    // redim_keep(0) drops the shape but keeps the storage.
    flat.redim_keep(0);
    EXPECT_EQ(flat.ndims, 0);
    EXPECT_EQ(flat.data, storage);
}

using RtStringArrayDeathTest = testing::Test;

TEST(RtStringArrayDeathTest, EndCodes)
{
    RtStringArray grid;
    grid.dim(3, 2);
    // This 3 x 2 grid has two dimensions, so append ends the process with code 8.
    EXPECT_EXIT(grid.append(RtString("x")), testing::ExitedWithCode(8), "");
    EXPECT_EXIT(grid.element(3, 0), testing::ExitedWithCode(9), "");
    EXPECT_EXIT(grid.element(0, 0, 1), testing::ExitedWithCode(9), "");

    RtStringArray never;
    EXPECT_EXIT(never.element(0), testing::ExitedWithCode(9), "");

    RtStringArray four;
    four.dim(4);
    EXPECT_EXIT(four.element(-5), testing::ExitedWithCode(9), "");
    EXPECT_EXIT(four.element(0, 2), testing::ExitedWithCode(9), "");

    RtStringArray huge;
    // 65536 x 32768 is 2^31, and INT32_MAX - 10 rounds up to a block of 2^31 slots, both past
    // int32.
    EXPECT_EXIT(huge.dim(65536, 32768), testing::ExitedWithCode(7), "");
    EXPECT_EXIT(huge.dim(INT32_MAX - 10), testing::ExitedWithCode(7), "");
    EXPECT_EXIT(huge.dim(65536, 65536, 65536, 65536), testing::ExitedWithCode(7), "");

    RtStringArray unreachable;
    unreachable.dim(1000, INT32_MIN, INT32_MIN, INT32_MIN);
    // 1000 strings take 1024 slots, yet the negative sizes leave no element reachable.
    EXPECT_EQ(unreachable.capacity, 1024);
    EXPECT_EXIT(unreachable.element(0), testing::ExitedWithCode(9), "");
}

} // namespace
