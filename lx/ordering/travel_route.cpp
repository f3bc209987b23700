/*
 * Finds a travel path that stays within a part's fence of closed rings. Fence::add stores each
 * ring as a Clipper path with its bounding box, which inside and route use to skip rings far from
 * a point or a travel. route intersects the straight travel with every ring edge and sorts the
 * hits along the travel. For each stretch between two hits that lies outside the fence, it walks
 * that ring the shorter way round from the first hit to the second. routeRegion then strings the
 * start, those corners and the end into one region.
 */
#include "lx/ordering/travel_route.h"
#include "lx/slice/clip_ops.h"

#include <algorithm>
#include <cmath>

namespace lx::travel {
namespace {

// One meeting point of the travel with a ring edge; route sorts these by t and then by ring, and
// the edge index tells where a walk along the ring starts and stops.
struct Crossing {
    double t;    // along the travel, 0 at its start
    size_t ring; // which ring
    size_t edge; // edge from point edge to point edge + 1
    double x, y;
};

double length(double ax, double ay, double bx, double by) {
    return std::hypot(bx - ax, by - ay);
}

} // namespace

void Fence::add(const TVQRegionInt& ring) {
    // Open paths and rings of fewer than three points bound no area, so they are not added; the
    // count is checked again on the converted path.
    if (ring.Open || ring.Entities.size() < 3) return;
    Ring r;
    r.points = toClipper(clip::regionToPath(ring));
    if (r.points.size() < 3) return;
    // The bounding box lets inside and route reject this ring with four comparisons before any
    // work per edge.
    r.xmin = r.xmax = r.points[0].X;
    r.ymin = r.ymax = r.points[0].Y;
    for (const ClipperLib::IntPoint& p : r.points) {
        r.xmin = std::min(r.xmin, p.X);
        r.xmax = std::max(r.xmax, p.X);
        r.ymin = std::min(r.ymin, p.Y);
        r.ymax = std::max(r.ymax, p.Y);
    }
    fRings.push_back(std::move(r));
}

// Inside when an odd number of rings hold the point; on a ring counts as
// inside, as the rings are wall paths.
bool Fence::inside(double x, double y) const {
    const ClipperLib::IntPoint p(std::llround(x), std::llround(y));
    int holding = 0;
    for (const Ring& r : fRings) {
        if (p.X < r.xmin || p.X > r.xmax || p.Y < r.ymin || p.Y > r.ymax) continue;
        // PointInPolygon gives 1 inside, 0 outside and -1 on the boundary, so a boundary hit ends
        // the search at once.
        const int in = ClipperLib::PointInPolygon(p, r.points);
        if (in < 0) return true;
        holding += in;
    }
    return holding % 2 == 1;
}

TPath Fence::route(const TIntPoint& from, const TIntPoint& to, bool* outside) const {
    if (outside) *outside = false;
    const double px = double(from.X), py = double(from.Y);
    const double dx = double(to.X) - px, dy = double(to.Y) - py;
    const double travel = std::hypot(dx, dy);
    // Travels shorter than one unit, or with no rings to stay inside, get no detour.
    if (travel < 1 || fRings.empty()) return {};
    const ClipperLib::cInt lox = std::min(from.X, to.X), hix = std::max(from.X, to.X);
    const ClipperLib::cInt loy = std::min(from.Y, to.Y), hiy = std::max(from.Y, to.Y);

    // Where the travel meets the rings; an end lying on a ring meets it too.
    std::vector<Crossing> crossings;
    for (size_t k = 0; k < fRings.size(); ++k) {
        const Ring& r = fRings[k];
        // The two-unit slack keeps rings whose edges lie within the one-unit end tolerance of the
        // travel's box.
        if (r.xmax < lox - 2 || r.xmin > hix + 2 || r.ymax < loy - 2 || r.ymin > hiy + 2) continue;
        const size_t n = r.points.size();
        for (size_t e = 0; e < n; ++e) {
            const ClipperLib::IntPoint& a = r.points[e];
            const ClipperLib::IntPoint& b = r.points[(e + 1) % n];
            const double ex = double(b.X - a.X), ey = double(b.Y - a.Y);
            const double den = dx * ey - dy * ex;
            const double ax = double(a.X) - px, ay = double(a.Y) - py;
            if (den != 0) {
                // t is the fraction along the travel and u the fraction along the edge; travel
                // (0,0) to (10,0) and edge (5,-5) to (5,5) give den 100, t 0.5 and u 0.5, a
                // crossing at (5,0). u < 1 keeps a hit at a shared vertex from counting for both
                // edges.
                const double t = (ax * ey - ay * ex) / den;
                const double u = (ax * dy - ay * dx) / den;
                if (t > 0 && t < 1 && u >= 0 && u < 1) {
                    crossings.push_back({t, k, e, px + t * dx, py + t * dy});
                    continue;
                }
            }
            // An end of the travel on this edge (within a unit).
            const double el = ex * ex + ey * ey;
            // Parallel edges and hits outside the open interval of t come here; a zero-length edge
            // has no direction to project onto.
            if (el == 0) continue;
            for (const double t : {0.0, 1.0}) {
                const double qx = px + t * dx - double(a.X), qy = py + t * dy - double(a.Y);
                const double u = (qx * ex + qy * ey) / el;
                if (u < 0 || u >= 1) continue;
                // An end counts when its perpendicular distance to the edge line is at most one
                // unit and its projection falls within the edge.
                if (std::fabs(qx * ey - qy * ex) / std::sqrt(el) <= 1.0)
                    crossings.push_back({t, k, e, px + t * dx, py + t * dy});
            }
        }
    }
    // Leaving the fence and coming back takes at least two crossings, so fewer means no detour.
    if (crossings.size() < 2) return {};
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) {
        // Equal t values are ordered by ring, so the pairing below does not depend on the order of
        // the edge scan.
        return a.t < b.t || (a.t == b.t && a.ring < b.ring);
    });

    TPath corners;
    bool detoured = false;
    for (size_t k = 0; k + 1 < crossings.size();) {
        const Crossing& c1 = crossings[k];
        const Crossing& c2 = crossings[k + 1];
        const double mid = (c1.t + c2.t) / 2;
        // A pair that shares a t, or whose midpoint is inside the fence, bounds a stretch that
        // stays inside; stepping by one lets c2 pair with the next crossing.
        if (c2.t - c1.t < 1e-9 || inside(px + mid * dx, py + mid * dy)) {
            ++k;
            continue;
        }
        // Out between two walls of different rings: no way round here.
        if (c1.ring != c2.ring) {
            if (outside) *outside = true;
            return {};
        }
        const ClipperLib::Path& ring = fRings[c1.ring].points;
        const size_t n = ring.size();
        // Forward: points c1.edge + 1 .. c2.edge; backward: c1.edge .. c2.edge + 1.
        std::vector<size_t> forward, backward;
        double fLen = 0, bLen = 0;
        {
            double x = c1.x, y = c1.y;
            // When both crossings lie on one edge and c1 is nearer that edge's start, the forward
            // way runs straight along the edge to c2 and passes no ring points.
            if (!(c1.edge == c2.edge && c1.t <= c2.t &&
                  length(ring[c1.edge].X, ring[c1.edge].Y, c1.x, c1.y) <=
                      length(ring[c1.edge].X, ring[c1.edge].Y, c2.x, c2.y))) {
                for (size_t v = (c1.edge + 1) % n;; v = (v + 1) % n) {
                    forward.push_back(v);
                    fLen += length(x, y, double(ring[v].X), double(ring[v].Y));
                    x = double(ring[v].X);
                    y = double(ring[v].Y);
                    // The size cap ends the walk after one full lap if c2.edge is never reached.
                    if (v == c2.edge || forward.size() > n) break;
                }
            }
            fLen += length(x, y, c2.x, c2.y);
        }
        {
            double x = c1.x, y = c1.y;
            // Going backward, the same shortcut applies when c1 is at least as far from the edge's
            // start as c2.
            if (!(c1.edge == c2.edge && length(ring[c1.edge].X, ring[c1.edge].Y, c1.x, c1.y) >=
                                            length(ring[c1.edge].X, ring[c1.edge].Y, c2.x, c2.y))) {
                for (size_t v = c1.edge;; v = (v + n - 1) % n) {
                    backward.push_back(v);
                    bLen += length(x, y, double(ring[v].X), double(ring[v].Y));
                    x = double(ring[v].X);
                    y = double(ring[v].Y);
                    if (v == (c2.edge + 1) % n || backward.size() > n) break;
                }
            }
            bLen += length(x, y, c2.x, c2.y);
        }
        // The shorter of the two ways is taken, and a tie goes forward.
        const std::vector<size_t>& way = fLen <= bLen ? forward : backward;
        corners.push_back({std::llround(c1.x), std::llround(c1.y), 0});
        for (size_t v : way)
            corners.push_back({ring[v].X, ring[v].Y, 0});
        corners.push_back({std::llround(c2.x), std::llround(c2.y), 0});
        detoured = true;
        // Both crossings of the pair have been used, so the next pair starts after c2.
        k += 2;
    }
    if (!detoured) return {};
    // Ends of the travel that lie on the fence need no corner of their own.
    std::erase_if(corners, [&](const TIntPoint& p) { return p == from || p == to; });
    // Rounding can put a crossing on a ring vertex, giving two equal points in a row; unique drops
    // such repeats.
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
    return corners;
}

// Consecutive equal points are dropped first, for example when an end coincides with the first
// corner, before the path becomes a region carrying the caller's depth.
TVQRegionInt routeRegion(const TIntPoint& from, const TPath& corners, const TIntPoint& to, double depth) {
    TPath path;
    path.reserve(corners.size() + 2);
    path.push_back(from);
    path.insert(path.end(), corners.begin(), corners.end());
    path.push_back(to);
    path.erase(std::unique(path.begin(), path.end()), path.end());
    TVQRegionInt r = clip::pathToRegion(path, false);
    r.Depth = depth;
    r.Approach = kRouteApproach;
    return r;
}

} // namespace lx::travel
