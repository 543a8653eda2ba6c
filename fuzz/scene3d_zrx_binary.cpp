// Any bytes after the binary ZRX magic number, read from a memory block as
// from a file: a refusal must leave the mesh empty; an accepted mesh must
// compile and get its bounds without reading outside its lists.
#include <cstdlib>
#include <cstring>

#include "files/file_mem.h"
#include "fuzz/scene3d_mesh_check.h"
#include "scene3d/zrx.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    uint8_t* block = new uint8_t[size + 4];
    uint32_t const magic = x3d_zrx_magic;
    std::memcpy(block, &magic, 4);
    if (size)
        std::memcpy(block + 4, data, size);
    uint32_t const handle = file_mem_publish(block, static_cast<int32_t>(size + 4));
    char name[32];
    file_mem_make_name(name, static_cast<int32_t>(size + 4), handle);
    MeshObjectX mesh;
    if (x3d_load_zrx(&mesh, name))
        fuzz_compile_and_release(mesh);
    else if (mesh.frames.count || mesh.colours.count)
        std::abort();
    file_mem_withdraw(handle);
    return 0;
}
