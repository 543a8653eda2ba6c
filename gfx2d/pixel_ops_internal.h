// The arithmetic of the three pixel operators, inline so that fills and blits
// can run a whole row through one of them without a call per pixel. Each
// RGB565 channel stays in place under its mask; products are unsigned 32-bit
// and shifted logically.
#pragma once

#include "gfx2d/render_target.h"

#include <cstdint>

namespace gfx2d_detail {

constexpr uint32_t red_mask = 0xF800;
constexpr uint32_t green_mask = 0x07E0;
constexpr uint32_t blue_mask = 0x001F;

// alpha -255..-1: source weight -alpha, destination weight 256 + alpha, each
// product shifted on its own, so the low bits under a channel fall away.
inline uint16_t blend_translucent(uint16_t d, uint16_t s, int32_t alpha)
{
    uint32_t const n = static_cast<uint32_t>(-alpha);
    uint32_t const m = static_cast<uint32_t>(256 + alpha);
    auto channel = [&](uint32_t mask) { return ((((s & mask) * n) >> 8) + (((d & mask) * m) >> 8)) & mask; };
    return static_cast<uint16_t>(channel(red_mask) | channel(green_mask) | channel(blue_mask));
}

// alpha 1..255: the weighted source is added to each channel, saturating.
inline uint16_t blend_additive(uint16_t d, uint16_t s, int32_t alpha)
{
    uint32_t const a = static_cast<uint32_t>(alpha);
    auto channel = [&](uint32_t mask) {
        uint32_t const t = (d & mask) + (((s & mask) * a) >> 8);
        return t > mask ? mask : (t & mask);
    };
    return static_cast<uint16_t>(channel(red_mask) | channel(green_mask) | channel(blue_mask));
}

// Which operator a row goes through; anything but the three known ones is
// called through its pointer.
enum class OperatorKind { store, translucent, additive, other };

inline OperatorKind operator_kind(RenderTarget const& target)
{
    if (target.pixel_operator == &RenderTarget::op_store)
        return OperatorKind::store;
    if (target.pixel_operator == &RenderTarget::op_translucent)
        return OperatorKind::translucent;
    if (target.pixel_operator == &RenderTarget::op_additive)
        return OperatorKind::additive;
    return OperatorKind::other;
}

// Runs n source pixels through the target's operator onto dst. With skip_key,
// pixels equal to key are left out. The alpha is read once per row: the
// operators read the same global field.
inline void operate_row(RenderTarget const& target, uint16_t* dst, uint16_t const* src, int32_t n, bool skip_key,
                        uint16_t key)
{
    int32_t const alpha = gfx_render_target.alpha;
    switch (operator_kind(target)) {
    case OperatorKind::store:
        for (int32_t i = 0; i < n; ++i)
            if (!skip_key || src[i] != key)
                dst[i] = src[i];
        return;
    case OperatorKind::translucent:
        for (int32_t i = 0; i < n; ++i)
            if (!skip_key || src[i] != key)
                dst[i] = blend_translucent(dst[i], src[i], alpha);
        return;
    case OperatorKind::additive:
        for (int32_t i = 0; i < n; ++i)
            if (!skip_key || src[i] != key)
                dst[i] = blend_additive(dst[i], src[i], alpha);
        return;
    case OperatorKind::other:
        break;
    }
    PixelOperator const op = target.pixel_operator;
    for (int32_t i = 0; i < n; ++i)
        if (!skip_key || src[i] != key)
            op(dst + i, src[i]);
}

// A word type the compiler may not assume distinct from the uint16_t
// pixels it overlays.
typedef uint32_t __attribute__((may_alias)) PixelPair;

// Stores one colour into n pixels, two at a time once dst is word-aligned.
inline void fill_pixels(uint16_t* dst, int32_t n, uint16_t colour)
{
    if (n <= 0)
        return;
    if (reinterpret_cast<uintptr_t>(dst) & 2) {
        *dst++ = colour;
        --n;
    }
    PixelPair const pair = colour | (static_cast<uint32_t>(colour) << 16);
    auto* words = reinterpret_cast<PixelPair*>(dst);
    for (int32_t i = 0; i < n / 2; ++i)
        words[i] = pair;
    if (n & 1)
        dst[n - 1] = colour;
}

// One colour through the operator over n pixels. The source's share of each
// channel is the same for every pixel, so it is worked out once.
inline void operate_fill(RenderTarget const& target, uint16_t* dst, int32_t n, uint16_t colour)
{
    int32_t const alpha = gfx_render_target.alpha;
    switch (operator_kind(target)) {
    case OperatorKind::store:
        fill_pixels(dst, n, colour);
        return;
    case OperatorKind::translucent: {
        uint32_t const n_weight = static_cast<uint32_t>(-alpha);
        uint32_t const m_weight = static_cast<uint32_t>(256 + alpha);
        uint32_t const red = ((colour & red_mask) * n_weight) >> 8;
        uint32_t const green = ((colour & green_mask) * n_weight) >> 8;
        uint32_t const blue = ((colour & blue_mask) * n_weight) >> 8;
        for (int32_t i = 0; i < n; ++i) {
            uint32_t const d = dst[i];
            dst[i] = static_cast<uint16_t>(((red + (((d & red_mask) * m_weight) >> 8)) & red_mask)
                                           | ((green + (((d & green_mask) * m_weight) >> 8)) & green_mask)
                                           | ((blue + (((d & blue_mask) * m_weight) >> 8)) & blue_mask));
        }
        return;
    }
    case OperatorKind::additive: {
        uint32_t const a = static_cast<uint32_t>(alpha);
        uint32_t const red = ((colour & red_mask) * a) >> 8;
        uint32_t const green = ((colour & green_mask) * a) >> 8;
        uint32_t const blue = ((colour & blue_mask) * a) >> 8;
        auto add = [](uint32_t d, uint32_t mask, uint32_t s) {
            uint32_t const t = (d & mask) + s;
            return t > mask ? mask : (t & mask);
        };
        for (int32_t i = 0; i < n; ++i) {
            uint32_t const d = dst[i];
            dst[i] = static_cast<uint16_t>(add(d, red_mask, red) | add(d, green_mask, green) | add(d, blue_mask, blue));
        }
        return;
    }
    case OperatorKind::other:
        break;
    }
    PixelOperator const op = target.pixel_operator;
    for (int32_t i = 0; i < n; ++i)
        op(dst + i, colour);
}

} // namespace gfx2d_detail
