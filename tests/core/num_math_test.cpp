/*
 * Checks the number helpers from core/num_math.h against fixed tables: trigonometry in degrees
 * with clamped inverse functions, powers, roots, absolute values, float and int remainders,
 * integer rectangle overlap, and an ISAAC generator held in the global num_isaac_state. Each table
 * test walks an array of cases and labels a failure with the case's name or inputs. The random
 * tests share a fixture that zeroes the global generator state first, because seeding mixes in
 * whatever results are already there. After num_random_seed(12345) from that zeroed state,
 * num_random uses the same values num_isaac_next gives after num_isaac_seed(12345).
 */
#include "core/num_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Angles go in and come out in degrees. cos 90 and tan 90 expect the tiny and huge values a right
// angle gives through radians, not 0 and infinity, so no result is snapped to an exact value. asin
// and acos clamp inputs outside -1..1, so asin 2 gives 90 and acos -5 gives 180. 10^39 overflows
// float to infinity. The float remainder takes the dividend's sign (-7.5 mod 2 is -1.5), and a
// zero divisor of either sign gives 0.
TEST(NumMath, DegreesTable)
{
    struct Case {
        char const* what;
        float result;
        float expected;
    };
    Case const cases[] = {
        { "sin 90", num_sin(90), 1.0f },
        { "sin 30", num_sin(30), 0.5f },
        { "cos 90", num_cos(90), 6.123234e-17f },
        { "cos 180", num_cos(180), -1.0f },
        { "tan 90", num_tan(90), 1.6331239e16f },
        { "tan 45", num_tan(45), 1.0f },
        { "atan2 1 0", num_atan2(1, 0), 90.0f },
        { "atan2 0 -1", num_atan2(0, -1), 180.0f },
        { "atan2 -1 -1", num_atan2(-1, -1), -135.0f },
        { "asin 1", num_asin(1.0f), 90.0f },
        { "asin 2", num_asin(2.0f), 90.0f },
        { "asin -1.5", num_asin(-1.5f), -90.0f },
        { "asin .5", num_asin(0.5f), 30.0f },
        { "acos -5", num_acos(-5.0f), 180.0f },
        { "acos 1", num_acos(1.0f), 0.0f },
        { "acos 0", num_acos(0.0f), 90.0f },
        { "pow 2 10", num_pow(2, 10), 1024.0f },
        { "pow 2 .5", num_pow(2, 0.5f), 1.41421354f },
        { "pow 10 39", num_pow(10, 39), INFINITY },
        { "sqrt 2", num_sqrt(2), 1.41421354f },
        { "abs -3.5", num_abs(-3.5f), 3.5f },
        { "mod -7.5 2", num_mod_float(-7.5f, 2.0f), -1.5f },
        { "mod 5 -0", num_mod_float(5.0f, -0.0f), 0.0f },
        { "mod 5.5 0", num_mod_float(5.5f, 0.0f), 0.0f },
    };
    // EXPECT_FLOAT_EQ allows four ulps and treats equal infinities as equal, which the pow 10 39
    // case needs.
    for (Case const& c : cases)
        EXPECT_FLOAT_EQ(c.result, c.expected) << c.what;
    // NaN passes through the inverse functions instead of being clamped, and the root of a
    // negative number is NaN.
    EXPECT_TRUE(std::isnan(num_asin(NAN)));
    EXPECT_TRUE(std::isnan(num_acos(NAN)));
    EXPECT_TRUE(std::isnan(num_sqrt(-1)));
}

TEST(NumMath, AbsKeepsNegativeZeroAndNan)
{
    // The sign bit of -0.0 survives the absolute value.
    EXPECT_TRUE(std::signbit(num_abs(-0.0f)));
    EXPECT_TRUE(std::isnan(num_abs(NAN)));
    EXPECT_EQ(num_abs_int(-5), 5);
    EXPECT_EQ(num_abs_int(INT32_MAX), INT32_MAX);
    // INT32_MIN has no positive counterpart in int32, so it comes back unchanged.
    EXPECT_EQ(num_abs_int(INT32_MIN), INT32_MIN);
}

// The remainder takes the dividend's sign, as C's % does; a zero divisor gives 0, and so does
// INT32_MIN by -1, which would overflow as a plain %.
TEST(NumMath, IntRemainder)
{
    struct Case {
        int32_t a, b, result;
    };
    Case const cases[] = {
        { -7, 3, -1 },        { 7, -3, 1 },         { 7, 3, 1 },
        { 5, 0, 0 },          { INT32_MIN, -1, 0 }, { INT32_MIN, 1, 0 },
        { INT32_MIN, 3, -2 }, { INT32_MAX, -1, 0 }, { INT32_MIN, INT32_MAX, -1 },
    };
    for (Case const& c : cases)
        EXPECT_EQ(num_mod_int(c.a, c.b), c.result) << c.a << " % " << c.b;
}

