// Key frames of the real program against golden pictures in tests/game/golden/
// that were looked at once. The program dumps the frames as raw RGB565
// (SORVEL_FRAME_DUMP_FORMAT=rgb565), so the comparison sees every bit the
// screen held. SORVEL_UPDATE_GOLDEN=1 rewrites the pictures instead (then look
// at them again before keeping them).
#pragma once

#include "tests/support/golden_picture.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace frame_golden {

constexpr int width = 320;
constexpr int height = 240;

// The name the host's frame dump gives presented frame `n` in `dir`.
inline std::string dump_path(std::string const& dir, uint32_t n)
{
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%05u.rgb565", static_cast<unsigned>(n));
    return dir + name;
}

// Frame `n` dumped in `dir` against golden/<name>.png.
inline void expect_dumped_frame_matches(std::string const& dir, uint32_t n, std::string const& name)
{
    SCOPED_TRACE("frame " + std::to_string(n) + " as " + name);
    golden_picture::expect_rgb565_dump_matches(dump_path(dir, n), width, height,
                                               SORVEL_GAME_GOLDEN_DIR "/" + name + ".png");
}

} // namespace frame_golden
