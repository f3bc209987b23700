// What a print needs to hold together, over a table of small parts: a
// first layer on the table, supports that break away, fill that bonds to
// the walls, and travels that stay inside the part.

#include "fixtures/slice_run.h"
#include "fixtures/slicer_fixtures.h"
#include "lx/ordering/travel_route.h"
#include "lx/slice/clip_ops.h"
#include "lx/slice/layer_heights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>
#include <string>
#include <tuple>

using namespace slicer_fixtures;

namespace {

constexpr double kUnits = 40; // integer units per millimetre
constexpr double kStep = 16;  // one line width (0.4 mm nozzle)

// A cube of side s turned 45 degrees about X, resting on one edge.
print3d::Mesh cubeOnEdge(double x, double y, double s) {
    print3d::Mesh m = boxMesh(x, y, 0, x + s, y + s, s);
    const double c = std::cos(std::numbers::pi / 4), sn = std::sin(std::numbers::pi / 4);
    float low = 1e9f;
    for (auto& p : m.positions) {
        const double py = p.y - y, pz = p.z;
        p.y = float(y + py * c - pz * sn);
        p.z = float(py * sn + pz * c);
        low = std::min(low, p.z);
    }
    for (auto& p : m.positions)
        p.z -= low;
    return m;
}

// A pillar with a slab on top that overhangs it on three sides.
print3d::Mesh overhang() {
    print3d::Mesh m = boxMesh(10, 10, 0, 14, 30, 4);
    append(m, boxMesh(10, 10, 4, 30, 30, 5));
    return m;
}

struct Part {
    std::string name;
    std::function<print3d::Mesh()> mesh;
    bool wallsMeetFill; // every layer's fill runs from wall to wall
};

const Part kParts[] = {
    {"cube on an edge", [] { return cubeOnEdge(10, 10, 20); }, false},
    {"overhang", overhang, false},
    {"square hole", [] { return tubeMesh(20, 20, 20, 10, 3); }, true},
    {"thin wall", [] { return boxMesh(10, 10, 0, 11, 30, 4); }, false},
    {"box", [] { return boxMesh(10, 10, 0, 20, 20, 2); }, true},
};

void PrintTo(const Part& part, std::ostream* os) {
    *os << part.name;
}

UserValues printValues() {
    UserValues v;
    v.walls = 3;
    v.fillStyle = 2;
    v.fillDensity = 3;
    v.supports = true;
    v.retraction = v.protraction = 1;
    return v;
}

lx::TVQRegionArrayInt toolRegions(const SliceRun& run) {
    lx::TVQPrintOutput outputs{run.output};
    lx::TVQPrintFoundation none;
    lx::TVQRegionArrayInt regions;
    lx::LXIPostProcessPrint(outputs, none, regions, run.pars);
    return regions;
}

bool isTravel(const lx::TVQRegionInt& r) {
    return r.Approach == lx::travel::kRouteApproach;
}

double distanceToSegment(double px, double py, const lx::TVQEntityInt& e) {
    const double ex = double(e.X2) - e.X, ey = double(e.Y2) - e.Y;
    const double l = ex * ex + ey * ey;
    double t = l > 0 ? ((px - e.X) * ex + (py - e.Y) * ey) / l : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (e.X + t * ex), py - (e.Y + t * ey));
}

class PrintQuality : public ::testing::TestWithParam<Part> {};

TEST_P(PrintQuality, FirstExtrusionIsOnTheTableAtTheFirstLayerHeight) {
    const SliceRun run = sliceMesh(GetParam().mesh(), userPars(printValues()));
    const lx::TVQRegionArrayInt regions = toolRegions(run);
    const auto first =
        std::find_if(regions.begin(), regions.end(), [](const auto& r) { return !isTravel(r); });
    ASSERT_NE(first, regions.end());
    EXPECT_EQ(first->Depth, lx::LayerNozzleHeight(run.pars, 1)) << GetParam().name;
}

// Nothing of the part lies right above a support, nor beside it closer
// than a line: a layer's gap at the top, a line's gap at the sides.
TEST_P(PrintQuality, SupportsKeepALayerBelowAndALineBesideThePart) {
    const SliceRun run = sliceMesh(GetParam().mesh(), userPars(printValues()));
    int supported = 0;
    for (int32_t i = run.bmodel.StartL; i <= run.bmodel.EndL; ++i) {
        const auto& pillars = run.output.GSupportPillarI.at(size_t(i));
        if (pillars.empty()) continue;
        ++supported;
        // Material of the support and of the part: line centres grown by half a line.
        const lx::TPaths support = lx::clip::offset(regionPaths(pillars), kStep / 2);
        for (int32_t above : {i, i + 1}) {
            const lx::TPaths part =
                lx::clip::offset(lx::clip::treePaths(run.bmodel.Areas.at(size_t(above))), kStep / 2);
            const double gap = above == i ? kStep - 1 : 0; // rounding of the offsets
            const lx::TPaths touching = lx::clip::intersect(lx::clip::offset(support, gap), part);
            EXPECT_TRUE(lx::clip::dropSmall(touching, 1).empty())
                << GetParam().name << ": support of layer " << i << " touches layer " << above;
        }
    }
    if (GetParam().name == "overhang") {
        EXPECT_GT(supported, 0);
    }
}

