// The angle arithmetic of image rotation, shared by the rotated blits.
#pragma once

#include <cstdint>

// Any angle in degrees into [0, 360], as repeated turns of 360 would give:
// (0, 360] for positive angles, [0, 360) for negative ones; NaN and infinities
// give 0.
float gfx_normalise_angle(float a);

// sin(angle) in 16.16 by the parabolic approximation of the rotation:
// 0 for 0 and 180 degrees, 65536 for 90, 32768 for 30, 46387 for 45.
int32_t gfx_sine16(float angle);
