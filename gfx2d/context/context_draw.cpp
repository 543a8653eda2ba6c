// The graphics context's 2D drawing: viewport and 2D view, pixels, lines,
// rectangles, extra images, textured polygons through the rendering layer,
// and off-screen targets that end up as sprites.
#include "gfx2d/context/context_internal.h"
#include "gfx2d/context/graphics_context.h"

#include "gfx2d/context/draw_commands.h"
#include "gfx2d/context/polygon.h"
#include "gfx2d/image.h"
#include "gfx2d/render_target.h"
#include "render/swr.h"

#include <algorithm>

PolygonBuffer gfx_polygon_buffer;

using namespace gfx2d_detail;

namespace {

// Sprite slot that holds the screen area under an open off-screen target.
constexpr int32_t offscreen_scratch_sprite = 65503;
// Cull mode of the 2D view: triangles running clockwise on the screen go.
constexpr int32_t cull_front_faces = 1028;
// Off-screen textures stop doubling here, so a huge size cannot overflow
// the doubling or the int16 size fields.
constexpr int32_t max_offscreen_texture = 1 << 14;

bool valid_offscreen_slot(int32_t n)
{
    return n >= 0 && n < OpenGLHalcyon::offscreen_slot_count;
}

} // namespace

void OpenGLHalcyon::set_viewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    RenderTarget& target = gfx_render_target;
    if (width < 1 || height < 1) {
        width = target.width;
        height = target.height;
    }
    screen.viewport_x = x;
    screen.viewport_y = y;
    screen.viewport_width = width;
    screen.viewport_height = height;
    // A negative corner moves the origin to 0 and keeps the size: the
    // viewport is shifted, not cut.
    target.origin_x = std::max(x, 0);
    target.origin_y = std::max(y, 0);
    target.viewport_width = std::min(width, target.width - target.origin_x);
    target.viewport_height = std::min(height, target.height - target.origin_y);

    // The 2D view: x right and y down in pixels, no depth test; polygons
    // must run counter-clockwise on the screen to be seen.
    swr_set_cull_face(cull_front_faces);
    swr_load_identity();
    swr_set_depth_test(0);
    swr_set_viewport(x, y, width, height);
    swr_ortho(0, width, height, 0, -1.0f, 1.0f);
}

void OpenGLHalcyon::set_pixel(int32_t x, int32_t y, int32_t colour)
{
    RenderTarget& target = gfx_render_target;
    int64_t const column = static_cast<int64_t>(target.origin_x) + x;
    int64_t const row = static_cast<int64_t>(target.origin_y) + y;
    if (target.colour_buffer && column >= 0 && column < target.width && row >= 0 && row < target.height)
        target.pixel_operator(target.colour_buffer + row * target.width + column,
                              gfx_colour_to_rgb565(static_cast<uint32_t>(colour)));
}

void OpenGLHalcyon::draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour)
{
    gfx_render_target.draw_line(x1, y1, x2, y2, gfx_colour_to_rgb565(static_cast<uint32_t>(colour)));
}

void OpenGLHalcyon::fill_rect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t colour)
{
    // A negative size reaches left of (or above) x and includes column x.
    int64_t fx = x, fy = y, fw = width, fh = height;
    if (fw < 0) {
        fx += fw + 1;
        fw = -fw;
    }
    if (fh < 0) {
        fy += fh + 1;
        fh = -fh;
    }
    gfx_render_target.fill_rect(clamp32(fx), clamp32(fy), clamp32(fw), clamp32(fh),
                                gfx_colour_to_rgb565(static_cast<uint32_t>(colour)));
}

int32_t OpenGLHalcyon::read_pixel(int32_t x, int32_t y)
{
    return gfx_rgb565_to_colour(gfx_render_target.read_pixel(x, y));
}

void OpenGLHalcyon::set_transparent_colour(int32_t colour)
{
    screen.transparent_colour = colour;
    screen.font_transparent_colour = colour;
}

void OpenGLHalcyon::draw_extra_image(int32_t n)
{
    if (!valid_extra_image(n))
        return;
    Image const& image = extra_images[n];
    image.blit(0, 0, 0, 0, image.width, image.height);
}

void OpenGLHalcyon::free_extra_image(int32_t n)
{
    if (valid_extra_image(n))
        extra_images[n].clear();
}

void OpenGLHalcyon::bind_sprite_texture(int32_t sprite)
{
    if (sprite >= sprite_count)
        return;
    gfx_polygon_buffer.texture_sprite = sprite;
    if (sprite < 0) {
        swr_bind_texture(nullptr, 0, 0);
        return;
    }
    Image const& image = sprites[sprite];
    swr_bind_texture(image.pixels, image.width, image.height);
    swr_set_texture_key(image.key_colour, image.has_key);
}

void OpenGLHalcyon::begin_textured_polygon(int32_t sprite)
{
    bind_sprite_texture(sprite);
    DynArray<PolygonVertex>& vertices = gfx_polygon_buffer.vertices;
    if (vertices.capacity <= 8)
        vertices.resize(vertices.first_capacity);
    vertices.count = 0;
}

void OpenGLHalcyon::add_polygon_vertex(int32_t x, int32_t y, float texture_x, float texture_y, int32_t colour)
{
    PolygonVertex vertex {};
    vertex.x = static_cast<float>(x);
    vertex.y = static_cast<float>(y);
    int32_t const t = gfx_polygon_buffer.texture_sprite;
    if (valid_sprite(t)) {
        // Texture y runs down from the sprite's top while v runs up; a sprite
        // smaller than its power-of-two texture is addressed in its own pixels.
        SpriteInfo const& info = sprite_info[t];
        vertex.u = texture_x / static_cast<float>(info.stored_width);
        vertex.v = (static_cast<float>(info.logical_height) - texture_y) / static_cast<float>(info.stored_height);
    }
    vertex.r = static_cast<float>((colour & 0xFF) / 255.0);
    vertex.g = static_cast<float>(((colour >> 8) & 0xFF) / 255.0);
    vertex.b = static_cast<float>(((colour >> 16) & 0xFF) / 255.0);
    vertex.a = colour == screen.transparent_colour ? 0.0f : alpha_factor;
    gfx_polygon_buffer.vertices.append(vertex);
}

