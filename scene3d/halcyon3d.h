// The scene object: 4096 object slots, the 16-level transform stack, the
// camera and the settings of objects built from vertices. Start-up creates
// the one instance (x3d_scene) with the graphics context, whose sprites are
// the textures; every 3D command and the frame reach the engine through it.
// Drawing goes through the display lists of the software pipeline.
#pragma once

#include <cstdint>

#include "core/dyn_array.h"
#include "core/invariant.h"
#include "scene3d/collision.h"
#include "scene3d/mesh.h"

class OpenGLHalcyon;

// One object slot.
struct Object3D {
    uint8_t in_use = 0;     // holds a finished or loaded object
    uint8_t multi_mesh = 0; // read from a world file: drawn sub-mesh by sub-mesh
    DynArray<MeshObjectX> submeshes;
    // A world file's texture count; only its emptiness is ever asked.
    DynArray<int32_t> textures;

    // Destroys every sub-mesh (handing its display lists back), frees both
    // lists and clears both flags.
    void clear();
};

// One level of the transform stack: its own entries on top of its parent's
// matrix, and the composition cached.
struct TransformLevel {
    static constexpr int32_t max_entries = 16;

    int32_t matrix_count;
    int32_t rotation_count;
    struct Rotation {
        float angle; // degrees
        float axis[3];
    } rotations[max_entries];
    float scale[3];
    float translation[3];
    float matrices[max_entries][16]; // column-major
    // Column-major. While valid is 0 it holds the parent's composed matrix,
    // so composing applies each entry of the level exactly once.
    float matrix[16];
    int32_t valid;
};

class Halcyon3D {
public:
    static constexpr int32_t object_slot_count = 4096;
    static constexpr int32_t level_count = 16;

    explicit Halcyon3D(OpenGLHalcyon* graphics_context);
    virtual ~Halcyon3D();
    Halcyon3D(Halcyon3D const&) = delete;
    Halcyon3D& operator=(Halcyon3D const&) = delete;

    // Slot n, or null outside 0..4095: operations on such numbers do nothing.
    Object3D* object(int32_t n);

    // Small members.
    void set_frame_flag(uint8_t value);
    void clear_depth();
    // -1 culls front faces, 0 none, 1 back faces; any other mode is only stored.
    void set_cull_mode(int32_t mode);
    void set_up_vector(float x, float y, float z);
    void store_setting_pair(uint32_t a, uint32_t b);
    // 3D dots, lines and debug shapes are accepted and not drawn.
    void draw_dot(float const*, uint32_t, float) {}
    void draw_line(float const*, float const*, uint32_t, float) {}
    void draw_debug_sphere(float const*, float, uint32_t, float) {}
    void draw_debug_box(float const*, float const*, float const*, float const*, uint32_t, float) {}

    // Objects built vertex by vertex: begin, vertices and strip breaks, end.
    // Kind 0 starts separate triangles, 2 a fan, anything else a strip. An
    // object that does not fit in memory, at any step, leaves its slot
    // empty (not in use) and the build ended.
    void begin_object(int32_t n, int32_t kind);
    void add_vertex(float x, float y, float z, float u, float v, uint32_t colour);
    void add_strip_break(int32_t kind);
    void end_object();
    // Frame 0 of the object being built, null when there is none.
    MeshFrame* building_frame();

    // Fills slot n from a ZRX or world file (or memory block); 1 when the
    // slot then holds the object. A file that does not fit in memory leaves
    // the slot empty, after "# malloc error" and the path. Saving writes
    // sub-mesh 0 as binary ZRX and answers 1 whatever the writer did.
    int32_t load_object(char const* path, int32_t n);
    int32_t save_object(char const* path, int32_t n);

