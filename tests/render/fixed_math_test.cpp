// The shared 16.16 routines against the values worked out for them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/fixed.h"

namespace {

struct Case {
    int32_t in;
    int32_t out;
};

TEST(SwrFixedMath, Reciprocal)
{
    // Reciprocals are 2^32 / x, rounded: 2^32 / 100000 = 42949.67, so the result is 42950. For 1
    // and 2 the quotients 2^32 and 2^31 wrap in 32 bits to 0 and INT32_MIN. A zero input saturates
    // to INT32_MAX.
    Case const cases[] = {
        { 65536, 65536 },  { 131072, 32768 }, { -65536, -65536 }, { 100000, 42950 },   { 0x7FFFFFFF, 2 },
        { 0, 0x7FFFFFFF }, { 1, 0 },          { 2, INT32_MIN },   { -131072, -32768 },
    };
    for (Case const& c : cases)
        EXPECT_EQ(swr_recip(c.in), c.out) << c.in;
}

TEST(SwrFixedMath, PreciseAndUncheckedReciprocal)
{
    // The precise form truncates: 2^32 / 196608 = 21845.33 gives 21845, and 2^32 / 1048576 gives
    // exactly 4096.
    EXPECT_EQ(swr_recip_hp(196608), 21845);
    EXPECT_EQ(swr_recip_hp(1048576), 4096);
    EXPECT_EQ(swr_recip_hp(0), 0x7FFFFFFF);
    EXPECT_EQ(swr_recip_hp(-65536), -65536);
    // Unlike the two reciprocals above, this one returns 0 for a zero input rather than
    // saturating.
    EXPECT_EQ(num_fx_recip(0), 0);
    EXPECT_EQ(num_fx_recip(65536), 65536);
    // The triangle set-up's 2^32 / area is the precise reciprocal.
    for (int32_t a : { 16, 17, 255, 256, 25600, 1 << 20, 0x7FFFFFFF })
        EXPECT_EQ(swr::area_reciprocal(a), swr_recip_hp(a)) << a;
}

TEST(SwrFixedMath, FloorDivision)
{
    struct Div {
        int32_t n, d, q, r;
    };
    // Quotients floor and remainders stay in 0..d-1. For example, -7 / 3 gives -3 remainder 2,
    // since -3 * 3 + 2 = -7. INT32_MIN / 3 = -715827882.67 floors to -715827883, leaving a
    // remainder of 1.
    Div const cases[] = {
        { 7, 3, 2, 1 },
        { -7, 3, -3, 2 },
        { -6, 3, -2, 0 },
        { 0, 5, 0, 0 },
        { -1, 16, -1, 15 },
        { INT32_MIN, 1, INT32_MIN, 0 },
        { INT32_MAX, 2, 1073741823, 1 },
        { INT32_MIN, 3, -715827883, 1 },
    };
    for (Div const& c : cases) {
        // Both outputs are seeded with 99, so an output that the routine leaves unwritten fails
        // the check.
        int32_t q = 99, r = 99;
        swr_udivmod(c.n, c.d, &q, &r);
        EXPECT_EQ(q, c.q) << c.n << " / " << c.d;
        EXPECT_EQ(r, c.r) << c.n << " / " << c.d;
    }
}

TEST(SwrFixedMath, SineAndCosine)
{
    // Angles are 16.16 radians: 102943 is pi/2 and 34314 is pi/6. The peak comes out as 65534, not
    // 65536, and cosine's peak matches it.
    Case const sines[] = {
        { 0, 0 },       { 102943, 65534 }, { 34314, 32767 }, { -102943, -65534 },
        { 411774, 0 },  { 205887, 0 }, // pi: half a turn, entry 0 again
        { -823548, 0 },                // two turns back
    };
    for (Case const& c : sines)
        EXPECT_EQ(num_fx_sin(c.in), c.out) << c.in;
    EXPECT_EQ(num_fx_cos(0), 65534);
    EXPECT_EQ(num_fx_cos(102943), 0);
    EXPECT_EQ(num_fx_cos(-411774), 65534);
}

TEST(SwrFixedMath, ReciprocalSquareRoot)
{
    // Results fall at or just under the exact 1/sqrt(x): 4.0 gives 32767 rather than 32768, and
    // 25.0 gives 13106 against an exact 13107.2.
    Case const cases[] = {
        { 65536, 65536 },  { 262144, 32767 }, { 131072, 46341 },
        { 16384, 131072 }, { 0, 0x7FFFFFFF }, { 25 * 65536, 13106 }, // the look-at's 1/5
    };
    for (Case const& c : cases)
        EXPECT_EQ(num_fx_rsqrt(c.in), c.out) << c.in;
}

TEST(SwrFixedMath, SquareRootByHeron)
{
    EXPECT_EQ(num_fx_sqrt_newton(65536), 65536);
    EXPECT_EQ(num_fx_sqrt_newton(262144), 131069);
    // A zero input does not settle at 0; the expected result is 512.
    EXPECT_EQ(num_fx_sqrt_newton(0), 512);
}

TEST(SwrFixedMath, FloatTo16_16TruncatesAndSaturates)
{
    struct Conv {
        float in;
        int32_t out;
    };
    // Conversion multiplies by 65536 and truncates toward zero, so 0.99999 gives 65535.34, kept as
    // 65535. Results beyond the int32 range saturate in either direction, infinity included, and
    // NaN gives 0.
    Conv const cases[] = {
        { 0.99999f, 65535 },
        { -1.5f, -98304 },
        { 0.00001f, 0 },
        { 1.0f, 65536 },
        { 32767.99f, 2147483008 }, // the float is 32767.990234375
        { 32768.0f, INT32_MAX },
        { 1e10f, INT32_MAX },
        { -32768.0f, INT32_MIN },
        { -1e10f, INT32_MIN },
        { std::numeric_limits<float>::infinity(), INT32_MAX },
        { std::numeric_limits<float>::quiet_NaN(), 0 },
    };
    for (Conv const& c : cases)
        EXPECT_EQ(swr::to_16_16(c.in), c.out) << c.in;
}

TEST(SwrFixedMath, WrappingProduct)
{
    // (a*b) >> n keeps the low 32 bits of the 64-bit product.
    EXPECT_EQ(swr::fx_mul(65536, 65536), 65536);
    EXPECT_EQ(swr::fx_mul(INT32_MIN, INT32_MIN), 0); // 2^62 >> 16 = 2^46: low bits 0
    EXPECT_EQ(swr::fx_mul(0x40000000, 4, 0), 0);     // 2^32 wraps to 0
    EXPECT_EQ(swr::fx_mul(-3, 1, 1), -2);            // arithmetic shift floors
    EXPECT_EQ(swr::wrap_add(INT32_MAX, 1), INT32_MIN);
    // wrap_mul applies no shift: 2^16 * 2^16 = 2^32, whose low 32 bits are 0.
    EXPECT_EQ(swr::wrap_mul(65536, 65536), 0);
}

} // namespace
