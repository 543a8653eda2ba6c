// Math in degrees, remainders, rectangle overlap and the ISAAC generator.
#include "core/num_math.h"

#include "core/num_text.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double degrees_to_radians = 0.017453292519943295;
constexpr double radians_to_degrees = 57.29577951308232;

// Each rectangle covers, per axis, the closed interval between its start and
// its far edge; worked in 64 bits so starts near the int32 limits cannot wrap.
void axis_interval(int32_t start, int32_t size, int64_t& low, int64_t& high)
{
    int64_t far = start;
    // Start 5 with size 3 gives far 7 and the interval 5..7; size -3 gives far 3 and the interval
    // 3..5; size 0 leaves far at the start, so the interval is 5..5.
    if (size > 0)
        far = int64_t(start) + size - 1;
    else if (size < 0)
        far = int64_t(start) + size + 1;
    low = far < start ? far : start;
    high = far < start ? start : far;
}

bool axes_overlap(int32_t s1, int32_t n1, int32_t s2, int32_t n2)
{
    int64_t low1, high1, low2, high2;
    axis_interval(s1, n1, low1, high1);
    axis_interval(s2, n2, low2, high2);
    // The intervals meet when the larger low is at most the smaller high; for example 5..7 and
    // 7..9 share 7, so they overlap.
    int64_t low = low1 > low2 ? low1 : low2;
    int64_t high = high1 < high2 ? high1 : high2;
    return low <= high;
}

// The eight-word mixing round used by the seeding here; each step shifts, adds and xors a word
// into its neighbours with unsigned wraparound.
void mix(uint32_t w[8])
{
    w[0] ^= w[1] << 11;
    w[3] += w[0];
    w[1] += w[2];
    w[1] ^= w[2] >> 2;
    w[4] += w[1];
    w[2] += w[3];
    w[2] ^= w[3] << 8;
    w[5] += w[2];
    w[3] += w[4];
    w[3] ^= w[4] >> 16;
    w[6] += w[3];
    w[4] += w[5];
    w[4] ^= w[5] << 10;
    w[7] += w[4];
    w[5] += w[6];
    w[5] ^= w[6] >> 4;
    w[0] += w[5];
    w[6] += w[7];
    w[6] ^= w[7] << 8;
    w[1] += w[6];
    w[7] += w[0];
    w[7] ^= w[0] >> 9;
    w[2] += w[7];
    w[0] += w[1];
}

// The published ISAAC refill: 256 new result words.
void refill(IsaacState& s)
{
    uint32_t* m = s.memory;
    uint32_t a = s.a;
    uint32_t b = s.b + ++s.c;
    for (int i = 0; i < 256; ++i) {
        uint32_t x = m[i];
        // The shift applied to a cycles by i modulo 4: left 13, right 6, left 2, right 16.
        switch (i & 3) {
        case 0:
            a ^= a << 13;
            break;
        case 1:
            a ^= a >> 6;
            break;
        case 2:
            a ^= a << 2;
            break;
        default:
            a ^= a >> 16;
            break;
        }
        a += m[(i + 128) & 255];
        // Memory is looked up by bits of x and y, each masked to 0..255, so every index stays
        // inside the 256-word table.
        uint32_t y = m[(x >> 2) & 255] + a + b;
        m[i] = y;
        b = m[(y >> 10) & 255] + x;
        s.results[i] = b;
    }
    s.a = a;
    s.b = b;
}

} // namespace

IsaacState num_isaac_state = {};

float num_sin(float degrees)
{
    return num_narrow_to_float(std::sin(double(degrees) * degrees_to_radians));
}

float num_cos(float degrees)
{
    return num_narrow_to_float(std::cos(double(degrees) * degrees_to_radians));
}

float num_tan(float degrees)
{
    return num_narrow_to_float(std::tan(double(degrees) * degrees_to_radians));
}

