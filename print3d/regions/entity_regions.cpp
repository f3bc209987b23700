/*
 * Turns loose integer line entities into regions. Entities whose ends meet within a per-axis
 * tolerance are chained, open regions are joined end to end, and the regions are then moved,
 * scaled, simplified and filtered. Chaining uses each entity's Sel flag to mean "not yet used" and
 * needs the array sorted by Box.xmin so that scans can stop early. Joining uses a region's
 * Selected flag in the same way. Moving, scaling and smoothing recompute the entity and region
 * boxes they change.
 */
#include "print3d/regions/entity_regions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace print3d {
namespace {

using lx::TVQEntityArrayInt;
using lx::TVQEntityInt;
using lx::TVQRegionArrayInt;
using lx::TVQRegionInt;

struct Pt {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Pt&) const = default;
};

Pt startOf(const TVQEntityInt& e) {
    return {e.X, e.Y};
}
Pt endOf(const TVQEntityInt& e) {
    return {e.X2, e.Y2};
}

// Each axis is tested on its own, so (0,0) and (3,-2) are within tol 3. The differences are taken
// in 64 bits, so extreme int32 values cannot overflow.
bool within(const Pt& a, const Pt& b, int32_t tol) {
    return std::llabs(int64_t(a.x) - b.x) <= tol && std::llabs(int64_t(a.y) - b.y) <= tol;
}

void unionBox(lx::TVQBoundBoxInt& box, const lx::TVQBoundBoxInt& other) {
    box.xmin = std::min(box.xmin, other.xmin);
    box.ymin = std::min(box.ymin, other.ymin);
    box.xmax = std::max(box.xmax, other.xmax);
    box.ymax = std::max(box.ymax, other.ymax);
}

double entityLength(const TVQEntityInt& e) {
    return DistanceInt(e.X, e.Y, e.X2, e.Y2);
}

