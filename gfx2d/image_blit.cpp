// Drawing an Image into the back buffer by the processor: the clipped sprite
// blit, the stretched blit and the whole-screen background copy.
#include "gfx2d/image.h"

#include "gfx2d/pixel_ops_internal.h"
#include "gfx2d/render_target.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

using namespace gfx2d_detail;

namespace {

// The opaque runs of a keyed picture, row by row, so that a blit copies runs
// instead of testing every pixel against the key. Built at a picture's first
// keyed blit and kept until its buffers go (Image::clear) or the key, the
// size or the buffers it was built from change.
struct KeyedRuns {
    uint16_t const* pixels;
    uint8_t const* row_key_flags;
    int32_t width;
    int32_t height;
    uint16_t key_colour;
    std::vector<uint32_t> row_start; // first run of row r; height + 1 entries
    std::vector<uint16_t> runs;      // per run: first column, length

    bool built_from(Image const& image) const
    {
        return pixels == image.pixels && row_key_flags == image.row_key_flags && width == image.width
            && height == image.height && key_colour == image.key_colour;
    }
};

std::unordered_map<Image const*, KeyedRuns>& keyed_runs_cache()
{
    static std::unordered_map<Image const*, KeyedRuns> cache;
    return cache;
}

KeyedRuns const& keyed_runs_of(Image const& image)
{
    KeyedRuns& r = keyed_runs_cache()[&image];
    if (r.built_from(image) && !r.row_start.empty())
        return r;
    r.pixels = image.pixels;
    r.row_key_flags = image.row_key_flags;
    r.width = image.width;
    r.height = image.height;
    r.key_colour = image.key_colour;
    r.row_start.assign(static_cast<size_t>(image.height) + 1, 0);
    r.runs.clear();
    for (int32_t y = 0; y < image.height; ++y) {
        r.row_start[y] = static_cast<uint32_t>(r.runs.size() / 2);
        uint16_t const* row = image.pixels + static_cast<size_t>(y) * image.width;
        int32_t x = 0;
        while (x < image.width) {
            while (x < image.width && row[x] == image.key_colour)
                ++x;
            int32_t const first = x;
            while (x < image.width && row[x] != image.key_colour)
                ++x;
            // Runs no longer than a uint16_t holds, one after the other.
            for (int32_t at = first; at < x; at += 0xFFFF) {
                r.runs.push_back(static_cast<uint16_t>(at));
                r.runs.push_back(static_cast<uint16_t>(std::min(x - at, 0xFFFF)));
            }
        }
    }
    r.row_start[image.height] = static_cast<uint32_t>(r.runs.size() / 2);
    // Pictures wider than 65535 pixels have no runs to speak of: none of
    // their columns fits a uint16_t.
    if (image.width > 0xFFFF)
        r.row_start.clear();
    return r;
}

// Alpha mode -128, half of each: the translucent operator's per-channel
// products by 128 shifted by 8 are halves, red and green of the sum of the
// two fields, blue of each field on its own. Two pixels a word: the shifted
// fields keep a bit of room between them.
inline uint32_t half_and_half(uint32_t d, uint32_t s)
{
    uint32_t const red_blue = (((s >> 1) & 0x7C0F7C0Fu) + ((d >> 1) & 0x7C0F7C0Fu)) & 0xF81FF81Fu;
    uint32_t const green = (((s >> 1) & 0x03F003F0u) + ((d >> 1) & 0x03F003F0u)) & 0x07E007E0u;
    return red_blue | green;
}

// n source pixels half over the destination, two at a time once dst is
// word-aligned.
inline void blend_half_row(uint16_t* dst, uint16_t const* src, int32_t n)
{
    if (n > 0 && (reinterpret_cast<uintptr_t>(dst) & 2) != 0) {
        *dst = static_cast<uint16_t>(half_and_half(*dst, *src));
        ++dst, ++src, --n;
    }
    auto* words = reinterpret_cast<PixelPair*>(dst);
    for (int32_t i = 0; i < n / 2; ++i) {
        uint32_t const s = src[2 * i] | static_cast<uint32_t>(src[2 * i + 1]) << 16;
        words[i] = half_and_half(words[i], s);
    }
    if (n & 1)
        dst[n - 1] = static_cast<uint16_t>(half_and_half(dst[n - 1], src[n - 1]));
}

// One row of a keyed picture, columns [first, end) of it: copy(at, count)
// for each opaque run, at counted from `first`.
template<typename Copy>
[[gnu::always_inline]] inline void for_runs(KeyedRuns const& r, int64_t row, int32_t first, int32_t end,
                                            Copy const& copy)
{
    uint16_t const* run = r.runs.data() + 2 * size_t(r.row_start[row]);
    uint16_t const* const last = r.runs.data() + 2 * size_t(r.row_start[row + 1]);
    for (; run != last; run += 2) {
        int32_t const a = std::max<int32_t>(run[0], first);
        int32_t const b = std::min<int32_t>(run[0] + run[1], end);
        if (a < b)
            copy(a - first, b - a);
    }
}

} // namespace

