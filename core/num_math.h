// The dialect's numeric commands: trigonometry in degrees, power, roots,
// absolute values, remainders, rectangle overlap and the ISAAC random
// generator. Float commands take and return float32 and compute in float64.
#pragma once

#include <cstdint>

// pi / 180 in float32: the factor wherever a command turns degrees into
// radians in float32 (sprite frames, 3D rotations, cones).
inline constexpr float num_radians_per_degree = 0.017453292f;

float num_sin(float degrees);
float num_cos(float degrees);
float num_tan(float degrees);
float num_atan2(float y, float x);
// Clamped outside -1..1 (90/-90 and 0/180 degrees).
float num_asin(float v);
float num_acos(float v);
float num_pow(float base, float exponent);
// Computed in float32; a negative v gives NaN.
float num_sqrt(float v);
// Clears the sign only when v < 0: -0.0 and NaN come back as they are.
float num_abs(float v);
// -2147483648 stays -2147483648.
int32_t num_abs_int(int32_t v);
// Truncated remainder with the sign of a; 0 for b == 0 and for INT32_MIN % -1.
int32_t num_mod_int(int32_t a, int32_t b);
// 0.0 for b == 0.0 (either sign), else fmod.
float num_mod_float(float a, float b);
// 1 when the rectangles share a cell. Sizes are signed: a negative size
// extends left or up from the start, and -1, 0 and 1 cover the start alone.
int32_t num_rect_overlap(int32_t x1, int32_t y1, int32_t w1, int32_t h1, int32_t x2, int32_t y2, int32_t w2,
                         int32_t h2);

// 0..n from one generator word; 0 without drawing when n <= 0.
int32_t num_random(int32_t n);
void num_random_seed(uint32_t seed);

// The generator: published 32-bit ISAAC with a 256-word state, seeded from
// one word by this program's own rule; every draw runs a full refill and
// hands out its first word.
struct IsaacState {
    uint32_t count;
    uint32_t results[256];
    uint32_t memory[256];
    uint32_t a;
    uint32_t b;
    uint32_t c;
};

// The program's one generator state, all zero before the first seeding.
extern IsaacState num_isaac_state;

void num_isaac_seed(uint32_t seed);
uint32_t num_isaac_next();
