/*
 * Turns planar contours into a closed prism mesh. ExtrudeEvenOdd first normalises the contours
 * with EvenOddArea, then triangulates them through the GLU tessellator. The callbacks below
 * collect each primitive the tessellator emits into a TessSink, whose flush splits fans and strips
 * into single triangles. Each triangle becomes a cap at height and a reversed copy at z 0, and
 * every contour edge gets two wall triangles.
 */
#include "print3d/gears/extrusion.h"

#include "print3d/gears/polygon_ops.h"

#include <GL/glu.h>

#include <deque>

namespace print3d {
namespace {

// Collects the tessellator's output as separate triangles.
struct TessSink {
    // The tessellator keeps the vertex pointers it is given until gluTessEndPolygon. A deque keeps
    // element addresses fixed across push_back, which a vector does not when it grows.
    std::deque<std::array<GLdouble, 3>> vertices; // stable addresses for the tessellator
    // Corners of the primitive currently open, between onBegin and onEnd.
    std::vector<TPoint2> current;
    GLenum mode = GL_TRIANGLES;
    std::vector<std::array<TPoint2, 3>> triangles;
    bool failed = false;

    // Fans share v[0]. Strips swap the first two corners of every odd triangle to keep one
    // winding: 5 strip vertices give (0,1,2), (2,1,3), (2,3,4). In GL_TRIANGLES mode, leftover
    // corners past a multiple of 3 are dropped, and any other mode adds nothing.
    void flush() {
        const auto& v = current;
        if (mode == GL_TRIANGLES) {
            for (size_t i = 0; i + 2 < v.size(); i += 3)
                triangles.push_back({v[i], v[i + 1], v[i + 2]});
        } else if (mode == GL_TRIANGLE_FAN) {
            for (size_t i = 1; i + 1 < v.size(); ++i)
                triangles.push_back({v[0], v[i], v[i + 1]});
        } else if (mode == GL_TRIANGLE_STRIP) {
            for (size_t i = 0; i + 2 < v.size(); ++i)
                triangles.push_back(i % 2 == 0 ? std::array{v[i], v[i + 1], v[i + 2]}
                                               : std::array{v[i + 1], v[i], v[i + 2]});
        }
        current.clear();
    }
};

void GLAPIENTRY onBegin(GLenum mode, void* data) {
    auto* sink = static_cast<TessSink*>(data);
    sink->mode = mode;
    sink->current.clear();
}
void GLAPIENTRY onVertex(void* vertex, void* data) {
    const auto* v = static_cast<const GLdouble*>(vertex);
    static_cast<TessSink*>(data)->current.push_back({v[0], v[1]});
}
void GLAPIENTRY onEnd(void* data) {
    static_cast<TessSink*>(data)->flush();
}
// Called where edges cross. The new vertex goes into the same deque, so the pointer returned
// through out stays valid until the polygon ends. The weights and neighbour data are ignored
// because only x and y are kept.
void GLAPIENTRY onCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data) {
    auto* sink = static_cast<TessSink*>(data);
    sink->vertices.push_back({coords[0], coords[1], coords[2]});
    *out = sink->vertices.back().data();
}
// Any error makes TriangulateEvenOdd return no triangles at all, rather than a partial set.
void GLAPIENTRY onError(GLenum, void* data) {
    static_cast<TessSink*>(data)->failed = true;
}

// Twice the signed area, positive when the corners run counter-clockwise.
double signedArea2(const std::array<TPoint2, 3>& t) {
    return (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y);
}

Vec3f at(const TPoint2& p, double z) {
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(z)};
}

} // namespace

// Returns empty when gluNewTess fails or an error was reported. Contours with fewer than 3 points
// are skipped. The sink is passed as polygon data, so every _DATA callback receives it.
std::vector<std::array<TPoint2, 3>> TriangulateEvenOdd(const TContours& contours) {
    TessSink sink;
    GLUtesselator* tess = gluNewTess();
    if (!tess) return {};
    using Callback = void(GLAPIENTRY*)();
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&onBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&onVertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<Callback>(&onEnd));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&onCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&onError));
    // The odd rule fills what the contours cover an odd number of times. The normal tells the
    // tessellator the input lies in the XY plane, seen from +Z.
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    gluTessNormal(tess, 0, 0, 1);
    gluTessBeginPolygon(tess, &sink);
    for (const TContour& contour : contours) {
        if (contour.size() < 3) continue;
        gluTessBeginContour(tess);
        for (const TPoint2& p : contour) {
            // The same deque entry serves as both coordinates and vertex data, which is what
            // onVertex reads x and y from.
            sink.vertices.push_back({p.x, p.y, 0});
            gluTessVertex(tess, sink.vertices.back().data(), sink.vertices.back().data());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    if (sink.failed) return {};
    return std::move(sink.triangles);
}

Mesh ExtrudeEvenOdd(const TContours& contours, double height) {
    Mesh mesh;
    // Clipper first: no self-crossings, outer contours counter-clockwise and
    // holes clockwise, so the walls below face outwards.
    const TContours area = EvenOddArea(contours);
    auto triangles = TriangulateEvenOdd(area);
    if (triangles.empty()) return mesh;
    for (auto t : triangles) {
        // The tessellator's winding is not relied on: each triangle is made counter-clockwise
        // first, so the top faces +Z and the swapped bottom copy faces -Z.
        if (signedArea2(t) < 0) std::swap(t[1], t[2]);
        mesh.addTriangle(at(t[0], height), at(t[1], height), at(t[2], height)); // top faces +Z
        mesh.addTriangle(at(t[0], 0), at(t[2], 0), at(t[1], 0));                // bottom faces -Z
    }
    // For a counter-clockwise edge a→b, the triangles (a0, b0, bh) and (a0, bh, ah) have normal
    // (h·dy, -h·dx, 0), which points out of the area. On clockwise holes the same normal points
    // into the hole, away from the material. The modulo closes each contour from its last point
    // back to its first.
    for (const TContour& c : area) {
        for (size_t i = 0; i < c.size(); ++i) {
            const TPoint2& a = c[i];
            const TPoint2& b = c[(i + 1) % c.size()];
            mesh.addTriangle(at(a, 0), at(b, 0), at(b, height));
            mesh.addTriangle(at(a, 0), at(b, height), at(a, height));
        }
    }
    return mesh;
}

} // namespace print3d