// Each case holds two rectangles as x, y, width, height. Cells run from the start up to but not
// including start plus size, so 0,0,10,10 and 10,0,5,5 only touch. A negative size counts back
// from the start, so x 10 with width -5 reaches 6 but not 5. The last two cases put positions and
// sizes at the int32 limits and still expect an overlap.
TEST(NumMath, RectOverlap)
{
    struct Case {
        int32_t r[8];
        int32_t result;
    };
    Case const cases[] = {
        { { 0, 0, 10, 10, 9, 9, 5, 5 }, 1 },
        { { 0, 0, 10, 10, 10, 0, 5, 5 }, 0 },
        { { 10, 10, -5, -5, 6, 6, 1, 1 }, 1 }, // covers 6..10
        { { 10, 10, -5, -5, 5, 5, 1, 1 }, 0 },
        { { 10, 10, -5, -5, 10, 10, 1, 1 }, 1 },
        { { 3, 4, 0, 0, 0, 0, 4, 5 }, 1 }, // size 0 covers its start cell
        { { 3, 4, 0, 0, 0, 0, 3, 5 }, 0 },
        { { 3, 4, -1, 1, 3, 4, 0, 0 }, 1 },
        { { 0, 0, 5, 5, 0, 5, 5, 5 }, 0 }, // misses vertically
        { { INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 1, 1 }, 1 },
        { { INT32_MIN, 0, INT32_MIN, 1, INT32_MIN, 0, 1, 1 }, 1 },
    };
    for (Case const& c : cases) {
        int32_t const* r = c.r;
        EXPECT_EQ(num_rect_overlap(r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]), c.result)
            << r[0] << "," << r[1] << "," << r[2] << "," << r[3] << " / " << r[4] << "," << r[5] << "," << r[6] << ","
            << r[7];
    }
}

class NumRandom : public testing::Test {
protected:
    // Zeroing before each test makes seeding start from a known state, so the fixed values below
    // repeat.
    void SetUp() override { std::memset(&num_isaac_state, 0, sizeof num_isaac_state); }
};

// Seed 12345 from a zeroed state must give these exact results. Seeding leaves a full block of 256
// results to hand out, and the test pins the counter c after seeding and after two draws.
TEST_F(NumRandom, IsaacTestVector)
{
    num_isaac_seed(12345);
    EXPECT_EQ(num_isaac_state.results[0], 0x02bbc5c4u);
    EXPECT_EQ(num_isaac_state.count, 256u);
    EXPECT_EQ(num_isaac_state.c, 1u);
    EXPECT_EQ(num_isaac_next(), 0xc79536eeu);
    EXPECT_EQ(num_isaac_next(), 0xf1c4793du);
    EXPECT_EQ(num_isaac_state.c, 3u);
}

// Seeding folds the previous results into the new state, so the same seed twice in a row gives a
// different stream.
TEST_F(NumRandom, ReseedingTakesInTheLastResults)
{
    num_isaac_seed(12345);
    uint32_t first = num_isaac_next();
    num_isaac_seed(12345);
    EXPECT_NE(num_isaac_next(), first);
}

TEST_F(NumRandom, RandomRange)
{
    num_random_seed(12345);
    IsaacState before = num_isaac_state;
    // A bound of zero or below gives 0 without taking a draw, which the memcmp of the whole state
    // confirms.
    EXPECT_EQ(num_random(0), 0);
    EXPECT_EQ(num_random(-3), 0);
    EXPECT_EQ(std::memcmp(&before, &num_isaac_state, sizeof before), 0); // no refill ran

    // The range is 0..n inclusive, the draw taken modulo n + 1; for INT32_MAX that divisor is
    // 2^31, which only fits unsigned.
    EXPECT_EQ(num_random(100), int32_t(0xc79536eeu % 101));
    EXPECT_EQ(num_random(INT32_MAX), int32_t(0xf1c4793du % 2147483648u));
    bool seen[2] = { false, false };
    // 64 draws with a bound of 1 must hit both 0 and 1, so the bound itself is reachable.
    for (int i = 0; i < 64; ++i) {
        int32_t r = num_random(1);
        ASSERT_TRUE(r == 0 || r == 1);
        seen[r] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

} // namespace
