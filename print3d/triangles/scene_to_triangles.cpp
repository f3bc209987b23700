/*
 * Converts a scene model's meshes into triangles in raster units, ready for layer slicing.
 * SceneToTriangles first gathers each mesh's triangles with their vertices sorted. It then scales,
 * rotates about Z, Y and X, translates, rounds Z and sorts by ZMin, with scaling and every turn
 * taken about the origin. The helper transforms keep each triangle's vertex order and its ZMin and
 * ZMax consistent. Any step that can change Z either sorts the vertices again or shifts ZMin and
 * ZMax along with them.
 */
#include "print3d/triangles/scene_to_triangles.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace print3d {
namespace {

template <typename F> void forEachVertex(lx::TVQTriangle& t, F f) {
    f(t.Vert1);
    f(t.Vert2);
    f(t.Vert3);
}

double toRadians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

} // namespace

void SortTriangleVertices(lx::TVQTriangle& t) {
    // Three compare-swaps sort three values: z = 3, 1, 2 becomes 1, 3, 2, stays 1, 3, 2, then
    // becomes 1, 2, 3.
    auto order = [](lx::TVQVertex& a, lx::TVQVertex& b) {
        if (b.z < a.z) std::swap(a, b);
    };
    order(t.Vert1, t.Vert2);
    order(t.Vert1, t.Vert3);
    order(t.Vert2, t.Vert3);
    t.ZMin = std::min({t.Vert1.z, t.Vert2.z, t.Vert3.z});
    t.ZMax = std::max({t.Vert1.z, t.Vert2.z, t.Vert3.z});
}

void ScaleTriangles(lx::TVQTriangleArray& tris, double s, double cx, double cy, double cz) {
    // A factor of 0 returns early as well, leaving the triangles unscaled rather than collapsed
    // onto the centre.
    if (s == 0 || s == 1) return;
    for (lx::TVQTriangle& t : tris) {
        forEachVertex(t, [&](lx::TVQVertex& v) {
            // Each coordinate moves away from the centre by the factor s: x = 3 with cx = 1 and s
            // = 2 gives 5. Results are stored as float.
            v.x = static_cast<float>(cx + s * (v.x - cx));
            v.Y = static_cast<float>(cy + s * (v.Y - cy));
            v.z = static_cast<float>(cz + s * (v.z - cz));
        });
        SortTriangleVertices(t); // a negative factor reverses the Z order
    }
}

void TranslateTriangles(lx::TVQTriangleArray& tris, double dx, double dy, double dz) {
    for (lx::TVQTriangle& t : tris) {
        forEachVertex(t, [&](lx::TVQVertex& v) {
            v.x = static_cast<float>(v.x + dx);
            v.Y = static_cast<float>(v.Y + dy);
            v.z = static_cast<float>(v.z + dz);
        });
        // A pure shift keeps the vertex order, so ZMin and ZMax move with the vertices instead of
        // being recomputed.
        t.ZMin = static_cast<float>(t.ZMin + dz);
        t.ZMax = static_cast<float>(t.ZMax + dz);
    }
}

void RotateTriangles(lx::TVQTriangleArray& tris, Axis axis, double cx, double cy, double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Turns (u, w) about (cx, cy): (1, 0) turned by pi/2 about the origin goes to (0, 1).
    auto turn = [&](float& u, float& w) {
        const double du = u - cx;
        const double dw = w - cy;
        u = static_cast<float>(cx + c * du - s * dw);
        w = static_cast<float>(cy + c * dw + s * du);
    };
    for (lx::TVQTriangle& t : tris) {
        forEachVertex(t, [&](lx::TVQVertex& v) {
            switch (axis) {
            case Axis::Z:
                turn(v.x, v.Y);
                break;
            case Axis::Y:
                turn(v.x, v.z);
                break;
            case Axis::X:
                turn(v.Y, v.z);
                break;
            }
        });
        // A turn about Z leaves z untouched, so only Y and X turns sort the vertices again.
        if (axis != Axis::Z) SortTriangleVertices(t);
    }
}

