# sorvel_text_input: the line editor, the number prompts and the waits, which
# run their own frame loops over the pad and the text output.
add_library(sorvel_text_input STATIC ${CMAKE_CURRENT_LIST_DIR}/text_input.cpp)
target_link_libraries(sorvel_text_input PUBLIC sorvel_context sorvel_input sorvel_sys sorvel_end sorvel_core)
