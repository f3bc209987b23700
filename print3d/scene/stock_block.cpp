/*
 * Shapes the stock height field as a flat block over the scan area. The inputs are scaled by the
 * scene's linear units, and the field is created once under the table origin and reused
 * afterwards. It is then sampled over X and Y and raised to the scaled top.
 */
#include "print3d/scene/stock_block.h"

#include "print3d/scene/cam_grid.h"
#include "print3d/scene/scene.h"

#include <cmath>

namespace print3d {

std::string CreateBlankModel(TScene& scene, double xMin, double yMin, double zMin, double xMax, double yMax,
                             double zMax) {
    (void)zMin; // the block stands on the table; its top is what the field shows
    const double k = scene.fLinearUnits;
    const double values[] = {xMin, yMin, xMax, yMax, zMax};
    for (double v : values)
        if (!std::isfinite(v)) return "The scan area needs numbers.";
    // The negated comparisons also reject NaN after scaling. Every check returns before anything
    // in the scene changes.
    if (!(xMax * k > xMin * k) || !(yMax * k > yMin * k))
        return "The scan area needs a maximum above its minimum in X and in Y.";
    auto* field = static_cast<TGLCamGrid*>(scene.stockHeightField);
    if (!field) {
        field = scene.glTableOrigin->add<TGLCamGrid>("stock");
        field->pickable = true;
        field->setColor(colours::grey80);
        scene.stockHeightField = field;
    }
    field->SetGridBufferSize(100);
    // The last value is the middle of the range: xMin 0, xMax 100 and units 1 give 50. dcPart is
    // placed at these centres.
    TGLCamGrid::SamplingScale x{xMin * k, xMax * k, 0.15, (xMin + xMax) * k / 2};
    TGLCamGrid::SamplingScale y{yMin * k, yMax * k, 0.15, (yMin + yMax) * k / 2};
    field->SetSamplingScales(x, y);
    field->SetSamplingScaleQuality(1);
    field->Reset(0);
    field->Reset(static_cast<float>(zMax * k));
    field->position = {};
    field->visible = true;
    scene.dcPart->position = {x.origin, y.origin, zMax * k};
    return {};
}

} // namespace print3d
