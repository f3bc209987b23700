#pragma once

// A block of stock shown as a height field: a square grid of heights over
// the X and Y sampling ranges, drawn by sampling the grid at each step.

#include "lx/records/geometry.h"
#include "print3d/scene/scene_object.h"

namespace print3d {

class TGLCamGrid : public TSceneObject {
public:
    struct SamplingScale {
        double min = -1;
        double max = 1;
        double step = 0.1;
        double origin = 0;
    };

    explicit TGLCamGrid(std::string name = {});
    SceneObjectKind kind() const override { return SceneObjectKind::HeightField; }
    Box3 localGeometryBox() const override;
    void forEachLocalTriangle(
        const std::function<void(const Vec3d&, const Vec3d&, const Vec3d&)>& f) const override;

    // Clamps res to 50..500, makes the grid res x res and zeroes it.
    void SetGridBufferSize(int res);
    int GridBufferResolution() const { return fGridBufferResolution; }
    void Reset(float z);
    // One sample per cell.
    void SetMaxSamplingQuality();
    // qualityDivisor times the step of the finest sampling.
    void SetSamplingScaleQuality(double qualityDivisor);
    void SetSamplingScales(const SamplingScale& x, const SamplingScale& y);
    const SamplingScale& XSamplingScale() const { return fX; }
    const SamplingScale& YSamplingScale() const { return fY; }

    // The height of the cell nearest to (x, y) within the sampling ranges.
    float HeightAt(double x, double y) const;
    lx::TVQXYGridBuffer& Grid() { return fGrid; }
    const lx::TVQXYGridBuffer& Grid() const { return fGrid; }
    void GridChanged() { geometryChanged(); }

    TColor color() const { return material.frontDiffuse; }
    void setColor(const TColor& c);

private:
    static int cellIndex(double v, const SamplingScale& s, int last);
    lx::TVQXYGridBuffer fGrid;
    int fGridBufferResolution = 0;
    SamplingScale fX;
    SamplingScale fY;
};

} // namespace print3d
