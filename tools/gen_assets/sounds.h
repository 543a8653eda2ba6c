// The game's sound: five short samples synthesised into WAV files and three
// pieces of music synthesised and encoded to MP3 with the lame encoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gen {

constexpr int sample_rate = 22050; // the rate the engine opens its mixer at

std::vector<int16_t> make_bang();
std::vector<int16_t> make_blip(bool up);
std::vector<int16_t> make_confirm();
std::vector<int16_t> make_light();
// Music 1, 2 or 3: world 1, world 2, the end screen.
std::vector<int16_t> make_music(int n);

bool write_sounds(std::string const& out_dir);
// Encodes the music with the lame program at lame_path; false (with a
// message) when it cannot run or fails.
bool write_music(std::string const& out_dir, std::string const& lame_path);

} // namespace gen
