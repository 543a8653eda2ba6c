# The libraries the engine calls: SDL 1.2, SDL_mixer 1.2, libpng, zlib, LZO.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL REQUIRED IMPORTED_TARGET sdl SDL_mixer)
pkg_check_modules(LZO REQUIRED IMPORTED_TARGET lzo2)
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
