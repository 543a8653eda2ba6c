// The scene object's life, its object slots, its small members and the
// building of objects vertex by vertex.
#include "scene3d/halcyon3d.h"

#include <new>

#include "gfx2d/render_target.h"
#include "render/config.h"
#include "render/swr.h"

Halcyon3D* x3d_scene = nullptr;

Halcyon3D::Halcyon3D(OpenGLHalcyon* graphics_context)
    : gfx(graphics_context)
{
    // The whole table at once, so building or loading never moves a slot.
    objects.resize(object_slot_count);
    objects.count = object_slot_count;
    for (int32_t i = 0; i < objects.count; ++i)
        objects[i].clear();
    // Level 0 is defined from the start; programs still begin a scene first.
    reset_level0();
}

Halcyon3D::~Halcyon3D()
{
    for (int32_t i = objects.count - 1; i >= 0; --i)
        objects[i].clear();
    objects.clear();
}

Object3D* Halcyon3D::object(int32_t n)
{
    return n >= 0 && n < object_slot_count ? &objects[n] : nullptr;
}

void Halcyon3D::set_frame_flag(uint8_t value)
{
    frame_flag = value;
}

void Halcyon3D::clear_depth()
{
    gfx_render_target.clear_depth();
}

void Halcyon3D::set_cull_mode(int32_t mode)
{
    cull_mode = static_cast<int8_t>(mode);
    if (mode == 0)
        swr_set_cull_face(0);
    else if (mode == 1)
        swr_set_cull_face(swr::cull_back_code);
    else if (mode == -1)
        swr_set_cull_face(swr::cull_front_code);
}

void Halcyon3D::set_up_vector(float x, float y, float z)
{
    up[0] = x, up[1] = y, up[2] = z;
}

void Halcyon3D::store_setting_pair(uint32_t a, uint32_t b)
{
    setting_pair[0] = a;
    setting_pair[1] = b;
}

void Halcyon3D::begin_object(int32_t n, int32_t kind)
{
    Object3D* slot = object(n);
    if (!slot)
        return;
    // Emptied its own way: the storage stays for the new object.
    for (int32_t i = 0; i < slot->submeshes.count; ++i)
        slot->submeshes[i].clear(false);
    slot->submeshes.count = 0;
    slot->in_use = 0;
    slot->textures.count = 0;
    slot->multi_mesh = 0;
    building_object = n;
    try {
        x3d_resize_submeshes(slot->submeshes, 1);
        slot->submeshes.count = 1;
        // Frame 0, emptied above or new; an object built here has no other.
        DynArray<MeshFrame>& frames = slot->submeshes[0].frames;
        if (frames.capacity < 1)
            frames.resize_exact(1);
        frames.count = 1;
        frames[0].raw.count = 0;
        frames[0].triangles.count = 0;
    } catch (std::bad_alloc const&) {
        abandon_build();
        return;
    }
    add_strip_break(kind);
}

MeshFrame* Halcyon3D::building_frame()
{
    if (building_object == -1)
        return nullptr;
    // Loading into the slot meanwhile may have taken its mesh away.
    Object3D& slot = building_slot();
    if (slot.submeshes.count < 1 || slot.submeshes[0].frames.count < 1)
        return nullptr;
    return &slot.submeshes[0].frames[0];
}

void Halcyon3D::abandon_build()
{
    // An object that does not fit leaves its slot empty and the memory
    // free; what the program sends for it until the next begin is dropped.
    building_slot().clear();
    building_object = -1;
}

void Halcyon3D::append_to_build(MeshVertex const& vertex)
{
    MeshFrame* frame = building_frame();
    if (!frame)
        return;
    try {
        x3d_append_doubling(frame->raw, vertex);
    } catch (std::bad_alloc const&) {
        abandon_build();
    }
}

void Halcyon3D::add_vertex(float x, float y, float z, float u, float v, uint32_t colour)
{
    if (building_object == -1)
        return;
    MeshVertex vertex = x3d_vertex_of_colour(colour);
    vertex.x = x, vertex.y = y, vertex.z = z;
    vertex.u = u;
    vertex.v = -v;
    append_to_build(vertex);
}

void Halcyon3D::add_strip_break(int32_t kind)
{
    if (building_object == -1)
        return;
    uint32_t const marker = kind == 0 ? x3d_marker_separate : kind == 2 ? x3d_marker_fan : x3d_marker_strip;
    append_to_build(x3d_vertex_of_colour(marker));
}

void Halcyon3D::end_object()
{
    if (building_object == -1)
        return;
    Object3D& slot = building_slot();
    building_object = -1;
    slot.in_use = 1;
    slot.multi_mesh = 0;
    if (slot.submeshes.count < 1)
        return;
    MeshObjectX& mesh = slot.submeshes[0];
    if (mesh.frames.count == 0 || mesh.frames[0].raw.count < 3) {
        mesh.clear(false);
        return;
    }
    try {
        // The vertices are all there: the list keeps no room for more.
        mesh.frames[0].raw.resize_exact(mesh.frames[0].raw.count);
        mesh.build_colour_list();
        if (normal_mode == 1)
            mesh.smooth_normals(true, false);
        else if (normal_mode == 2)
            mesh.smooth_normals(true, true);
        mesh.compile();
        mesh.compute_bounds();
    } catch (std::bad_alloc const&) {
        slot.clear();
    }
}
