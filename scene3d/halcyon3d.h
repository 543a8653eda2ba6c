// The scene object as start-up and the frame see it. This is the least the
// application frame needs; the 3D scene engine proper replaces it.
#pragma once

#include <cstdint>

class OpenGLHalcyon;

class Halcyon3D {
public:
    static constexpr int32_t object_slot_count = 4096;

    explicit Halcyon3D(OpenGLHalcyon* context);
    virtual ~Halcyon3D() = default;
    Halcyon3D(Halcyon3D const&) = delete;
    Halcyon3D& operator=(Halcyon3D const&) = delete;

    void set_frame_flag(uint8_t value);

    OpenGLHalcyon* context;
    int32_t object_slots = object_slot_count;
    int32_t normal_mode = 2;
    uint8_t frame_flag = 0;
    int32_t texture_param = 0;
};

// The scene object's global: created by app_init, never freed.
extern Halcyon3D* x3d_scene;

void x3d_set_texture_param(float value);
