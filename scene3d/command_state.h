// What the 3D commands remember between calls.
#pragma once

#include <cstdint>

struct X3dCommandState {
    int32_t texture_a = -1; // sprite slot bound before each object draw; negative: none
    int32_t texture_b = -1; // stored, unused by the binding
    int32_t texture_param = 0;
    int32_t cull_mode = 0; // -1, 0 or 1 as last chosen
};

extern X3dCommandState x3d_command_state;

// Binds texture A on the scene's graphics context (none when negative).
void x3d_bind_textures();
