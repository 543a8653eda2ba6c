// DATA, RESTORE, READ and END. A translated program keeps each DATA statement
// as a static DataBlock; RESTORE selects and rewinds one, READ takes its next
// item converted to the asked type. READ without a selected list or past its
// end ends the program with end code 20.
#pragma once

#include "core/rt_string.h"

#include <cstdint>

struct DataItem {
    float number;     // the value of a number item
    char const* text; // the text of a text item; null for a number item
};

struct DataBlock {
    DataItem const* items;
    int32_t count;
    int32_t next; // index of the next item to read
};

void app_data_restore(DataBlock& block);
// Back to no selected list, the state at start (a READ then ends the
// program); for owners of a DataBlock that goes away.
void app_data_unselect();
void app_data_read_float(float& out);
// The float32 of the item truncated toward zero, saturating; NaN reads 0.
void app_data_read_int(int32_t& out);
void app_data_read_text(RtString& out);
// END: end code 0, then app_end.
[[noreturn]] void app_end_zero();
