// The mixer's own channels, which its audio thread changes as the sound goes
// out: what the back ends on a clock that runs by itself put in the seam's
// sample slots (platform.h).
#pragma once

#include <SDL_mixer.h>

#include <cstdint>

inline int32_t plat_mixer_play(Mix_Chunk* chunk)
{
    return Mix_PlayChannelTimed(-1, chunk, 0, -1);
}

inline bool plat_mixer_playing(int32_t channel)
{
    return Mix_Playing(channel) != 0;
}

inline void plat_mixer_halt()
{
    Mix_HaltChannel(-1);
}
