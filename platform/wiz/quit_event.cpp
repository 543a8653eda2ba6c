// The quit-event test over SDL's event record.
#include "platform/wiz/quit_event.h"

#include <SDL.h>

int32_t inp_is_quit_event(SDL_Event const& event)
{
    return event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE);
}
