# The scene object as the application frame sees it.
add_library(sorvel_scene3d STATIC ${CMAKE_CURRENT_LIST_DIR}/halcyon3d.cpp)
target_link_libraries(sorvel_scene3d PUBLIC sorvel_core)
