// The rasterizer classes. The geometry stage hands clipped, projected
// primitives to an IRasterizer; RasterizerSubdivAffine forwards each call to
// the shader member of the variant swr_draw_list installed, through a plain
// member-function pointer, so the per-pixel code of a variant is chosen once
// per list and never tested per pixel.
#pragma once

#include <cstdint>

#include "render/clip_vertex.h"

namespace swr {

struct TriangleEdge;

class IRasterizer {
public:
    virtual ~IRasterizer() = default;
    // Varyings a vertex of the installed variant carries; the clipper
    // interpolates exactly that many.
    virtual int32_t varying_count() const = 0;
    // Pixels with x0 <= x < x0 + w and y0 <= y < y0 + h may be written,
    // bounded below by 0 and above by the bound target's size.
    virtual void set_clip_rect(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    // Vertices are projected (28.4 screen positions) and, for triangles, in
    // the winding whose doubled area is not negative.
    virtual void draw_triangle(ClipVertex const* p0, ClipVertex const* p1, ClipVertex const* p2) = 0;
    virtual void draw_line(ClipVertex const* p0, ClipVertex const* p1) = 0;
    virtual void draw_point(ClipVertex const* p) = 0;
};

class RasterizerTemplateShaderBase : public IRasterizer {
public:
    using LineFn = void (RasterizerTemplateShaderBase::*)(ClipVertex const*, ClipVertex const*);
    using PointFn = void (RasterizerTemplateShaderBase::*)(ClipVertex const*);

    int32_t varying_count() const override { return num_varyings; }
    void set_clip_rect(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void draw_line(ClipVertex const* p0, ClipVertex const* p1) override
    {
        if (line_fn)
            (this->*line_fn)(p0, p1);
    }
    void draw_point(ClipVertex const* p) override
    {
        if (point_fn)
            (this->*point_fn)(p);
    }

    // A line from p0's pixel to p1's: p0's pixel is not drawn, p1's is.
    template<typename V>
    void line_template(ClipVertex const* p0, ClipVertex const* p1);
    template<typename V>
    void point_template(ClipVertex const* p);
    template<typename V>
    void set_shader_template();

    int32_t clip_x0 = 0;
    int32_t clip_y0 = 0;
    int32_t clip_x1 = 0; // exclusive
    int32_t clip_y1 = 0; // exclusive
    // A row y is drawn only when (y + row_offset) & row_mask is 0.
    int32_t row_offset = 0;
    int32_t row_mask = 0;
    int32_t num_varyings = 0;
    LineFn line_fn = nullptr;
    PointFn point_fn = nullptr;
};

class RasterizerSubdivAffine final : public RasterizerTemplateShaderBase {
public:
    using TriangleFn = void (RasterizerSubdivAffine::*)(ClipVertex const*, ClipVertex const*, ClipVertex const*);

    void draw_triangle(ClipVertex const* p0, ClipVertex const* p1, ClipVertex const* p2) override
    {
        if (triangle_fn)
            (this->*triangle_fn)(p0, p1, p2);
    }

    template<typename V>
    void triangle_template(ClipVertex const* p0, ClipVertex const* p1, ClipVertex const* p2);
    // One row of the perspective path: columns max(left x, clip_x0) up to
    // min(right x, clip_x1), varyings recovered from v/w every 16 pixels.
    template<typename V>
    static void span_template(TriangleEdge const* left, TriangleEdge const* right, int32_t clip_x0, int32_t clip_x1);
    template<typename V>
    void set_shader_template();

    TriangleFn triangle_fn = nullptr;
    // Triangles with a doubled area of at least min_perspective_area take the
    // perspective path while this is set; binding a target clears it.
    uint8_t perspective = 1;
    int32_t min_perspective_area = 0; // 1/256 pixel^2
};

// Installs the triangle, line and point members and the varying count of
// variant k = 8T + 4C + 2L + Z.
void select_shader_variant(RasterizerSubdivAffine& rasterizer, int k);

} // namespace swr
