/*
 * Maps each layer view kind, with a path's open and hole flags, to the colour and line width it is
 * drawn with.
 */
#include "print3d/scene/layer_views.h"

namespace print3d {

TLayerPathStyle LayerPathStyle(LayerViewKind kind, bool open, bool hole) {
    switch (kind) {
    case LayerViewKind::Outline:
        // Open paths are red in the outline, perimeter and fill views; in the outline a closed
        // hole is violet, another closed path blue.
        return {open ? colours::red : hole ? colours::violet : colours::blue, 2};
    case LayerViewKind::Perimeters:
        return {open ? colours::red : colours::yellow, 2};
    case LayerViewKind::Fill:
        return {open ? colours::red : colours::green, 2};
    case LayerViewKind::FoundationBase:
        return {colours::yellow, 5};
    case LayerViewKind::FoundationMesh:
        return {colours::yellow, 1};
    case LayerViewKind::Bridge:
        return {colours::grey80, 2};
    case LayerViewKind::Support:
        return {colours::grey40, 2};
    }
    // Reached only for a value outside the listed kinds.
    return {colours::white, 2};
}

} // namespace print3d
