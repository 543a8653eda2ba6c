// The 162 unit vectors a binary ZRX file names vertex normals by: the vertex
// normal table of the MD2 model format, in that format's order.
#pragma once

#include <cstdint>

constexpr int32_t x3d_zrx_normal_count = 162;

// Entry i as float32 x, y, z; built once, on first use.
float const* x3d_zrx_normal(int32_t i);
// The whole table, 162 rows of x, y, z.
float const (&x3d_zrx_normals())[x3d_zrx_normal_count][3];
