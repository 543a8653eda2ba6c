// ZRX object files: one mesh with its animation frames, a colour table and a
// texture-coordinate table shared by all frames. The binary form is read and
// written; any data that does not start with the binary magic number is read
// as the text form. Failures print "# read error" (or "# malloc error") and
// the path on standard output, return 0 and leave the mesh empty.
#pragma once

#include <cstdint>

#include "core/dyn_array.h"
#include "scene3d/mesh.h"

constexpr uint32_t x3d_zrx_magic = 0x00C6B317;

// 1 when the mesh was loaded from either form, else 0 (mesh empty).
int32_t x3d_load_zrx(MeshObject* mesh, char const* path);
// The same load, telling a refused file from one that does not fit in
// memory (after "# malloc error" and the path).
enum class ZrxLoad { loaded, refused, out_of_memory };
ZrxLoad x3d_read_zrx(MeshObject& mesh, char const* path);
// Writes the binary form, version 2.0; 1 when the file was written. Memory
// names and meshes without frames give 0 and touch no file.
int32_t x3d_save_zrx(MeshObject* mesh, char const* path);
// The table entry a normal is written as: the nearest by direction.
uint8_t x3d_zrx_normal_index(float nx, float ny, float nz);

// The text form parsed, before it becomes a mesh.
struct ZrxPolygon {
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    DynArray<int32_t> vertex_indices;
    DynArray<int32_t> texcoord_indices;
};

struct ZrxTexCoord {
    float u, v;
};

struct ZrxTextVertex {
    float x, y, z, nx, ny, nz;
};

struct ZrxTextModel {
    char token[1024] = {};
    DynArray<ZrxPolygon> polygons;
    DynArray<ZrxTexCoord> texcoords;
    DynArray<DynArray<ZrxTextVertex>> frames;

    void clear();
};

// 1 when the text at path parsed into the model with every index in range,
// else 0 (also when it does not fit in memory); the model may hold part of
// the data then.
int32_t x3d_read_zrx_text(ZrxTextModel* model, char const* path);
// The same over bytes already in memory.
int32_t x3d_parse_zrx_text(ZrxTextModel* model, uint8_t const* data, int32_t size);
// Replaces the mesh's content with the model's: per frame, per polygon a fan
// marker and its corners.
void x3d_zrx_text_to_mesh(ZrxTextModel* model, MeshObject* mesh);
