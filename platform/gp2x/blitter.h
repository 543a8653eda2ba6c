// The MMSP2's 2D blitter and the display state it works in (platform/gp2x
// only). Every operation writes its registers, waits for the blitter to be
// idle, starts it and waits for its end, then runs the flush operation the
// same way; each returns with the blitter idle.
#pragma once

#include "platform/gp2x/hw.h"

#include <cstdint>

// The display state, one per program.
struct DisplayHw {
    gp2x::Mmsp2Regs* regs = nullptr;
    gp2x::BlitterRegs* blitter = nullptr;
    uint32_t back_phys = gp2x::frame_b_phys;  // the frame buffer being drawn
    uint32_t front_phys = gp2x::frame_a_phys; // the frame buffer on display
    uint16_t saved_0904 = 0;
    uint16_t saved_090A = 0;
    bool clocks_saved = false;    // the clean-up restores only what was saved
    uint16_t* back_map = nullptr; // frame buffer B, mapped once per run
};

extern DisplayHw plat_display;

// Raster operations as the operation register takes them: clear (0x3F0)
// differs from the rectangle fill (0x7F0) in leaving the source control
// register alone.
inline constexpr uint32_t blit_op_clear = 0x3F0;
inline constexpr uint32_t blit_op_fill = 0x7F0;
inline constexpr uint32_t blit_op_copy = 0x7CC;
inline constexpr uint32_t blit_op_keyed_copy = 0xFCC; // + key << 16

void plat_blitter_wait_idle();
// Fills w x h pixels at (x, y) of the frame buffer being drawn.
void plat_blitter_fill(int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour, uint32_t operation);
// Copies w x h pixels from (sx, sy) of the image at physical src_phys (rows
// src_stride bytes apart) to (dx, dy) of the frame buffer being drawn.
void plat_blitter_copy(uint32_t src_phys, int32_t sx, int32_t sy, uint32_t src_stride, int32_t dx, int32_t dy,
                       int32_t w, int32_t h, uint32_t operation);
// The operation of the display open, which is not followed by the flush.
void plat_blitter_initial_operation();
void plat_blitter_flush_operation();
