// Sprite slots: loading, freeing, plain/stretched/zoomed/rotated drawing,
// collisions, grabbing, saving and size queries. Every slot is an Image plus
// its SpriteInfo inside the graphics context.
#include "gfx2d/context/sprite.h"

#include "core/num_text.h"
#include "core/rt_string.h"
#include "files/file_pack.h"
#include "gfx2d/context/context_internal.h"
#include "gfx2d/context/graphics_context.h"
#include "gfx2d/render_target.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

using namespace gfx2d_detail;

namespace {

// Created on first use, freed by its exit handler.
Image* rotation_target = nullptr;

// The pixels as 3 bytes B, G, R each, top row first, for the image writer.
std::unique_ptr<uint8_t[]> to_bgr(Image const& image)
{
    // The pixel count is computed in size_t, so the product cannot wrap at the int32 range.
    size_t const count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    // Allocating with nothrow turns a failed allocation into a null result, which both savers
    // treat as failure and return 0.
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[count * 3]);
    if (!out)
        return out;
    for (size_t i = 0; i < count; ++i) {
        // Each RGB565 pixel is widened to 8 bits per channel and stored in the B, G, R order the
        // writer reads.
        Rgb8 const c = gfx_rgb565_to_rgb8(image.pixels[i]);
        out[3 * i] = c.b;
        out[3 * i + 1] = c.g;
        out[3 * i + 2] = c.r;
    }
    return out;
}

void load_with_key(RtString const& name, int32_t n, int32_t key)
{
    if (!gfx_context || !valid_sprite(n))
        return;
    // The slot is emptied before the name is resolved, so a name that does not resolve leaves the
    // slot empty rather than holding its old picture.
    gfx_context->free_sprite(n);
    char resolved[file_path_room];
    if (gfx_resolve_resource(name.data, resolved))
        gfx_context->load_sprite(n, resolved, key);
}

} // namespace

void gfx_free_rotation_scratch()
{
    // This runs through atexit, registered on the first rotated draw.
    delete rotation_target;
    rotation_target = nullptr;
}

int32_t gfx_resolve_resource(char const* name, char* out)
{
    // The output is emptied first, so every failure returns 0 with an empty string.
    out[0] = '\0';
    if (!name || !*name)
        return 0;
    // Copied first into a buffer of its own: a name too long for it would be
    // cut into the name of another file, so it resolves to nothing instead.
    char copy[file_path_room];
    size_t const length = std::strlen(name);
    // The terminator needs room too: a name one byte shorter than the buffer is the longest
    // accepted.
    if (length >= sizeof copy)
        return 0;
    std::memcpy(copy, name, length + 1);
    // Without a general pack, the name resolves to itself.
    if (!file_general_pack) {
        std::memcpy(out, copy, length + 1);
        return 1;
    }
    return file_general_pack->resolve(copy, out, true);
}

int32_t OpenGLHalcyon::load_sprite(int32_t n, char const* name, int32_t key)
{
    if (!valid_sprite(n))
        return 0;
    // The slot is emptied before reading, so a failed or empty read leaves it empty.
    empty_sprite_slot(n);
    RgbaImage picture;
    if (!picture.read_bmp(name, key) && !picture.read_png(name, key))
        return 0;
    if (picture.width == 0 || picture.height == 0)
        return 0;
    sprites[n].from_rgba(picture, static_cast<uint32_t>(key));
    SpriteInfo& info = sprite_info[n];
    // Both sizes are taken from the picture and narrowed to int16.
    info.stored_width = info.logical_width = static_cast<int16_t>(picture.width);
    info.stored_height = info.logical_height = static_cast<int16_t>(picture.height);
    return 1;
}

int32_t OpenGLHalcyon::load_extra_image(int32_t n, char const* name)
{
    if (!valid_extra_image(n))
        return 0;
    RgbaImage picture;
    // Extra images are read with key -1, which is passed on as all bits set.
    if (!picture.read_bmp(name, -1) && !picture.read_png(name, -1))
        return 0;
    if (picture.width == 0 || picture.height == 0)
        return 0;
    extra_images[n].from_rgba(picture, static_cast<uint32_t>(-1));
    return 1;
}

