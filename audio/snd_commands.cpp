// The sample and music commands: slot numbers, volume arithmetic, handles,
// and sound files found through the resource packs.
#include "audio/sound.h"

#include "audio/sound_file_check.h"

#include "core/num_text.h"
#include "core/rt_string.h"
#include "files/file_pack.h"
#include "files/file_stream.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstring>

namespace {

Mix_Music* current_music = nullptr;
// -1.0: not set, so the next snd_music_volume is applied whatever its value.
float cached_music_volume = -1.0f;

// The slot a command uses, or -1 for a number outside the table.
int32_t reachable_slot(int32_t slot)
{
    if (slot < 0 || slot >= snd_table_size || !snd_slots)
        return -1;
    return slot < snd_last_reachable_slot ? slot : snd_last_reachable_slot;
}

// Copies the name into a buffer of file_path_room bytes; false when it does
// not fit (a cut name could open some other file).
bool copy_name(RtString const& name, char* out)
{
    size_t n = std::strlen(name.data);
    if (n >= static_cast<size_t>(file_path_room))
        return false;
    std::memcpy(out, name.data, n + 1);
    return true;
}

// The resource request of a sound file: a temporary file for a pack entry,
// since SDL_mixer reads files. Without the pack (before start-up) only the
// disk answers.
bool resolve(FilePack* pack, char* name)
{
    if (pack)
        return pack->resolve(name, name, false) == 1;
    char found[file_path_room];
    return file_find_nocase(name, found) == 1;
}

// The name as it opens on a disk that tells case apart: unchanged when it
// opens, else the directory entry that equals its last component in ASCII
// case (into found); null when neither opens. A pack request reports a name
// found in any case but hands it back as asked, and SDL opens it exactly.
char const* openable_name(char const* name, char* found)
{
    if (FILE* f = std::fopen(name, "rb")) {
        std::fclose(f);
        return name;
    }
    return file_find_nocase(name, found) ? found : nullptr;
}

void free_music()
{
    cached_music_volume = -1.0f;
    if (current_music)
        Mix_FreeMusic(current_music);
    current_music = nullptr;
}

void set_music_volume(float volume)
{
    cached_music_volume = volume;
    Mix_VolumeMusic(num_float_to_int(volume * 128.0f));
}

} // namespace

void snd_load_sample(RtString const& file_name, int32_t slot, int32_t)
{
    slot = reachable_slot(slot);
    if (slot < 0)
        return;
    char name[file_path_room];
    if (!copy_name(file_name, name)) {
        snd_slots[slot].free();
        return;
    }
    // Whatever the request gives, the loader tries the text: on a miss it
    // holds no file that opens, and the slot ends up empty.
    resolve(file_general_pack, name);
    char found[file_path_room];
    char const* path = openable_name(name, found);
    snd_slots[slot].load(path ? path : name);
}

int32_t snd_play_sample(int32_t slot, float pan, float volume)
{
    slot = reachable_slot(slot);
    if (slot < 0)
        return -1;
    double p = pan < 1.0f ? pan : 1.0;
    if (p < -1.0)
        p = -1.0;
    int32_t pan_int = static_cast<int32_t>(static_cast<float>(p) * 255.0);
    double v = volume * 100.0;
    // Tested in this order so NaN and any negative volume give 0.
    int32_t percent = v >= 100.0 ? 100 : v > 0.0 ? static_cast<int32_t>(v) : 0;
    int32_t channel = snd_slots[slot].play(pan_int, percent);
    return channel >= 0 ? channel + slot * 256 : channel;
}

int32_t snd_sample_playing(int32_t handle)
{
    if (handle < 0)
        return 0;
    return snd_channel_playing(handle % 256);
}

void snd_stop_sounds()
{
    for (int32_t i = 0; i <= snd_last_reachable_slot; ++i)
        snd_halt_all_channels();
}

void snd_play_music(RtString const& file_name, int32_t loop)
{
    free_music();
    char name[file_path_room];
    if (!copy_name(file_name, name) || !resolve(file_music_pack, name))
        return;
    char found[file_path_room];
    char const* path = openable_name(name, found);
    if (path && !snd_file_formats_safe(path)) {
        SDL_SetError("Unsupported audio format: damaged or out-of-range header");
        path = nullptr;
    }
    if (path)
        current_music = Mix_LoadMUS(path);
    if (current_music) {
        Mix_PlayMusic(current_music, loop ? -1 : 1);
        Mix_VolumeMusic(MIX_MAX_VOLUME);
    } else {
        std::puts("PLAYMUSIC:");
        std::puts(SDL_GetError());
    }
    set_music_volume(1.0f);
}

void snd_music_volume(float volume)
{
    if (volume == cached_music_volume)
        return;
    set_music_volume(volume);
}

int32_t snd_music_playing()
{
    return Mix_PlayingMusic() != 0 ? 1 : 0;
}

void snd_music_stop()
{
    free_music();
}
