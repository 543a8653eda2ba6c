// DATA, RESTORE, READ and END.
#include "core/data_read.h"

#include "core/num_text.h"
#include "end/end.h"

namespace {

// The list READ takes from: null at start and after app_data_unselect, set by each RESTORE.
DataBlock* current_list = nullptr;

// The item the next READ takes; no list or no item left ends the program.
DataItem const& next_item()
{
    if (!current_list || !(current_list->next < current_list->count)) {
        app_set_end_code(20);
        app_end();
    }
    return current_list->items[current_list->next];
}

float item_as_float(DataItem const& item)
{
    // A text item read as a number goes through num_text_to_float; a number item gives its stored
    // float.
    return item.text ? num_text_to_float(item.text) : item.number;
}

} // namespace

void app_data_restore(DataBlock& block)
{
    block.next = 0;
    current_list = &block;
}

void app_data_unselect()
{
    current_list = nullptr;
}

void app_data_read_float(float& out)
{
    out = item_as_float(next_item());
    ++current_list->next;
}

void app_data_read_int(int32_t& out)
{
    out = num_float_to_int(item_as_float(next_item()));
    ++current_list->next;
}

void app_data_read_text(RtString& out)
{
    DataItem const& item = next_item();
    // A number item read into a string is turned into text by RtString::from_float; the cursor
    // moves on only after the copy.
    out = item.text ? RtString(item.text) : RtString::from_float(item.number);
    ++current_list->next;
}

void app_end_zero()
{
    app_set_end_code(0);
    app_end();
}
