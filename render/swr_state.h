// The pipeline's one state record and what the shader members read of it.
// Everything runs on the main thread.
#pragma once

#include <cstdint>

#include "core/dyn_array.h"
#include "core/invariant.h"
#include "render/config.h"
#include "render/display_list.h"
#include "render/geometry_stage.h"
#include "render/rasterizer.h"

struct SwrState {
    int16_t* depth_buffer = nullptr;
    uint16_t* colour_buffer = nullptr;
    int32_t pitch = 0; // pixels per row, both buffers
    swr::RasterizerSubdivAffine rasterizer;
    swr::GeometryStage geometry { &rasterizer };
    int32_t projection[16] = {};                         // 16.16, row-major
    int32_t modelview[swr::matrix_stack_depth][16] = {}; // 16.16, row-major
    int32_t combined[16] = {};                           // projection x top modelview
    // No command writes these two, so the running system never selects a
    // lit variant; tests and benchmarks set them to reach the lit members.
    int32_t light_dir[3] = {}; // 16.16
    int32_t lighting = 0;
    int32_t depth_test = 0;
    int32_t level = 0; // top of the modelview stack
    int32_t current_list = 0;
    // The list named n is lists[n - list_base]. Binding a target destroys
    // every list and moves the base past their names, so a name handed out
    // before never stands for a later list.
    DynArray<DisplayList> lists;
    int32_t list_base = 0;
    uint16_t const* texture = nullptr; // RGB565, row after row
    uint16_t texture_key = 0;
    uint8_t key_enabled = 0;
    int32_t texture_width = 0;
    int32_t texture_height = 0;
    // Size of the bound target; every clip rectangle stays inside it. Both 0
    // while no target is bound, so nothing can be drawn then.
    int32_t target_width = 0;
    int32_t target_height = 0;

    // Push and pop keep the level inside the stack's 16 entries.
    int32_t* top()
    {
        SORVEL_INVARIANT(level >= 0 && level < swr::matrix_stack_depth);
        return modelview[level];
    }
};

extern SwrState g_swr;

namespace swr {

// The clip rectangle of a viewport: bounded below by 0 and above by the
// bound target, far edges exclusive.
void bounded_clip_rect(int32_t x, int32_t y, int32_t w, int32_t h, RasterizerTemplateShaderBase& r);

} // namespace swr
