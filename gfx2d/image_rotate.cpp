// Rotation of an image about its centre into a square target, with the
// parabolic sine approximation in float32 and 16.16 steps per pixel.
#include "gfx2d/image.h"

#include "gfx2d/rotation.h"
#include "render/swr.h"

#include <algorithm>
#include <cmath>

float gfx_normalise_angle(float a)
{
    // A NaN or infinite angle has no direction; it draws unrotated.
    if (!std::isfinite(a))
        return 0.0f;
    // Turns are taken off in one step: fmod is exact, and equals subtracting
    // 360 one turn at a time (also exact below 2^27) without a loop as long as
    // the angle. A positive whole number of turns stays 360, not 0.
    if (a > 360.0f) {
        float const r = std::fmod(a, 360.0f);
        return r == 0.0f ? 360.0f : r;
    }
    if (a < 0.0f) {
        float const r = std::fmod(a, 360.0f);
        return r < 0.0f ? r + 360.0f : 0.0f;
    }
    return a;
}

int32_t gfx_sine16(float angle)
{
    float a = gfx_normalise_angle(angle);
    if (a > 180.0f)
        a = 180.0f - a;
    float const r = a / 57.296f;
    float s = 1.2732446f * r + std::fabs(r) * (r * -0.40528795f);
    s = s + 0.225f * (std::fabs(s) * s - s);
    return static_cast<int32_t>(s * 65536.0f);
}

namespace {

// Fills target (side S, key set) with source turned by the angle whose sine
// and cosine are given in 16.16. Each term is shifted on its own, so running
// sums step exactly like fresh products.
template<typename Acc>
void turn(Image const& source, Image& target, Acc sin16, Acc cos16)
{
    int32_t const s = target.width;
    Acc const half = s >> 1;
    Acc const centre_x = source.width / 2;
    Acc const centre_y = source.height / 2;
    uint16_t const key = target.key_colour;
    for (int32_t j = 0; j < s; ++j) {
        Acc const v = j - half;
        Acc const row_x = -((v * sin16) >> 16) + centre_x;
        Acc const row_y = ((v * cos16) >> 16) + centre_y;
        Acc u_cos = -half * cos16;
        Acc u_sin = -half * sin16;
        uint16_t* out = target.pixels + static_cast<size_t>(j) * s;
        bool key_in_row = false;
        for (int32_t i = 0; i < s; ++i, u_cos += cos16, u_sin += sin16) {
            Acc const x = (u_cos >> 16) + row_x;
            Acc const y = (u_sin >> 16) + row_y;
            uint16_t p = key;
            if (source.pixels && x >= 0 && x < source.width && y >= 0 && y < source.height)
                p = source.pixels[static_cast<size_t>(y) * source.width + static_cast<size_t>(x)];
            out[i] = p;
            key_in_row |= p == key;
        }
        if (key_in_row) {
            target.row_key_flags[j] = 1;
            target.has_key = 1;
        }
    }
}

} // namespace

void Image::rotate_into(float angle, Image& target) const
{
    if (!std::isfinite(angle))
        angle = 0.0f;
    int64_t const side = static_cast<int64_t>(std::max(width, height)) * 142 / 100;
    if (target.width < side || target.height < side || side == 0 || !target.pixels) {
        target.clear();
        if (side == 0)
            return;
        // The square must be addressable with int32 byte counts; a larger one
        // ends like a failed allocation.
        if (side * side * 2 > INT32_MAX)
            return;
        if (!target.allocate(static_cast<int32_t>(side), static_cast<int32_t>(side))) {
            target.clear();
            return;
        }
    }
    // The square is drawn anew over whatever the target held.
    gfx2d_forget_blit_runs(&target);
    int32_t const s = static_cast<int32_t>(side);
    target.width = s;
    target.height = s;
    target.key_colour = key_colour;

    int32_t const sin16 = gfx_sine16(angle);
    int32_t const cos16 = gfx_sine16(angle + 90.0f);
    // |u|, |v| <= S / 2 and |sin16|, |cos16| <= 65536: up to 32767 pixels a
    // side (every square a buffer can hold) each product and running sum
    // fits 32 bits, which a 32-bit CPU steps far faster.
    if (s <= 32767)
        turn<int32_t>(*this, target, sin16, cos16);
    else
        turn<int64_t>(*this, target, sin16, cos16);
}
