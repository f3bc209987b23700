#include "print3d/scene/collision.h"

#include "print3d/scene/scene_object.h"

#include <algorithm>
#include <cmath>

namespace print3d {
namespace {

Box3 boxOf(const TTriangle3& t) {
    Box3 b;
    for (const Vec3d& p : t)
        b.include(p);
    return b;
}

// Separating-axis test: the face normals, the cross products of edge pairs
// and, for flat contacts, each normal crossed with the edges.
bool separatedOn(const Vec3d& axis, const TTriangle3& a, const TTriangle3& b) {
    if (dot(axis, axis) < 1e-24) return false;
    double amin = HUGE_VAL, amax = -HUGE_VAL, bmin = HUGE_VAL, bmax = -HUGE_VAL;
    for (const Vec3d& p : a) {
        const double d = dot(axis, p);
        amin = std::min(amin, d);
        amax = std::max(amax, d);
    }
    for (const Vec3d& p : b) {
        const double d = dot(axis, p);
        bmin = std::min(bmin, d);
        bmax = std::max(bmax, d);
    }
    return amax < bmin || bmax < amin;
}

} // namespace

bool TrianglesIntersect(const TTriangle3& a, const TTriangle3& b) {
    if (!boxOf(a).overlaps(boxOf(b))) return false;
    const std::array<Vec3d, 3> ea{a[1] - a[0], a[2] - a[1], a[0] - a[2]};
    const std::array<Vec3d, 3> eb{b[1] - b[0], b[2] - b[1], b[0] - b[2]};
    const Vec3d na = cross(ea[0], ea[1]);
    const Vec3d nb = cross(eb[0], eb[1]);
    if (separatedOn(na, a, b) || separatedOn(nb, a, b)) return false;
    for (const Vec3d& u : ea)
        for (const Vec3d& v : eb)
            if (separatedOn(cross(u, v), a, b)) return false;
    for (const Vec3d& e : ea)
        if (separatedOn(cross(na, e), a, b)) return false;
    for (const Vec3d& e : eb)
        if (separatedOn(cross(nb, e), a, b)) return false;
    return true;
}

bool TriangleSetsIntersect(const std::vector<TTriangle3>& a, const std::vector<TTriangle3>& b) {
    Box3 boxA, boxB;
    for (const auto& t : a)
        boxA.include(boxOf(t));
    for (const auto& t : b)
        boxB.include(boxOf(t));
    if (!boxA.overlaps(boxB)) return false;

    // Only triangles inside the common box can touch; bucket those of b in
    // a uniform grid over it and test each of a's against its cells.
    Box3 common;
    common.min = {std::max(boxA.min.x, boxB.min.x), std::max(boxA.min.y, boxB.min.y),
                  std::max(boxA.min.z, boxB.min.z)};
    common.max = {std::min(boxA.max.x, boxB.max.x), std::min(boxA.max.y, boxB.max.y),
                  std::min(boxA.max.z, boxB.max.z)};
    std::vector<size_t> nearA, nearB;
    for (size_t i = 0; i < a.size(); ++i)
        if (boxOf(a[i]).overlaps(common)) nearA.push_back(i);
    for (size_t i = 0; i < b.size(); ++i)
        if (boxOf(b[i]).overlaps(common)) nearB.push_back(i);
    if (nearA.empty() || nearB.empty()) return false;

    const int cells = std::clamp(static_cast<int>(std::cbrt(static_cast<double>(nearB.size()))), 1, 64);
    const Vec3d size = common.size();
    auto cellRange = [&](double lo, double hi, double min, double extent, int& c0, int& c1) {
        if (extent <= 0) {
            c0 = c1 = 0;
            return;
        }
        c0 = std::clamp(static_cast<int>((lo - min) / extent * cells), 0, cells - 1);
        c1 = std::clamp(static_cast<int>((hi - min) / extent * cells), 0, cells - 1);
    };
    std::vector<std::vector<size_t>> grid(static_cast<size_t>(cells) * cells * cells);
    auto forCells = [&](const Box3& box, auto&& f) {
        int x0, x1, y0, y1, z0, z1;
        cellRange(box.min.x, box.max.x, common.min.x, size.x, x0, x1);
        cellRange(box.min.y, box.max.y, common.min.y, size.y, y0, y1);
        cellRange(box.min.z, box.max.z, common.min.z, size.z, z0, z1);
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                for (int z = z0; z <= z1; ++z)
                    f(grid[(static_cast<size_t>(x) * cells + y) * cells + z]);
    };
    for (size_t i : nearB)
        forCells(boxOf(b[i]), [&](std::vector<size_t>& cell) { cell.push_back(i); });

    std::vector<size_t> lastTested(b.size(), SIZE_MAX);
    for (size_t i : nearA) {
        bool hit = false;
        forCells(boxOf(a[i]), [&](const std::vector<size_t>& cell) {
            for (size_t j : cell) {
                if (hit || lastTested[j] == i) continue;
                lastTested[j] = i;
                if (TrianglesIntersect(a[i], b[j])) hit = true;
            }
        });
        if (hit) return true;
    }
    return false;
}

namespace {

// Box in scene coordinates around the object's own geometry: the corners of
// its local box carried over, so it may be a little larger than the shape.
Box3 enclosingBox(const TSceneObject& o, const Mat4& m) {
    Box3 box;
    const Box3 local = o.localGeometryBox();
    if (local.empty()) return box;
    for (int i = 0; i < 8; ++i)
        box.include(m.transformPoint({i & 1 ? local.max.x : local.min.x, i & 2 ? local.max.y : local.min.y,
                                      i & 4 ? local.max.z : local.min.z}));
    return box;
}

// The object's triangles in scene coordinates that reach into region.
std::vector<TTriangle3> trianglesWithin(const TSceneObject& o, const Mat4& m, const Box3& region) {
    std::vector<TTriangle3> tris;
    auto keep = [&](const Vec3d& p, const Vec3d& q, const Vec3d& r) {
        TTriangle3 t{m.transformPoint(p), m.transformPoint(q), m.transformPoint(r)};
        if (boxOf(t).overlaps(region)) tris.push_back(t);
    };
    if (o.kind() == SceneObjectKind::FreeForm) {
        // Straight over the meshes: this runs on every mouse move of a drag.
        for (const Mesh& mesh : static_cast<const TFreeForm&>(o).meshes())
            for (size_t t = 0; t < mesh.triangleCount(); ++t)
                if (auto c = mesh.triangle(t)) keep(toDouble((*c)[0]), toDouble((*c)[1]), toDouble((*c)[2]));
    } else {
        o.forEachLocalTriangle(keep);
    }
    return tris;
}

// True when p lies inside the closed surface: a ray from p crosses it an odd
// number of times. The ray runs along a skew direction so that it seldom
// grazes an edge of an axis-aligned mesh.
bool insideSurface(const Vec3d& p, const std::vector<TTriangle3>& surface) {
    const Ray ray{p, normalized(Vec3d{0.5773, 0.6123, 0.5402})};
    size_t crossings = 0;
    for (const TTriangle3& t : surface)
        if (intersectTriangle(ray, t[0], t[1], t[2])) ++crossings;
    return crossings % 2 == 1;
}

bool within(const Vec3d& p, const Box3& box) {
    return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y && p.z >= box.min.z &&
           p.z <= box.max.z;
}

} // namespace

bool ObjectsCollide(const TSceneObject& a, const TSceneObject& b) {
    const Mat4 ma = a.absoluteMatrix(), mb = b.absoluteMatrix();
    const Box3 boxA = enclosingBox(a, ma), boxB = enclosingBox(b, mb);
    if (!boxA.overlaps(boxB)) return false;
    const std::vector<TTriangle3> nearA = trianglesWithin(a, ma, boxB), nearB = trianglesWithin(b, mb, boxA);
    if (TriangleSetsIntersect(nearA, nearB)) return true;
    // A model wholly inside the other meets none of its faces, yet they
    // overlap all the same.
    if (!nearA.empty() && within(nearA.front()[0], boxB) &&
        insideSurface(nearA.front()[0], trianglesWithin(b, mb, boxB)))
        return true;
    return !nearB.empty() && within(nearB.front()[0], boxA) &&
           insideSurface(nearB.front()[0], trianglesWithin(a, ma, boxA));
}

} // namespace print3d
