// Any text after the tag "ZRXA" through the text ZRX reader: every index of
// an accepted model must lie in its tables, and the mesh made of it must
// compile.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "render/swr.h"
#include "scene3d/mesh.h"
#include "scene3d/zrx.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<uint8_t> text = { 'Z', 'R', 'X', 'A', ' ' };
    text.insert(text.end(), data, data + size);
    ZrxTextModel model;
    if (!x3d_parse_zrx_text(&model, text.data(), static_cast<int32_t>(text.size())))
        return 0;
    MeshObjectX mesh;
    x3d_zrx_text_to_mesh(&model, &mesh);
    try {
        mesh.compile();
        mesh.compute_bounds();
    } catch (std::bad_alloc const&) {
        // Out of list names or memory: the mesh is left without lists.
        if (mesh.list_ids.count != 0)
            std::abort();
    }
    x3d_release_lists(mesh);
    // A fresh list table keeps the memory of the runs bounded.
    swr_init_target(nullptr, nullptr, 0, 0);
    return 0;
}
