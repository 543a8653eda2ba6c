// The two program-frame symbols the graphics context's own file refers to
// (gfx_set_screen's options and frame call); the 2D tests construct the
// context without the program around it.
#include "app/app.h"

AppOptions app_options;

void app_present_frame() {}
