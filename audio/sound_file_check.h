// A look at a sound file's header before SDL_mixer gets it. SDL converts
// every sample (and WAV and Ogg music) to the device's format through a
// fixed table of at most nine conversion steps; a channel count of 0 or a
// rate far from the device's overruns that table or never ends. Its sample
// loaders also trust their headers: a block size of 0 divides by zero, a
// length beyond the file allocates what the file never holds. Such files are
// refused as files that do not load.
#pragma once

#include <cstddef>
#include <cstdint>

// False when the file declares a channel count outside 1..8 or a rate outside
// 1000..384000 Hz in a WAV, AIFF, VOC or Ogg Vorbis header, or is a WAV whose
// first chunk after any "fact" and "LIST" chunks is not its format (the
// music streamer frees that chunk twice). Anything else, unreadable files
// and other formats included, is left to SDL_mixer: true. The check of
// music files.
bool snd_file_formats_safe(char const* path);

// The device's format as Mix_QuerySpec gives it.
struct SndMixerFormat {
    int32_t rate;
    uint16_t format; // AUDIO_*
    int32_t channels;
};

// The most a sample may hold once converted to the device's format: more
// than the whole memory of the consoles this engine runs on.
inline constexpr int64_t snd_sample_max_bytes = int64_t { 64 } << 20;

// True only for a sample file that Mix_LoadWAV_RW reads and converts without
// dividing by zero, looping without end, reading or writing outside its
// buffers or allocating beyond snd_sample_max_bytes: RIFF WAVE (PCM of 8 or
// 16 bits, IMA and Microsoft ADPCM), AIFF and 8SVX, and Creative Voice files,
// each walked exactly as SDL's loader walks it, with every length inside the
// file, and a channel count the converter can bring to the device's. Ogg
// Vorbis and FLAC samples are refused: their loaders size the sample from
// data a header cannot vouch for (the last page, the stream info that the
// FLAC loader writes past). Unreadable files are refused too.
bool snd_sample_file_safe(char const* path, SndMixerFormat const& mixer);
bool snd_sample_bytes_safe(uint8_t const* data, size_t size, SndMixerFormat const& mixer);