// Clamps to the int32 range before the cast, because converting an out-of-range double to an
// integer is undefined.
int32_t roundToInt(double v) {
    v = std::nearbyint(v);
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Marked entities reachable from `current`, scanning in array order until
// a box starts beyond reach. Returns whether any marked entity was seen.
template <typename Take>
bool scanChain(TVQEntityArrayInt& entities, Pt& current, int32_t tol, bool& appended, Take take,
               const bool& closed) {
    // take may move current during this same pass, so later entities are tested against the new
    // end. Entities already passed wait for the caller's next pass. closed is read by reference,
    // so a take that closes the chain stops the scan at once.
    bool sawMarked = false;
    for (auto& e : entities) {
        if (closed) break;
        // Because the array is sorted by Box.xmin, no later entity can start within reach once one
        // box starts more than tol right of current.
        if (int64_t(e.Box.xmin) > int64_t(current.x) + tol) break;
        if (!e.Sel) continue;
        sawMarked = true;
        if (within(startOf(e), current, tol)) {
            e.Sel = false;
            take(e, false);
            appended = true;
        } else if (within(endOf(e), current, tol)) {
            e.Sel = false;
            take(e, true);
            appended = true;
        }
    }
    return sawMarked;
}

// Grows the seed forward from its end until a pass appends nothing or the chain returns to its
// start. If it stays open, it grows backwards from the seed's start and prepends those pieces. The
// seed is always the first pushed entity, so the region is never empty here.
TVQRegionInt chainFrom(TVQEntityArrayInt& entities, const TVQEntityInt& seed, int32_t tol) {
    TVQRegionInt region;
    region.Entities.push_back(seed);
    region.Box = seed.Box;
    const Pt first = startOf(seed);
    Pt current = endOf(seed);
    bool closed = false;
    bool sawMarked = false;
    // appended starts true so the first scan runs.
    bool appended = true;
    while (appended && !closed) {
        appended = false;
        sawMarked = scanChain(
            entities, current, tol, appended,
            [&](TVQEntityInt& e, bool reversed) {
                TVQEntityInt copy = e;
                copy.Sel = false;
                // An entity matched by its end is flipped so that it continues from current.
                if (reversed) ReverseEntity(copy);
                region.Entities.push_back(copy);
                unionBox(region.Box, copy.Box);
                current = endOf(copy);
                closed = within(current, first, tol);
            },
            closed);
    }
    // sawMarked holds only the last forward pass's result. If that pass met no unused entity in
    // reach, the backward search is skipped.
    if (!closed && sawMarked) {
        std::vector<TVQEntityInt> front;
        Pt back = first;
        bool found = true;
        // The backward search never stops on closure, since the chain is already known to be open,
        // so a constant false is passed.
        const bool never = false;
        while (found) {
            found = false;
            scanChain(
                entities, back, tol, found,
                [&](TVQEntityInt& e, bool endsHere) {
                    TVQEntityInt copy = e;
                    copy.Sel = false;
                    // An entity starting here runs backwards into the chain.
                    if (!endsHere) ReverseEntity(copy);
                    front.push_back(copy);
                    unionBox(region.Box, copy.Box);
                    back = startOf(copy);
                },
                never);
        }
        // front holds pieces in order of discovery, moving outward from the seed. Example: A
        // found, then B before A, becomes B, A, seed.
        std::reverse(front.begin(), front.end());
        region.Entities.insert(region.Entities.begin(), front.begin(), front.end());
    }
    // A region counts as closed when the chain met its start within tol, or when its first start
    // equals its last end exactly.
    region.Open = !closed && !(startOf(region.Entities.front()) == endOf(region.Entities.back()));
    return region;
}

void reverseRegion(TVQRegionInt& region) {
    std::reverse(region.Entities.begin(), region.Entities.end());
    for (auto& e : region.Entities)
        ReverseEntity(e);
    // Both the entity order and each entity's ends flip, so the region traces the same path
    // backwards.
    region.Direction = !region.Direction;
}

// Gives the perpendicular distance of p from the anchor's infinite line. Example: anchor
// (0,0)-(10,0) and p (20,3) give |20*0 - 3*10| / 10 = 3. A zero-length anchor returns 1e99, and a
// p equal to the anchor's start returns 1.
double deviationFromAnchor(const TVQEntityInt& anchor, const Pt& p) {
    const double ax = anchor.X, ay = anchor.Y;
    const double dx = anchor.X2 - ax, dy = anchor.Y2 - ay;
    const double length = std::hypot(dx, dy);
    if (length == 0) return 1e99;
    if (p.x == anchor.X && p.y == anchor.Y) return 1;
    const double distance = std::fabs((p.x - ax) * dy - (p.y - ay) * dx) / length;
    // On the line but short of the anchor's length from its start: the
    // path turns back, which must not be simplified away.
    if (distance < 0.001 && std::hypot(p.x - ax, p.y - ay) < length) return 1e99;
    return distance;
}

// Merges runs of entities whose ends stay within d of the run's first entity into one line. That
// line runs from the anchor's start to the start of the first entity that leaves the run. Example:
// (0,0)-(10,0), (10,0)-(20,0), (20,0)-(30,0) with d 1 become a single line (0,0)-(30,0).
void simplifyRegion(TVQRegionInt& region, double d) {
    auto& in = region.Entities;
    // Regions of two or fewer entities are left as they are.
    if (in.size() <= 2) return;
    TVQEntityArrayInt out;
    size_t anchor = 0;
    Pt p = startOf(in[0]);
    for (size_t i = 1; i < in.size(); ++i) {
        if (deviationFromAnchor(in[anchor], endOf(in[i])) < d) continue;
        // The anchor had no merged successors, so it is kept unchanged with its original box.
        if (i == anchor + 1) {
            out.push_back(in[anchor]);
        } else {
            out.push_back(MakeLineEntity(p.x, p.y, in[i].X, in[i].Y));
        }
        p = startOf(in[i]);
        anchor = i;
    }
    // A run still open at the end becomes a line to the last entity's end. Otherwise the last
    // entity is kept.
    if (in.size() - 1 > anchor)
        out.push_back(MakeLineEntity(p.x, p.y, in.back().X2, in.back().Y2));
    else
        out.push_back(in.back());
    in = std::move(out);
}

// An entity of length m or less is absorbed by stretching the previous kept entity's end to its
// own end. Short entities before anything has been kept are dropped. Example: lengths 10, 0.5, 10
// with m 1 leave two entities, the first ending where the short one did.
void dropShortEntities(TVQRegionInt& region, double m) {
    TVQEntityArrayInt kept;
    for (const auto& e : region.Entities) {
        if (entityLength(e) > m) {
            kept.push_back(e);
        } else if (!kept.empty()) {
            kept.back().X2 = e.X2;
            kept.back().Y2 = e.Y2;
            CalcEntityBox(kept.back());
        }
    }
    region.Entities = std::move(kept);
}

} // namespace

double DistanceInt(int32_t px, int32_t py, int32_t qx, int32_t qy) {
    // Converts to double before subtracting, so the difference cannot overflow int32.
    return std::hypot(double(px) - qx, double(py) - qy);
}

void CalcEntityBox(TVQEntityInt& e) {
    e.Box.xmin = std::min(e.X, e.X2);
    e.Box.xmax = std::max(e.X, e.X2);
    e.Box.ymin = std::min(e.Y, e.Y2);
    e.Box.ymax = std::max(e.Y, e.Y2);
}

