// The rasterizer's reference frames, and, in a build with SORVEL_PEERS_DIR,
// the same frames drawn by TinyGL (its fastest 16-bit build, bench/render.cmake)
// in the same process: 320 x 240, depth test on, nearest texels, no light, no
// blending, the colour and depth buffers cleared before every frame outside
// the timing.
//
// BM_SideBySide times one round of a job: frames of the two sides in turn.
// BM_OneFrame draws one frame after a first one, for instruction counts:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*counted_frame*'
//     bench_render_peer_frames --benchmark_filter='BM_OneFrame/side:0/job:0$'
// (bench/peers.sh runs both and prints the table).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "render/swr.h"
#include "render/swr_state.h"

#if SORVEL_WITH_TINYGL
#include <GL/gl.h>
extern "C" {
#include <zbuffer.h>
}
#endif

namespace {

constexpr int frame_width = 320;
constexpr int frame_height = 240;
constexpr int texture_size = 128;
// Cleared to a colour no job writes, so covered pixels can be counted.
constexpr uint16_t clear_colour = 0xDEAD;

// The jobs, each the same frame on both sides:
//   0: 2,000 small textured depth-tested triangles, each of 20 to 50 pixels
//      of area, about one texel per pixel of a 128 x 128 texture, from a
//      display list;
//   1: the same triangles from a vertex array converted at every frame (the
//      peer: immediate mode, vertex by vertex);
//   2: 10 full-screen textured depth-tested quads from a display list, each
//      nearer than the one before, so every pixel passes its depth test ten
//      times;
//   3: the triangles of job 0 untextured and white, from a display list.
enum class Job { SmallTextured, SmallTexturedArray, FullScreenQuads, SmallWhite };
constexpr int job_count = 4;

bool textured(Job job)
{
    return job != Job::SmallWhite;
}

uint32_t g_seed = 4242;
float random_unit()
{
    g_seed = g_seed * 1664525u + 1013904223u;
    return static_cast<float>(g_seed >> 8) / 16777216.0f;
}

// Per vertex: x, y, z, u, v, r, g, b, a (the layout swr_draw_vertex_array
// reads with uv and a colour present).
constexpr int floats_per_vertex = 9;

void push_vertex(std::vector<float>& d, float x, float y, float z, float u, float v)
{
    d.insert(d.end(), { x, y, z, u, v, 1, 1, 1, 1 });
}

std::vector<float> frame_vertices(Job job)
{
    g_seed = 4242;
    std::vector<float> d;
    if (job == Job::FullScreenQuads) {
        for (int q = 0; q < 10; ++q) {
            // The orthographic view turns z around on both sides: a larger z
            // is nearer, so each quad is in front of the one before.
            float const z = -0.9f + 0.18f * q;
            float const s0 = 0.05f * q, t0 = 0.03f * q;
            float const corners[4][4]
                = { { 0, 0, s0, t0 }, { 0, 240, s0, t0 + 1 }, { 320, 240, s0 + 1, t0 + 1 }, { 320, 0, s0 + 1, t0 } };
            for (int i : { 0, 1, 2, 0, 2, 3 })
                push_vertex(d, corners[i][0], corners[i][1], z, corners[i][2], corners[i][3]);
        }
        return d;
    }
    for (int i = 0; i < 2000; ++i) {
        // Three corners around a centre at roughly even angles, scaled to an
        // area drawn from 20 to 50 pixels.
        float const cx = 8 + random_unit() * 304, cy = 8 + random_unit() * 224;
        float const area = 20 + 30 * random_unit();
        float const turn = random_unit() * 6.2831853f;
        float px[3], py[3];
        for (int k = 0; k < 3; ++k) {
            float const a = turn + 2.0943951f * k + (random_unit() - 0.5f) * 0.8f;
            px[k] = std::cos(a);
            py[k] = std::sin(a);
        }
        float const unit_area = 0.5f * std::fabs((px[1] - px[0]) * (py[2] - py[0]) - (px[2] - px[0]) * (py[1] - py[0]));
        float const scale = std::sqrt(area / unit_area);
        // Counter-clockwise on the screen (y downwards), kept by the cull mode.
        if ((py[2] - py[1]) * (px[0] - px[1]) - (py[0] - py[1]) * (px[2] - px[1]) < 0) {
            std::swap(px[1], px[2]);
            std::swap(py[1], py[2]);
        }
        float const z = random_unit() * 1.8f - 0.9f;
        float const s = random_unit(), t = random_unit();
        for (int k = 0; k < 3; ++k)
            push_vertex(d, cx + px[k] * scale, cy + py[k] * scale, z, s + px[k] * scale / texture_size,
                        t + py[k] * scale / texture_size);
    }
    return d;
}

// RGB565, never the clear colour (all even).
std::vector<uint16_t> texture_texels()
{
    std::vector<uint16_t> texels(texture_size * texture_size);
    for (int i = 0; i < texture_size * texture_size; ++i)
        texels[i] = static_cast<uint16_t>(((i * 2654435761u) >> 16 | 0x0820) & 0xFFFE);
    return texels;
}

int64_t covered(uint16_t const* colour)
{
    return std::count_if(colour, colour + frame_width * frame_height, [](uint16_t c) { return c != clear_colour; });
}

// Our side: the display lists recorded once, the vertex array converted at
// every frame, the view of the 2D layer (orthographic, y downwards).
struct Ours {
    std::vector<uint16_t> colour = std::vector<uint16_t>(frame_width * frame_height, clear_colour);
    std::vector<int16_t> depth = std::vector<int16_t>(frame_width * frame_height, 0x7F7F);
    std::vector<uint16_t> texels = texture_texels();
    std::vector<float> vertices[job_count];
    int32_t list[job_count] = {};

