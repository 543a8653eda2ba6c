// The per-frame call's seam and the exit-combination flag it reads.
#include "sys/frame.h"

namespace {

AppFrameSequence frame_sequence = nullptr;
uint8_t exit_combo_enabled = 1;

} // namespace

void app_present_frame()
{
    if (frame_sequence)
        frame_sequence();
}

AppFrameSequence app_set_frame_sequence(AppFrameSequence sequence)
{
    AppFrameSequence previous = frame_sequence;
    frame_sequence = sequence;
    return previous;
}

void app_set_exit_combo(float on)
{
    exit_combo_enabled = on != 0.0f ? 1 : 0;
}

int32_t app_exit_combo_enabled()
{
    return exit_combo_enabled;
}