void ReverseEntity(TVQEntityInt& e) {
    std::swap(e.X, e.X2);
    std::swap(e.Y, e.Y2);
}

void OrderLineEnds(TVQEntityArrayInt& entities) {
    for (auto& e : entities)
        if (e.X2 < e.X) ReverseEntity(e);
}

void SortEntitiesByBoxXMin(TVQEntityArrayInt& a, int lo, int hi) {
    // Bounds outside the array return unsorted. An empty array called with hi -1 passes this test
    // and skips the loop.
    if (lo < 0 || hi >= static_cast<int>(a.size())) return;
    while (lo < hi) {
        int i = lo, j = hi;
        // This is a Hoare-style partition around the middle element's xmin. Equal keys may swap,
        // so the order of ties is not kept.
        const int32_t pivot = a[lo + (hi - lo) / 2].Box.xmin;
        while (i <= j) {
            while (a[i].Box.xmin < pivot)
                ++i;
            while (a[j].Box.xmin > pivot)
                --j;
            if (i <= j) {
                std::swap(a[i], a[j]);
                ++i;
                --j;
            }
        }
        // Recurse into the smaller side so the stack stays shallow.
        if (j - lo < hi - i) {
            if (lo < j) SortEntitiesByBoxXMin(a, lo, j);
            lo = i;
        } else {
            if (i < hi) SortEntitiesByBoxXMin(a, i, hi);
            hi = j;
        }
    }
}

TVQEntityInt MakeLineEntity(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    TVQEntityInt e;
    e.X = x1;
    e.Y = y1;
    e.X2 = x2;
    e.Y2 = y2;
    CalcEntityBox(e);
    return e;
}

void CalcRegionBox(TVQRegionInt& region) {
    if (region.Entities.empty()) {
        region.Box = {};
        return;
    }
    region.Box = region.Entities.front().Box;
    for (auto& e : region.Entities) {
        // Besides rebuilding the box, this clears Sel on every entity. An empty region gets a
        // default box.
        e.Sel = false;
        unionBox(region.Box, e.Box);
    }
}

// Every entity starts marked as unused, and each still-marked entity in array order seeds one
// region. chainFrom clears Sel on each entity it takes, so each entity is used in at most one
// region.
void ChainEntitiesToRegions(TVQEntityArrayInt& entities, TVQRegionArrayInt& regions, int32_t tol) {
    regions.clear();
    for (auto& e : entities)
        e.Sel = true;
    for (auto& e : entities) {
        // The loop reads Sel by reference, so entities taken by an earlier region's chain are
        // skipped here.
        if (!e.Sel) continue;
        e.Sel = false;
        TVQEntityInt seed = e;
        TVQRegionInt region = chainFrom(entities, seed, tol);
        // Entities of length 0.25 or less are removed after chaining, so a region holding only
        // such entities ends up empty.
        std::erase_if(region.Entities, [](const TVQEntityInt& x) { return entityLength(x) <= 0.25; });
        regions.push_back(std::move(region));
    }
}

// Regions that are not open, not Selected or empty are copied unchanged first. Each remaining
// region then appends other joinable regions whose start, or whose end after reversing, meets its
// current end within tol. This repeats until nothing attaches or the path returns to its start.
// The result lists the unchanged regions before the joined ones.
void JoinOpenRegions(TVQRegionArrayInt& regions, int32_t tol) {
    TVQRegionArrayInt result;
    auto joinable = [](const TVQRegionInt& r) { return r.Open && r.Selected && !r.Entities.empty(); };
    for (const auto& r : regions)
        if (!joinable(r)) result.push_back(r);
    for (auto& r : regions) {
        if (!joinable(r)) continue;
        // Clearing Selected before the search keeps this region from being appended to itself.
        r.Selected = false;
        TVQRegionInt joined = r;
        const Pt s = startOf(joined.Entities.front());
        Pt e = endOf(joined.Entities.back());
        bool closed = false;
        bool appended = true;
        while (appended && !closed) {
            appended = false;
            for (auto& other : regions) {
                if (closed) break;
                if (!joinable(other)) continue;
                // When both of another region's ends match, the forward direction is used.
                const bool forward = within(startOf(other.Entities.front()), e, tol);
                if (!forward && !within(endOf(other.Entities.back()), e, tol)) continue;
                other.Selected = false;
                TVQRegionInt piece = other;
                if (!forward) reverseRegion(piece);
                unionBox(joined.Box, piece.Box);
                joined.Entities.insert(joined.Entities.end(), piece.Entities.begin(), piece.Entities.end());
                e = endOf(joined.Entities.back());
                appended = true;
                closed = within(s, e, tol);
            }
        }
        joined.Open = !closed;
        joined.Selected = false;
        result.push_back(std::move(joined));
    }
    regions = std::move(result);
}

