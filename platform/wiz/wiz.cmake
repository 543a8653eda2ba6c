# sorvel_platform_wiz: the SDL pieces both Wiz back ends share (screen,
# events, mouse, timer, window, pad open). Linked only by the back ends in
# platform/console/ and platform/host/, never by a library outside platform/.
add_library(sorvel_platform_wiz STATIC
  ${CMAKE_CURRENT_LIST_DIR}/wiz_display.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wiz_system.cpp
  ${CMAKE_CURRENT_LIST_DIR}/quit_event.cpp)
target_link_libraries(sorvel_platform_wiz PUBLIC
  sorvel_context sorvel_gfx2d sorvel_input sorvel_render sorvel_sys PkgConfig::SDL)
