/*
 * Wraps ClipperLib boolean, offset and tree operations so that callers deal only in TPaths and
 * TPolyTree, converting with toClipper on entry and fromClipper on exit. Closed-area operations
 * use nonzero filling on both operands, so overlapping or doubled contours count as one area. The
 * tree helpers flatten a union's nesting into path lists, outer contours or per-island groups. The
 * region functions turn paths into line regions of one entity per edge and back.
 */
#include "lx/slice/clip_ops.h"

#include <algorithm>
#include <cmath>

namespace lx::clip {
namespace {

using namespace ClipperLib;

// Both operands go in as closed polygons. The result is a flat path list with the nesting lost.
Paths run(ClipType type, const TPaths& subject, const TPaths& clip) {
    Clipper c;
    c.AddPaths(toClipper(subject), ptSubject, true);
    c.AddPaths(toClipper(clip), ptClip, true);
    Paths out;
    c.Execute(type, out, pftNonZero, pftNonZero);
    return out;
}

void collect(const TPolyNode& node, TPaths& out) {
    if (node.Contour.size() >= 3) out.push_back(node.Contour);
    for (const TPolyNode& child : node.Childs)
        collect(child, out);
}

void growBox(TVQBoundBoxInt& box, int32_t x, int32_t y, bool first) {
    if (first) {
        box = {x, y, y, x};
        return;
    }
    box.xmin = std::min(box.xmin, x);
    box.xmax = std::max(box.xmax, x);
    box.ymin = std::min(box.ymin, y);
    box.ymax = std::max(box.ymax, y);
}

// Shoelace sum, giving twice the signed area; its sign gives the winding. The unit square
// (0,0),(1,0),(1,1),(0,1) sums to 2.
double signedArea(const TPath& p) {
    double a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) {
        const TIntPoint& u = p[i];
        const TIntPoint& v = p[(i + 1) % n];
        a += double(u.X) * double(v.Y) - double(v.X) * double(u.Y);
    }
    return a;
}

// An outer contour and its direct holes form one island. Contours inside a hole recurse into
// islands of their own, which are pushed before the enclosing island.
void collectIslands(const TPolyNode& outer, std::vector<TPaths>& out) {
    TPaths island{outer.Contour};
    for (const TPolyNode& hole : outer.Childs) {
        island.push_back(hole.Contour);
        for (const TPolyNode& inner : hole.Childs)
            collectIslands(inner, out);
    }
    out.push_back(std::move(island));
}

} // namespace

// With at most one positively wound path, the area is returned whole as a single island and the
// union is skipped. An empty area therefore gives one empty island.
std::vector<TPaths> islands(const TPaths& area) {
    int outers = 0;
    for (const TPath& p : area)
        outers += signedArea(p) > 0;
    if (outers <= 1) return {area};
    std::vector<TPaths> out;
    for (const TPolyNode& node : toTree(area).Childs)
        collectIslands(node, out);
    return out;
}

TPaths treePaths(const TPolyTree& tree) {
    TPaths out;
    for (const TPolyNode& child : tree.Childs)
        collect(child, out);
    return out;
}

TPolyTree toTree(const TPaths& paths, double depth) {
    Clipper c;
    c.AddPaths(toClipper(paths), ptSubject, true);
    PolyTree tree;
    c.Execute(ctUnion, tree, pftNonZero, pftNonZero);
    return fromClipper(tree, depth);
}

TPaths unite(const TPaths& a, const TPaths& b) {
    if (b.empty() && a.empty()) return {};
    return fromClipper(run(ctUnion, a, b));
}

TPaths intersect(const TPaths& a, const TPaths& b) {
    if (a.empty() || b.empty()) return {};
    return fromClipper(run(ctIntersection, a, b));
}

TPaths subtract(const TPaths& a, const TPaths& b) {
    if (a.empty()) return {};
    if (b.empty()) return a;
    return fromClipper(run(ctDifference, a, b));
}

TPaths offset(const TPaths& paths, double delta) {
    if (paths.empty()) return {};
    // A zero offset still runs a union, so the output is normalised like the offset branch's
    // output.
    if (delta == 0) return unite(paths);
    ClipperOffset o(3.0);
    o.AddPaths(toClipper(paths), jtMiter, etClosedPolygon);
    Paths out;
    o.Execute(out, delta);
    return fromClipper(out);
}

