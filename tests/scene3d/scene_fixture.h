// A fresh scene object on a 320x240 back buffer for every test, the one
// graphics context of the test program behind it, and helpers to build
// objects and read what was drawn.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "scene3d/halcyon3d.h"

class OpenGLHalcyon;

// The path of one of the test files in tests/scene3d/fixtures.
inline std::string fixture(char const* name)
{
    return std::string(SORVEL_SCENE3D_FIXTURES) + "/" + name;
}

struct BuildVertex {
    float x, y, z, u, v;
    uint32_t colour;
};

class SceneTest : public testing::Test {
protected:
    static constexpr int frame_width = 320;
    static constexpr int frame_height = 240;
    static constexpr uint16_t background_colour = 0x0841;

    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // begin_object(n, kind), the vertices, end_object.
    void build(int32_t n, int32_t kind, std::initializer_list<BuildVertex> vertices);
    MeshObjectX& mesh(int32_t n) { return scene->objects[n].submeshes[0]; }
    MeshFrame& frame0(int32_t n) { return mesh(n).frames[0]; }

    // The back buffer, and 8-bit RGB of it for golden pictures.
    uint16_t pixel(int x, int y) const;
    void clear_screen();
    std::vector<uint8_t> frame_rgb() const;
    void expect_golden(std::string const& name) const;

    static OpenGLHalcyon* context;
    Halcyon3D* scene = nullptr;
};