void gfx2d_forget_blit_runs(Image const* image)
{
    keyed_runs_cache().erase(image);
}

bool Image::clip_blit(RenderTarget const& target, int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t ex,
                      int32_t ey, BlitClip& clip) const
{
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
        return false;
    clip.first_column = static_cast<int32_t>(first_column);
    clip.first_row = static_cast<int32_t>(first_row);
    clip.column_end = static_cast<int32_t>(column_end);
    clip.row_end = static_cast<int32_t>(row_end);
    clip.x = static_cast<int32_t>(target.origin_x + first_column + ox);
    clip.y = static_cast<int32_t>(target.origin_y + first_row + oy);
    return true;
}

void Image::blit_software(int32_t dx, int32_t dy, int32_t sx, int32_t sy, int32_t ex, int32_t ey) const
{
    if (!pixels)
        return;
    RenderTarget& target = gfx_render_target;
    BlitClip clip;
    if (!target.colour_buffer || !clip_blit(target, dx, dy, sx, sy, ex, ey, clip))
        return;
    int32_t const first_column = clip.first_column;
    int32_t const first_row = clip.first_row;
    int32_t const column_end = clip.column_end;
    int32_t const row_end = clip.row_end;
    int32_t const n = column_end - first_column;
    uint16_t const* src = pixels + static_cast<int64_t>(first_row) * width + first_column;
    uint16_t* dst = target.colour_buffer + static_cast<int64_t>(clip.y) * target.width + clip.x;
    bool const store = target.alpha == 0;
    // Half-and-half, the one translucent mode with a cheaper exact form.
    bool const half = target.alpha == -128 && operator_kind(target) == OperatorKind::translucent;
    KeyedRuns const* runs = nullptr;
    if (has_key && (store || half)) {
        runs = &keyed_runs_of(*this);
        if (runs->row_start.empty())
            runs = nullptr;
    }
    for (int32_t r = first_row; r < row_end; ++r, src += width, dst += target.width) {
        bool const keyed_row = has_key && row_key_flags[r];
        if (store && !keyed_row) {
            std::memcpy(dst, src, static_cast<size_t>(n) * 2);
        } else if (store && runs) {
            for_runs(*runs, r, first_column, column_end, [&](int32_t at, int32_t count) {
                std::memcpy(dst + at, src + at, static_cast<size_t>(count) * 2);
            });
        } else if (store) {
            for (int32_t i = 0; i < n; ++i)
                if (src[i] != key_colour)
                    dst[i] = src[i];
        } else if (half && !keyed_row) {
            blend_half_row(dst, src, n);
        } else if (half && runs) {
            for_runs(*runs, r, first_column, column_end,
                     [&](int32_t at, int32_t count) { blend_half_row(dst + at, src + at, count); });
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
    int64_t const visible_columns
        = (x_max > target.viewport_width ? target.viewport_width - x_min : w) - skipped_columns;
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