TPaths opening(const TPaths& paths, double radius) {
    if (paths.empty() || radius <= 0) return paths;
    // Round joins: mitred ones leave spurs where a sliver doubles back.
    auto grow = [](const Paths& in, double delta) {
        ClipperOffset o(3.0, 0.25);
        o.AddPaths(in, jtRound, etClosedPolygon);
        Paths out;
        o.Execute(out, delta);
        return out;
    };
    // Shrinking by radius removes the parts narrower than 2 * radius. Growing back restores the
    // rest with rounded corners, and intersecting with the input trims rounding that bulges past
    // the original. The 0.25 passed above is the arc tolerance in integer units.
    return intersect(fromClipper(grow(grow(toClipper(paths), -radius), radius)), paths);
}

TPolyTree offsetTree(const TPaths& paths, double delta, double depth) {
    if (paths.empty()) return TPolyTree{{}, depth};
    ClipperOffset o(3.0);
    o.AddPaths(toClipper(paths), jtMiter, etClosedPolygon);
    PolyTree tree;
    o.Execute(tree, delta);
    return fromClipper(tree, depth);
}

TPaths outerContours(const TPaths& paths) {
    const TPolyTree tree = toTree(paths);
    TPaths out;
    for (const TPolyNode& child : tree.Childs)
        out.push_back(child.Contour);
    return out;
}

TPaths clipLines(const TPaths& lines, const TPaths& area) {
    if (lines.empty() || area.empty()) return {};
    Clipper c;
    c.AddPaths(toClipper(lines), ptSubject, false);
    c.AddPaths(toClipper(area), ptClip, true);
    PolyTree tree;
    c.Execute(ctIntersection, tree, pftNonZero, pftNonZero);
    Paths open;
    // Open subject lines come back only as the tree's open nodes, which OpenPathsFromPolyTree
    // extracts.
    OpenPathsFromPolyTree(tree, open);
    return fromClipper(open);
}

TPaths dropSmall(const TPaths& paths, double minArea) {
    TPaths out;
    for (const TPath& p : paths)
        if (p.size() >= 3 && std::fabs(Area(toClipper(p))) >= minArea) out.push_back(p);
    return out;
}

TVQRegionInt pathToRegion(const TPath& path, bool closed) {
    TVQRegionInt region;
    region.Open = !closed;
    const size_t n = path.size();
    // A closed path of n points has n edges, the last wrapping back to the first point; an open
    // path has n - 1. Four points therefore give four or three entities.
    const size_t edges = closed ? n : (n ? n - 1 : 0);
    region.Entities.reserve(edges);
    for (size_t i = 0; i < edges; ++i) {
        const TIntPoint& a = path[i];
        const TIntPoint& b = path[(i + 1) % n];
        TVQEntityInt e;
        e.X = static_cast<int32_t>(a.X);
        e.Y = static_cast<int32_t>(a.Y);
        e.X2 = static_cast<int32_t>(b.X);
        e.Y2 = static_cast<int32_t>(b.Y);
        e.Box = {std::min(e.X, e.X2), std::min(e.Y, e.Y2), std::max(e.Y, e.Y2), std::max(e.X, e.X2)};
        growBox(region.Box, e.X, e.Y, i == 0);
        growBox(region.Box, e.X2, e.Y2, false);
        region.Entities.push_back(e);
    }
    if (closed && n >= 3) region.Direction = Orientation(toClipper(path));
    return region;
}

TPath regionToPath(const TVQRegionInt& region) {
    TPath out;
    out.reserve(region.Entities.size() + 1);
    for (const TVQEntityInt& e : region.Entities)
        out.push_back({e.X, e.Y, 0});
    // A closed region's last entity ends at the first one's start, so that point is not repeated.
    // A closed region of four entities gives four points.
    if (region.Open && !region.Entities.empty())
        out.push_back({region.Entities.back().X2, region.Entities.back().Y2, 0});
    return out;
}

void appendRegions(TVQRegionArrayInt& out, const TPaths& paths, bool closed, double depth, double feed,
                   double volumeRatio) {
    for (const TPath& p : paths) {
        if (p.size() < (closed ? 3u : 2u)) continue;
        TVQRegionInt r = pathToRegion(p, closed);
        r.Depth = depth;
        r.Feed = feed;
        r.VolumeRatio = volumeRatio;
        out.push_back(std::move(r));
    }
}

double unitsPerMm(const TVQLXParameters& pars) {
    return pars.LinearUnits > 0 ? pars.RasterDPI / pars.LinearUnits : 0;
}

} // namespace lx::clip
