// Cutting the sorted triangles at a layer's plane and chaining the cut
// segments into closed outlines.

#include "lx/lx.h"
#include "lx/slice/clip_ops.h"
#include "lx/slice/layer_heights.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace lx {
namespace {

struct CutPoint {
    double x = 0;
    double y = 0;
};

struct KeyHash {
    size_t operator()(const std::pair<uint64_t, uint64_t>& k) const {
        return std::hash<uint64_t>()(k.first * 0x9E3779B97F4A7C15ull ^ k.second);
    }
};

using Key = std::pair<uint64_t, uint64_t>;

Key keyOf(const CutPoint& p) {
    uint64_t a = 0, b = 0;
    std::memcpy(&a, &p.x, sizeof a);
    std::memcpy(&b, &p.y, sizeof b);
    return {a, b};
}

// The crossing of edge (lo, hi) with the plane, lo strictly below. Both
// triangles that share an edge compute it from the same two vertices in the
// same order, so the result is bit-identical and chains by exact match.
CutPoint crossing(const TVQVertex& lo, const TVQVertex& hi, double z) {
    const double t = (z - lo.z) / (double(hi.z) - lo.z);
    return {lo.x + t * (double(hi.x) - lo.x), lo.Y + t * (double(hi.Y) - lo.Y)};
}

struct Segment {
    CutPoint a;
    CutPoint b;
};

std::vector<Segment> cutSegments(const TVQTriangleArray& tris, double z) {
    std::vector<Segment> segments;
    // Triangles are ordered by ZMin: none after the first with ZMin > z cuts.
    const auto end = std::upper_bound(tris.begin(), tris.end(), z,
                                      [](double v, const TVQTriangle& t) { return v < t.ZMin; });
    for (auto it = tris.begin(); it != end; ++it) {
        const TVQTriangle& t = *it;
        if (t.ZMax < z) continue;
        const TVQVertex& v1 = t.Vert1;
        const TVQVertex& v2 = t.Vert2;
        const TVQVertex& v3 = t.Vert3;
        if (!(v1.z < z && z < v3.z)) continue;
        const CutPoint a = crossing(v1, v3, z);
        const CutPoint b = z < v2.z ? crossing(v1, v2, z) : crossing(v2, v3, z);
        if (a.x == b.x && a.y == b.y) continue;
        segments.push_back({a, b});
    }
    return segments;
}

TPath toIntPath(const std::vector<CutPoint>& points) {
    TPath path;
    path.reserve(points.size());
    for (const CutPoint& p : points) {
        const TIntPoint q{static_cast<int64_t>(std::nearbyint(p.x)),
                          static_cast<int64_t>(std::nearbyint(p.y)), 0};
        if (path.empty() || path.back().X != q.X || path.back().Y != q.Y) path.push_back(q);
    }
    while (path.size() > 1 && path.front().X == path.back().X && path.front().Y == path.back().Y)
        path.pop_back();
    return path;
}

// Joins segments that share end points into loops. The winding of the
// triangles is not kept, so segments are joined without direction; an
// unclosed chain (a damaged mesh) is closed on itself.
TPaths chainSegments(std::vector<Segment> segments) {
    // A facet stored twice cuts the same segment twice; walking both would
    // double back. Keep one of each.
    {
        struct PairHash {
            size_t operator()(const std::pair<Key, Key>& k) const {
                return KeyHash()(k.first) * 31 ^ KeyHash()(k.second);
            }
        };
        std::unordered_set<std::pair<Key, Key>, PairHash> seen;
        seen.reserve(segments.size());
        std::erase_if(segments, [&seen](const Segment& s) {
            Key a = keyOf(s.a), b = keyOf(s.b);
            if (b < a) std::swap(a, b);
            return !seen.insert({a, b}).second;
        });
    }
    std::unordered_map<Key, std::vector<size_t>, KeyHash> at;
    at.reserve(segments.size() * 2);
    for (size_t i = 0; i < segments.size(); ++i) {
        at[keyOf(segments[i].a)].push_back(i);
        at[keyOf(segments[i].b)].push_back(i);
    }
    std::vector<bool> used(segments.size(), false);
    auto nextAt = [&](const CutPoint& p) -> long {
        const auto it = at.find(keyOf(p));
        if (it == at.end()) return -1;
        for (size_t s : it->second)
            if (!used[s]) return static_cast<long>(s);
        return -1;
    };

    TPaths loops;
    for (size_t start = 0; start < segments.size(); ++start) {
        if (used[start]) continue;
        used[start] = true;
        std::vector<CutPoint> points{segments[start].a, segments[start].b};
        const Key first = keyOf(segments[start].a);
        auto walk = [&](std::vector<CutPoint>& chain, bool toFirst) {
            for (;;) {
                const CutPoint tip = chain.back();
                if (toFirst && keyOf(tip) == first) return true;
                const long s = nextAt(tip);
                if (s < 0) return false;
                used[static_cast<size_t>(s)] = true;
                const Segment& seg = segments[static_cast<size_t>(s)];
                chain.push_back(keyOf(seg.a) == keyOf(tip) ? seg.b : seg.a);
            }
        };
        if (!walk(points, true)) {
            // A gap: take in what lies before the start too, then close.
            std::vector<CutPoint> back{points[1], points[0]};
            walk(back, false);
            points.insert(points.begin(), back.rbegin(), back.rend() - 2);
        }
        TPath path = toIntPath(points);
        if (path.size() >= 3) loops.push_back(std::move(path));
    }
    return loops;
}

} // namespace

