// The point member: one pixel at the vertex's 28.4 position.
#pragma once

#include "render/fixed.h"
#include "render/rasterizer.h"
#include "render/shaders/pixel_rules.h"

namespace swr {

template<typename V>
void RasterizerTemplateShaderBase::point_template(ClipVertex const* p)
{
    int32_t const px = p->x >> 4; // the pixel that contains the point
    int32_t const py = p->y >> 4;
    if (px < clip_x0 || px >= clip_x1 || py < clip_y0 || py >= clip_y1)
        return;
    if ((wrap_add(py, row_offset) & row_mask) != 0)
        return;
    uint32_t v[V::num_varyings > 0 ? V::num_varyings : 1] = {};
    for (int i = 0; i < V::num_varyings; ++i)
        v[i] = static_cast<uint32_t>(p->varying[i]);
    shade_pixel<V>(pixel_target(), py * g_swr.pitch + px, static_cast<uint32_t>(p->z), v);
}

} // namespace swr
