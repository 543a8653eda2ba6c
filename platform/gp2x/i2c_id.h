// The console's identity string, read from an I2C EEPROM (device 0xA0, word
// address 0x0020, 24 bytes) through the MMSP2's I2C controller, whose
// registers lie in the block the display maps.
#pragma once

#include <cstdint>

inline constexpr int32_t plat_i2c_id_bytes = 24;
inline constexpr uint32_t plat_i2c_poll_limit = 10000000;

// Reads up to 24 bytes into out (room for 25), each followed by a NUL.
// 1 when all 24 came, else 0 (out then holds the bytes that did). 0 at once
// while the registers are not mapped.
int32_t plat_i2c_read_id(char* out);
// Polls the controller's done bit up to 10,000,000 times: 1 as soon as it is
// set, 0 when it never was.
int32_t plat_i2c_wait();
