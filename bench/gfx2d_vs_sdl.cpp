// The 2D layer's hot paths side by side with SDL 1.2 doing the nearest job on
// the same 320 x 240 RGB565 pixels. Each iteration runs ours, then SDL's; the
// reported time is ours, and the counter "ours/sdl" is the ratio of the two
// totals (below 1: faster than SDL). SDL has no blending fill, rotation or
// PNG reader, so those rows compare with the closest SDL job, named in the
// benchmark's label.
#include "gfx2d/image.h"
#include "gfx2d/png_file.h"
#include "gfx2d/render_target.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Setup {
    SDL_Surface* screen = nullptr; // the video surface (present target)
    SDL_Surface* back = nullptr;   // SDL's stand-in for the back buffer
    SDL_Surface* sprite = nullptr; // 32 x 32, colour-keyed
    SDL_Surface* small = nullptr;  // 160 x 120 picture for the stretch
    SDL_Surface* full = nullptr;   // 320 x 240 picture
    Image sprite_image;
    Image small_image;
    Image rotated;
    std::string png_path = "/tmp/sorvel-bench-gfx2d.png";
    std::string bmp_path = "/tmp/sorvel-bench-gfx2d.bmp";

    Setup()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        SDL_Init(SDL_INIT_VIDEO);
        screen = SDL_SetVideoMode(320, 240, 16, SDL_DOUBLEBUF);
        gfx_render_target.create(0, 320, 240, 0);
        back = rgb565(320, 240);
        sprite = rgb565(32, 32);
        small = rgb565(160, 120);
        full = rgb565(320, 240);
        // A ball on key pixels: about a quarter of the sprite is key.
        sprite_image.allocate(32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                int const dx = 2 * x - 31, dy = 2 * y - 31;
                uint16_t const p = dx * dx + dy * dy <= 32 * 32 ? static_cast<uint16_t>(x * 2048 + y * 32 + 5) : 0xF810;
                sprite_image.pixels[y * 32 + x] = p;
                static_cast<uint16_t*>(sprite->pixels)[y * sprite->pitch / 2 + x] = p;
                if (p == 0xF810) {
                    sprite_image.row_key_flags[y] = 1;
                    sprite_image.has_key = 1;
                }
            }
        SDL_SetColorKey(sprite, SDL_SRCCOLORKEY, 0xF810);
        small_image.allocate(160, 120);
        for (int i = 0; i < 160 * 120; ++i)
            small_image.pixels[i] = static_cast<uint16_t>(i * 37);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x)
                static_cast<uint16_t*>(small->pixels)[y * small->pitch / 2 + x] = small_image.pixels[y * 160 + x];
        // The picture files for the load row: the same 320 x 240 picture.
        std::vector<uint8_t> bgra(320 * 240 * 4);
        for (int i = 0; i < 320 * 240; ++i) {
            bgra[i * 4] = static_cast<uint8_t>(i);
            bgra[i * 4 + 1] = static_cast<uint8_t>(i >> 3);
            bgra[i * 4 + 2] = static_cast<uint8_t>(i >> 9);
            bgra[i * 4 + 3] = 255;
            static_cast<uint16_t*>(full->pixels)[i] = static_cast<uint16_t>(i);
        }
        gfx_png_save(png_path.c_str(), bgra.data(), 320, 240);
        SDL_SaveBMP(full, bmp_path.c_str());
    }

    static SDL_Surface* rgb565(int w, int h)
    {
        return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

// Runs ours and SDL's once per iteration; reports ours and the ratio.
template<typename Ours, typename Sdl>
void side_by_side(benchmark::State& state, char const* sdl_job, Ours ours, Sdl sdl)
{
    double ours_total = 0, sdl_total = 0;
    for (auto _ : state) {
        auto const t0 = Clock::now();
        ours();
        auto const t1 = Clock::now();
        sdl();
        auto const t2 = Clock::now();
        double const o = std::chrono::duration<double>(t1 - t0).count();
        ours_total += o;
        sdl_total += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(o);
    }
    state.counters["ours/sdl"] = sdl_total > 0 ? ours_total / sdl_total : 0;
    state.counters["sdl_us"] = benchmark::Counter(sdl_total * 1e6 / static_cast<double>(state.iterations()));
    state.SetLabel(sdl_job);
}

// 64 keyed 32 x 32 sprites across the screen, some cut at the edges: ours
// into the back buffer, SDL's as its users set it up, a display-format
// surface with an RLE-accelerated colour key (and for the translucent row
// per-surface alpha 128, also RLE-accelerated) onto a display-format back
// surface. Each in a function of its own, for callgrind:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*measured_sprites*'
//     bench_gfx2d_vs_sdl --benchmark_filter=one_call/0/
SDL_Surface* g_rle_keyed = nullptr;
SDL_Surface* g_rle_alpha = nullptr;
SDL_Surface* g_display_back = nullptr;

SDL_Rect sprite_position(int i)
{
    return SDL_Rect { static_cast<Sint16>((i * 37) % 340 - 16), static_cast<Sint16>((i * 23) % 260 - 16), 0, 0 };
}

__attribute__((noinline)) void keyed_sprites_ours()
{
    for (int i = 0; i < 64; ++i) {
        SDL_Rect const at = sprite_position(i);
        setup().sprite_image.blit(at.x, at.y, 0, 0, 32, 32);
    }
    benchmark::DoNotOptimize(gfx_render_target.colour_buffer);
}

__attribute__((noinline)) void keyed_sprites_sdl(SDL_Surface* sprite)
{
    for (int i = 0; i < 64; ++i) {
        SDL_Rect at = sprite_position(i);
        SDL_BlitSurface(sprite, nullptr, g_display_back, &at);
    }
}

void set_up_rle_surfaces()
{
    Setup& s = setup();
    if (g_rle_keyed)
        return;
    g_display_back = SDL_DisplayFormat(s.back);
    SDL_SetColorKey(s.sprite, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0xF810);
    g_rle_keyed = SDL_DisplayFormat(s.sprite);
    SDL_SetColorKey(g_rle_keyed, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0xF810);
    g_rle_alpha = SDL_DisplayFormat(s.sprite);
    SDL_SetColorKey(g_rle_alpha, SDL_SRCCOLORKEY | SDL_RLEACCEL, 0xF810);
    SDL_SetAlpha(g_rle_alpha, SDL_SRCALPHA | SDL_RLEACCEL, 128);
    SDL_SetColorKey(s.sprite, SDL_SRCCOLORKEY, 0xF810);
    // The first blit encodes the runs; both sides start with theirs built.
    keyed_sprites_sdl(g_rle_keyed);
    keyed_sprites_sdl(g_rle_alpha);
    keyed_sprites_ours();
}

void keyed_sprite_blit(benchmark::State& state)
{
    set_up_rle_surfaces();
    side_by_side(
        state, "SDL_BlitSurface, SDL_DisplayFormat, SDL_SRCCOLORKEY | SDL_RLEACCEL", [&] { keyed_sprites_ours(); },
        [&] { keyed_sprites_sdl(g_rle_keyed); });
}

void translucent_sprite_against_sdl_alpha(benchmark::State& state)
{
    set_up_rle_surfaces();
    gfx_render_target.set_alpha_mode(-128);
    side_by_side(
        state, "SDL_BlitSurface, SDL_DisplayFormat, colour key + SDL_SRCALPHA 128, SDL_RLEACCEL",
        [&] { keyed_sprites_ours(); }, [&] { keyed_sprites_sdl(g_rle_alpha); });
    gfx_render_target.set_alpha_mode(0);
}

// One call of each side, for instruction counts: 0 ours keyed, 1 SDL keyed,
// 2 ours at alpha -128, 3 SDL at alpha 128.
__attribute__((noinline)) void measured_sprites(int job)
{
    if (job == 0 || job == 2)
        keyed_sprites_ours();
    else
        keyed_sprites_sdl(job == 1 ? g_rle_keyed : g_rle_alpha);
}

void one_call(benchmark::State& state)
{
    set_up_rle_surfaces();
    int const job = static_cast<int>(state.range(0));
    gfx_render_target.set_alpha_mode(job >= 2 ? -128 : 0);
    for (auto _ : state)
        measured_sprites(job);
    gfx_render_target.set_alpha_mode(0);
}

void blended_fill(benchmark::State& state, int alpha, char const* label)
{
    Setup& s = setup();
    gfx_render_target.set_alpha_mode(alpha);
    side_by_side(
        state, label,
        [&] {
            gfx_render_target.fill_rect(0, 0, 320, 240, 0x7BEF);
            benchmark::DoNotOptimize(gfx_render_target.colour_buffer);
        },
        [&] { SDL_FillRect(s.back, nullptr, 0x7BEF); });
    gfx_render_target.set_alpha_mode(0);
}

void translucent_fill(benchmark::State& state)
{
    blended_fill(state, -128, "SDL_FillRect (SDL has no blending fill)");
}

void additive_fill(benchmark::State& state)
{
    blended_fill(state, 128, "SDL_FillRect (SDL has no blending fill)");
}

void plain_fill(benchmark::State& state)
{
    blended_fill(state, 0, "SDL_FillRect");
}

// 160 x 120 to the whole screen.
void stretch(benchmark::State& state)
{
    Setup& s = setup();
    side_by_side(
        state, "SDL_SoftStretch",
        [&] {
            s.small_image.blit_stretched(0, 0, 320, 240);
            benchmark::DoNotOptimize(gfx_render_target.colour_buffer);
        },
        [&] { SDL_SoftStretch(s.small, nullptr, s.back, nullptr); });
}

// A 100 x 100 picture turned by 30 degrees (a 142 x 142 square) and drawn,
// against SDL stretching to the same square (SDL has no rotation).
void rotate(benchmark::State& state)
{
    Setup& s = setup();
    Image source;
    source.allocate(100, 100);
    for (int i = 0; i < 10000; ++i)
        source.pixels[i] = static_cast<uint16_t>(i * 13);
    SDL_Rect square { 80, 40, 142, 142 };
    SDL_Rect from { 0, 0, 100, 100 };
    side_by_side(
        state, "SDL_SoftStretch to the same square (SDL has no rotation)",
        [&] {
            source.rotate_into(30.0f, s.rotated);
            s.rotated.blit(80, 40, 0, 0, s.rotated.width, s.rotated.height);
            benchmark::DoNotOptimize(gfx_render_target.colour_buffer);
        },
        [&] { SDL_SoftStretch(s.small, &from, s.back, &square); });
}

void present(benchmark::State& state)
{
    Setup& s = setup();
    side_by_side(
        state, "SDL_BlitSurface of a 320 x 240 surface to the screen + SDL_UpdateRect",
        [&] { gfx_render_target.present(); },
        [&] {
            SDL_BlitSurface(s.back, nullptr, s.screen, nullptr);
            SDL_UpdateRect(s.screen, 0, 0, 0, 0);
        });
}

void png_load(benchmark::State& state)
{
    Setup& s = setup();
    side_by_side(
        state, "SDL_LoadBMP of the same picture (SDL has no PNG reader)",
        [&] {
            RgbaImage picture;
            Image image;
            picture.read_png(s.png_path.c_str(), -1);
            image.from_rgba(picture, 0x8000FF);
        },
        [&] { SDL_FreeSurface(SDL_LoadBMP(s.bmp_path.c_str())); });
}

} // namespace

BENCHMARK(keyed_sprite_blit)->UseManualTime();
BENCHMARK(translucent_sprite_against_sdl_alpha)->UseManualTime();
BENCHMARK(plain_fill)->UseManualTime();
BENCHMARK(translucent_fill)->UseManualTime();
BENCHMARK(additive_fill)->UseManualTime();
BENCHMARK(stretch)->UseManualTime();
BENCHMARK(rotate)->UseManualTime();
BENCHMARK(present)->UseManualTime();
BENCHMARK(png_load)->UseManualTime();
BENCHMARK(one_call)->DenseRange(0, 3)->Iterations(1);
