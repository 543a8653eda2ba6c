// Drawing an Image into the back buffer by the processor: the clipped sprite
// blit, the stretched blit and the whole-screen background copy.
#include "gfx2d/image.h"

#include "gfx2d/pixel_ops_internal.h"
#include "gfx2d/render_target.h"

#include <algorithm>
#include <cstring>

using namespace gfx2d_detail;

void Image::blit_software(int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t ex, int32_t ey) const
{
    if (!pixels)
        return;
    RenderTarget& target = gfx_render_target;
    if (!target.colour_buffer)
        return;
    // 64-bit: a source edge or destination near the int32 range must clip,
    // not wrap into the buffer.
    int64_t row_end = std::min<int64_t>(height, ey);
    int64_t column_end = std::min<int64_t>(ex, width);
    int64_t const ox = static_cast<int64_t>(dx) - sx;
    int64_t const oy = static_cast<int64_t>(dy) - sy;
    if (column_end + ox > target.viewport_width)
        column_end = target.viewport_width - ox;
    if (row_end + oy > target.viewport_height)
        row_end = target.viewport_height - oy;
    int64_t first_column = dx < 0 ? static_cast<int64_t>(sx) - dx : sx;
    int64_t first_row = dy < 0 ? static_cast<int64_t>(sy) - dy : sy;
    // A source rectangle starting left of or above the picture (a negative
    // animation frame) has nothing there: those pixels count as transparent.
    first_column = std::max<int64_t>(first_column, 0);
    first_row = std::max<int64_t>(first_row, 0);
    if (column_end - first_column <= 0 || row_end - first_row <= 0)
        return;

    int32_t const n = static_cast<int32_t>(column_end - first_column);
    uint16_t const* src = pixels + first_row * width + first_column;
    uint16_t* dst = target.colour_buffer + (target.origin_y + first_row + oy) * target.width + target.origin_x
        + first_column + ox;
    bool const store = target.alpha == 0;
    for (int64_t r = first_row; r < row_end; ++r, src += width, dst += target.width) {
        bool const keyed_row = has_key && row_key_flags[r];
        if (store && !keyed_row) {
            std::memcpy(dst, src, static_cast<size_t>(n) * 2);
        } else if (store) {
            for (int32_t i = 0; i < n; ++i)
                if (src[i] != key_colour)
                    dst[i] = src[i];
        } else {
            operate_row(target, dst, src, n, keyed_row, key_colour);
        }
    }
}

void Image::blit_stretched(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const
{
    if (!pixels)
        return;
    RenderTarget& target = gfx_render_target;
    if (!target.colour_buffer)
        return;
    int64_t const x_min = std::min(x0, x1), x_max = std::max(x0, x1);
    int64_t const y_min = std::min(y0, y1), y_max = std::max(y0, y1);
    int64_t const w = x_max - x_min;
    int64_t const h = y_max - y_min;
    if (h == 0)
        return;
    int64_t const skipped_columns = x_min < 0 ? -x_min : 0;
    int64_t const visible_columns = (x_max > target.viewport_width ? target.viewport_width - x_min : w) - skipped_columns;
    int64_t const skipped_rows = y_min < 0 ? -y_min : 0;
    int64_t const visible_rows = (y_max > target.viewport_height ? target.viewport_height - y_min : h) - skipped_rows;
    if (visible_columns <= 0 || visible_rows <= 0)
        return;

    // Nearest neighbour in 16.16: column j of the rectangle samples
    // (j * width * (65536 / W)) >> 16. The products are kept in 64 bits, so a
    // large picture or rectangle cannot wrap into a wrong (or outside) column;
    // the truncated step keeps every sample below the picture's size.
    int64_t const step_x = 65536 / w;
    int64_t const step_y = 65536 / h;
    int64_t const column_advance = step_x * width;
    int64_t const row_advance = step_y * height;
    bool const store = target.alpha == 0;
    bool const skip_key = store ? has_key != 0 : true;
    uint16_t const key = key_colour;
    PixelOperator const op = target.pixel_operator;
    OperatorKind const kind = operator_kind(target);
    int32_t const alpha = target.alpha;

    int64_t row_position = skipped_rows * row_advance;
    uint16_t* dst_row = target.colour_buffer + (target.origin_y + y_min + skipped_rows) * target.width + target.origin_x
        + x_min + skipped_columns;
    for (int64_t i = 0; i < visible_rows; ++i, row_position += row_advance, dst_row += target.width) {
        uint16_t const* src = pixels + (row_position >> 16) * width;
        int64_t column_position = skipped_columns * column_advance;
        for (int64_t j = 0; j < visible_columns; ++j, column_position += column_advance) {
            uint16_t const p = src[column_position >> 16];
            if (skip_key && p == key)
                continue;
            uint16_t* d = dst_row + j;
            if (store || kind == OperatorKind::store)
                *d = p;
            else if (kind == OperatorKind::translucent)
                *d = blend_translucent(*d, p, alpha);
            else if (kind == OperatorKind::additive)
                *d = blend_additive(*d, p, alpha);
            else
                op(d, p);
        }
    }
}

void Image::blit_full_software() const
{
    if (!pixels)
        return;
    RenderTarget& target = gfx_render_target;
    if (width == target.width && height == target.height) {
        if (target.colour_buffer)
            std::memcpy(target.colour_buffer, pixels, static_cast<size_t>(width) * height * 2);
        return;
    }
    blit(0, 0, 0, 0, width, height);
}