void OpenGLHalcyon::free_sprite(int32_t n)
{
    if (valid_sprite(n))
        empty_sprite_slot(n);
}

void OpenGLHalcyon::sprite_size(int32_t n, int32_t& width, int32_t& height) const
{
    // The size comes from the Image itself, not from the stored or logical sizes in SpriteInfo.
    width = valid_sprite(n) ? sprites[n].width : 0;
    height = valid_sprite(n) ? sprites[n].height : 0;
}

void OpenGLHalcyon::set_anim_frame_size(int32_t n, int32_t frame_width, int32_t frame_height)
{
    if (!valid_sprite(n))
        return;
    sprite_info[n].frame_width = static_cast<int16_t>(frame_width);
    sprite_info[n].frame_height = static_cast<int16_t>(frame_height);
}

void OpenGLHalcyon::draw_sprite_stretched(int32_t n, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The right and bottom edges are summed in 64 bits and clamped: x = 2000000000 with width
    // 500000000 gives an edge of INT32_MAX instead of wrapping negative.
    if (valid_sprite(n))
        sprites[n].blit_stretched(x, y, clamp32(int64_t { x } + width), clamp32(int64_t { y } + height));
}

void OpenGLHalcyon::draw_sprite_rotozoom(int32_t n, int32_t x, int32_t y, float angle, float zoom)
{
    if (!valid_sprite(n))
        return;
    // One scratch image is created on first use and reused by every later rotated draw.
    if (!rotation_target) {
        rotation_target = new Image;
        std::atexit(gfx_free_rotation_scratch);
    }
    Image const& source = sprites[n];
    Image& turned = *rotation_target;
    source.rotate_into(angle, turned);
    // The turned image is centred on the sprite using its width for both axes: with side 40 and a
    // 32 x 16 sprite, it is drawn at (x - 4, y - 12).
    int64_t const side = turned.width;
    if (zoom == 1.0f) {
        turned.blit(clamp32(x - (side - source.width) / 2), clamp32(y - (side - source.height) / 2), 0, 0, turned.width,
                    turned.height);
        return;
    }
    // The sign of the zoom is dropped: a negative zoom does not mirror.
    int64_t const w = num_float_to_int(std::fabs(zoom * static_cast<float>(side)));
    int64_t const h = w;
    int64_t const x0 = x - (w - source.width) / 2;
    int64_t const y0 = y - (h - source.height) / 2;
    turned.blit_stretched(clamp32(x0), clamp32(y0), clamp32(x0 + w), clamp32(y0 + h));
}

int32_t OpenGLHalcyon::sprites_collide(int32_t a, int32_t b, int32_t ax, int32_t ay, int32_t bx, int32_t by) const
{
    if (!valid_sprite(a) || !valid_sprite(b))
        return 0;
    // Positions are passed to collides_at with each sprite's own offset.
    return sprites[a].collides_at(ax, ay, sprites[b], bx, by);
}

int32_t OpenGLHalcyon::save_sprite(int32_t n, char const* path)
{
    if (!valid_sprite(n))
        return 0;
    Image const& image = sprites[n];
    SpriteInfo const& info = sprite_info[n];
    // The writer reads logical-size rows out of a buffer of the stored size;
    // the two must describe the pixels there are (a grab with a negative size
    // stores sizes the Image does not have).
    if (!image.pixels || info.stored_width != image.width || info.stored_height != image.height)
        return 0;
    std::unique_ptr<uint8_t[]> bgr = to_bgr(image);
    if (!bgr)
        return 0;
    // The writer gets the logical size as the picture size and the stored width as the row length.
    return write_image_file(path, bgr.get(), info.logical_width, info.logical_height, info.stored_width,
                            info.stored_height, 1);
}

int32_t OpenGLHalcyon::save_screen(char const* path)
{
    RenderTarget const& target = gfx_render_target;
    Image grab;
    // The whole render target is grabbed, using the current transparent colour.
    grab.grab_from_target(0, 0, target.width, target.height, screen.transparent_colour);
    // The writer reads the screen-settings size out of the grab.
    if (!grab.pixels || screen.width > grab.width || screen.height > grab.height)
        return 0;
    std::unique_ptr<uint8_t[]> bgr = to_bgr(grab);
    if (!bgr)
        return 0;
    // The screen settings' width and height are written, with the grab's width as the row length.
    return write_image_file(path, bgr.get(), screen.width, screen.height, grab.width, screen.height, 1);
}