    // Collision queries against slot n at frame f where the current level
    // places it: 1/0, or the ray parameter of the nearest hit (nearest
    // positive, else nearest negative, else 0). Boxes are a centre and three
    // half-axis vectors.
    int32_t collide_box(int32_t n, int32_t f, X3dVec const& k, X3dVec const& ax, X3dVec const& ay, X3dVec const& az);
    int32_t collide_sphere(int32_t n, int32_t f, float r, float x, float y, float z);
    float collide_ray(int32_t n, int32_t f, float ox, float oy, float oz, float dx, float dy, float dz);
    float collide_cone(int32_t n, int32_t f, float px, float py, float pz, float ax, float ay, float az,
                       float half_angle);
    // A sphere against the box of half sizes h around the current level's origin.
    int32_t collide_box_single(float x, float y, float z, float r, float hx, float hy, float hz);
    int32_t collide_box_mesh(MeshObjectX const& mesh, int32_t f, X3dVec const& k, X3dVec const& ax, X3dVec const& ay,
                             X3dVec const& az);
    int32_t collide_sphere_mesh(MeshObjectX const& mesh, int32_t f, float r, float x, float y, float z);
    float collide_ray_mesh(MeshObjectX const& mesh, int32_t f, float ox, float oy, float oz, float dx, float dy,
                           float dz);
    int32_t collide_cone_mesh(MeshObjectX const& mesh, int32_t f, float px, float py, float pz, float ax, float ay,
                              float az, float half_angle);

    // The transform stack.
    void reset_level0();
    void push_level();
    void pop_level();
    void set_translation(float x, float y, float z);
    void set_scale(float x, float y, float z);
    void add_rotation(float degrees, float x, float y, float z);
    void add_matrix(float const* m);
    void compose_transform();
    void load_transform();
    // Push and pop keep the level inside the stack.
    TransformLevel& current_level()
    {
        SORVEL_INVARIANT(level >= 0 && level < level_count);
        return levels[level];
    }
    // The current level with its parent's matrix put back, marked for
    // composition.
    TransformLevel& change_level();

    // Projection, defaults and the default camera for a frame's 3D drawing.
    void begin_scene(float near_distance, float far_distance, float fov_degrees);
    void set_camera(float eye_x, float eye_y, float eye_z, float target_x, float target_y, float target_z);
    // One frame of one mesh, or slot n, under the current level; frames and
    // slots that do not exist draw nothing.
    void draw_submesh(MeshObjectX const& mesh, int32_t frame);
    void draw_object(int32_t n, int32_t frame);

    // Fields, in the record's order.
    DynArray<Object3D> objects; // 4096 slots from construction on
    uint8_t frame_flag = 0;
    int8_t cull_mode = 0;
    TransformLevel levels[level_count] = {};
    int32_t level = 0;
    uint32_t setting_pair[2] = {};
    uint8_t aux_flag_1 = 0;
    uint8_t setting_flag = 0;
    OpenGLHalcyon* gfx;
    uint8_t aux_flag_2 = 0;
    float up[3] = { 0.0f, 1.0f, 0.0f };
    float eye[3] = {};
    float target[3] = { 0.0f, 0.0f, -1.0f };
    float fov_tangent = 0.0f;
    float near_plane = 0.0f;
    float far_plane = 0.0f;
    int32_t normal_mode = 2; // 1 smooth, 2 smooth and welded, else none
    // The slot being built vertex by vertex, -1 for none.
    int32_t building_object = -1;

private:
    // The slot being built; only while a build is open.
    Object3D& building_slot()
    {
        SORVEL_INVARIANT(building_object >= 0 && building_object < object_slot_count);
        return objects[building_object];
    }
    void append_to_build(MeshVertex const& vertex);
    void abandon_build();
};

// The scene object's global: created by app_init, never freed.
extern Halcyon3D* x3d_scene;

// The commands' texture parameter := value truncated; the frame resets it
// to 0 after every present.
void x3d_set_texture_param(float value);

// The rigid inverse of a rotation-and-translation matrix, in place.
void x3d_invert_rigid_matrix(float* m);
// p := M x (p, 1), in place; the fourth row is not used.
void x3d_transform_point(float const* m, float* p);
