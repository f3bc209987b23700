#pragma once

// What the layer views draw: paths of the sliced layers, one colour and
// width per kind.

#include "print3d/scene/scene_object.h"

#include <vector>

namespace print3d {

enum class LayerViewKind {
    Outline = 1,
    Perimeters = 2,
    Fill = 3,
    FoundationBase = 4,
    FoundationMesh = 5, // also the brim
    Bridge = 6,
    Support = 7,
};

struct TLayerPoint {
    double x = 0;
    double y = 0;
};

// One path in the slicing library's integer drawing units; the view divides
// by the drawing scale.
struct TLayerPath {
    std::vector<TLayerPoint> points;
    double depth = 0;
    bool open = false;
    bool hole = false;
};

struct TLayerPathStyle {
    TColor colour;
    float width = 2;
};

TLayerPathStyle LayerPathStyle(LayerViewKind kind, bool open, bool hole);

// Supplies the regions of a finished print run to the layer views.
class TLayerViewSource {
public:
    virtual ~TLayerViewSource() = default;
    // Regions of one layer and kind over all models: perimeters, fill,
    // bridges, or for supports the pillar regions followed by the support
    // regions. Empty when no model holds that layer.
    virtual std::vector<TLayerPath> LayerRegions(LayerViewKind kind, int layer) const = 0;
};

struct TLayerViewSwitches {
    bool model = true;
    bool bridges = false;
    bool foundation = false;
    bool perimeters = false;
    bool fill = false;
    bool outline = false;
    bool supports = false;
};

} // namespace print3d