// Fill lines stop 10 to 15% of a line width short of the innermost wall's
// line, measured along the fill line, so the two overlap and bond.
TEST(PrintQualityOf, FillEndsOverlapTheInnermostWall) {
    for (const Part& part : kParts) {
        if (!part.wallsMeetFill) continue; // elsewhere fill also ends on skins
        const UserValues v = printValues();
        const SliceRun run = sliceMesh(part.mesh(), userPars(v));
        int ends = 0;
        for (int32_t i = run.bmodel.StartL; i <= run.bmodel.EndL; ++i) {
            std::vector<const lx::TVQEntityInt*> inner;
            for (const auto& w : run.output.GPerimetersI.at(size_t(i)))
                if (w.Pass == v.walls - 1)
                    for (const auto& e : w.Entities)
                        inner.push_back(&e);
            for (const auto& r : run.output.GFillI.at(size_t(i))) {
                const auto& a = r.Entities.front();
                const auto& b = r.Entities.back();
                const double len = std::hypot(double(b.X2) - a.X, double(b.Y2) - a.Y);
                if (len == 0) continue;
                const double ux = (double(b.X2) - a.X) / len, uy = (double(b.Y2) - a.Y) / len;
                // From each end outwards along the line to the innermost wall.
                for (const auto& [x, y, dx, dy] : {std::tuple{double(a.X), double(a.Y), -ux, -uy},
                                                   std::tuple{double(b.X2), double(b.Y2), ux, uy}}) {
                    double hit = 1e18;
                    for (const auto* e : inner) {
                        const double ex = double(e->X2) - e->X, ey = double(e->Y2) - e->Y;
                        const double den = dx * ey - dy * ex;
                        if (den == 0) continue;
                        const double t = ((e->X - x) * ey - (e->Y - y) * ex) / den;
                        const double u = ((e->X - x) * dy - (e->Y - y) * dx) / den;
                        if (t >= 0 && u >= 0 && u <= 1) hit = std::min(hit, t);
                    }
                    if (hit > 1.5 * kStep) continue; // ends on a skin or the core
                    // Skins are rounded off at corners, a unit or two further in.
                    const bool nearCorner = std::any_of(inner.begin(), inner.end(), [&](const auto* e) {
                        return std::hypot(e->X - x, e->Y - y) < 2 * kStep;
                    });
                    if (nearCorner) continue;
                    ++ends;
                    EXPECT_GE(hit, (1 - 0.15) * kStep - 1) << part.name << " layer " << i;
                    EXPECT_LE(hit, (1 - 0.10) * kStep + 1) << part.name << " layer " << i;
                }
            }
        }
        EXPECT_GT(ends, 20) << part.name;
    }
}

// Where a path inside the part exists, no travel crosses its hole: fill
// on both sides of a tube's hole, the second line straight across from the
// end of the first.
TEST(PrintQualityOf, TravelsGoRoundTheHole) {
    SliceRun run = sliceMesh(tubeMesh(20, 20, 20, 10, 3), userPars(printValues()));
    const int32_t layer = 7;
    auto& fill = run.output.GFillI.at(size_t(layer));
    fill.clear();
    const double depth = lx::LayerNozzleHeight(run.pars, layer);
    // Hole 600..1000; innermost walls run 40 units inside the outline.
    lx::clip::appendRegions(fill, {{{520, 500, 0}, {520, 780, 0}}, {{1080, 800, 0}, {1080, 1100, 0}}}, false,
                            depth, 1, 1);
    for (auto& r : fill)
        r.Island = 1;
    const lx::TVQRegionArrayInt regions = toolRegions(run);
    auto inHole = [](double x, double y) {
        return x > 15 * kUnits + 1 && x < 25 * kUnits - 1 && y > 15 * kUnits + 1 && y < 25 * kUnits - 1;
    };
    auto crossesHole = [&](double ax, double ay, double bx, double by) {
        for (int k = 0; k <= 64; ++k)
            if (inHole(ax + (bx - ax) * k / 64, ay + (by - ay) * k / 64)) return true;
        return false;
    };
    int routed = 0, travels = 0;
    for (size_t r = 1; r < regions.size(); ++r) {
        const auto& from = regions[r - 1];
        const auto& to = regions[r];
        if (from.Depth != to.Depth) continue; // layer changes rise first
        const double fx = from.Open ? from.Entities.back().X2 : from.Entities.front().X;
        const double fy = from.Open ? from.Entities.back().Y2 : from.Entities.front().Y;
        ++travels;
        EXPECT_FALSE(crossesHole(fx, fy, to.Entities.front().X, to.Entities.front().Y))
            << "travel to region " << r << " at depth " << to.Depth;
        if (isTravel(to)) {
            ++routed;
            EXPECT_EQ(to.Depth, depth);
            for (const auto& e : to.Entities)
                EXPECT_FALSE(crossesHole(e.X, e.Y, e.X2, e.Y2)) << "route " << r;
        }
    }
    EXPECT_GT(travels, 50);
    EXPECT_GE(routed, 1);
}

TEST_P(PrintQuality, OneThreadAndManyGiveTheSameOutput) {
    const UserValues v = printValues();
    const SliceRun one = sliceMesh(GetParam().mesh(), userPars(v), 1);
    const SliceRun many = sliceMesh(GetParam().mesh(), userPars(v), 5);
    EXPECT_TRUE(one.model == many.model) << GetParam().name;
    EXPECT_TRUE(one.bmodel == many.bmodel) << GetParam().name;
    EXPECT_TRUE(one.output == many.output) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(SmallParts, PrintQuality, ::testing::ValuesIn(kParts), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
});

} // namespace