    Ours()
    {
        swr_init_target(colour.data(), depth.data(), frame_width, frame_height);
        for (int j = 0; j < job_count; ++j) {
            Job const job = static_cast<Job>(j);
            vertices[j] = frame_vertices(job);
            if (job == Job::SmallTexturedArray)
                continue;
            list[j] = swr_gen_lists(1);
            swr_begin_list(list[j]);
            draw_array(job);
            swr_end_list(0);
        }
        swr_set_viewport(0, 0, frame_width, frame_height);
        swr_load_identity();
        swr_ortho(0, frame_width, frame_height, 0, -1.0f, 1.0f);
        swr_set_cull_face(1028);
        swr_set_depth_test(1);
    }

    void draw_array(Job job)
    {
        std::vector<float> const& d = vertices[static_cast<int>(job)];
        swr_draw_vertex_array(4, static_cast<int32_t>(d.size() / floats_per_vertex), d.data(), 1, 0, textured(job), 0,
                              1);
    }

    void clear()
    {
        std::fill(colour.begin(), colour.end(), clear_colour);
        std::fill(depth.begin(), depth.end(), int16_t { 0x7F7F });
        swr_bind_texture(texels.data(), texture_size, texture_size);
    }

    void draw(Job job)
    {
        if (job == Job::SmallTexturedArray)
            draw_array(job);
        else
            swr_call_lists(list[static_cast<int>(job)], 1);
    }

    int64_t pixels() const { return covered(colour.data()); }
};

#if SORVEL_WITH_TINYGL
// The peer as its users set it up: its own 16-bit frame, one 128 x 128
// texture given as RGB bytes (which it turns back into the same RGB565
// texels), flat shading, and culling that keeps the faces ours keeps.
struct Peer {
    ZBuffer* zb = nullptr;
    std::vector<float> vertices[job_count];
    GLuint list[job_count] = {};
    GLuint texture = 0;

    Peer()
    {
        zb = ZB_open(frame_width, frame_height, ZB_MODE_5R6G5B, nullptr);
        glInit(zb);
        glViewport(0, 0, frame_width, frame_height);
        // glOrtho(0, 320, 240, 0, -1, 1), which TinyGL leaves to its users.
        GLfloat const ortho[16]
            = { 2.0f / frame_width, 0, 0, 0, 0, -2.0f / frame_height, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1 };
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(ortho);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glShadeModel(GL_FLAT);
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);

        std::vector<uint16_t> const texels = texture_texels();
        std::vector<GLubyte> rgb(texels.size() * 3);
        for (size_t i = 0; i < texels.size(); ++i) {
            rgb[3 * i] = static_cast<GLubyte>((texels[i] >> 11) << 3);
            rgb[3 * i + 1] = static_cast<GLubyte>(((texels[i] >> 5) & 63) << 2);
            rgb[3 * i + 2] = static_cast<GLubyte>((texels[i] & 31) << 3);
        }
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, 3, texture_size, texture_size, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

        for (int j = 0; j < job_count; ++j) {
            Job const job = static_cast<Job>(j);
            vertices[j] = frame_vertices(job);
            if (job == Job::SmallTexturedArray)
                continue;
            list[j] = glGenLists(1);
            glNewList(list[j], GL_COMPILE);
            draw_immediate(job);
            glEndList();
        }
    }

    ~Peer()
    {
        glClose();
        ZB_close(zb);
    }

    void draw_immediate(Job job)
    {
        std::vector<float> const& d = vertices[static_cast<int>(job)];
        if (textured(job))
            glEnable(GL_TEXTURE_2D);
        else
            glDisable(GL_TEXTURE_2D);
        glColor3f(1, 1, 1);
        glBegin(GL_TRIANGLES);
        for (size_t i = 0; i < d.size(); i += floats_per_vertex) {
            if (textured(job))
                glTexCoord2f(d[i + 3], d[i + 4]);
            glVertex3f(d[i], d[i + 1], d[i + 2]);
        }
        glEnd();
    }

