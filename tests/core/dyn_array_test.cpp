/*
 * Checks DynArray's sizing rule: asked for room for n, whether by resize or by an append that
 * brings count plus one up to the capacity, the capacity becomes first_capacity when n is at most
 * that, otherwise (n / grow_step + 1) * grow_step, with a step below one acting as one. assign
 * applies the same rule to the source's capacity. resize_exact, remove_swap, clear and moves are
 * checked for what they keep of the storage, count and settings. RtString elements show that each
 * copy gets its own buffer and survives every move of the storage.
 */
#include "core/dyn_array.h"

#include "core/rt_string.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Capacity after each append that replaced the storage. Strings are held in
// storage from new[], so every growth shows as a new storage, also one of
// the same size.
std::vector<std::pair<int32_t, int32_t>> growth_of(int32_t grow_step, int32_t first_capacity, int32_t appends)
{
    DynArray<RtString> array;
    array.grow_step = grow_step;
    array.first_capacity = first_capacity;
    std::vector<std::pair<int32_t, int32_t>> changes;
    for (int32_t i = 0; i < appends; ++i) {
        RtString const* before = array.data;
        array.append(RtString::from_int(i));
        if (array.data != before)
            changes.push_back({ array.count, array.capacity });
    }
    // Reading every element back shows each value survived each replacement of the storage.
    for (int32_t i = 0; i < appends; ++i)
        EXPECT_EQ(array[i].to_int(), i);
    return changes;
}

// The same growth for plain elements, whose storage may grow in place.
std::vector<int32_t> plain_capacities(int32_t grow_step, int32_t first_capacity, int32_t appends)
{
    DynArray<int32_t> array;
    array.grow_step = grow_step;
    array.first_capacity = first_capacity;
    std::vector<int32_t> capacities;
    for (int32_t i = 0; i < appends; ++i) {
        array.append(i);
        // Only changes of capacity are recorded, so the same-size regrowth at the 512th append
        // does not show here.
        if (capacities.empty() || capacities.back() != array.capacity)
            capacities.push_back(array.capacity);
    }
    for (int32_t i = 0; i < appends; ++i)
        EXPECT_EQ(array[i], i);
    return capacities;
}

TEST(DynArray, Construction)
{
    DynArray<int32_t> array;
    EXPECT_EQ(array.data, nullptr);
    EXPECT_EQ(array.count, 0);
    EXPECT_EQ(array.capacity, 0);
    EXPECT_EQ(array.grow_step, 128);
    EXPECT_EQ(array.first_capacity, 512);
}

TEST(DynArray, GrowthWithTheDefaults)
{
    using Changes = std::vector<std::pair<int32_t, int32_t>>;
    // The 512th element reallocates to the same size, the 513th gives 640.
    EXPECT_EQ(growth_of(128, 512, 700), (Changes { { 1, 512 }, { 512, 512 }, { 513, 640 }, { 640, 768 } }));
    // 1100 appends pass 1024, and resize(1024) gives (1024 / 128 + 1) * 128 = 1152, the last
    // entry.
    EXPECT_EQ(plain_capacities(128, 512, 1100), (std::vector<int32_t> { 512, 640, 768, 896, 1024, 1152 }));
}

TEST(DynArray, GrowthWithSmallSteps)
{
    using Changes = std::vector<std::pair<int32_t, int32_t>>;
    // With a first capacity of 8 and a step of 16, the 9th append resizes to (9 / 16 + 1) * 16 =
    // 16, the 16th to 32 and the 32nd to 48.
    EXPECT_EQ(growth_of(16, 8, 40), (Changes { { 1, 8 }, { 8, 8 }, { 9, 16 }, { 16, 32 }, { 32, 48 } }));
    EXPECT_EQ(plain_capacities(16, 8, 40), (std::vector<int32_t> { 8, 16, 32, 48 }));
}

TEST(DynArray, ResizeTable)
{
    struct Case {
        int32_t n;
        int32_t capacity;
    };
    // 0 and 512 lie within first_capacity and give 512; above it 513 gives (4 + 1) * 128 = 640 and
    // 4096 gives (32 + 1) * 128 = 4224, each strictly above n.
    Case const cases[] = { { 0, 512 }, { 512, 512 }, { 513, 640 }, { 640, 768 }, { 1000, 1024 }, { 4096, 4224 } };
    for (Case const& c : cases) {
        DynArray<int32_t> array;
        array.resize(c.n);
        EXPECT_EQ(array.capacity, c.capacity) << c.n;
        EXPECT_EQ(array.count, 0);
    }
    DynArray<int32_t> array;
    array.resize(600);
    int32_t* storage = array.data;
    array.resize(500); // below the capacity: nothing
    EXPECT_EQ(array.data, storage);
}

TEST(DynArray, GrowthStepBelowOneStillGrows)
{
    using Changes = std::vector<std::pair<int32_t, int32_t>>;
    // A step of 0 or -128 acts as 1, so room for n becomes n + 1: the 3rd append gives 4 and the
    // 4th gives 5.
    EXPECT_EQ(growth_of(0, 2, 5), (Changes { { 1, 2 }, { 2, 2 }, { 3, 4 }, { 4, 5 }, { 5, 6 } }));
    EXPECT_EQ(growth_of(-128, 2, 4), (Changes { { 1, 2 }, { 2, 2 }, { 3, 4 }, { 4, 5 } }));
    // A first capacity of 0 never covers n = 1, so the first append already goes to one step, 16.
    EXPECT_EQ(growth_of(16, 0, 3), (Changes { { 1, 16 } }));
    EXPECT_EQ(plain_capacities(0, 2, 5), (std::vector<int32_t> { 2, 4, 5, 6 }));
}

