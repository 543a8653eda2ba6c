// Any text after ";ZRW" as a world file. It lies in a scratch directory
// holding two object files, so its names are looked up there; a name may
// never reach outside it, and whatever loads must compile.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

#include "render/swr.h"
#include "scene3d/halcyon3d.h"
#include "scene3d/world.h"

namespace {

// The directory with a text object file and a binary one (a header without
// frames), made once and removed at exit. A plain array: the exit handler
// runs after the destructors of statics made later than it was registered.
char scratch[] = "/tmp/sorvel-fuzz-world-XXXXXX";

void remove_scratch_directory()
{
    for (char const* name : { "/a.zrx", "/b.zrx", "/world.zrw" })
        std::remove((std::string(scratch) + name).c_str());
    rmdir(scratch);
}

char const* scratch_directory()
{
    static bool const made
        = [] {
              if (!mkdtemp(scratch))
                  std::abort();
              std::string const d = scratch;
              std::ofstream(d + "/a.zrx")
                  << "ZRXA 1.1 1 0 0 1 255 0 0 3 0 0 1 0 2 0 1 3 0 0 0 0 0 1 1 0 0 0 0 1 0 1 0 0 0 1\n";
              std::ofstream b(d + "/b.zrx", std::ios::binary);
              uint32_t const header[6] = { 0x00C6B317, 0, 0x40000000, 0, 0, 0 };
              b.write(reinterpret_cast<char const*>(header), sizeof header);
              std::atexit(remove_scratch_directory);
              return true;
          }();
    (void)made;
    return scratch;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    std::string const world = std::string(scratch_directory()) + "/world.zrw";
    {
        std::ofstream out(world, std::ios::binary | std::ios::trunc);
        out.write(";ZRW", 4);
        out.write(reinterpret_cast<char const*>(data), static_cast<std::streamsize>(size));
    }
    Object3D object;
    int32_t const result = x3d_load_world(world.c_str(), object, 0x8000FF);
    // A world that runs out of memory or list names leaves the slot empty.
    bool const whole = result == 1 && object.in_use == 1 && object.multi_mesh == 1
        && object.submeshes.count <= static_cast<int32_t>(size + 4);
    bool const dropped = result == 0 && object.in_use == 0 && object.submeshes.count == 0;
    if (!whole && !dropped)
        std::abort();
    object.clear();
    swr_init_target(nullptr, nullptr, 0, 0);
    return 0;
}