// ---- Commands ----------------------------------------------------------------

void spr_load_file(RtString const& name, int32_t n)
{
    // This uses the transparent colour in force at the time of loading.
    if (gfx_context)
        load_with_key(name, n, gfx_context->screen.transparent_colour);
}

void spr_load_file_keyed(RtString const& name, int32_t n)
{
    // The default key, whatever the transparent colour is.
    load_with_key(name, n, gfx_default_transparent_colour);
}

void spr_load_anim_file(RtString const& name, int32_t n, int32_t frame_width, int32_t frame_height)
{
    spr_load_file(name, n);
    // The frame size is set only when the load produced a picture; a failed load leaves the
    // emptied slot as it is.
    if (gfx_context && valid_sprite(n) && gfx_context->sprites[n].width > 0)
        gfx_context->set_anim_frame_size(n, frame_width, frame_height);
}

void spr_draw(int32_t n, int32_t x, int32_t y)
{
    if (gfx_context)
        gfx_context->draw_sprite(n, x, y);
}

void spr_draw_stretched(int32_t n, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (gfx_context)
        gfx_context->draw_sprite_stretched(n, x, y, width, height);
}

void spr_draw_zoomed(int32_t n, int32_t x, int32_t y, float sx, float sy)
{
    if (!gfx_context || !valid_sprite(n))
        return;
    SpriteInfo const& info = gfx_context->sprite_info[n];
    float const lw = info.logical_width;
    float const lh = info.logical_height;
    float const w = lw * sx;
    float const h = lh * sy;
    // The stretch is centred on the logical size: for a width of 32 and sx = 2, w = 64 and x0 = x
    // - 16.
    int32_t const x0 = num_float_to_int(static_cast<float>(x) + (w - lw) * -0.5f);
    int32_t const y0 = num_float_to_int(static_cast<float>(y) + (h - lh) * -0.5f);
    gfx_context->draw_sprite_stretched(n, x0, y0, num_float_to_int(w), num_float_to_int(h));
}

void spr_draw_rotated(int32_t n, int32_t x, int32_t y, float angle)
{
    if (gfx_context)
        gfx_context->draw_sprite_rotozoom(n, x, y, angle, 1.0f);
}

void spr_draw_rotozoom(int32_t n, int32_t x, int32_t y, float angle, float zoom)
{
    if (gfx_context)
        gfx_context->draw_sprite_rotozoom(n, x, y, angle, zoom);
}

int32_t spr_collide(int32_t a, int32_t ax, int32_t ay, int32_t b, int32_t bx, int32_t by)
{
    // The command's order (a, ax, ay, b, bx, by) is rearranged into the order sprites_collide
    // takes.
    return gfx_context ? gfx_context->sprites_collide(a, b, ax, ay, bx, by) : 0;
}

int32_t spr_grab(int32_t n, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (gfx_context)
        gfx_context->grab_sprite(n, x, y, width, height);
    // The result is 1 whatever the grab did, and also without a context.
    return 1;
}

int32_t spr_save(RtString const& path, int32_t n)
{
    return gfx_context ? gfx_context->save_sprite(n, path.data) : 0;
}

int32_t gfx_save_screen(RtString const& path)
{
    return gfx_context ? gfx_context->save_screen(path.data) : 0;
}

void spr_get_size_int(int32_t n, int32_t& width, int32_t& height)
{
    width = height = 0;
    if (gfx_context)
        gfx_context->sprite_size(n, width, height);
}

void spr_get_size(float n, float& width, float& height)
{
    int32_t w, h;
    // The slot number arrives as a float and is converted before lookup.
    spr_get_size_int(num_float_to_int(n), w, h);
    width = static_cast<float>(w);
    height = static_cast<float>(h);
}

int32_t spr_get_info_word(int32_t n)
{
    // The result is 0 without a context or for a slot outside the table.
    if (!gfx_context || !valid_sprite(n))
        return 0;
    return gfx_context->sprite_info[n].info_word_a;
}
