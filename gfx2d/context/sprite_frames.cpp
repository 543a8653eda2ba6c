// Animation frames: cells of a grid over a sprite's picture, drawn by
// blitting or as one textured quad (rotated and zoomed, or stretched)
// through the rendering layer, and collisions of two frames.
#include "gfx2d/context/sprite.h"

#include "core/num_math.h"
#include "gfx2d/context/context_internal.h"
#include "gfx2d/context/graphics_context.h"
#include "render/swr.h"

#include <algorithm>
#include <climits>
#include <cmath>

using namespace gfx2d_detail;

namespace {

// Triangle fan of four vertices, each x, y, u, v.
constexpr int32_t triangle_fan = 6;
constexpr int32_t quad_vertex_count = 4;

bool all_finite(QuadVertices const& q)
{
    for (float f : q.v)
        if (!std::isfinite(f))
            return false;
    return true;
}

void set_vertex(QuadVertices& q, int i, float x, float y, float u, float v)
{
    q.v[4 * i] = x;
    q.v[4 * i + 1] = y;
    q.v[4 * i + 2] = u;
    q.v[4 * i + 3] = v;
}

// The frame row counted from the top plus one: the texture's v runs up from
// its bottom row, so the frame's bottom edge lies at lh - r1 * fh.
int64_t rows_to_bottom(FrameCell const& cell)
{
    return cell.per_row != 0 ? cell.row + 1 : 1;
}

// Draws the quad with slot n as the texture; slot n stays bound.
void draw_quad(OpenGLHalcyon& context, int32_t n, QuadVertices const& quad)
{
    context.bind_sprite_texture(n);
    swr_draw_vertex_array(triangle_fan, quad_vertex_count, quad.v, 0, 0, 1, 0, 0);
}

// The rectangle a frame collision tests: the whole logical picture without a
// frame size; else frame k's cell, a picture narrower than one frame giving
// row k of column 0.
void collision_rect(SpriteInfo const& info, int32_t frame, int32_t& left, int32_t& top, int32_t& width, int32_t& height)
{
    if (info.frame_width == 0) {
        left = top = 0;
        width = info.logical_width;
        height = info.logical_height;
        return;
    }
    FrameCell const cell = gfx_frame_cell(info.logical_width, info.frame_width, info.frame_height, frame);
    if (cell.per_row == 0) {
        left = 0;
        top = clamp32(int64_t { frame } * info.frame_height);
    } else {
        left = clamp32(cell.x);
        top = clamp32(cell.y);
    }
    width = info.frame_width;
    height = info.frame_height;
}

} // namespace

FrameCell gfx_frame_cell(int32_t logical_width, int32_t frame_width, int32_t frame_height, int32_t frame)
{
    FrameCell cell {};
    // Sizes are int16 fields, so the quotient cannot overflow; a frame width
    // of 0 has no grid at all.
    cell.per_row = frame_width != 0 ? logical_width / frame_width : 0;
    if (cell.per_row != 0) {
        cell.column = frame % cell.per_row;
        cell.row = frame / cell.per_row;
    } else {
        cell.column = frame;
        cell.row = 0;
    }
    cell.x = cell.column * frame_width;
    cell.y = cell.row * frame_height;
    return cell;
}

bool gfx_anim_rotozoom_quad(int32_t stored_width, int32_t stored_height, int32_t logical_width, int32_t logical_height,
                            int32_t frame_width, int32_t frame_height, int32_t frame, int32_t x, int32_t y, float angle,
                            float zoom, QuadVertices& out)
{
    if (frame_width == 0 || frame_height == 0 || stored_width <= 0 || stored_height <= 0)
        return false;
    FrameCell const cell = gfx_frame_cell(logical_width, frame_width, frame_height, frame);
    float const w = static_cast<float>(stored_width);
    float const h = static_cast<float>(stored_height);
    float const fw = static_cast<float>(frame_width);
    float const fh = static_cast<float>(frame_height);
    // Half-texel insets keep the samples inside the frame's own texels.
    float const ul = 0.5f / w + static_cast<float>(cell.column) * (fw / w);
    float const ur = ul + fw / w - 1.0f / w;
    float const vb = 0.5f / h + static_cast<float>(logical_height - rows_to_bottom(cell) * frame_height) / h;
    float const vt = vb + fh / h - 1.0f / h;

    float const hw = fw * (zoom * 0.5f);
    float const hh = fh * (zoom * 0.5f);
    float const t = angle * num_radians_per_degree;
    float const s = std::sin(t);
    float const c = std::cos(t);
    float const cx = static_cast<float>(int64_t { x } + frame_width / 2);
    float const cy = static_cast<float>(int64_t { y } + frame_height / 2);
    set_vertex(out, 0, cx - hw * c - hh * s, cy - hh * c + hw * s, ul, vt);
    set_vertex(out, 1, cx - hw * c + hh * s, cy + hh * c + hw * s, ul, vb);
    set_vertex(out, 2, cx + hw * c + hh * s, cy + hh * c - hw * s, ur, vb);
    set_vertex(out, 3, cx + hw * c - hh * s, cy - hh * c - hw * s, ur, vt);
    return all_finite(out);
}

