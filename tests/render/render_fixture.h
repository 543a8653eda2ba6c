// A 320x240 target bound to the pipeline, reset before every test, with
// helpers to count, hash and (for looking at them) save rendered frames.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "render/clip_vertex.h"

class RenderTest : public ::testing::Test {
protected:
    static constexpr int frame_width = 320;
    static constexpr int frame_height = 240;
    static constexpr uint16_t background_colour = 0x1234;

    void SetUp() override;
    void TearDown() override;

    // The 2D layer's per-frame view: whole viewport, identity, y downwards,
    // clockwise triangles culled, no depth test.
    void set_2d_view();
    // Installs variant k (as swr_draw_list would) for direct rasterizer calls.
    void use_variant(int k);

    uint16_t pixel(int x, int y) const { return colour[y * frame_width + x]; }
    int16_t depth_at(int x, int y) const { return depth[y * frame_width + x]; }
    int count_not(uint16_t value) const;
    int count_equal(uint16_t value) const;
    uint32_t checksum() const;
    // Writes the frame as a PNG when SORVEL_RENDER_SAVE names a directory.
    void save_png(std::string const& name) const;

    std::vector<uint16_t> colour;
    std::vector<int16_t> depth;
};

// A projected vertex at pixel position (x, y) in 28.4 units.
swr::ClipVertex screen_vertex(int32_t x, int32_t y, int32_t z = 0);
