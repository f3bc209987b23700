/*
 * Keeps a square grid of heights and offers it to the scene as a mesh. HeightAt maps a point to
 * the nearest cell across the X and Y sampling ranges. forEachLocalTriangle samples that lookup at
 * every step and emits two triangles per sample cell. Resizing, resetting and changing sampling
 * call geometryChanged. Writes made through Grid() are not signalled until GridChanged is called.
 */
#include "print3d/scene/cam_grid.h"

#include <algorithm>
#include <cmath>

namespace print3d {

TGLCamGrid::TGLCamGrid(std::string name) : TSceneObject(std::move(name)) {
    // The size is set first because the step calculation divides by the resolution. Example: the
    // default range -1..1 at 100 cells with divisor 1 gives a step of 0.02.
    SetGridBufferSize(100);
    SetMaxSamplingQuality();
}

void TGLCamGrid::SetGridBufferSize(int res) {
    // Example: a request for 20 becomes 50 and one for 1000 becomes 500.
    res = std::clamp(res, 50, 500);
    fGrid.assign(res, lx::TVQRowArray(res, 0.0f));
    fGridBufferResolution = res;
    Reset(0);
}

void TGLCamGrid::Reset(float z) {
    for (auto& row : fGrid)
        std::fill(row.begin(), row.end(), z);
    geometryChanged();
}

void TGLCamGrid::SetMaxSamplingQuality() {
    SetSamplingScaleQuality(1);
}

void TGLCamGrid::SetSamplingScaleQuality(double qualityDivisor) {
    // The steps come from the current ranges. A later SetSamplingScales replaces them with the
    // steps it is given.
    fX.step = (fX.max - fX.min) * qualityDivisor / fGridBufferResolution;
    fY.step = (fY.max - fY.min) * qualityDivisor / fGridBufferResolution;
    geometryChanged();
}

void TGLCamGrid::SetSamplingScales(const SamplingScale& x, const SamplingScale& y) {
    fX = x;
    fY = y;
    geometryChanged();
}

void TGLCamGrid::setColor(const TColor& c) {
    material.frontDiffuse = c;
    material.backDiffuse = c;
}

// Maps v linearly onto 0..last, rounds to the nearest index and clamps points outside the range.
// Example: range -1..1, last 99 and v 0 give 49.5, which rounds to 50. A span of zero, a negative
// span or NaN gives 0.
int TGLCamGrid::cellIndex(double v, const SamplingScale& s, int last) {
    const double span = s.max - s.min;
    if (!(span > 0)) return 0;
    const double i = std::nearbyint(last * (v - s.min) / span);
    return static_cast<int>(std::clamp(i, 0.0, double(last)));
}

float TGLCamGrid::HeightAt(double x, double y) const {
    if (fGrid.empty()) return 0;
    // The column comes from the first row's length and the row from the row count.
    const int column = cellIndex(x, fX, static_cast<int>(fGrid.front().size()) - 1);
    const int row = cellIndex(y, fY, static_cast<int>(fGrid.size()) - 1);
    return fGrid[row][column];
}

Box3 TGLCamGrid::localGeometryBox() const {
    Box3 box;
    // lo and hi start at 0, so an empty grid gives a flat box at z 0.
    float lo = 0, hi = 0;
    bool first = true;
    for (const auto& row : fGrid)
        for (float z : row) {
            lo = first ? z : std::min(lo, z);
            hi = first ? z : std::max(hi, z);
            first = false;
        }
    box.include(Vec3d{fX.min, fY.min, lo});
    box.include(Vec3d{fX.max, fY.max, hi});
    return box;
}

void TGLCamGrid::forEachLocalTriangle(
    const std::function<void(const Vec3d&, const Vec3d&, const Vec3d&)>& f) const {
    auto samples = [](const SamplingScale& s) {
        std::vector<double> v;
        // An empty range or a non-positive step yields no samples, and so no triangles.
        if (!(s.max > s.min) || !(s.step > 0)) return v;
        // Bounded so a tiny step cannot ask for millions of samples.
        const double step = std::max(s.step, (s.max - s.min) / 2000);
        // The loop stops half a step early so that the appended max is not a near duplicate.
        // Example: range 0..1 with step 0.3 gives 0, 0.3, 0.6, 1.
        for (double p = s.min; p < s.max - step / 2; p += step)
            v.push_back(p);
        v.push_back(s.max);
        return v;
    };
    const auto xs = samples(fX), ys = samples(fY);
    for (size_t j = 0; j + 1 < ys.size(); ++j)
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            const Vec3d a{xs[i], ys[j], HeightAt(xs[i], ys[j])};
            const Vec3d b{xs[i + 1], ys[j], HeightAt(xs[i + 1], ys[j])};
            const Vec3d c{xs[i + 1], ys[j + 1], HeightAt(xs[i + 1], ys[j + 1])};
            const Vec3d d{xs[i], ys[j + 1], HeightAt(xs[i], ys[j + 1])};
            // Each sample cell is split along the a-c diagonal. Both triangles are
            // counter-clockwise seen from +z.
            f(a, b, c);
            f(a, c, d);
        }
}

} // namespace print3d
