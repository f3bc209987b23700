/*
 * Converts slicing-library records into the table's part list and into drawable layer paths. Scene
 * children become table parts in order, and a finished run's region arrays become TLayerPath lists
 * per kind and layer.
 */
#include "print3d/scene/lx_layer_paths.h"

#include "lx/lx.h"
#include "print3d/scene/scene.h"

namespace print3d {

TableParts TablePartsOf(const TScene& scene) {
    TableParts parts;
    for (const auto& child : scene.dcModel->children()) {
        TablePart part;
        part.head = child->tag;
        part.hint = child->hint;
        if (child->kind() == SceneObjectKind::FreeForm) {
            // Free-form meshes bring their whole scene model; other objects keep only scale,
            // rotation and absolute position, marked not free-form.
            part.model = static_cast<const TFreeForm&>(*child).toSceneModel();
        } else {
            part.freeForm = false;
            part.model.scale = child->scale;
            part.model.rotationDegrees = child->rotationDegrees;
            part.model.absolutePosition = child->absolutePosition();
        }
        parts.push_back(std::move(part));
    }
    return parts;
}

std::vector<TLayerPath> RegionPaths(const lx::TVQRegionArrayInt& regions) {
    std::vector<TLayerPath> paths(regions.size());
    for (size_t i = 0; i < regions.size(); ++i) {
        const lx::TVQRegionInt& region = regions[i];
        TLayerPath& path = paths[i];
        path.depth = region.Depth;
        path.open = region.Open;
        // An empty region still takes its slot, so paths stay index for index with regions.
        if (region.Entities.empty()) continue;
        int32_t x = 0, y = 0;
        // x and y are reused as out-values: the region's start point, then each entity's end point
        // in turn.
        lx::LXIRegStartPoint(region, x, y);
        path.points.push_back({static_cast<double>(x), static_cast<double>(y)});
        for (const lx::TVQEntityInt& e : region.Entities) {
            lx::LXIEndPoint(e, x, y);
            path.points.push_back({static_cast<double>(x), static_cast<double>(y)});
        }
    }
    return paths;
}

std::vector<TLayerPath> TreePaths(const lx::TPolyTree& tree) {
    std::vector<TLayerPath> paths;
    lx::forEachNode(tree, [&](const lx::TPolyNode& node) {
        TLayerPath path;
        // Every node takes the tree's depth, not one of its own.
        path.depth = tree.Depth;
        path.open = node.IsOpen;
        path.hole = node.IsHole;
        for (const lx::TIntPoint& p : node.Contour)
            path.points.push_back({static_cast<double>(p.X), static_cast<double>(p.Y)});
        paths.push_back(std::move(path));
    });
    return paths;
}

// Paths of all model outputs are concatenated in output order; for Support each output gives its
// pillars, then its support regions.
std::vector<TLayerPath> TPrintOutputViews::LayerRegions(LayerViewKind kind, int layer) const {
    std::vector<TLayerPath> paths;
    auto append = [&](const lx::TVQSuperRegionArrayInt& layers) {
        // A model output without this layer adds nothing, so the result is empty when none holds
        // it.
        if (layer < 0 || static_cast<size_t>(layer) >= layers.size()) return;
        auto more = RegionPaths(layers[static_cast<size_t>(layer)]);
        paths.insert(paths.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    };
    for (const lx::TVQModelOutput& output : fOutput) {
        switch (kind) {
        case LayerViewKind::Perimeters:
            append(output.GPerimetersI);
            break;
        case LayerViewKind::Fill:
            append(output.GFillI);
            break;
        case LayerViewKind::Bridge:
            append(output.GBridgesI);
            break;
        case LayerViewKind::Support:
            append(output.GSupportPillarI);
            append(output.GSupportI);
            break;
        // Outline and the foundation kinds give no paths from this source.
        default:
            break;
        }
    }
    return paths;
}

} // namespace print3d