    void clear()
    {
        auto* colour = static_cast<uint16_t*>(static_cast<void*>(zb->pbuf));
        std::fill(colour, colour + frame_width * frame_height, clear_colour);
        std::fill(zb->zbuf, zb->zbuf + frame_width * frame_height, 0);
    }

    void draw(Job job)
    {
        if (job == Job::SmallTexturedArray)
            draw_immediate(job);
        else
            glCallList(list[static_cast<int>(job)]);
    }

    int64_t pixels() const { return covered(static_cast<uint16_t const*>(static_cast<void const*>(zb->pbuf))); }
};
#endif

Ours& ours()
{
    static Ours o;
    return o;
}

#if SORVEL_WITH_TINYGL
Peer& peer()
{
    static Peer p;
    return p;
}
#endif

using Clock = std::chrono::steady_clock;

// Seconds of one frame, cleared first outside the timing.
template<typename Side>
double time_frame(Side& side, Job job)
{
    side.clear();
    auto const t0 = Clock::now();
    side.draw(job);
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

double median(std::vector<double>& v)
{
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// Frames per round and side: about 40 ms of ours.
int round_frames(Job job)
{
    static int frames[job_count] = {};
    int& n = frames[static_cast<int>(job)];
    if (n == 0) {
        time_frame(ours(), job);
        n = std::max(5, static_cast<int>(0.04 / std::max(1e-7, time_frame(ours(), job))));
    }
    return n;
}

// One round (run it with --benchmark_repetitions=7): frames of each side in
// turn, so that both meet the same machine, the side that starts changing
// from round to round. Counters: the ratio ours / peer of the median frame
// times, which a frame that another process interrupts does not move, each
// side's median frame time, and the pixels each side covers, which must
// agree to show that both did the same job (the peer's edge rule covers
// more pixels than the exact one on small triangles).
void BM_SideBySide(benchmark::State& state)
{
    Job const job = static_cast<Job>(state.range(0));
    int const frames = round_frames(job);
    Ours& o = ours();
    std::vector<double> a, b;
    for (auto _ : state) {
#if SORVEL_WITH_TINYGL
        static int round = 0;
        Peer& p = peer();
        bool const ours_first = round++ % 2 == 0;
        for (int f = 0; f < frames; ++f) {
            if (ours_first)
                a.push_back(time_frame(o, job));
            b.push_back(time_frame(p, job));
            if (!ours_first)
                a.push_back(time_frame(o, job));
        }
        double const peer_s = median(b);
        state.counters["ours/peer"] = median(a) / peer_s;
        state.counters["peer_us"] = peer_s * 1e6;
        int64_t const ours_px = o.pixels(), peer_px = p.pixels();
        state.counters["peer_px"] = static_cast<double>(peer_px);
        // The same scene, give or take the peer's wider edges.
        if (peer_px < ours_px || peer_px > ours_px * 5 / 4)
            state.SkipWithError("the two sides covered different pixels");
#else
        for (int f = 0; f < frames; ++f)
            a.push_back(time_frame(o, job));
        state.SetLabel("no peer: SORVEL_PEERS_DIR is empty");
#endif
        state.counters["ours_us"] = median(a) * 1e6;
        state.counters["ours_px"] = static_cast<double>(o.pixels());
    }
}

__attribute__((noinline)) void ours_counted_frame(Job job)
{
    ours().draw(job);
}

#if SORVEL_WITH_TINYGL
__attribute__((noinline)) void peer_counted_frame(Job job)
{
    peer().draw(job);
}
#endif

// side 0: ours, 1: the peer's.
void BM_OneFrame(benchmark::State& state)
{
    int const side = static_cast<int>(state.range(0));
    Job const job = static_cast<Job>(state.range(1));
    for (auto _ : state) {
        if (side == 0) {
            ours().clear();
            ours().draw(job);
            ours().clear();
            ours_counted_frame(job);
        } else {
#if SORVEL_WITH_TINYGL
            peer().clear();
            peer().draw(job);
            peer().clear();
            peer_counted_frame(job);
#else
            state.SkipWithError("no peer: SORVEL_PEERS_DIR is empty");
#endif
        }
    }
}

BENCHMARK(BM_SideBySide)->DenseRange(0, job_count - 1)->ArgName("job")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneFrame)->ArgsProduct({ { 0, 1 }, { 0, 1, 2, 3 } })->ArgNames({ "side", "job" })->Iterations(1);

} // namespace