void RoundTriangleZ(lx::TVQTriangleArray& tris) {
    for (lx::TVQTriangle& t : tris) {
        // Rounding is monotonic, so the sorted vertex order and ZMin and ZMax stay consistent
        // after it.
        forEachVertex(t, [](lx::TVQVertex& v) { v.z = std::nearbyint(v.z); });
        t.ZMin = std::nearbyint(t.ZMin);
        t.ZMax = std::nearbyint(t.ZMax);
    }
}

void SortTrianglesByZMin(lx::TVQTriangleArray& tris, long lo, long hi) {
    if (tris.empty()) return;
    // Both bounds are clamped into the array, so a caller may pass a wider range.
    lo = std::max(lo, 0L);
    hi = std::min(hi, static_cast<long>(tris.size()) - 1);
    // Quicksort on the middle element; the loop takes the larger part so the
    // recursion stays shallow on any input.
    while (lo < hi) {
        long i = lo;
        long j = hi;
        // The pivot value is copied, so the swaps during partitioning cannot change it.
        const float pivot = tris[static_cast<size_t>(lo + (hi - lo) / 2)].ZMin;
        do {
            // The scans stop on elements equal to the pivot, and the pivot value is always
            // present, so they stay within lo..hi without index checks.
            while (tris[static_cast<size_t>(i)].ZMin < pivot)
                ++i;
            while (tris[static_cast<size_t>(j)].ZMin > pivot)
                --j;
            if (i <= j) {
                std::swap(tris[static_cast<size_t>(i)], tris[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - lo < hi - i) {
            SortTrianglesByZMin(tris, lo, j);
            lo = i;
        } else {
            SortTrianglesByZMin(tris, i, hi);
            hi = j;
        }
    }
}

void SceneToTriangles(const SceneModel& model, lx::TVQTriangleArray& tris, double a, double b) {
    // A zero divisor is refused before any work, leaving tris untouched.
    if (b == 0) throw std::invalid_argument("SceneToTriangles: the unit divisor is 0");
    // k turns scene millimetres into raster units: with a = 100 and b = 1, a 2 mm coordinate
    // becomes 200.
    const double k = a / b;

    // The triangles are built here and moved into tris only at the end, so tris keeps its old
    // contents until every step has run.
    lx::TVQTriangleArray out;
    for (const Mesh& mesh : model.meshes) {
        out.reserve(out.size() + mesh.triangleCount());
        for (size_t i = 0; i < mesh.triangleCount(); ++i) {
            const auto corners = mesh.triangle(i);
            if (!corners) continue;
            lx::TVQTriangle t;
            t.Vert1 = {(*corners)[0].x, (*corners)[0].y, (*corners)[0].z};
            t.Vert2 = {(*corners)[1].x, (*corners)[1].y, (*corners)[1].z};
            t.Vert3 = {(*corners)[2].x, (*corners)[2].y, (*corners)[2].z};
            SortTriangleVertices(t);
            out.push_back(t);
        }
    }

    // The X scale times k is applied to all three axes about the origin; a product of exactly 0 or
    // 1 skips scaling.
    ScaleTriangles(out, model.scale.x * k, 0, 0, 0);
    if (model.rotationDegrees.z != 0) RotateTriangles(out, Axis::Z, 0, 0, toRadians(model.rotationDegrees.z));
    // Y and X turns use the negated angle, while the Z turn uses the angle as given.
    if (model.rotationDegrees.y != 0)
        RotateTriangles(out, Axis::Y, 0, 0, -toRadians(model.rotationDegrees.y));
    if (model.rotationDegrees.x != 0)
        RotateTriangles(out, Axis::X, 0, 0, -toRadians(model.rotationDegrees.x));
    const Vec3d& p = model.absolutePosition;
    // The position is multiplied by k here because the translation comes after the scaling step.
    if (p.x != 0 || p.y != 0 || p.z != 0) TranslateTriangles(out, k * p.x, k * p.y, k * p.z);
    // Rounding comes before sorting, so ZMin is compared on its final whole values.
    RoundTriangleZ(out);
    SortTrianglesByZMin(out, 0, static_cast<long>(out.size()) - 1);
    tris = std::move(out);
}

} // namespace print3d
