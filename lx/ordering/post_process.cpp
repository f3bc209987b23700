// Flattening the outputs into one list of tool regions in printing order,
// and turning them into posting regions in user units.

#include "lx/ordering/post_process.h"
#include "lx/ordering/travel_route.h"

#include <algorithm>
#include <thread>

namespace lx {
namespace {

void append(TVQRegionArrayInt& to, const TVQRegionArrayInt& from) {
    for (const TVQRegionInt& r : from)
        if (!r.Entities.empty()) to.push_back(r);
}

size_t layerCount(const TVQModelOutput& out) {
    return std::max({out.GPerimetersI.size(), out.GFillI.size(), out.GSupportI.size(),
                     out.GSupportPillarI.size(), out.GBridgesI.size()});
}

// Where the head is while the tool regions are put in order.
struct Head {
    bool known = false;
    int64_t x = 0, y = 0;
};

double distance2(int64_t ax, int64_t ay, const Head& h) {
    const double dx = double(ax - h.x), dy = double(ay - h.y);
    return dx * dx + dy * dy;
}

TIntPoint startOf(const TVQRegionInt& r) {
    return {r.Entities.front().X, r.Entities.front().Y, 0};
}

TIntPoint endOf(const TVQRegionInt& r) {
    if (!r.Open) return startOf(r);
    return {r.Entities.back().X2, r.Entities.back().Y2, 0};
}

// The nearest a closed region can be started from h, or the nearer end of
// an open one.
double reach2(const TVQRegionInt& r, const Head& h) {
    if (!h.known) return 0;
    if (r.Open) {
        const TIntPoint a = startOf(r), b = endOf(r);
        return std::min(distance2(a.X, a.Y, h), distance2(b.X, b.Y, h));
    }
    double best = -1;
    for (const TVQEntityInt& e : r.Entities) {
        const double d = distance2(e.X, e.Y, h);
        if (best < 0 || d < best) best = d;
    }
    return best;
}

// A closed region starts at its point nearest the head.
void startNearest(TVQRegionInt& r, const Head& h) {
    if (!h.known || r.Open || r.Entities.empty()) return;
    size_t best = 0;
    double bestD = distance2(r.Entities[0].X, r.Entities[0].Y, h);
    for (size_t e = 1; e < r.Entities.size(); ++e) {
        const double d = distance2(r.Entities[e].X, r.Entities[e].Y, h);
        if (d < bestD) {
            bestD = d;
            best = e;
        }
    }
    std::rotate(r.Entities.begin(), r.Entities.begin() + long(best), r.Entities.end());
}

bool allLines(const TVQRegionInt& r) {
    return std::all_of(r.Entities.begin(), r.Entities.end(),
                       [](const TVQEntityInt& e) { return e.isLine(); });
}

void reverseOpen(TVQRegionInt& r) {
    std::reverse(r.Entities.begin(), r.Entities.end());
    for (TVQEntityInt& e : r.Entities) {
        std::swap(e.X, e.X2);
        std::swap(e.Y, e.Y2);
    }
}

// A run of open regions chained end to end (fill, support lines) is taken
// from whichever end lies nearer the head; closed ones start nearest it.
void appendRun(TVQRegionArrayInt& to, std::vector<const TVQRegionInt*> run, Head& h, bool markAir = true) {
    std::erase_if(run, [](const TVQRegionInt* r) { return r->Entities.empty(); });
    if (run.empty()) return;
    bool flip = false;
    if (h.known && run.front()->Open && run.back()->Open &&
        std::all_of(run.begin(), run.end(), [](const TVQRegionInt* r) { return r->Open && allLines(*r); })) {
        const TIntPoint a = startOf(*run.front()), b = endOf(*run.back());
        flip = distance2(b.X, b.Y, h) < distance2(a.X, a.Y, h);
    }
    if (flip) std::reverse(run.begin(), run.end());
    const size_t first = to.size();
    const bool reached = h.known;
    for (const TVQRegionInt* r : run) {
        to.push_back(*r);
        if (flip) reverseOpen(to.back());
        startNearest(to.back(), h);
        const TIntPoint end = endOf(to.back());
        h = {true, end.X, end.Y};
    }
    // A run is a part, a part's fill or a support: it is reached across
    // open air unless it follows its own part's walls.
    if (reached && markAir) to[first].Approach = travel::kAcrossAirApproach;
}

void appendLayer(TVQRegionArrayInt& to, const TVQSuperRegionArrayInt& layers, size_t i, Head& h) {
    if (i >= layers.size()) return;
    std::vector<const TVQRegionInt*> closed, open;
    for (const TVQRegionInt& r : layers[i])
        (r.Open ? open : closed).push_back(&r);
    appendRun(to, closed, h);
    appendRun(to, open, h);
}

// Walls, bridges and fill of a layer part by part (by their Island tag), so
// the head finishes a part before moving on, always to the nearest part
// next. Inside a part, a travel that would cross a hole or a notch follows
// the innermost wall instead.
void appendParts(TVQRegionArrayInt& to, const std::vector<const TVQSuperRegionArrayInt*>& kinds, size_t i,
                 Head& h, double routeMinimum) {
    std::vector<int32_t> parts;
    for (const TVQSuperRegionArrayInt* kind : kinds)
        if (i < kind->size())
            for (const TVQRegionInt& r : (*kind)[i])
                if (std::find(parts.begin(), parts.end(), r.Island) == parts.end()) parts.push_back(r.Island);
    auto regionsOf = [&](const TVQSuperRegionArrayInt* kind, int32_t part) {
        std::vector<const TVQRegionInt*> out;
        if (i < kind->size())
            for (const TVQRegionInt& r : (*kind)[i])
                if (r.Island == part && !r.Entities.empty()) out.push_back(&r);
        return out;
    };
    while (!parts.empty()) {
        // The part whose first region the head reaches soonest.
        size_t next = 0;
        double best = -1;
        for (size_t k = 0; k < parts.size(); ++k)
            for (const TVQSuperRegionArrayInt* kind : kinds) {
                const auto regions = regionsOf(kind, parts[k]);
                if (regions.empty()) continue;
                const double d = reach2(*regions.front(), h);
                if (best < 0 || d < best) {
                    best = d;
                    next = k;
                }
                break;
            }
        const int32_t part = parts[next];
        parts.erase(parts.begin() + long(next));

        const size_t first = to.size();
        for (const TVQSuperRegionArrayInt* kind : kinds)
            appendRun(to, regionsOf(kind, part), h, to.size() == first);

        // Hops between neighbouring lines cannot cross a hole worth going
        // round; only longer travels are checked, against a fence made on
        // the first such travel.
        const auto walls = regionsOf(kinds.front(), part);
        travel::Fence fence;
        bool fenced = false;
        auto needsFence = [&](const TIntPoint& a, const TIntPoint& b) {
            const double dx = double(b.X - a.X), dy = double(b.Y - a.Y);
            return dx * dx + dy * dy > routeMinimum * routeMinimum;
        };
        bool any = false;
        for (size_t r = first + 1; r < to.size() && !any; ++r)
            any = needsFence(endOf(to[r - 1]), startOf(to[r]));
        if (walls.empty() || !any) continue;
        TVQRegionArrayInt routed;
        routed.reserve(to.size() - first + 4);
        for (size_t r = first; r < to.size(); ++r) {
            if (!routed.empty() && needsFence(endOf(routed.back()), startOf(to[r]))) {
                if (!fenced) {
                    int32_t innermost = -1;
                    for (const TVQRegionInt* w : walls)
                        innermost = std::max(innermost, w->Pass);
                    for (const TVQRegionInt* w : walls)
                        if (w->Pass == innermost) fence.add(*w);
                    fenced = true;
                }
                const TIntPoint from = endOf(routed.back()), at = startOf(to[r]);
                bool outside = false;
                const TPath corners = fence.route(from, at, &outside);
                if (outside) to[r].Approach = travel::kAcrossAirApproach;
                if (!corners.empty()) {
                    routed.push_back(travel::routeRegion(from, corners, at, to[r].Depth));
                    routed.back().Island = part;
                    routed.back().Tool = to[r].Tool;
                }
            }
            routed.push_back(std::move(to[r]));
        }
        to.resize(first);
        to.insert(to.end(), std::make_move_iterator(routed.begin()), std::make_move_iterator(routed.end()));
    }
}

// Layer by layer across all models so that the head only ever rises:
// foundation, then per layer supports, then walls, bridges and fill part by
// part; the brim goes before the first layer that holds anything.
void flatten(const std::vector<const TVQModelOutput*>& outputs, const TVQPrintFoundation& foundation,
             const TVQLXParameters& pars, const TLXRegionSink& sink) {
    // Travels up to two line widths go straight.
    const double routeMinimum = 2.0 * std::max(1, pars.StepOffsetI);
    TVQRegionArrayInt batch;
    append(batch, foundation.FoundBaseRegs);
    append(batch, foundation.FoundMeshRegs);
    sink(batch);
    size_t layers = 0;
    for (const TVQModelOutput* out : outputs)
        layers = std::max(layers, layerCount(*out));
    bool brimDone = foundation.Brim.empty();
    Head head;
    for (size_t i = 0; i < layers; ++i) {
        TVQRegionArrayInt layer;
        for (const TVQModelOutput* out : outputs) {
            appendLayer(layer, out->GSupportPillarI, i, head);
            appendLayer(layer, out->GSupportI, i, head);
            appendParts(layer, {&out->GPerimetersI, &out->GBridgesI, &out->GFillI}, i, head, routeMinimum);
        }
        if (!brimDone && !layer.empty()) {
            TVQRegionArrayInt brim;
            append(brim, foundation.Brim);
            sink(brim);
            brimDone = true;
        }
        sink(layer);
    }
    if (!brimDone) {
        TVQRegionArrayInt brim;
        append(brim, foundation.Brim);
        sink(brim);
    }
}

// Collects what flatten hands on into one list.
void flattenInto(const std::vector<const TVQModelOutput*>& outputs, const TVQPrintFoundation& foundation,
                 TVQRegionArrayInt& toolRegs, const TVQLXParameters& pars) {
    toolRegs.clear();
    size_t regions =
        foundation.FoundBaseRegs.size() + foundation.FoundMeshRegs.size() + foundation.Brim.size();
    for (const TVQModelOutput* out : outputs)
        for (const auto* kind :
             {&out->GPerimetersI, &out->GFillI, &out->GSupportI, &out->GSupportPillarI, &out->GBridgesI})
            for (const TVQRegionArrayInt& layer : *kind)
                regions += layer.size();
    toolRegs.reserve(regions + regions / 16); // travel routes besides
    flatten(outputs, foundation, pars, [&](TVQRegionArrayInt& batch) {
        toolRegs.insert(toolRegs.end(), std::make_move_iterator(batch.begin()),
                        std::make_move_iterator(batch.end()));
    });
}

} // namespace

void LXIPostProcessPrint(TVQPrintOutput& output, TVQPrintFoundation& foundation, TVQRegionArrayInt& toolRegs,
                         TVQLXParameters pars) {
    std::vector<const TVQModelOutput*> outputs;
    for (const TVQModelOutput& out : output)
        outputs.push_back(&out);
    flattenInto(outputs, foundation, toolRegs, pars);
}

void LXIPostProcessOneModel(TVQModelOutput& output, TVQPrintFoundation& foundation,
                            TVQRegionArrayInt& toolRegs, TVQLXParameters pars) {
    flattenInto({&output}, foundation, toolRegs, pars);
}

void LXIPostProcessPrintTo(const TVQPrintOutput& output, const TVQPrintFoundation& foundation,
                           const TVQLXParameters& pars, const TLXRegionSink& sink) {
    std::vector<const TVQModelOutput*> outputs;
    for (const TVQModelOutput& out : output)
        outputs.push_back(&out);
    flatten(outputs, foundation, pars, sink);
}

void LXIToolRegionToOutRegion(const TVQRegionInt& r, TVQRegion& out, const TVQLXParameters& pars) {
    const double k = pars.RasterDPI > 0 ? 1.0 / pars.RasterDPI : 1.0;
    double ox = 0, oy = 0;
    if (r.Tool >= 0 && static_cast<size_t>(r.Tool) < pars.Heads.size()) {
        ox = pars.Heads[static_cast<size_t>(r.Tool)].XOffset;
        oy = pars.Heads[static_cast<size_t>(r.Tool)].YOffset;
    }
    out.Parent = r.Parent;
    out.Direction = r.Direction;
    out.Box = {r.Box.xmin * k + ox, r.Box.ymin * k + oy, r.Box.ymax * k + oy, r.Box.xmax * k + ox};
    out.Feed = r.Feed;
    out.VolumeRatio = r.VolumeRatio;
    out.Tool = r.Tool;
    out.Depth = r.Depth * k;
    out.Open = r.Open;
    out.Island = r.Island;
    out.Selected = r.Selected;
    out.Up = r.Up;
    out.Approach = r.Approach;
    out.Pass = r.Pass;
    out.Entities.resize(r.Entities.size());
    for (size_t n = 0; n < r.Entities.size(); ++n) {
        const TVQEntityInt& e = r.Entities[n];
        TVQEntity& q = out.Entities[n];
        q.X = e.X * k + ox;
        q.Y = e.Y * k + oy;
        q.X2 = e.X2 * k + ox;
        q.Y2 = e.Y2 * k + oy;
        q.Rad = e.Rad * k;
        q.Box = {e.Box.xmin * k + ox, e.Box.ymin * k + oy, e.Box.ymax * k + oy, e.Box.xmax * k + ox};
        q.Island = e.Island;
    }
}

void LXICopyRegionsToOutRegionsOffset(const TVQRegionArrayInt& toolRegs, TVQRegionArray& outRegs,
                                      TVQLXParameters pars) {
    const size_t base = outRegs.size();
    outRegs.resize(base + toolRegs.size());
    auto convert = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            LXIToolRegionToOutRegion(toolRegs[i], outRegs[base + i], pars);
    };
    // Each region converts on its own: a large job is split over the cores.
    const size_t count = toolRegs.size();
    const size_t threads =
        count < 4096 ? 1 : std::min<size_t>(8, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t)
        pool.emplace_back(convert, count * t / threads, count * (t + 1) / threads);
    convert(0, count / threads);
    for (std::thread& t : pool)
        t.join();
}

} // namespace lx
