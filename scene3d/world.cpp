// Reading a world file: its texture images are decoded (and, as nothing
// binds them, let go), each listed object file becomes one sub-mesh with its
// two texture numbers, compiled and bounded for drawing and collision.
#include "scene3d/world.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/rt_string.h"
#include "files/file_pack.h"
#include "files/file_stream.h"
#include "files/ini_file.h"
#include "gfx2d/image.h"
#include "scene3d/halcyon3d.h"
#include "scene3d/zrx.h"

namespace {

// The value of key in section as a number; missing ones are 0.
int32_t number(IniFile const& ini, char const* section, char const* key)
{
    RtString const* value = ini.find(section, key);
    return value ? value->to_int() : 0;
}

// The text of key in section, or "NO_DATA".
char const* text(IniFile const& ini, char const* section, char const* key)
{
    RtString const* value = ini.find(section, key);
    return value ? value->data : "NO_DATA";
}

// A listed name resolved through the general pack to a file or a memory
// block; empty when it is refused or names nothing.
void resolve_listed(char const* world_path, char const* name, char* out)
{
    char joined[file_path_room];
    // Before start-up made the packs the disk alone answers.
    bool const found = x3d_world_join(world_path, name, joined)
        && (file_general_pack ? file_general_pack->resolve(joined, out, true) != 0
                              : file_find_nocase(joined, out) != 0);
    if (!found)
        out[0] = '\0';
}

int32_t size_of(char const* path)
{
    FileStream stream;
    int32_t const size = file_stream_open_read(stream, path) ? stream.size : 0;
    file_stream_close(stream);
    return size;
}

int32_t lowered(int32_t texture_number)
{
    return texture_number > 0 ? texture_number - 1 : texture_number;
}

// Fills the slot; throws std::bad_alloc when the world does not fit.
void read_world(char const* path, Object3D& object, uint32_t key)
{
    IniFile ini;
    RtString const name(path);
    ini.load(name);
    // The INI reader keeps no path of a file that did not fit.
    if (ini.path.length == 0 && name.length > 0)
        throw std::bad_alloc();
    // A file of n bytes cannot list more than n entries: a count beyond
    // that loads nothing, like a missing one, instead of reserving room
    // for it.
    int32_t const room = size_of(path);
    auto count_of = [&](char const* section) {
        int32_t const n = number(ini, section, "count");
        return n <= room ? n : 0;
    };

    // Both lists are as long as the file says and never grow later.
    int32_t const texture_count = count_of("textures");
    if (texture_count > 0) {
        object.textures.resize_exact(texture_count);
        object.textures.count = texture_count;
    }
    char resolved[file_path_room];
    char key_name[16];
    for (int32_t k = 1; k <= texture_count; ++k) {
        std::snprintf(key_name, sizeof key_name, "%d", k);
        resolve_listed(path, text(ini, "textures", key_name), resolved);
        // Decoded and converted as a texture would be; nothing binds it yet.
        Image texture;
        texture.load_file(resolved, static_cast<int32_t>(key), nullptr);
    }

    int32_t const submesh_count = count_of("objects");
    if (submesh_count > 0) {
        object.submeshes.resize_exact(submesh_count);
        object.submeshes.count = submesh_count;
    }
    // FIXME: each key is found by a scan of its section from the start
    // (IniFile::find), and the section holds three keys an object, so a
    // world of n objects costs about 4.5 n^2 key comparisons: 450 million at
    // 10,000 objects, a load that grows with the square of its length.
    for (int32_t n = 1; n <= submesh_count; ++n) {
        MeshObjectX& mesh = object.submeshes[n - 1];
        std::snprintf(key_name, sizeof key_name, "%d", n);
        resolve_listed(path, text(ini, "objects", key_name), resolved);
        // Read whole before the next name is resolved: a memory block lives
        // only until then. A file that cannot be read leaves its sub-mesh
        // empty and the others load; one that does not fit ends the world.
        if (x3d_read_zrx(mesh, resolved) == ZrxLoad::out_of_memory)
            throw std::bad_alloc();
        std::snprintf(key_name, sizeof key_name, "%dta", n);
        mesh.ta = lowered(number(ini, "objects", key_name));
        std::snprintf(key_name, sizeof key_name, "%dtb", n);
        mesh.tb = lowered(number(ini, "objects", key_name));
        mesh.compile();
        mesh.compute_bounds();
    }
    ini.save();
}

} // namespace

bool x3d_world_join(char const* world_path, char const* name, char* out)
{
    if (file_is_mem_name(name) || name[0] == '/' || name[0] == '\\')
        return false;
    // No component may be "..": names stay inside the world's folder.
    for (char const* part = name; *part;) {
        size_t const length = std::strcspn(part, "/\\");
        if (length == 2 && part[0] == '.' && part[1] == '.')
            return false;
        part += length;
        if (*part)
            ++part;
    }
    // The folder is the path up to its last separator; a world read from a
    // memory block has none, so its names are looked up like any other.
    size_t folder = 0;
    if (!file_is_mem_name(world_path)) {
        for (size_t i = std::strlen(world_path); i > 0; --i) {
            if (world_path[i - 1] == '/' || world_path[i - 1] == '\\') {
                folder = i;
                break;
            }
        }
    }
    size_t const length = folder + std::strlen(name);
    if (length > static_cast<size_t>(file_max_name))
        return false;
    std::memcpy(out, world_path, folder);
    std::memcpy(out + folder, name, std::strlen(name) + 1);
    return true;
}

int32_t x3d_load_world(char const* path, Object3D& object, uint32_t key)
{
    object.in_use = 1;
    object.multi_mesh = 1;
    try {
        read_world(path, object, key);
    } catch (std::bad_alloc const&) {
        // Nothing of a world that does not fit is kept, so the program goes on.
        object.clear();
        std::printf("# malloc error\n%s\n", path);
        return 0;
    }
    return 1;
}
