// Scene object stand-in: keeps the per-frame state the frame resets.
#include "scene3d/halcyon3d.h"

#include "core/num_text.h"

Halcyon3D* x3d_scene = nullptr;

Halcyon3D::Halcyon3D(OpenGLHalcyon* graphics_context)
    : context(graphics_context)
{
}

void Halcyon3D::set_frame_flag(uint8_t value)
{
    if (frame_flag != value)
        frame_flag = value;
}

void x3d_set_texture_param(float value)
{
    if (x3d_scene)
        x3d_scene->texture_param = num_float_to_int(value);
}