bool gfx_anim_stretched_quad(int32_t stored_width, int32_t stored_height, int32_t logical_width, int32_t logical_height,
                             int32_t frame_width, int32_t frame_height, int32_t frame, int32_t x, int32_t y,
                             int32_t width, int32_t height, QuadVertices& out)
{
    if (frame_width == 0 || frame_height == 0 || stored_width <= 0 || stored_height <= 0)
        return false;
    FrameCell const cell = gfx_frame_cell(logical_width, frame_width, frame_height, frame);
    float const w = static_cast<float>(stored_width);
    float const h = static_cast<float>(stored_height);
    float const fw = static_cast<float>(frame_width);
    float const fh = static_cast<float>(frame_height);
    float const ul = (fw / w) * static_cast<float>(cell.column);
    float const ur = ul + fw / w;
    float const vb = static_cast<float>(logical_height - rows_to_bottom(cell) * frame_height) / h;
    float const vt = vb + fh / h;
    // The far edges reach a tenth of a pixel further, so the rasteriser's
    // pixel-centre rule still covers the last column and row.
    float const left = static_cast<float>(x);
    float const top = static_cast<float>(y);
    float const right = static_cast<float>(int64_t { x } + width) + 0.1f;
    float const bottom = static_cast<float>(int64_t { y } + height) + 0.1f;
    set_vertex(out, 0, left, top, ul, vt);
    set_vertex(out, 1, left, bottom, ul, vb);
    set_vertex(out, 2, right, bottom, ur, vb);
    set_vertex(out, 3, right, top, ur, vt);
    return all_finite(out);
}

void OpenGLHalcyon::draw_anim_frame(int32_t n, int32_t frame, int32_t x, int32_t y)
{
    if (!valid_sprite(n))
        return;
    SpriteInfo const& info = sprite_info[n];
    if (info.frame_width == 0 || info.frame_height == 0)
        return;
    FrameCell const cell = gfx_frame_cell(info.logical_width, info.frame_width, info.frame_height, frame);
    // Clamped cells of far-off frames lie wholly outside the picture, so
    // the blit draws nothing for them.
    sprites[n].blit(x, y, clamp32(cell.x), clamp32(cell.y), clamp32(cell.x + info.frame_width),
                    clamp32(cell.y + info.frame_height));
}

void OpenGLHalcyon::draw_anim_rotozoom(int32_t n, int32_t frame, int32_t x, int32_t y, float angle, float zoom)
{
    if (!valid_sprite(n) || !sprites[n].pixels)
        return;
    SpriteInfo const& info = sprite_info[n];
    QuadVertices quad;
    if (gfx_anim_rotozoom_quad(info.stored_width, info.stored_height, info.logical_width, info.logical_height,
                               info.frame_width, info.frame_height, frame, x, y, angle, zoom, quad))
        draw_quad(*this, n, quad);
}

void OpenGLHalcyon::draw_anim_stretched(int32_t n, int32_t frame, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!valid_sprite(n) || !sprites[n].pixels)
        return;
    SpriteInfo const& info = sprite_info[n];
    QuadVertices quad;
    if (gfx_anim_stretched_quad(info.stored_width, info.stored_height, info.logical_width, info.logical_height,
                                info.frame_width, info.frame_height, frame, x, y, width, height, quad))
        draw_quad(*this, n, quad);
}

int32_t OpenGLHalcyon::anim_frames_collide(int32_t a, int32_t frame_a, int32_t ax, int32_t ay, int32_t b,
                                           int32_t frame_b, int32_t bx, int32_t by) const
{
    if (!valid_sprite(a) || !valid_sprite(b))
        return 0;
    int32_t al, at, aw, ah, bl, bt, bw, bh;
    collision_rect(sprite_info[a], frame_a, al, at, aw, ah);
    collision_rect(sprite_info[b], frame_b, bl, bt, bw, bh);
    return sprites[a].collides_rect(ax, ay, al, at, aw, ah, sprites[b], bx, by, bl, bt, bw, bh);
}

void spr_draw_anim(int32_t n, int32_t frame, int32_t x, int32_t y)
{
    if (gfx_context)
        gfx_context->draw_anim_frame(n, frame, x, y);
}

void spr_draw_anim_rotozoom(int32_t n, int32_t frame, int32_t x, int32_t y, float angle, float zoom)
{
    if (gfx_context)
        gfx_context->draw_anim_rotozoom(n, frame, x, y, angle, zoom);
}

void spr_draw_anim_stretched(int32_t n, int32_t frame, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (gfx_context)
        gfx_context->draw_anim_stretched(n, frame, x, y, width, height);
}

int32_t spr_collide_anim(int32_t a, int32_t frame_a, int32_t ax, int32_t ay, int32_t b, int32_t frame_b, int32_t bx,
                         int32_t by)
{
    return gfx_context ? gfx_context->anim_frames_collide(a, frame_a, ax, ay, b, frame_b, bx, by) : 0;
}
