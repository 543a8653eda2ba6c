# Random clip-space batches through clipping, projection and the shader
# family, with canaries around the target's buffers.
sorvel_add_fuzzer(fuzz_render_clip
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_clip.cpp
  LIBS sorvel_render)
