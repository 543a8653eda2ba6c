// Fuzzes the geometry stage and the rasterizer with clip-space triangles,
// lines and points whose coordinates cluster on the view volume's planes
// (+-w, 0, tiny and zero w), under random viewports, cull modes, all sixteen
// shader variants and both fill paths; then raw screen-space triangles and
// lines with any 28.4 coordinates straight into the rasterizer, and a lit
// vertex array through the lighting flag. The target's buffers sit between
// canaries: no pixel outside the clip rectangle and nothing around the
// buffers may change.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/fixed.h"
#include "render/matrix.h"
#include "render/swr.h"
#include "render/swr_state.h"

namespace {

class Input {
public:
    Input(uint8_t const* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    bool empty() const { return m_pos >= m_size; }
    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    int32_t word()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | byte();
        return static_cast<int32_t>(v);
    }

private:
    uint8_t const* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

int32_t pick_w(Input& in)
{
    switch (in.byte() % 6) {
    case 0:
        return swr::fx_one;
    case 1:
        return 0;
    case 2:
        return static_cast<int32_t>(in.byte() % 4); // tiny
    case 3:
        return -swr::fx_one;
    case 4:
        return swr::fx_one * (1 + in.byte() % 64);
    default:
        return in.word();
    }
}

int32_t pick_coordinate(Input& in, int32_t w)
{
    int32_t const nudge = static_cast<int8_t>(in.byte()) % 3;
    switch (in.byte() % 8) {
    case 0:
        return swr::wrap_add(w, nudge);
    case 1:
        return swr::wrap_add(swr::wrap_neg(w), nudge);
    case 2:
        return nudge;
    case 3:
        return static_cast<int16_t>(in.word());
    case 4:
        return swr::fx_mul(w, static_cast<int16_t>(in.word())); // inside-ish
    case 5:
        return swr::wrap_mul(w, 1 + in.byte() % 8);
    default:
        return in.word();
    }
}

constexpr int canary_pixels = 64;
constexpr uint16_t canary_colour = 0xA55A;
constexpr int16_t canary_depth = 0x5AA5;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    Input in(data, size);
    int32_t const width = 1 + in.byte() % 96;
    int32_t const height = 1 + in.byte() % 64;
    size_t const pixels = static_cast<size_t>(width) * height;
    std::vector<uint16_t> colour(pixels + 2 * canary_pixels, canary_colour);
    std::vector<int16_t> depth(pixels + 2 * canary_pixels, canary_depth);
    for (size_t i = 0; i < pixels; ++i) {
        colour[canary_pixels + i] = static_cast<uint16_t>(i * 2654435761u >> 16);
        depth[canary_pixels + i] = static_cast<int16_t>(i % 3 == 0 ? 0x7F7F : (i * 40503u) & 0x3FFF);
    }
    std::vector<uint16_t> const colour_before = colour;
    std::vector<int16_t> const depth_before = depth;
    swr_init_target(colour.data() + canary_pixels, depth.data() + canary_pixels, width, height);

    int32_t const vx = static_cast<int16_t>(in.word()) % 512, vy = static_cast<int16_t>(in.word()) % 512;
    int32_t vw = static_cast<int16_t>(in.word()), vh = static_cast<int16_t>(in.word());
    if (in.byte() % 4 == 0) {
        vw = in.word();
        vh = in.word();
    }
    swr_set_viewport(vx, vy, vw, vh);
    swr_set_cull_face(in.byte() % 3 == 0 ? 1028 : in.byte() % 2 == 0 ? 1029 : 0);

    uint16_t texture[64];
    int32_t const tw = 1 + in.byte() % 8, th = 1 + in.byte() % 8;
    for (int i = 0; i < 64; ++i)
        texture[i] = static_cast<uint16_t>(in.byte() % 2 ? 0xF810 : i * 1031);
    swr_bind_texture(texture, tw, th);

    auto& r = g_swr.rasterizer;
    auto& stage = g_swr.geometry;
    uint8_t const flags = in.byte();
    int const k = flags & 15;
    swr::select_shader_variant(r, k);
    r.perspective = (flags & 16) ? 1 : 0;
    r.min_perspective_area = (flags & 32) ? 0 : in.word() & 0xFFFF;
    r.row_mask = (flags & 64) ? 1 : 0;
    r.row_offset = in.byte() % 2;
    int32_t const kind = (flags >> 7) ? 2 : (in.byte() % 4 == 0 ? 1 : 0);

    while (!in.empty()) {
        int const primitives = 1 + in.byte() % 32;
        int const per = kind == 0 ? 3 : kind == 1 ? 2 : 1;
        stage.kind = kind;
        for (int p = 0; p < primitives * per && !in.empty(); ++p) {
            swr::ClipVertex& v = *stage.alloc_vertex();
            v.w = pick_w(in);
            v.x = pick_coordinate(in, v.w);
            v.y = pick_coordinate(in, v.w);
            v.z = pick_coordinate(in, v.w);
            for (int i = 0; i < 8; ++i)
                v.varying[i] = in.byte() % 2 ? in.word() : in.byte() * 1024;
            if (stage.add_index(stage.vertex_count - 1))
                break; // the batch was full and has been flushed
        }
        stage.flush();
    }

    // Screen-space primitives with any coordinates, as no clipper would
    // hand them over: the members alone must keep every write inside.
    swr::select_shader_variant(r, k);
    r.perspective = (flags & 16) ? 1 : 0;
    for (int n = 0; n < 4; ++n) {
        swr::ClipVertex v[3] = {};
        for (swr::ClipVertex& p : v) {
            bool const far = in.byte() % 4 == 0;
            p.x = far ? in.word() : static_cast<int16_t>(in.word()) % 3000;
            p.y = far ? in.word() : static_cast<int16_t>(in.word()) % 3000;
            p.z = in.word();
            p.w = pick_w(in);
            for (int32_t& a : p.varying)
                a = in.word();
        }
        r.draw_triangle(&v[0], &v[1], &v[2]);
        r.draw_line(&v[0], &v[1]);
        r.draw_point(&v[2]);
    }

    // A random float array through the front layer as well, lit through the
    // lighting flag when the input asks for it: x, y, z, nx, ny, nz, u, v,
    // r, g, b, a per vertex.
    float floats[12 * 6];
    for (float& f : floats)
        f = static_cast<float>(static_cast<int16_t>(in.word())) / 64.0f;
    int const lit = in.byte() % 2;
    g_swr.lighting = lit;
    for (int32_t& l : g_swr.light_dir)
        l = in.word();
    swr_set_depth_test(in.byte() % 2);
    swr_load_identity();
    swr_perspective(60.0f, 1.5f, 0.5f, 50.0f);
    g_swr.rasterizer.perspective = (flags & 16) ? 1 : 0;
    swr_draw_vertex_array(6, 6, floats, 1, lit, 1, 1, 1);
    g_swr.lighting = 0;
    for (int32_t& l : g_swr.light_dir)
        l = 0;

    auto const changed = [&](size_t i) { return colour[i] != colour_before[i] || depth[i] != depth_before[i]; };
    for (size_t i = 0; i < static_cast<size_t>(canary_pixels); ++i) {
        if (changed(i) || changed(canary_pixels + pixels + i))
            std::abort();
    }
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            bool const inside = x >= r.clip_x0 && x < r.clip_x1 && y >= r.clip_y0 && y < r.clip_y1;
            if (!inside && changed(canary_pixels + static_cast<size_t>(y) * width + x))
                std::abort();
        }
    }
    swr_init_target(nullptr, nullptr, 0, 0);
    swr_bind_texture(nullptr, 0, 0);
    return 0;
}
