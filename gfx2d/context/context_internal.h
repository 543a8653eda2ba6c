// Helpers of the graphics context's own files (gfx2d/ only): slot bounds and
// the narrowing of 64-bit coordinates.
#pragma once

#include "gfx2d/context/graphics_context.h"

#include <algorithm>
#include <cstdint>

namespace gfx2d_detail {

inline bool valid_sprite(int32_t n)
{
    return n >= 0 && n < OpenGLHalcyon::sprite_count;
}

inline bool valid_extra_image(int32_t n)
{
    return n >= 0 && n < OpenGLHalcyon::extra_image_count;
}

// A coordinate worked out in 64 bits, held to the int32 range.
inline int32_t clamp32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace gfx2d_detail
