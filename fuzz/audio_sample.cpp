// Fuzzes the sample check, then hands every file it accepts to SDL_mixer's
// sample loader and converter (Mix_LoadWAV_RW on a memory reader, the device
// open on the dummy driver): whatever the check lets through must load or
// fail cleanly, without dividing by zero, hanging, leaking or allocating
// beyond the check's bound. Run against instrumented builds of SDL and
// SDL_mixer (LD_LIBRARY_PATH), ASan also sees their reads and writes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <SDL.h>
#include <SDL_mixer.h>

#include "audio/sound_file_check.h"

namespace {

SndMixerFormat mixer;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 256) != 0
        || !Mix_QuerySpec(&mixer.rate, &mixer.format, &mixer.channels))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (!snd_sample_bytes_safe(data, size, mixer))
        return 0;
    if (Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1))
        Mix_FreeChunk(chunk);
    return 0;
}
