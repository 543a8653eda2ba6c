// Samples and music over SDL_mixer: numbered sample slots played on the
// mixer's channels, one music stream at a time, and sound files found through
// the resource packs (a pack entry is unpacked to a temporary file SDL opens).
#pragma once

#include <cstdint>

struct Mix_Chunk;
struct _Mix_Music;
class RtString;

// Its life is the audio device's: constructing it opens the device (22050 Hz,
// signed 16-bit, stereo, 256-sample buffer), destroying it closes the device.
// A device that does not open is reported and the program goes on silent.
class SoundSystem {
public:
    SoundSystem();  // snd_open_audio
    ~SoundSystem(); // snd_close_audio
    SoundSystem(SoundSystem const&) = delete;
    SoundSystem& operator=(SoundSystem const&) = delete;

    int32_t value = 0; // kept for the record's layout; not read
    bool audio_open() const { return m_open; }

private:
    bool m_open = false;
};

// One loaded sample; empty when chunk is null.
struct SoundSlot {
    Mix_Chunk* chunk = nullptr;

    SoundSlot() = default;   // snd_slot_clear
    ~SoundSlot() { free(); } // snd_slot_free
    SoundSlot(SoundSlot const&) = delete;
    SoundSlot& operator=(SoundSlot const&) = delete;

    void free();
    // Replaces the chunk with the file's content; 1 whether or not it loaded
    // (a file that does not load leaves the slot empty).
    int32_t load(char const* file_name);
    // Plays the chunk once on the first free channel at percent (0..100) of
    // full volume; the pan is not applied. The channel, or -1.
    int32_t play(int32_t pan, int32_t volume_percent);
};

// The slot table holds 2048 slots; the commands reach slots 0..127 only
// (a larger number within the table means slot 127).
inline constexpr int32_t snd_table_size = 2048;
inline constexpr int32_t snd_last_reachable_slot = 127;

// The sound system and the slot table: created by app_init, freed by
// app_shutdown; null outside.
extern SoundSystem* snd_system;
extern SoundSlot* snd_slots;

// The table of snd_table_size empty slots, stored in snd_slots.
void snd_create_slot_table();
// Frees every slot, last first, deletes the table and nulls snd_slots.
void snd_free_slot_table();

// ---- Mixer helpers ----------------------------------------------------------

// 1 while the channel plays; channel -1 gives 0.
int32_t snd_channel_playing(int32_t channel);
// Stops every channel; 1.
int32_t snd_halt_all_channels();

// ---- Commands ---------------------------------------------------------------

// Resolves the name through the general resource pack and loads it into slot
// min(slot, 127). Slot numbers outside the table are ignored.
void snd_load_sample(RtString const& file_name, int32_t slot, int32_t flag);
// Plays slot min(slot, 127) once at volume 0..1 (the pan, -1..1, is accepted
// and not applied). Returns the sample handle, channel + slot * 256, or a
// negative value when nothing started.
int32_t snd_play_sample(int32_t slot, float pan, float volume);
// 1 while the channel of the handle (its low 8 bits) plays; 0 for a negative one.
int32_t snd_sample_playing(int32_t handle);
void snd_stop_sounds();
// Frees the current music, then loads the file through the music pack and
// plays it, forever when loop is non-zero. The music volume goes back to full.
void snd_play_music(RtString const& file_name, int32_t loop);
// Sets the music volume to (int)(volume * 128) unless volume equals the last
// value set.
void snd_music_volume(float volume);
int32_t snd_music_playing();
// Frees the current music; the next snd_music_volume is applied whatever its value.
void snd_music_stop();
