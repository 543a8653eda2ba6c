// Register offsets of the MMSP2 block (16-bit) and the 2D blitter (32-bit)
// that the back end touches, and the bits it polls. Shared with the
// emulation, which answers at the same places.
#pragma once

#include <cstdint>

namespace gp2x {

namespace mmsp2_reg {
inline constexpr uint32_t clock_enable_a = 0x0904; // display clock bit 0x0400
inline constexpr uint32_t clock_enable_b = 0x090A;
inline constexpr uint32_t cpu_pll = 0x0910;
inline constexpr uint32_t display_status = 0x1182;
inline constexpr uint16_t vsync_bit = 0x0010;
// The address of the frame on display, low and high halves, in two pairs
// written alike; the write of the second pair's high half completes it.
inline constexpr uint32_t display_addr_low = 0x2912;
inline constexpr uint32_t display_addr_high = 0x2914;
inline constexpr uint32_t display_addr2_low = 0x290E;
inline constexpr uint32_t display_addr2_high = 0x2910;
// The I2C controller: control, status, own address, data.
inline constexpr uint32_t i2c_control = 0x0D00;
inline constexpr uint32_t i2c_status = 0x0D02;
inline constexpr uint32_t i2c_address = 0x0D04;
inline constexpr uint32_t i2c_data = 0x0D06;
inline constexpr uint16_t i2c_done_bit = 0x0010;
} // namespace mmsp2_reg

namespace blit_reg {
inline constexpr uint32_t dst_control = 0x00;
inline constexpr uint32_t dst_address = 0x04;
inline constexpr uint32_t dst_stride = 0x08;
inline constexpr uint32_t src_control = 0x0C;
inline constexpr uint32_t src_address = 0x10;
inline constexpr uint32_t src_stride = 0x14;
inline constexpr uint32_t pattern_control = 0x20;
inline constexpr uint32_t fore_colour = 0x24;
inline constexpr uint32_t back_colour = 0x28;
inline constexpr uint32_t size = 0x2C;      // width + (height << 16)
inline constexpr uint32_t operation = 0x30; // raster operation, key enable, key << 16
inline constexpr uint32_t run = 0x34;       // write 1: start; bit 0 reads 1 while busy
} // namespace blit_reg

// Control-register bits: 16-bit pixels; the first pixel in the upper half of
// its word (the address itself is rounded down to a multiple of 4).
inline constexpr uint32_t blit_16bpp = 0x20;
inline constexpr uint32_t blit_odd_pixel = 0x10;
// Operation bits: the low byte is the raster operation (0xF0 the pattern
// colour, 0xCC the source, 0xAA the destination unchanged); 0x800 leaves out
// source pixels equal to the key in the high half.
inline constexpr uint32_t blit_rop_mask = 0xFF;
inline constexpr uint32_t blit_rop_pattern = 0xF0;
inline constexpr uint32_t blit_rop_source = 0xCC;
inline constexpr uint32_t blit_rop_destination = 0xAA;
inline constexpr uint32_t blit_key_enable = 0x800;

} // namespace gp2x
