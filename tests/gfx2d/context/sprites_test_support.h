// Shared by the sprite, font and text-input tests: a graphics context over a
// small back buffer, picture files written by the tests themselves, and the
// comparison of the back buffer with a golden picture.
#pragma once

#include "app/app.h"
#include "gfx2d/context/graphics_context.h"
#include "gfx2d/image.h"
#include "gfx2d/render_target.h"
#include "tests/support/golden_picture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// A fresh graphics context (gfx_context) over a width x height back buffer
// cleared to `background`, whole viewport, alpha 0.
class ContextFixture : public testing::Test {
protected:
    void SetUp() override { make_context(160, 120); }
    void TearDown() override
    {
        gfx_context = nullptr;
        context.reset();
    }

    void make_context(int32_t width, int32_t height, uint16_t background = 0)
    {
        gfx_context = nullptr;
        context.reset();
        RenderTarget& t = gfx_render_target;
        if (t.width != width || t.height != height || !t.colour_buffer)
            t.create(0, width, height, 0);
        context = std::make_unique<OpenGLHalcyon>();
        gfx_context = context.get();
        context->screen.width = width;
        context->screen.height = height;
        context->screen.video_ready = 1;
        t.set_alpha_mode(0);
        context->set_viewport(0, 0, 0, 0);
        for (int32_t i = 0; i < width * height; ++i)
            t.colour_buffer[i] = background;
    }

    std::unique_ptr<OpenGLHalcyon> context;
};

inline uint16_t pixel_at(int32_t column, int32_t row)
{
    return gfx_render_target.colour_buffer[row * gfx_render_target.width + column];
}

// Writes R, G, B, A pixels as an 8-bit RGBA PNG.
inline bool write_rgba_png(std::string const& path, RgbaImage const& picture)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<uint32_t>(picture.width);
    image.height = static_cast<uint32_t>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, picture.data, 0, nullptr) != 0;
}

// Writes R, G, B (alpha dropped) as a bottom-up 24-bit BMP.
inline bool write_rgb_bmp(std::string const& path, RgbaImage const& picture)
{
    int32_t const w = picture.width, h = picture.height;
    int32_t const row = (w * 3 + 3) & ~3;
    std::vector<uint8_t> file(54 + static_cast<size_t>(row) * h, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));
    file[26] = 1;
    file[28] = 24;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t const* p = picture.data + (static_cast<size_t>(h - 1 - y) * w + x) * 4;
            uint8_t* q = &file[54 + static_cast<size_t>(y) * row + x * 3];
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
        }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool const ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && ok;
}

inline void set_rgba(RgbaImage& picture, int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    uint8_t* p = picture.data + (static_cast<size_t>(y) * picture.width + x) * 4;
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

// The back buffer against golden/<name>.png, bit for bit at RGB565 precision.
inline void expect_back_buffer_matches_golden(char const* name)
{
    RenderTarget const& t = gfx_render_target;
    std::vector<uint8_t> frame(static_cast<size_t>(t.width) * t.height * 3);
    for (int32_t i = 0; i < t.width * t.height; ++i)
        golden_picture::expand_rgb565(t.colour_buffer[i], &frame[3 * static_cast<size_t>(i)]);
    golden_picture::expect_frame_matches(frame, t.width, t.height,
                                         std::string(SORVEL_SPRITES_GOLDEN_DIR) + "/" + name + ".png");
}