double RegionLength(const TVQRegionInt& region) {
    double total = 0;
    for (const auto& e : region.Entities)
        total += entityLength(e);
    return total;
}

void RemoveSmallRegions(TVQRegionArrayInt& regions, double minLength) {
    // Selected is reused as the removal mark, so every surviving region ends with Selected false.
    for (auto& r : regions)
        r.Selected = RegionLength(r) < minLength;
    std::erase_if(regions, [](const TVQRegionInt& r) { return r.Selected; });
}

void ScaleRegionsBy(TVQRegionArrayInt& regions, double sx, double sy, int32_t cx, int32_t cy) {
    // The early return happens only when both factors are 0 or 1.
    auto trivial = [](double s) { return s == 0 || s == 1; };
    if (trivial(sx) && trivial(sy)) return;
    for (auto& r : regions) {
        for (auto& e : r.Entities) {
            // Scales about (cx, cy). Example: sx 2, cx 10 and X 15 give 10 + 2 * 5 = 20.
            e.X = cx + roundToInt(sx * (double(e.X) - cx));
            e.X2 = cx + roundToInt(sx * (double(e.X2) - cx));
            e.Y = cy + roundToInt(sy * (double(e.Y) - cy));
            e.Y2 = cy + roundToInt(sy * (double(e.Y2) - cy));
            e.Rad = 0;
            CalcEntityBox(e);
        }
        CalcRegionBox(r);
    }
}

void MoveRegions(TVQRegionArrayInt& regions, int32_t dx, int32_t dy) {
    for (auto& r : regions) {
        for (auto& e : r.Entities) {
            e.X += dx;
            e.X2 += dx;
            e.Y += dy;
            e.Y2 += dy;
            e.Rad = 0;
            CalcEntityBox(e);
        }
        CalcRegionBox(r);
    }
}

// Takes the union of the boxes of non-empty regions only. Z fields stay at their default unless no
// region has entities.
void GetRegionsBounds(const TVQRegionArrayInt& regions, lx::TLXExtentsInt& b) {
    bool any = false;
    lx::TVQBoundBoxInt box;
    for (const auto& r : regions) {
        if (r.Entities.empty()) continue;
        if (!any)
            box = r.Box;
        else
            unionBox(box, r.Box);
        any = true;
    }
    b = {};
    // With no entities, a fixed 10 by 10 box with z from -10 to 0 is returned.
    if (!any) {
        b.xmin = 0;
        b.xmax = 10;
        b.ymin = 0;
        b.ymax = 10;
        b.xmid = 5;
        b.ymid = 5;
        b.zmin = -10;
        b.zmax = 0;
        b.zmid = -5;
        b.Width = 10;
        b.Height = 10;
        return;
    }
    b.xmin = box.xmin;
    b.xmax = box.xmax;
    b.ymin = box.ymin;
    b.ymax = box.ymax;
    // The sum is formed in double to avoid overflow. Example: xmin -3 and xmax 4 give 0.5, which
    // rounds to 0 under the default rounding mode.
    b.xmid = roundToInt((double(box.xmin) + box.xmax) / 2);
    b.ymid = roundToInt((double(box.ymin) + box.ymax) / 2);
    b.Width = box.xmax - box.xmin;
    b.Height = box.ymax - box.ymin;
}

// Each region is first simplified with the fine tolerance. Entities no longer than the coarse
// tolerance are then absorbed, and the region is simplified again with the coarse tolerance.
// Regions shorter than SmallRegFilterI are dropped last.
void SmoothRegions(TVQRegionArrayInt& regions, const lx::TVQLXParameters& params) {
    for (auto& r : regions) {
        simplifyRegion(r, params.FineTolerences.TanDev);
        dropShortEntities(r, params.Tolerences.TanDev);
        simplifyRegion(r, params.Tolerences.TanDev);
        r.Selected = false;
        CalcRegionBox(r);
    }
    RemoveSmallRegions(regions, params.SmallRegFilterI);
}

void AppendRegions(const TVQRegionArrayInt& src, TVQRegionArrayInt& dst) {
    dst.insert(dst.end(), src.begin(), src.end());
}

void AppendEntities(TVQEntityArrayInt& dst, const TVQEntityArrayInt& src) {
    dst.insert(dst.end(), src.begin(), src.end());
}

} // namespace print3d
