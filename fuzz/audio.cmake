# The sample check, and SDL_mixer's own loader on every file it lets through.
# FIXME: music files (MP3, OGG, MOD, MIDI) reach SDL_mixer's decoders with no
# check of ours and no harness: a hostile music file is as untested as the
# samples were before their check.
sorvel_add_fuzzer(fuzz_sample
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_sample.cpp
  LIBS sorvel_audio)
