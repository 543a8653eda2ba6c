// The audio device, the sample slots and the mixer helpers over SDL_mixer.
#include "audio/sound.h"

#include "audio/sound_file_check.h"
#include "platform/platform.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>

SoundSystem* snd_system = nullptr;
SoundSlot* snd_slots = nullptr;

SoundSystem::SoundSystem()
{
    // 256 samples at 22050 Hz is about 12 ms of latency: short enough for the
    // game's effects, long enough for a 200 MHz CPU to mix without gaps.
    if (Mix_OpenAudio(22050, platform_ops().audio_format, 2, 256) != 0) {
        std::puts("Can't init audio");
        return;
    }
    m_open = true;
    Mix_Volume(-1, MIX_MAX_VOLUME);
    Mix_VolumeMusic(MIX_MAX_VOLUME / 2);
}

SoundSystem::~SoundSystem()
{
    // SDL_mixer frees its channel array on close but keeps the channel count,
    // so a channel query after the close would read freed memory; with no
    // channels left every later query finds nothing.
    if (m_open)
        Mix_AllocateChannels(0);
    Mix_CloseAudio();
}

void SoundSlot::free()
{
    if (chunk)
        Mix_FreeChunk(chunk);
    chunk = nullptr;
}

int32_t SoundSlot::load(char const* file_name)
{
    free();
    // The loaders trust their headers; a file they would trip over is a file
    // that does not load. Without an open device nothing loads anyway.
    SndMixerFormat mixer {};
    if (!Mix_QuerySpec(&mixer.rate, &mixer.format, &mixer.channels) || !snd_sample_file_safe(file_name, mixer))
        return 1;
    // The loader closes the reader (freesrc 1); without a reader there is
    // nothing to load and the slot stays empty.
    if (SDL_RWops* reader = SDL_RWFromFile(file_name, "rb"))
        chunk = Mix_LoadWAV_RW(reader, 1);
    return 1;
}

int32_t SoundSlot::play(int32_t, int32_t volume_percent)
{
    if (!chunk)
        return -1;
    // The volume belongs to the chunk, not to the channel: copies of this
    // sample still sounding change volume with it.
    Mix_VolumeChunk(chunk, volume_percent * MIX_MAX_VOLUME / 100);
    return platform_ops().sample_play(chunk);
}

void snd_create_slot_table()
{
    snd_slots = new SoundSlot[snd_table_size];
}

void snd_free_slot_table()
{
    if (!snd_slots)
        return;
    for (int32_t i = snd_table_size - 1; i >= 0; --i)
        snd_slots[i].free();
    delete[] snd_slots;
    snd_slots = nullptr;
}

int32_t snd_channel_playing(int32_t channel)
{
    if (channel == -1)
        return 0;
    return platform_ops().channel_playing(channel) ? 1 : 0;
}

int32_t snd_halt_all_channels()
{
    platform_ops().channels_halt();
    return 1;
}
