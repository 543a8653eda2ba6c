// The process entry of sorvel_wiz: the command line joined, then the program.
#include "app/app.h"
#include "core/rt_string.h"

int main(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i) {
        txt_command_line.append_text(argv[i]);
        txt_command_line.append_text(" ");
    }
    app_run(nullptr, 0, txt_command_line.data, 0);
    return 0;
}
