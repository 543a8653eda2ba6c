// A game for end-to-end tests of the program end: what it does is chosen by
// PROBE_ACTION: "code:<n>" ends with end code n after one frame; "files:<dir>"
// changes an INI file and a line file in <dir> and ends with end code 0;
// "sd" prints where resource-pack extracts go and ends normally.
#include "app/app.h"
#include "core/rt_string.h"
#include "end/end.h"
#include "files/file_pack.h"
#include "files/ini_file.h"
#include "files/line_file.h"
#include "game/game.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int32_t game_main()
{
    char const* action = std::getenv("PROBE_ACTION");
    app_present_frame();
    if (action && std::strncmp(action, "code:", 5) == 0) {
        app_set_end_code(static_cast<float>(std::atoi(action + 5)));
        app_end();
    }
    if (action && std::strcmp(action, "sd") == 0)
        std::printf("extracts go to %s\n", file_pack_temp_dir());
    if (action && std::strncmp(action, "files:", 6) == 0) {
        std::string dir = action + 6;
        file_ini_open(RtString((dir + "/game.ini").c_str()));
        file_ini_put(RtString("score"), RtString("best"), RtString("4711"));
        file_linefile_put_text((dir + "/lines.txt").c_str(), 2, RtString("third line"));
        app_set_end_code(0.0f);
        app_end();
    }
    return 0;
}

RtString game_build_stamp()
{
    return RtString("probe");
}
