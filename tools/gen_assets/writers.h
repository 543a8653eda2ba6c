// The file formats the game reads, written the way its loaders want them.
#pragma once

#include "tools/gen_assets/canvas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gen {

// The transparent colour the game sets before it loads its sprites,
// RGB(45, 139, 89).
constexpr Rgb sprite_key = { 45, 139, 89 };

// True when c would become the key's RGB565 value on the screen.
bool quantises_to_key(Rgb c);

// 8-bit RGB PNG. Transparent pixels are written as exactly the sprite key;
// an opaque pixel that would quantise to the key's RGB565 value is moved one
// green step away, so that it stays visible and solid for collisions.
bool write_png(std::string const& path, Canvas const& c);

// 24-bit BMP with the 40-byte info header, bottom row first; every pixel is
// written as it is (backgrounds are loaded without a key).
bool write_bmp(std::string const& path, Canvas const& c);

// 16-bit little-endian PCM WAV, one channel.
bool write_wav(std::string const& path, std::vector<int16_t> const& samples, int rate);

} // namespace gen
