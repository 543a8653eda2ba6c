// Emptying an object slot. On its own so that the file readers, which fill
// slots, need nothing of the scene object's drawing.
#include "scene3d/halcyon3d.h"

void Object3D::clear()
{
    // The slot's meshes go away with their names, so nothing draws their
    // display lists any more.
    for (int32_t i = 0; i < submeshes.count; ++i) {
        x3d_release_lists(submeshes[i]);
        submeshes[i].clear(true);
    }
    submeshes.clear();
    in_use = 0;
    multi_mesh = 0;
    textures.clear();
}
