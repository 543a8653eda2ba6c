# sorvel_platform_wiz: the Wiz device part of the Wiz programs (sorvel_wiz,
# sorvel_wiz_console): the SDL screen, window events and the quit-event
# test, mouse, timer, window, pad open and the drive's identity text, and,
# in wiz_ops.h, its table. Linked only by programs.
add_library(sorvel_platform_wiz STATIC
  ${CMAKE_CURRENT_LIST_DIR}/wiz_display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wiz_system.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quit_event.cpp)
target_link_libraries(sorvel_platform_wiz PUBLIC
  sorvel_context sorvel_gfx2d sorvel_input sorvel_render sorvel_sys PkgConfig::SDL)
