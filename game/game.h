// What the application frame needs of the game: its main program and its
// build stamp.
#pragma once

#include <cstdint>

class RtString;

// The game's main program: runs until the game's quit flag is set, then 0.
int32_t game_main();
// Compile date, "-" and compile time, e.g. "May 26 2009-23:35:16".
RtString game_build_stamp();
