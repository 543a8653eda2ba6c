// The identity read over I2C: start, device and word address, restart in
// receive mode, 24 bytes, stop.
#include "platform/gp2x/i2c_id.h"

#include "platform/gp2x/blitter.h"
#include "platform/gp2x/mmsp2_regs.h"

#include <unistd.h>

using namespace gp2x;

namespace {

// Control: acknowledge, clock and interrupt on, done bit cleared, which sends
// or receives the next byte; status: the mode and start/stop conditions.
constexpr uint16_t control_next_byte = 0xEF;
constexpr uint16_t control_end = 0x40;
constexpr uint16_t status_set_up = 0x10;
constexpr uint16_t status_start_transmit = 0xF0;
constexpr uint16_t status_restart_receive = 0xB0;
constexpr uint16_t status_stop = 0x90;
constexpr uint16_t eeprom_device = 0xA0;
constexpr uint16_t identity_address = 0x0020;

void set(uint32_t offset, uint16_t value)
{
    reg_write(plat_display.regs, offset, value);
}

int32_t stop(int32_t bytes_read)
{
    set(mmsp2_reg::i2c_status, status_stop);
    set(mmsp2_reg::i2c_control, control_next_byte);
    usleep(10000);
    set(mmsp2_reg::i2c_control, control_end);
    set(mmsp2_reg::i2c_status, 0);
    return bytes_read == plat_i2c_id_bytes ? 1 : 0;
}

} // namespace

int32_t plat_i2c_wait()
{
    for (uint32_t i = 0; i < plat_i2c_poll_limit; ++i) {
        if (reg_read(plat_display.regs, mmsp2_reg::i2c_control) & mmsp2_reg::i2c_done_bit)
            return 1;
    }
    return 0;
}

int32_t plat_i2c_read_id(char* out)
{
    out[0] = '\0';
    // The display open maps the registers during start-up; a query before it
    // has no controller to talk to.
    if (!plat_display.regs)
        return 0;
    set(mmsp2_reg::i2c_control, control_next_byte);
    set(mmsp2_reg::i2c_address, eeprom_device);
    set(mmsp2_reg::i2c_status, status_set_up);

    set(mmsp2_reg::i2c_data, eeprom_device);
    set(mmsp2_reg::i2c_status, status_start_transmit);
    if (!plat_i2c_wait())
        return stop(0);
    set(mmsp2_reg::i2c_data, identity_address >> 8);
    set(mmsp2_reg::i2c_control, control_next_byte);
    if (!plat_i2c_wait())
        return stop(0);
    set(mmsp2_reg::i2c_data, identity_address & 0xFF);
    set(mmsp2_reg::i2c_control, control_next_byte);
    if (!plat_i2c_wait())
        return stop(0);
    set(mmsp2_reg::i2c_data, eeprom_device);
    set(mmsp2_reg::i2c_status, status_restart_receive);
    set(mmsp2_reg::i2c_control, control_next_byte);
    if (!plat_i2c_wait())
        return stop(0);

    for (int32_t i = 0; i < plat_i2c_id_bytes; ++i) {
        set(mmsp2_reg::i2c_control, control_next_byte);
        if (!plat_i2c_wait())
            return stop(i);
        out[i] = static_cast<char>(reg_read(plat_display.regs, mmsp2_reg::i2c_data) & 0xFF);
        out[i + 1] = '\0';
    }
    return stop(plat_i2c_id_bytes);
}
