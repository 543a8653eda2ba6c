/*
 * Gives each render test a freshly cleared colour and depth target bound to the software renderer,
 * with the matrix stack, texture, 2D view and row mask reset, and unbinds it afterwards. Helpers
 * count, hash and optionally save the colour buffer, and build screen-space vertices for the
 * rasterizer.
 */
#include "render_fixture.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>

#include "render/shaders/shader_variant.h"
#include "render/swr.h"
#include "render/swr_state.h"

void RenderTest::SetUp()
{
    colour.assign(frame_width * frame_height, background_colour);
    depth.assign(frame_width * frame_height, 0x7F7F);
    // Binding resets the front layer's texture key, depth test, lists and perspective flag, so the
    // state setters below must run after it.
    swr_init_target(colour.data(), depth.data(), frame_width, frame_height);
    // Pops back to level zero so no matrix pushed by an earlier test survives.
    while (g_swr.level > 0)
        swr_pop_matrix();
    swr_bind_texture(nullptr, 0, 0);
    set_2d_view();
    auto& r = g_swr.rasterizer;
    // A zero mask and offset draw every row; tests set these to skip rows.
    r.row_offset = r.row_mask = 0;
    r.min_perspective_area = 0;
}

void RenderTest::TearDown()
{
    // Nothing may keep pointing at this test's buffers.
    swr_init_target(nullptr, nullptr, 0, 0);
}

void RenderTest::set_2d_view()
{
    swr_set_viewport(0, 0, frame_width, frame_height);
    swr_load_identity();
    // Top is 0 and bottom is frame_height, so screen y grows downward, matching the pixel rows.
    swr_ortho(0, frame_width, frame_height, 0, -1.0f, 1.0f);
    swr_set_cull_face(1028);
    swr_set_depth_test(0);
}

void RenderTest::use_variant(int k)
{
    swr::select_shader_variant(g_swr.rasterizer, k);
}

int RenderTest::count_not(uint16_t value) const
{
    int n = 0;
    for (uint16_t c : colour)
        n += c != value;
    return n;
}

int RenderTest::count_equal(uint16_t value) const
{
    return static_cast<int>(colour.size()) - count_not(value);
}

uint32_t RenderTest::checksum() const
{
    uint32_t h = 2166136261u; // FNV-1a over the colour bytes, low byte first
    for (uint16_t c : colour) {
        h = (h ^ (c & 0xFF)) * 16777619u;
        h = (h ^ (c >> 8)) * 16777619u;
    }
    return h;
}

void RenderTest::save_png(std::string const& name) const
{
    char const* dir = std::getenv("SORVEL_RENDER_SAVE");
    if (!dir)
        return;
    std::string const path = std::string(dir) + "/" + name + ".png";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // On a libpng error control returns here non-zero, skipping the writes but still freeing the
    // structs and closing the file.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_set_IHDR(png, info, frame_width, frame_height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(frame_width * 3);
        for (int y = 0; y < frame_height; ++y) {
            for (int x = 0; x < frame_width; ++x) {
                uint16_t const c = pixel(x, y);
                // Widens each RGB565 field to 8 bits: 0x7BEF gives red 15 << 3 = 120, green 31 <<
                // 2 = 124, blue 120.
                row[3 * x] = static_cast<png_byte>((c >> 11) << 3);
                row[3 * x + 1] = static_cast<png_byte>(((c >> 5) & 63) << 2);
                row[3 * x + 2] = static_cast<png_byte>((c & 31) << 3);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

swr::ClipVertex screen_vertex(int32_t x, int32_t y, int32_t z)
{
    // Zero-initialised, so every varying starts at 0.
    swr::ClipVertex v {};
    v.x = x;
    v.y = y;
    v.z = z;
    v.w = 65536;
    return v;
}
