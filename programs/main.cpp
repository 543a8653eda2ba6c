// The process entry of the programs: the command line joined, the game
// handed to the application frame, then the program.
#include "app/app.h"
#include "core/rt_string.h"
#include "game/game.h"

int main(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i) {
        txt_command_line.append_text(argv[i]);
        txt_command_line.append_text(" ");
    }
    app_set_game(game_main, game_build_stamp);
    app_run(nullptr, 0, txt_command_line.data, 0);
    return 0;
}