void LXIGetVectorOutline(const TVQTriangleArray& tris, TVQLXParameters pars, int32_t layer,
                         TVQRegionArrayInt& regions, int32_t /*option*/) {
    const double z = LayerCutHeight(layer, pars.Heights.LayerThickness);
    for (const TPath& loop : chainSegments(cutSegments(tris, z))) {
        TVQRegionInt r = clip::pathToRegion(loop, true);
        r.Depth = z;
        regions.push_back(std::move(r));
    }
}

void LXIFilterRegions(TVQRegionArrayInt& regions, TVQLXParameters pars, int32_t /*option*/) {
    const int32_t limit = pars.SmallRegFilterI;
    std::erase_if(regions, [limit](const TVQRegionInt& r) {
        if (r.Entities.size() < 3) return true;
        const int64_t w = int64_t(r.Box.xmax) - r.Box.xmin;
        const int64_t h = int64_t(r.Box.ymax) - r.Box.ymin;
        return std::max(w, h) < limit;
    });
}

namespace {

struct Loop {
    ClipperLib::Path path;
    ClipperLib::cInt xmin, ymin, xmax, ymax;
};

// Whether outer holds inner whole: its box around inner's box, and inner's
// sample points strictly inside. Crossing loops (overlapping bodies) and
// doubled ones hold neither the other.
bool holds(const Loop& outer, const Loop& inner) {
    if (outer.xmin > inner.xmin || outer.ymin > inner.ymin || outer.xmax < inner.xmax ||
        outer.ymax < inner.ymax)
        return false;
    const size_t n = inner.path.size();
    for (size_t k = 0; k < 4; ++k)
        if (ClipperLib::PointInPolygon(inner.path[k * n / 4], outer.path) != 1) return false;
    return true;
}

} // namespace

// The triangles' winding is not kept, so each loop is turned by how many
// others hold it: held by none (or an even number) it bounds material, else
// a hole. A nonzero union then merges bodies that overlap.
void LXProcessModelOutlines(TPolyTree& outline, const TVQRegionArrayInt& regions) {
    std::vector<Loop> loops;
    loops.reserve(regions.size());
    for (const TVQRegionInt& r : regions) {
        // Rounding to whole units leaves points just off the line through
        // their neighbours; dropping those keeps the walls from stuttering
        // while the outline stays within a unit of the cut.
        ClipperLib::Path path = toClipper(clip::regionToPath(r));
        ClipperLib::CleanPolygon(path, 0.75);
        if (path.size() < 3) continue;
        Loop loop{std::move(path), 0, 0, 0, 0};
        loop.xmin = loop.xmax = loop.path[0].X;
        loop.ymin = loop.ymax = loop.path[0].Y;
        for (const ClipperLib::IntPoint& p : loop.path) {
            loop.xmin = std::min(loop.xmin, p.X);
            loop.xmax = std::max(loop.xmax, p.X);
            loop.ymin = std::min(loop.ymin, p.Y);
            loop.ymax = std::max(loop.ymax, p.Y);
        }
        loops.push_back(std::move(loop));
    }
    ClipperLib::Clipper c;
    for (size_t i = 0; i < loops.size(); ++i) {
        int depth = 0;
        for (size_t j = 0; j < loops.size(); ++j)
            if (j != i && holds(loops[j], loops[i])) ++depth;
        ClipperLib::Path& path = loops[i].path;
        if (ClipperLib::Orientation(path) != (depth % 2 == 0)) ClipperLib::ReversePath(path);
        c.AddPath(path, ClipperLib::ptSubject, true);
    }
    ClipperLib::PolyTree tree;
    c.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    outline = fromClipper(tree, outline.Depth);
}

} // namespace lx
