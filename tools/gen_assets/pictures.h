// The game's pictures, each drawn by one function; write_pictures saves them
// under the names the game loads.
#pragma once

#include "tools/gen_assets/canvas.h"

#include <string>

namespace gen {

Canvas make_glider();
Canvas make_explosion();
Canvas make_column(bool up);
Canvas make_switch_overlay();
Canvas make_table();
Canvas make_shelf();
Canvas make_spike();
Canvas make_globe();
Canvas make_drop();
Canvas make_enemy();
Canvas make_switch();
Canvas make_extra_life();
Canvas make_ring();

Canvas make_splash(bool ready);
Canvas make_menu_sheet();
Canvas make_menu_glow();
Canvas make_game_over();
// Level backgrounds 1 to 6.
Canvas make_background(int n);

// Writes every picture below out_dir ("gfx/...", and the font picture
// "smalfont.png" beside the program); false when a file cannot be written.
bool write_pictures(std::string const& out_dir);

} // namespace gen
