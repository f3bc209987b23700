#pragma once

// Bridges between the slicing library's records and the table scene: the
// models on the table as the print pipeline reads them, and the paths the
// layer views draw from a print run's results.

#include "lx/polygons/poly_types.h"
#include "lx/records/models.h"
#include "print3d/scene/layer_views.h"
#include "print3d/table/table_part.h"

#include <vector>

namespace print3d {

class TScene;

// The children of dcModel in order; only free-form meshes are printed.
TableParts TablePartsOf(const TScene& scene);

// One path per region, index for index: the region's start point, then the
// end point of each entity. A region without entities gives an empty path.
std::vector<TLayerPath> RegionPaths(const lx::TVQRegionArrayInt& regions);

// One path per tree node, each node before its children.
std::vector<TLayerPath> TreePaths(const lx::TPolyTree& tree);

// The layer views of a finished run: perimeters, fill, bridges and
// supports (pillars first) of every model output that holds the layer.
class TPrintOutputViews : public TLayerViewSource {
public:
    explicit TPrintOutputViews(const lx::TVQPrintOutput& output) : fOutput(output) {}
    std::vector<TLayerPath> LayerRegions(LayerViewKind kind, int layer) const override;

private:
    const lx::TVQPrintOutput& fOutput;
};

} // namespace print3d
