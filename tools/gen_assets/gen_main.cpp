// sorvel_gen_assets: draws and synthesises every picture, sound and piece of
// music the game loads, under the names it loads them by.
//
//   sorvel_gen_assets <output dir> <lame program>
//
// writes <output dir>/smalfont.png, <output dir>/gfx/... and
// <output dir>/sound/...; the output is the same, byte for byte, every run.
#include "tools/gen_assets/pictures.h"
#include "tools/gen_assets/sounds.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

static bool make_dir(std::string const& path)
{
    if (mkdir(path.c_str(), 0755) == 0 || errno == EEXIST)
        return true;
    std::fprintf(stderr, "gen_assets: cannot create %s\n", path.c_str());
    return false;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <output dir> <lame program>\n", argv[0]);
        return 2;
    }
    std::string const out = argv[1], lame = argv[2];
    if (!make_dir(out) || !make_dir(out + "/gfx") || !make_dir(out + "/sound"))
        return 1;
    if (!gen::write_pictures(out) || !gen::write_sounds(out) || !gen::write_music(out, lame))
        return 1;
    return 0;
}
