// The one file that instantiates the shader family: the triangle, span,
// line and point members of all sixteen variants, and the table
// swr_draw_list picks a variant from.
#include <array>
#include <utility>

#include "render/rasterizer.h"
#include "render/shaders/line_template.h"
#include "render/shaders/point_template.h"
#include "render/shaders/shader_variant.h"
#include "render/shaders/triangle_template.h"

namespace swr {

template<typename V>
void RasterizerTemplateShaderBase::set_shader_template()
{
    num_varyings = V::num_varyings;
    point_fn = &RasterizerTemplateShaderBase::point_template<V>;
    line_fn = &RasterizerTemplateShaderBase::line_template<V>;
}

template<typename V>
void RasterizerSubdivAffine::set_shader_template()
{
    triangle_fn = &RasterizerSubdivAffine::triangle_template<V>;
    RasterizerTemplateShaderBase::set_shader_template<V>();
}

namespace {

template<int... K>
constexpr auto make_shader_setters(std::integer_sequence<int, K...>)
{
    using Setter = void (RasterizerSubdivAffine::*)();
    return std::array<Setter, sizeof...(K)> { &RasterizerSubdivAffine::set_shader_template<VariantOf<K>>... };
}

// Indexed by the variant k = 8T + 4C + 2L + Z.
constexpr auto set_shader_for_variant = make_shader_setters(std::make_integer_sequence<int, 16> {});

} // namespace

void select_shader_variant(RasterizerSubdivAffine& rasterizer, int k)
{
    (rasterizer.*set_shader_for_variant[k & 15])();
}

} // namespace swr
