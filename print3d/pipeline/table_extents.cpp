/*
 * Measures all table parts and writes the parameters' integer extents, rapid height and layer
 * range. Each part's model is triangulated, every vertex widens one bounding box, and the box is
 * converted to raster units through RasterDPI and LinearUnits. The top of the box then sets the
 * rapid height and the layer count.
 */
#include "print3d/pipeline/print_pipeline.h"
#include "print3d/triangles/scene_to_triangles.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace print3d {
namespace {

// Fine enough that rounding the box to integer units later is exact in practice.
constexpr double kBoxScale = 10000.0;

struct Box {
    double min[3];
    double max[3];
};

} // namespace

void SetLXExtentsCube(const TableParts& parts, lx::TVQLXParameters& pars) {
    lx::TLXExtentsInt& e = pars.AllExtsI;
    // The extents and rapid height are reset first, so with no parts or a LinearUnits of 0 or less
    // they stay zero. The layer count below then gives floor(0 / t + 1) = 1, raised to 2.
    e = lx::TLXExtentsInt{};
    pars.Heights.RapidHeight = 0;
    bool any = false;
    constexpr double inf = std::numeric_limits<double>::infinity();
    Box box{{inf, inf, inf}, {-inf, -inf, -inf}};
    for (const TablePart& part : parts) {
        lx::TVQTriangleArray tris;
        SceneToTriangles(part.model, tris, kBoxScale, 1.0);
        for (const lx::TVQTriangle& t : tris)
            for (const lx::TVQVertex* v : {&t.Vert1, &t.Vert2, &t.Vert3}) {
                // Coordinates are divided by the same kBoxScale that was passed to
                // SceneToTriangles.
                const double p[3] = {v->x / kBoxScale, v->Y / kBoxScale, v->z / kBoxScale};
                for (int k = 0; k < 3; ++k) {
                    box.min[k] = std::min(box.min[k], p[k]);
                    box.max[k] = std::max(box.max[k], p[k]);
                }
                any = true;
            }
    }
    if (any && pars.LinearUnits > 0) {
        auto units = [&](double mm) {
            // Example: RasterDPI 600, LinearUnits 25.4 and 12.7 give 600 * 12.7 / 25.4 = 300
            // units.
            return static_cast<int32_t>(std::nearbyint(pars.RasterDPI * mm / pars.LinearUnits));
        };
        e.xmin = units(box.min[0]);
        e.xmax = units(box.max[0]);
        e.ymin = units(box.min[1]);
        e.ymax = units(box.max[1]);
        e.zmin = units(box.min[2]);
        e.zmax = units(box.max[2]);
        e.Width = e.xmax - e.xmin;
        e.Height = e.ymax - e.ymin;
        // The rapid height sits 5 box units above the highest vertex.
        pars.Heights.RapidHeight =
            static_cast<int32_t>(std::nearbyint((box.max[2] + 5) / pars.LinearUnits * pars.RasterDPI));
    }
    const int32_t t = pars.Heights.LayerThickness;
    // Example: zmax 1000 and thickness 100 give floor(10 + 1) = 11 layers. A thickness of 0 or
    // less gives 0 layers, and MaxLayers is never below 2.
    const int32_t layers = t > 0 ? static_cast<int32_t>(std::floor(double(e.zmax) / t + 1)) : 0;
    pars.MaxLayers = std::max(2, layers);
    pars.StartL = 1;
    pars.EndL = pars.MaxLayers;
}

} // namespace print3d