float num_atan2(float y, float x)
{
    return num_narrow_to_float(std::atan2(double(y), double(x)) * radians_to_degrees);
}

float num_asin(float v)
{
    // Inputs at or beyond the ends of -1..1 return the end angles directly, since std::asin
    // outside that range gives NaN.
    if (v >= 1.0f)
        return 90.0f;
    if (v <= -1.0f)
        return -90.0f;
    return num_narrow_to_float(std::asin(double(v)) * radians_to_degrees);
}

float num_acos(float v)
{
    if (v >= 1.0f)
        return 0.0f;
    if (v <= -1.0f)
        return 180.0f;
    return num_narrow_to_float(std::acos(double(v)) * radians_to_degrees);
}

float num_pow(float base, float exponent)
{
    return num_narrow_to_float(std::pow(double(base), double(exponent)));
}

float num_sqrt(float v)
{
    return std::sqrt(v);
}

float num_abs(float v)
{
    return v < 0.0f ? -v : v;
}

int32_t num_abs_int(int32_t v)
{
    // Negating in uint32 wraps -2147483648 onto itself instead of overflowing.
    return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v;
}

int32_t num_mod_int(int32_t a, int32_t b)
{
    // x % -1 is always 0, and INT32_MIN % -1 traps on x86.
    if (b == 0 || b == -1)
        return 0;
    return a % b;
}

float num_mod_float(float a, float b)
{
    // The test also catches -0.0, which compares equal to 0.0.
    if (b == 0.0f)
        return 0.0f;
    return num_narrow_to_float(std::fmod(double(a), double(b)));
}

int32_t num_rect_overlap(int32_t x1, int32_t y1, int32_t w1, int32_t h1, int32_t x2, int32_t y2, int32_t w2, int32_t h2)
{
    if (!axes_overlap(x1, w1, x2, w2))
        return 0;
    return axes_overlap(y1, h1, y2, h2) ? 1 : 0;
}

void num_isaac_seed(uint32_t seed)
{
    IsaacState& s = num_isaac_state;
    // a, b and c restart at zero, while results keep the words of the previous refill for the loop
    // below.
    s.a = s.b = s.c = 0;
    uint32_t w[8];
    for (uint32_t& word : w)
        word = 0x9e3779b9;
    // Our own step: the seed is stirred into the mixing words.
    for (int i = 0; i < 32; ++i) {
        // The seed is added into w[0] before each of the 32 mixes, so it is stirred in 32 times.
        w[0] += seed;
        mix(w);
    }
    for (int i = 0; i < 4; ++i)
        mix(w);
    // The results of the last refill (all 0 before the first) take the place
    // of the seed array of the published initialisation.
    for (int k = 0; k < 256; k += 8) {
        for (int j = 0; j < 8; ++j)
            w[j] += s.results[k + j];
        mix(w);
        std::memcpy(&s.memory[k], w, sizeof w);
    }
    // A second pass mixes memory's own words back in; w carries over between blocks, so each block
    // depends on the blocks before it.
    for (int k = 0; k < 256; k += 8) {
        for (int j = 0; j < 8; ++j)
            w[j] += s.memory[k + j];
        mix(w);
        std::memcpy(&s.memory[k], w, sizeof w);
    }
    // A refill right after seeding fills results, and count records 256 words.
    refill(s);
    s.count = 256;
}

uint32_t num_isaac_next()
{
    refill(num_isaac_state);
    return num_isaac_state.results[0];
}

void num_random_seed(uint32_t seed)
{
    num_isaac_seed(seed);
}

int32_t num_random(int32_t n)
{
    if (n <= 0)
        return 0;
    uint32_t word = num_isaac_next();
    // Taking the remainder by n + 1 gives 0..n inclusive; for example n = 6 takes it by 7. n + 1
    // is formed in uint32, so n = INT32_MAX gives 2147483648 without overflow.
    return static_cast<int32_t>(word % (static_cast<uint32_t>(n) + 1u));
}
