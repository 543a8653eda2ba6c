// The pipeline's state record, target binding, the small state setters and
// the memory functions the 2D layer allocates its buffers with.
#include "render/swr_state.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "render/swr.h"

SwrState g_swr;

namespace swr {

void bounded_clip_rect(int32_t x, int32_t y, int32_t w, int32_t h, RasterizerTemplateShaderBase& r)
{
    // 64-bit sums: a viewport may reach past the 32-bit range on either side.
    auto const bound = [](int64_t v, int32_t limit) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, limit)); };
    r.clip_x0 = bound(x, g_swr.target_width);
    r.clip_y0 = bound(y, g_swr.target_height);
    r.clip_x1 = bound(int64_t { x } + w, g_swr.target_width);
    r.clip_y1 = bound(int64_t { y } + h, g_swr.target_height);
}

void RasterizerTemplateShaderBase::set_clip_rect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    bounded_clip_rect(x, y, w, h, *this);
}

} // namespace swr

void* mem_new_array(int32_t n)
{
    if (n < 0)
        return nullptr;
    return new (std::nothrow) unsigned char[static_cast<size_t>(n)];
}

void* mem_new_array_zeroed(int32_t n)
{
    void* p = mem_new_array(n);
    if (p)
        std::memset(p, 0, static_cast<size_t>(n));
    return p;
}

void mem_delete_array(void* p)
{
    delete[] static_cast<unsigned char*>(p);
}

RenderTarget* swr_target_created_hook(RenderTarget* target)
{
    return target;
}

void swr_target_released_hook() {}

void swr_init_target(uint16_t* colour, int16_t* depth, int32_t pitch, int32_t height)
{
    g_swr.texture_key = swr::default_texture_key;
    g_swr.key_enabled = 1;
    g_swr.current_list = -1;
    g_swr.depth_buffer = depth;
    g_swr.colour_buffer = colour;
    g_swr.pitch = pitch;
    g_swr.depth_test = 0;
    // Destroys every list, the last first, each its indices before its
    // vertices. Numbering goes on after their names: a mesh compiled before
    // keeps names that are no longer in the table and so draw nothing.
    g_swr.list_base += g_swr.lists.count;
    g_swr.lists.clear();
    g_swr.rasterizer.perspective = 0;

    // The clip rectangle never reaches outside the new buffers.
    g_swr.target_width = colour && depth ? std::max(pitch, 0) : 0;
    g_swr.target_height = colour && depth ? std::max(height, 0) : 0;
    auto& r = g_swr.rasterizer;
    r.clip_x1 = std::min(r.clip_x1, g_swr.target_width);
    r.clip_y1 = std::min(r.clip_y1, g_swr.target_height);
    r.clip_x0 = std::min(r.clip_x0, r.clip_x1);
    r.clip_y0 = std::min(r.clip_y0, r.clip_y1);
}

void swr_set_buffers(uint16_t* colour, int16_t* depth)
{
    g_swr.colour_buffer = colour;
    g_swr.depth_buffer = depth;
}

void swr_bind_texture(uint16_t const* pixels, int32_t width, int32_t height)
{
    g_swr.texture = pixels;
    g_swr.texture_width = width;
    g_swr.texture_height = height;
}

void swr_set_texture_key(uint16_t key, uint8_t enabled)
{
    g_swr.texture_key = key;
    g_swr.key_enabled = enabled;
}

void swr_set_depth_test(int32_t flag)
{
    g_swr.depth_test = flag != 0 ? 1 : 0;
}

int32_t swr_get_depth_test()
{
    return g_swr.depth_test;
}

void swr_set_cull_face(int32_t mode)
{
    g_swr.geometry.set_cull_mode(mode == swr::cull_front_code ? 2 : mode == swr::cull_back_code ? 1 : 0);
}

void swr_set_viewport(int32_t x, int32_t y, int32_t w, int32_t h)
{
    g_swr.geometry.set_viewport(x, y, w, h);
    swr::bounded_clip_rect(x, y, w, h, g_swr.rasterizer);
}
