/*
 * Checks RtArray, a numeric array of up to four dimensions with a small inline buffer and heap
 * storage beyond it. dim sets a shape and zeroes the storage, keeping heap storage that is already
 * big enough, while dim(0) returns to the inline buffer. redim changes the shape while keeping
 * values by index, and element maps indices with the first one fastest. A bad index ends the
 * process with code 9, and a size past int32 makes dim end it with code 7. all_zero scans the full
 * capacity, not just the shape, so leftovers past the shape are caught too.
 */
#include "core/rt_array.h"

#include <gtest/gtest.h>

namespace {

template<typename T>
bool all_zero(RtArray<T> const& array)
{
    for (int32_t i = 0; i < array.capacity; ++i) {
        if (array.data[i] != 0)
            return false;
    }
    return true;
}

TEST(RtArray, StartsEmpty)
{
    RtArrayInt array;
    EXPECT_EQ(array.data, nullptr);
    EXPECT_EQ(array.capacity, 0);
    EXPECT_EQ(array.ndims, 0);
}

TEST(RtArray, DimShapes)
{
    struct Case {
        int32_t d[4];
        int32_t ndims;
        int32_t capacity;
        bool inline_storage;
    };
    // Every capacity fits the element count rounded down to a multiple of 8, plus 8: 5 gives 8, 16
    // gives 24, 3 x 4 = 12 gives 16. Capacities up to 16 use the inline buffer. A zero or negative
    // size leaves no elements, and the cases pin how many dimensions such shapes report.
    Case const cases[] = {
        { { 5, 0, 0, 0 }, 1, 8, true },  { { 15, 0, 0, 0 }, 1, 16, true },  { { 16, 0, 0, 0 }, 1, 24, false },
        { { 3, 4, 0, 0 }, 2, 16, true }, { { 0, 0, 0, 0 }, 0, 8, true },    { { -3, 0, 0, 0 }, 0, 8, true },
        { { 4, -2, 0, 0 }, 2, 8, true }, { { 2, 3, 4, 5 }, 4, 128, false }, { { 2, 0, 3, 0 }, 3, 8, true },
    };
    for (Case const& c : cases) {
        RtArrayFloat array;
        array.dim(c.d[0], c.d[1], c.d[2], c.d[3]);
        EXPECT_EQ(array.ndims, c.ndims) << c.d[0] << "," << c.d[1] << "," << c.d[2] << "," << c.d[3];
        EXPECT_EQ(array.capacity, c.capacity) << c.d[0] << "," << c.d[1];
        EXPECT_EQ(array.data == array.inline_buf, c.inline_storage) << c.d[0] << "," << c.d[1];
        EXPECT_TRUE(all_zero(array));
    }
}

TEST(RtArray, FirstIndexRunsFastest)
{
    RtArrayInt array;
    array.dim(3, 4);
    // With sizes 3 and 4, element(2, 3) sits at 2 + 3 * 3 = 11; each later index is scaled by the
    // product of the sizes before it.
    array.element(2, 3) = 7;
    EXPECT_EQ(array.data[11], 7);
    EXPECT_EQ(&array.element(1, 2), &array.data[1 + 2 * 3]);
    array.dim(2, 3, 4, 5);
    EXPECT_EQ(&array.element(1, 2, 3, 4), &array.data[1 + 2 * 2 + 3 * 6 + 4 * 24]);
    EXPECT_EQ(array.get_dim(0), 2);
    EXPECT_EQ(array.get_dim(3), 5);
    // get_dim gives 0 for any dimension number past the fourth, a wrapped -1 included.
    EXPECT_EQ(array.get_dim(4), 0);
    EXPECT_EQ(array.get_dim(static_cast<uint32_t>(-1)), 0);
}

// A negative first index counts from the end: of five elements, -1 is the last and -5 the first.
TEST(RtArray, NegativeFirstIndexCountsFromTheEnd)
{
    RtArrayInt array;
    arr_set_from_list(array, { 10, 11, 12, 13, 14 });
    EXPECT_EQ(array.element(-1), 14);
    EXPECT_EQ(array.element(-5), 10);
}

TEST(RtArray, DimReusesLargerStorageAndClearsIt)
{
    RtArrayInt array;
    // 100 elements take 104 heap slots; the smaller dim keeps that storage and capacity yet zeroes
    // all 104 slots.
    array.dim(100);
    int32_t* storage = array.data;
    array.element(99) = 5;
    array.dim(20);
    EXPECT_EQ(array.data, storage);
    EXPECT_EQ(array.capacity, 104);
    EXPECT_TRUE(all_zero(array));
    array.dim(0); // back to the inline buffer
    EXPECT_EQ(array.data, array.inline_buf);
    EXPECT_EQ(array.capacity, 8);
}

TEST(RtArray, Redim)
{
    RtArrayInt array;
    arr_set_from_list(array, { 1, 2, 3, 4, 5 });
    // Growing to 10 keeps 1..5 and zeroes the rest; shrinking to 3 keeps the first three.
    array.redim(10);
    EXPECT_EQ(array.dim1, 10);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(array.element(i), i < 5 ? i + 1 : 0);
    array.redim(3);
    EXPECT_EQ(array.dim1, 3);
    EXPECT_EQ(array.element(2), 3);

    // Heap to heap: the temporary's storage is taken over.
    RtArrayInt big;
    big.dim(40);
    big.element(39) = 9;
    big.redim(60);
    // 60 elements need 64 slots.
    EXPECT_EQ(big.capacity, 64);
    EXPECT_EQ(big.element(39), 9);
    EXPECT_EQ(big.element(59), 0);
}

TEST(RtArray, RedimBetweenOneAndTwoDimensions)
{
    RtArrayInt array;
    arr_set_from_list(array, { 1, 2, 3 });
    // Values keep their indices, not their offsets: old element 2 becomes element (2, 0).
    array.redim(3, 2);
    EXPECT_EQ(array.element(2, 0), 3);
    EXPECT_EQ(array.element(2, 1), 0);
    array.element(1, 1) = 8;
    array.redim(3);
    EXPECT_EQ(array.element(1), 2);

    RtArrayFloat cube;
    cube.dim(2, 2, 2);
    cube.element(1, 1, 1) = 4.5f;
    cube.element(1, 0, 1) = 2.5f;
    // Growing the first size moves offsets: (1, 1, 1) sits at 1 + 2 + 4 = 7 in the 2 x 2 x 2 cube
    // but at 1 + 3 + 6 = 10 afterwards, so values have to be copied index by index.
    cube.redim(3, 2, 2, 2);
    EXPECT_EQ(cube.element(1, 1, 1, 0), 4.5f);
    EXPECT_EQ(cube.element(1, 0, 1, 0), 2.5f);
    EXPECT_EQ(cube.element(1, 1, 1, 1), 0.0f);
}

TEST(RtArray, RedimBelowOneForgetsTheShapeOnly)
{
    RtArrayInt array;
    arr_set_from_list(array, { 1, 2, 3, 4, 5 });
    int32_t* storage = array.data;
    // redim below 1 drops the shape but neither frees nor clears the storage, so old values stay
    // readable through data.
    array.redim(0);
    EXPECT_EQ(array.ndims, 0);
    EXPECT_EQ(array.dim1, 0);
    EXPECT_EQ(array.data, storage);
    EXPECT_EQ(array.data[4], 5);
    array.redim(5); // nothing to copy: all zero
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(array.element(i), 0);
}

TEST(RtArray, AssignCopiesShapeAndValues)
{
    RtArrayFloat source;
    source.dim(5, 4);
    source.element(4, 3) = 1.5f;
    // A copy gets storage of its own, and self-assignment must leave the values in place.
    RtArrayFloat copy(source);
    EXPECT_EQ(copy.dim2, 4);
    EXPECT_EQ(copy.element(4, 3), 1.5f);
    EXPECT_NE(copy.data, source.data);
    RtArrayFloat const& same = copy;
    copy = same; // self-assignment
    EXPECT_EQ(copy.element(4, 3), 1.5f);

    RtArrayFloat small;
    arr_set_from_list(small, { 1.0f, 2.0f });
    RtArrayFloat small_copy;
    small_copy = small;
    // A small source is copied into the target's own inline buffer.
    EXPECT_EQ(small_copy.data, small_copy.inline_buf);
    EXPECT_EQ(small_copy.element(1), 2.0f);
}

using RtArrayDeathTest = testing::Test;

// A never-dimensioned or emptied array has no valid index, and a negative size leaves its
// dimension without any.
TEST(RtArrayDeathTest, BadIndicesEndWithCode9)
{
    RtArrayInt never;
    EXPECT_EXIT(never.element(0), testing::ExitedWithCode(9), "");

    RtArrayInt five;
    five.dim(5);
    EXPECT_EXIT(five.element(5), testing::ExitedWithCode(9), "");
    EXPECT_EXIT(five.element(-6), testing::ExitedWithCode(9), "");
    // A dimension the array lacks only has index 0.
    EXPECT_EXIT(five.element(0, 1), testing::ExitedWithCode(9), "");
    EXPECT_EXIT(five.element(0, 0, 0, 2), testing::ExitedWithCode(9), "");

    RtArrayInt grid;
    grid.dim(3, 4);
    EXPECT_EXIT(grid.element(0, 4), testing::ExitedWithCode(9), "");
    EXPECT_EXIT(grid.element(0, -1), testing::ExitedWithCode(9), "");
    EXPECT_EXIT(grid.element(0, 0, 1), testing::ExitedWithCode(9), "");

    RtArrayInt negative;
    negative.dim(4, -2);
    EXPECT_EXIT(negative.element(0, 0), testing::ExitedWithCode(9), "");

    RtArrayInt emptied;
    emptied.dim(0);
    EXPECT_EXIT(emptied.element(0), testing::ExitedWithCode(9), "");
}

// 65536 x 65536 is 2^32, 46341 squared is just over INT32_MAX, and INT32_MAX elements round up to
// 2^31 slots, so each exceeds int32.
TEST(RtArrayDeathTest, OversizedDimEndsWithCode7)
{
    RtArrayInt array;
    EXPECT_EXIT(array.dim(65536, 65536), testing::ExitedWithCode(7), "");
    EXPECT_EXIT(array.dim(2, 2, 65536, 65536), testing::ExitedWithCode(7), "");
    EXPECT_EXIT(array.dim(INT32_MAX), testing::ExitedWithCode(7), ""); // the storage rounds past int32
    EXPECT_EXIT(array.dim(46341, 46341), testing::ExitedWithCode(7), "");
    EXPECT_EXIT(array.dim(65536, 65536, 65536, 65536), testing::ExitedWithCode(7), "");
}

TEST(RtArrayDeathTest, HugeNegativeSizesGiveAShapeNothingCanReach)
{
    RtArrayInt array;
    // The negative sizes still count as dimensions, and the capacity is that of 1000 elements, yet
    // no index reaches any of them.
    array.dim(1000, INT32_MIN, INT32_MIN, INT32_MIN);
    EXPECT_EQ(array.ndims, 4);
    EXPECT_EQ(array.capacity, 1008);
    EXPECT_EXIT(array.element(0), testing::ExitedWithCode(9), "");
}

} // namespace
