// Vertex normals of meshes built from vertices: face normals summed per
// unique vertex, weighted by area, then normalised. Without welding every
// raw vertex is its own unique vertex; with welding all vertices at one
// position share one.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "scene3d/hash_chains.h"
#include "scene3d/mesh.h"

namespace {

struct UniqueVertex {
    uint32_t key;
    float position[3];
    float sum[3]; // normal sum; normalised in place by the second pass
};

struct Corner {
    float p[3];
    int32_t entry;
};

// The welding key: a mix of the position's coordinates cut to 32 bits,
// where a negative value, one below 1 and a NaN give 0 and one of 2^32 or
// more gives 0xFFFFFFFF. Different positions can share a key.
uint32_t weld_key(MeshVertex const& v)
{
    float const k = (v.x * 256.0f + v.y * 65536.0f) + v.z * 16777216.0f;
    if (!(k >= 1.0f))
        return 0;
    if (k >= 4294967296.0f)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(k);
}

// Hash of an exact position: -0.0 and 0.0 are one position.
uint64_t position_hash(float const* p)
{
    uint64_t h = 0;
    for (int i = 0; i < 3; ++i) {
        float const c = p[i] == 0.0f ? 0.0f : p[i];
        uint32_t bits;
        std::memcpy(&bits, &c, sizeof bits);
        h = h * 0x100000001B3ull ^ bits;
    }
    return h;
}

bool same_position(float const* a, float const* b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

void normalise(float* n)
{
    float const s = (n[0] * n[0] + n[1] * n[1]) + n[2] * n[2];
    if (static_cast<double>(s) > 1e-7) {
        float const l = std::sqrt(s);
        if (l != 0.0f) {
            n[0] /= l;
            n[1] /= l;
            n[2] /= l;
        }
    }
}

} // namespace

void MeshObject::smooth_normals(bool normals, bool weld)
{
    if (frames.count == 0 || frames[0].raw.count == 0 || !normals || normals_done != 0)
        return;
    normals_done = 1;

    int32_t longest = 0;
    int32_t total = 0;
    for (int32_t f = 0; f < frames.count; ++f) {
        longest = std::max(longest, frames[f].raw.count);
        total += frames[f].raw.count;
    }
    // The unique list and the current mode carry over from frame to frame.
    std::vector<UniqueVertex> unique;
    unique.reserve(static_cast<size_t>(total));
    HashChains chains(total);
    std::vector<int32_t> work(static_cast<size_t>(longest));
    uint32_t mode = x3d_marker_separate;

    for (int32_t f = 0; f < frames.count; ++f) {
        DynArray<MeshVertex>& raw = frames[f].raw;
        Corner corner[3];
        int k = 0;
        int parity = 0;

        for (int32_t j = 0; j < raw.count; ++j) {
            MeshVertex const& v = raw[j];
            if (v.colour >= x3d_white_from) {
                k = 0;
                parity = 0;
                mode = v.colour;
                work[j] = 0;
                continue;
            }
            Corner& c = corner[k];
            c.p[0] = v.x, c.p[1] = v.y, c.p[2] = v.z;
            // Without welding the key is the raw index, so only the same
            // index in another frame can match. With welding the key only
            // picks candidates and the position must match exactly: a
            // position is looked up by its exact bits, not by its key.
            uint32_t const key = weld ? weld_key(v) : static_cast<uint32_t>(j);
            uint64_t const hash = weld ? position_hash(c.p) : key;
            int32_t e = chains.head(hash);
            while (e >= 0 && !(unique[e].key == key && (!weld || same_position(unique[e].position, c.p))))
                e = chains.next(e);
            if (e < 0) {
                e = static_cast<int32_t>(unique.size());
                unique.push_back({ key, { c.p[0], c.p[1], c.p[2] }, { 0.0f, 0.0f, 0.0f } });
                chains.add(hash, e);
            }
            work[j] = e;
            c.entry = e;
            if (++k < 3)
                continue;

            bool flip = false;
            if (mode == x3d_marker_separate) {
                k = 0;
                parity = 0;
            } else {
                k = 2;
                flip = mode == x3d_marker_strip && parity == 1;
                parity = 1 - parity;
            }
            // (R - Q) x (Q - P): twice the area long; strip triangles of odd
            // parity run the other way round and are turned back.
            float const* P = corner[0].p;
            float const* Q = corner[1].p;
            float const* R = corner[2].p;
            float const e0 = R[0] - Q[0], e1 = R[1] - Q[1], e2 = R[2] - Q[2];
            float const f0 = Q[0] - P[0], f1 = Q[1] - P[1], f2 = Q[2] - P[2];
            float n[3] = { e1 * f2 - e2 * f1, e2 * f0 - e0 * f2, e0 * f1 - e1 * f0 };
            if (flip)
                n[0] = -n[0], n[1] = -n[1], n[2] = -n[2];
            for (int corner_index = 2; corner_index >= 0; --corner_index) {
                float* s = unique[corner[corner_index].entry].sum;
                s[0] += n[0];
                s[1] += n[1];
                s[2] += n[2];
            }
            corner[0] = corner[1];
            corner[1] = corner[2];
        }

        for (int32_t j = 0; j < raw.count; ++j) {
            MeshVertex& v = raw[j];
            // Markers take entry 0's normal; a frame before any geometry
            // vertex has nothing to take and gets a zero normal.
            if (unique.empty()) {
                v.nx = v.ny = v.nz = 0.0f;
                continue;
            }
            // A shared entry is normalised again at each of its vertices.
            // FIXME: that is a square root and three divisions (library
            // calls on the console) for every raw vertex, where a shared
            // entry needs them only until a normalisation leaves it as it
            // was: a welded mesh pays them up to once per triangle corner.
            float* s = unique[work[j]].sum;
            normalise(s);
            v.nx = s[0], v.ny = s[1], v.nz = s[2];
        }
    }
    compile();
}
