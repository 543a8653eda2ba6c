// The mixer's own channels, which its audio thread changes as the sound goes
// out: what both device parts put in the seam's sample slots (platform.h).
#pragma once

#include "platform/platform.h"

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

constexpr void plat_use_mixer_channels(PlatformOps& ops)
{
    ops.sample_play = plat_mixer_play;
    ops.channel_playing = plat_mixer_playing;
    ops.channels_halt = plat_mixer_halt;
}
