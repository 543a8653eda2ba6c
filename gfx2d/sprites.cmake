# sorvel_sprites: the sprite slots (loading, drawing, animation frames,
# collisions, saving, background and fade) and the bitmap fonts with the
# text commands.
add_library(sorvel_sprites STATIC
  ${CMAKE_CURRENT_LIST_DIR}/sprite.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sprite_frames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sprite_pictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font.cpp)
# The fade presents frames, so the sprites reach the program frame through
# the graphics context's library.
target_link_libraries(sorvel_sprites PUBLIC sorvel_video sorvel_gfx2d sorvel_render sorvel_files sorvel_core)
# The game calls the sprite commands and the sprites reach the game through
# the frame: one more pass over the cycle lets objects pulled in late find
# theirs.
set_property(TARGET sorvel_sprites PROPERTY LINK_INTERFACE_MULTIPLICITY 3)