void OpenGLHalcyon::draw_polygon()
{
    DynArray<PolygonVertex> const& vertices = gfx_polygon_buffer.vertices;
    int32_t const textured = gfx_polygon_buffer.texture_sprite >= 0 ? 1 : 0;
    swr_draw_vertex_array(6, vertices.count, reinterpret_cast<float const*>(vertices.data), 0, 0, textured, 1, 1);
}

void OpenGLHalcyon::create_offscreen(int32_t slot, int32_t sprite, int32_t width, int32_t height)
{
    if (!valid_offscreen_slot(slot) || !valid_sprite(sprite))
        return;
    int32_t texture_width = 2;
    while (texture_width < width && texture_width < max_offscreen_texture)
        texture_width *= 2;
    int32_t texture_height = 2;
    while (texture_height < height && texture_height < max_offscreen_texture)
        texture_height *= 2;
    empty_sprite_slot(sprite);
    // All-zero RGBA: every pixel has alpha 0 and so becomes the key colour.
    RgbaImage blank;
    if (blank.resize(texture_width, texture_height))
        sprites[sprite].from_rgba(blank, static_cast<uint32_t>(screen.transparent_colour));
    offscreen_slots[slot].sprite_slot = sprite;
    SpriteInfo& info = sprite_info[sprite];
    info.stored_width = static_cast<int16_t>(texture_width);
    info.stored_height = static_cast<int16_t>(texture_height);
    info.logical_width = static_cast<int16_t>(width);
    info.logical_height = static_cast<int16_t>(height);
}

void OpenGLHalcyon::begin_offscreen(int32_t slot)
{
    if (!valid_offscreen_slot(slot))
        return;
    if (current_offscreen_slot >= 0)
        end_offscreen();
    current_offscreen_slot = slot;
    int32_t const sprite = offscreen_slots[slot].sprite_slot;
    int32_t const width = valid_sprite(sprite) ? sprite_info[sprite].logical_width : 0;
    int32_t const height = valid_sprite(sprite) ? sprite_info[sprite].logical_height : 0;
    // Drawing goes to the top-left of the screen: save what is there, start
    // from the transparent colour and the target's earlier content.
    set_viewport(0, 0, width, height);
    grab_sprite(offscreen_scratch_sprite, 0, 0, width, height);
    fill_rect(0, 0, width, height, screen.transparent_colour);
    draw_sprite(sprite, 0, 0);
}

void OpenGLHalcyon::end_offscreen()
{
    if (valid_offscreen_slot(current_offscreen_slot)) {
        int32_t const sprite = offscreen_slots[current_offscreen_slot].sprite_slot;
        if (valid_sprite(sprite)) {
            SpriteInfo const& info = sprite_info[sprite];
            grab_sprite(sprite, 0, 0, info.logical_width, info.logical_height);
            fill_rect(0, 0, info.stored_width, info.stored_height, 0);
        }
        draw_sprite(offscreen_scratch_sprite, 0, 0);
    }
    set_viewport(0, 0, 0, 0);
    current_offscreen_slot = -1;
}

int32_t OpenGLHalcyon::ignored_switch(int32_t flag)
{
    return flag;
}

int32_t OpenGLHalcyon::grab_sprite(int32_t n, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!valid_sprite(n))
        return 0;
    int64_t const x1 = static_cast<int64_t>(x) + width;
    int64_t const y1 = static_cast<int64_t>(y) + height;
    sprites[n].grab_from_target(x, y, static_cast<int32_t>(std::clamp<int64_t>(x1, INT32_MIN, INT32_MAX)),
                                static_cast<int32_t>(std::clamp<int64_t>(y1, INT32_MIN, INT32_MAX)),
                                screen.transparent_colour);
    SpriteInfo& info = sprite_info[n];
    info.stored_width = info.logical_width = static_cast<int16_t>(width);
    info.stored_height = info.logical_height = static_cast<int16_t>(height);
    return 1;
}

void OpenGLHalcyon::draw_sprite(int32_t n, int32_t x, int32_t y)
{
    if (!valid_sprite(n))
        return;
    Image const& image = sprites[n];
    image.blit(x, y, 0, 0, image.width, image.height);
}

void OpenGLHalcyon::grab_screen(int32_t n)
{
    if (valid_extra_image(n))
        extra_images[n].grab_from_target(0, 0, gfx_render_target.width, gfx_render_target.height,
                                         screen.transparent_colour);
}

uint32_t OpenGLHalcyon::quantised_transparent_colour() const
{
    uint32_t const t = static_cast<uint32_t>(screen.transparent_colour);
    uint32_t const r = (t & 0xFF) & 0xF8;
    uint32_t const g = ((t >> 8) & 0xFF) & 0xFC;
    uint32_t const b = ((t >> 16) & 0xFF) & 0xF8;
    return (r << 24) | (g << 16) | (b << 8);
}

int32_t OpenGLHalcyon::write_image_file(char const* path, uint8_t const* pixels, int32_t width, int32_t height,
                                        int32_t row_length, int32_t rows, uint8_t top_down)
{
    return gfx_write_image_file(path, pixels, width, height, row_length, rows, top_down,
                                quantised_transparent_colour());
}
