// Any text after the tag "ZRXA" through the text ZRX reader: every index of
// an accepted model must lie in its tables, and the mesh made of it must
// compile.
#include <vector>

#include "fuzz/scene3d_mesh_check.h"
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
    fuzz_compile_and_release(mesh);
    return 0;
}
