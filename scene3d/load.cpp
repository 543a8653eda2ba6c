// Filling an object slot from a file or memory block (a world file by its
// first four bytes ";ZRW", else a ZRX file into one sub-mesh), and saving a
// slot's first sub-mesh as a binary ZRX file.
#include <cstring>

#include "files/file_stream.h"
#include "gfx2d/context/graphics_context.h"
#include "scene3d/halcyon3d.h"
#include "scene3d/world.h"
#include "scene3d/zrx.h"

int32_t Halcyon3D::load_object(char const* path, int32_t n)
{
    Object3D* slot = object(n);
    if (!slot)
        return 0;
    // Whatever the slot held is gone before anything is read, also when
    // the load then fails; a build into it ends here.
    slot->clear();
    if (building_object == n)
        building_object = -1;

    char head[4] = {};
    bool whole_head = false;
    {
        FileStream stream;
        if (file_stream_open_read(stream, path))
            whole_head = file_stream_read(stream, head, 4) == 4;
        file_stream_close(stream);
    }
    if (whole_head && std::memcmp(head, ";ZRW", 4) == 0)
        return x3d_load_world(path, *slot, static_cast<uint32_t>(gfx->screen.transparent_colour));

    x3d_resize_submeshes(slot->submeshes, 1);
    slot->submeshes.count = 1;
    MeshObjectX& mesh = slot->submeshes[0];
    if (!x3d_load_zrx(&mesh, path) || mesh.frames.count == 0 || mesh.frames[0].raw.count == 0)
        return 0;
    slot->multi_mesh = 0;
    slot->in_use = 1;
    mesh.compile();
    mesh.compute_bounds();
    return 1;
}

int32_t Halcyon3D::save_object(char const* path, int32_t n)
{
    // A slot without a mesh has nothing to save.
    Object3D* slot = object(n);
    if (slot && slot->submeshes.count > 0)
        x3d_save_zrx(&slot->submeshes[0], path);
    return 1;
}
