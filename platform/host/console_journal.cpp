// Host side of the console's shell commands and menu program: each is written
// to the journal instead of being run, so nothing clears the terminal, kills
// processes as root or starts a program named gp2xmenu.
#include "platform/host/console.h"
#include "platform/host/host_env.h"

#include <cstdio>
#include <unistd.h>

void host_journal(char const* line)
{
    char const* path = host::env_text("SORVEL_JOURNAL");
    if (!path)
        return;
    // Opened per line so the journal is complete whichever way the process ends.
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", line);
        std::fclose(f);
    }
}

void host_console_command(char const* command)
{
    char line[512];
    std::snprintf(line, sizeof line, "shell %s", command);
    host_journal(line);
}

int host_exec_menu(char const* path, char const* argv0)
{
    static int attempt = 0;
    ++attempt;
    char line[1200];
    char cwd[1024];
    if (!getcwd(cwd, sizeof cwd))
        cwd[0] = '\0';
    std::snprintf(line, sizeof line, "exec %s %s (in %s)", path, argv0, cwd);
    host_journal(line);
    if (host::env_number("SORVEL_MENU_STARTS", 0) == attempt) {
        // A replaced process runs no exit handler and flushes no stdio buffer.
        _exit(0);
    }
    return -1;
}
