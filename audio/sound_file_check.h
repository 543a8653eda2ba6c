// A look at a sound file's header before SDL_mixer gets it. SDL converts
// every sample (and WAV and Ogg music) to the device's format through a
// fixed table of at most nine conversion steps; a channel count of 0 or a
// rate far from the device's overruns that table or never ends. Such files
// are refused as files that do not load.
#pragma once

// False when the file declares a channel count outside 1..8 or a rate outside
// 1000..384000 Hz in a WAV, AIFF, VOC or Ogg Vorbis header. Anything else,
// unreadable files and other formats included, is left to SDL_mixer: true.
bool snd_file_formats_safe(char const* path);
