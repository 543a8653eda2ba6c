// Fixed-point formats of the pipeline and the arithmetic they share.
// 16.16: 65536 is 1.0 (coordinates, matrices, depth, varyings).
// 28.4: 16 units per pixel (screen positions after projection).
// Overflow wraps as two's complement, as the console's 32-bit arithmetic
// does; every helper here gets that wrap through unsigned arithmetic, so
// nothing is undefined.
#pragma once

#include <cmath>
#include <cstdint>

namespace swr {

constexpr int32_t fx_frac_bits = 16;
constexpr int32_t fx_one = 1 << fx_frac_bits; // 1.0 in 16.16
constexpr int32_t subpixels_per_pixel = 16;   // 28.4 units per pixel

// Conversion from an unsigned value keeps the bit pattern (modular since
// C++20, and what every compiler we build with does before it).
constexpr int32_t low32(uint64_t v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}
constexpr int32_t low32(int64_t v)
{
    return low32(static_cast<uint64_t>(v));
}

constexpr int32_t wrap_add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t wrap_sub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t wrap_mul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
constexpr int32_t wrap_neg(int32_t a)
{
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}
constexpr int32_t wrap_shl(int32_t a, int n)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) << n);
}

// Sum of 64-bit products with wrap: four products of two i32 can exceed
// the signed 64-bit range only together, never alone.
constexpr int64_t wide(int32_t a, int32_t b)
{
    return int64_t { a } * int64_t { b };
}
constexpr int64_t wide_sum(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
constexpr int64_t wide_diff(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

// (a*b) >> n: the 64-bit signed product shifted arithmetically, low 32 bits
// kept. With n = 16 this is the 16.16 product.
constexpr int32_t fx_mul(int32_t a, int32_t b, int n = fx_frac_bits)
{
    return low32(wide(a, b) >> n);
}

// A float to 16.16: times 65536 in single precision, truncated toward zero.
// Out-of-range values saturate and NaN gives 0, as the ARM conversion does.
// One test lets every value in range through (NaN fails it too).
inline int32_t to_16_16(float f)
{
    float const v = f * 65536.0f;
    if (std::fabs(v) < 2147483648.0f)
        return static_cast<int32_t>(v);
    if (!(v == v))
        return 0;
    return v > 0 ? INT32_MAX : INT32_MIN;
}

constexpr int count_leading_zeros(uint32_t m)
{
    return m == 0 ? 32 : __builtin_clz(m);
}

// The reciprocal seed: floor(32768 / (1 + i/8)) for the three bits that
// follow the leading one.
constexpr uint16_t recip_seed_table[8] = { 32768, 29127, 26214, 23831, 21845, 20164, 18724, 17476 };

// First estimate of 2^32 / m for m > 0, within 12.5%. Computed in 32 bits:
// for m = 1 or 2 the seed leaves the range, which the callers accept.
constexpr int32_t recip_seed(uint32_t m)
{
    int const z = count_leading_zeros(m);
    int const idx = 28 - z >= 0 ? static_cast<int>((m >> (28 - z)) & 7) : 0;
    int32_t const x = recip_seed_table[idx] * 4;
    int const s = z - 16;
    return s > 0 ? wrap_shl(x, s) : x >> -s;
}

// Floor division by a positive d: q = floor(n / d) and 0 <= r < d, also
// for a negative n. swr_udivmod, inline for the edge set-up.
struct FloorQuotient {
    int32_t q;
    int32_t r;
};

constexpr FloorQuotient floor_divide(int32_t n, int32_t d)
{
    int32_t q = n / d; // truncated; cannot overflow for d > 0
    int32_t r = n % d;
    if (r < 0) {
        q -= 1;
        r += d;
    }
    return { q, r };
}

// 2^32 / a for a != 0 (0 gives 0): two Newton steps x := x * (2 - m*x) on
// the seed. swr_recip, inline for the per-vertex and per-piece callers.
constexpr int32_t recip_unchecked(int32_t a)
{
    bool const negative = a < 0;
    int32_t const m = negative ? wrap_neg(a) : a;
    int32_t x = recip_seed(static_cast<uint32_t>(m));
    for (int i = 0; i < 2; ++i)
        x = fx_mul(x, wrap_sub(131072, fx_mul(m, x)));
    return negative ? wrap_neg(x) : x;
}

constexpr int32_t recip_16_16(int32_t a)
{
    return a == 0 ? 0x7FFFFFFF : recip_unchecked(a);
}

// 2^32 / a for a doubled triangle area a >= 16, the precise form of the
// reciprocal: two Newton steps with the error term in 8.24.
[[gnu::always_inline]] constexpr int32_t area_reciprocal(int32_t a)
{
    int32_t r = recip_seed(static_cast<uint32_t>(a));
    for (int i = 0; i < 2; ++i) {
        int32_t const e = wrap_sub(1 << 25, fx_mul(a, r, 8));
        r = fx_mul(r, e, 24);
    }
    return r;
}

} // namespace swr

// 16.16 reciprocal, 2^32 / a; 0 gives 0x7FFFFFFF.
int32_t swr_recip(int32_t a);
// The same with a finer correction step.
int32_t swr_recip_hp(int32_t a);
// swr_recip without the test for 0 (0 gives 0).
int32_t num_fx_recip(int32_t a);
// Floor division by a positive d: q = floor(n / d), 0 <= r < d.
void swr_udivmod(int32_t n, int32_t d, int32_t* q, int32_t* r);
// Angle in radians (16.16) to sine or cosine (16.16, -65535..65535), by a
// quarter-wave table resolved to 1/4096 of a turn.
int32_t num_fx_sin(int32_t a);
int32_t num_fx_cos(int32_t a);
// 1/sqrt(a), a taken as unsigned 16.16.
int32_t num_fx_rsqrt(int32_t a);
// sqrt(a) by six Heron steps.
int32_t num_fx_sqrt_newton(int32_t a);
