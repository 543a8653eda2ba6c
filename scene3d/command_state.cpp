// The state the 3D commands keep between calls: the texture ids bound before
// each object draw, the binding's third parameter and the remembered cull
// mode.
#include "scene3d/command_state.h"

#include "core/num_text.h"
#include "gfx2d/context/graphics_context.h"
#include "scene3d/halcyon3d.h"

X3dCommandState x3d_command_state;

void x3d_bind_textures()
{
    // The second id and the parameter are handed on, and the binding uses neither.
    x3d_scene->gfx->bind_sprite_texture(x3d_command_state.texture_a);
}

void x3d_set_texture_param(float value)
{
    x3d_command_state.texture_param = num_float_to_int(value);
}
