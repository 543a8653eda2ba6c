# The sample check, and SDL_mixer's own loader on every file it lets through.
sorvel_add_fuzzer(fuzz_sample
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_sample.cpp
  LIBS sorvel_audio)