TEST(DynArray, AppendOfItsOwnElementWhileTheStorageMoves)
{
    DynArray<RtString> array;
    array.first_capacity = 2;
    array.grow_step = 2;
    // Each later append passes a reference into the array's own storage, which that append
    // replaces; the checks show the value was taken before the old storage went away.
    array.append(RtString("first element, long enough to own a buffer"));
    array.append(array[0]); // count + 1 reaches the capacity: the storage moves
    array.append(array[1]);
    ASSERT_EQ(array.count, 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_STREQ(array[i].data, "first element, long enough to own a buffer");
    // The copies hold their own buffers, not the first element's.
    EXPECT_NE(array[0].data, array[1].data);

    DynArray<int32_t> numbers;
    numbers.first_capacity = 1;
    numbers.grow_step = 1;
    numbers.append(41);
    for (int32_t i = 0; i < 200; ++i)
        numbers.append(numbers[i]); // every append moves the storage
    EXPECT_EQ(numbers.count, 201);
    EXPECT_EQ(numbers[200], 41);
}

TEST(DynArray, Assign)
{
    DynArray<int32_t> empty;
    DynArray<int32_t> target;
    target.assign(empty);
    // Even an empty source resizes the target by the rule, to 512.
    EXPECT_EQ(target.capacity, 512);
    EXPECT_EQ(target.count, 0);

    DynArray<int32_t> source;
    source.resize(600); // capacity 640
    for (int32_t i = 0; i < 600; ++i)
        source.append(i * 3);
    DynArray<int32_t> copy;
    copy = source;
    EXPECT_EQ(copy.capacity, 768); // the rule applied to 640
    EXPECT_EQ(copy.count, 600);
    EXPECT_EQ(copy[599], 599 * 3);

    DynArray<RtString> strings;
    strings.append(RtString("a"));
    DynArray<RtString> strings_copy(strings);
    EXPECT_STREQ(strings_copy[0].data, "a");
    EXPECT_NE(strings_copy[0].data, strings[0].data);
    DynArray<RtString> const& same = strings_copy;
    // Self-assignment must leave the element and its text intact.
    strings_copy = same; // self-assignment
    EXPECT_STREQ(strings_copy[0].data, "a");
}

TEST(DynArray, RemoveSwap)
{
    DynArray<RtString> array;
    for (char const* text : { "a", "b", "c" })
        array.append(RtString(text));
    // remove_swap moves the last element into the removed index, so the order is not kept.
    array.remove_swap(0);
    EXPECT_EQ(array.count, 2);
    EXPECT_EQ(array.capacity, 512);
    EXPECT_STREQ(array[0].data, "c");
    EXPECT_STREQ(array[1].data, "b");
    array.remove_swap(1); // the last: only the count drops
    EXPECT_EQ(array.count, 1);
    // The element past the count is still readable: only the count dropped.
    EXPECT_STREQ(array[1].data, "b");
}

TEST(DynArray, ClearKeepsTheSettings)
{
    DynArray<int32_t> array;
    array.grow_step = 16;
    array.first_capacity = 8;
    array.append(1);
    array.clear();
    // clear releases the storage and zeroes the count and capacity, but grow_step and
    // first_capacity stay as set.
    EXPECT_EQ(array.data, nullptr);
    EXPECT_EQ(array.capacity, 0);
    EXPECT_EQ(array.count, 0);
    EXPECT_EQ(array.grow_step, 16);
    EXPECT_EQ(array.first_capacity, 8);
}

TEST(DynArray, SizedByResizeThenCount)
{
    DynArray<int32_t> table;
    table.resize(4096);
    table.count = 4096;
    EXPECT_EQ(table.capacity, 4224);
    // With count 4096, count plus one is 4097, below 4224, so the append uses the room already
    // there.
    table.append(7);
    EXPECT_EQ(table.capacity, 4224);
    EXPECT_EQ(table[4096], 7);
}

TEST(DynArray, ExactSizesAndMovesTakeNoRoomBeyondTheElements)
{
    DynArray<RtString> strings;
    strings.grow_step = 16;
    strings.resize_exact(3);
    EXPECT_EQ(strings.capacity, 3);
    strings.count = 2;
    strings[1] = RtString("kept");
    strings.resize_exact(1); // never below the count
    EXPECT_EQ(strings.capacity, 2);
    EXPECT_STREQ(strings[1].data, "kept");
    strings.append(RtString("next")); // later growth follows the rule again
    // count 2 meets capacity 2, so the append resizes for 3, which is within the default
    // first_capacity of 512; the grow_step of 16 plays no part.
    EXPECT_EQ(strings.capacity, 512);

    // A move hands the storage over; each array keeps its own settings.
    RtString const* storage = strings.data;
    DynArray<RtString> moved(std::move(strings));
    EXPECT_EQ(moved.data, storage);
    EXPECT_EQ(moved.count, 3);
    // The new array starts from the default settings rather than taking the source's step of 16.
    EXPECT_EQ(moved.grow_step, 128);
    EXPECT_EQ(strings.data, nullptr);
    EXPECT_EQ(strings.capacity, 0);
    EXPECT_EQ(strings.grow_step, 16);
    moved.count = 0;
    // With the count at 0, an exact size of 0 releases the storage entirely.
    moved.resize_exact(0);
    EXPECT_EQ(moved.data, nullptr);
}

} // namespace
