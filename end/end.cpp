// The end of the program: end codes, the end-sequence seam, the exit.
#include "end/end.h"

#include "core/num_text.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

EndReport app_end_report = {};

namespace {

AppEndSequence end_sequence = nullptr;
bool ending = false;  // the end sequence has started
bool exiting = false; // the process exit is under way

void run_sequence_once()
{
    if (ending)
        return;
    ending = true;
    if (end_sequence)
        end_sequence();
}

} // namespace

float app_set_end_code(float code)
{
    app_end_report.code = code;
    app_end_report.line_at_end = app_end_report.current_line;
    return code;
}

void app_set_source_pos(int32_t a, int32_t line)
{
    app_end_report.position_a = static_cast<float>(a);
    app_end_report.current_line = static_cast<float>(line);
}

int32_t app_get_status_word()
{
    return 0;
}

AppEndSequence app_set_end_sequence(AppEndSequence sequence)
{
    AppEndSequence previous = end_sequence;
    end_sequence = sequence;
    return previous;
}

int app_end_exit_status(float code)
{
    if (code == 0.0f)
        return 0;
    int32_t status = num_float_to_int(code);
    return status >= 1 && status <= 255 ? status : 1;
}

void app_end()
{
    run_sequence_once();
    std::fflush(stdout);
    int status = app_end_exit_status(app_end_report.code);
    if (exiting) {
        // Called from an exit handler: exit() again would be undefined.
        std::fflush(nullptr);
        _exit(status);
    }
    exiting = true;
    std::exit(status);
}

void app_end_at_exit()
{
    if (exiting)
        return;
    exiting = true;
    run_sequence_once();
    std::fflush(stdout);
}
