// The final level (2-5): no columns and no steering. The glider rides a ring
// at the left edge, dashes to a second ring at x 200 that catches it, and a
// second dash carries it to the exit; reaching the exit uncaught is a crash.
// Timers, crash sequence, bounds, head-up display and the exit arithmetic are
// the shared level steps.
#pragma once

#include "game/game_globals.h"

class GameIo;

void final_level_enter(GameGlobals& g, GameIo& io);
// The level variables as on entry (also after a lost life).
void final_level_reset_variables(GameGlobals& g);
// X or Space starts a dash (not while crashed); the dash moves the glider, or
// left of x 50 without a dash it rides the left ring.
void final_level_dash(GameGlobals& g, GameIo& io);
// The rings and the drops; no hit: glide.
void final_level_collisions(GameGlobals& g, GameIo& io);
// One step of y := 70 + (sin(angle) * -0.6) * y in double precision.
float final_level_ring_step(float angle, float y);
void final_level_advance(GameGlobals& g);
// Drops, Enter stopping a dash, the glider, the rings over it, the display.
void final_level_draw(GameGlobals& g, GameIo& io);
// x > 290: the end screen when the right ring was passed, else a crash.
void final_level_exit(GameGlobals& g);
void final_level_frame(GameGlobals& g, GameIo& io);
void final_level_run(GameGlobals& g, GameIo& io);
