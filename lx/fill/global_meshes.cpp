/*
 * Builds, once for the whole job, each line mesh that later steps clip into a layer's areas. Every
 * mesh covers the platform's extents grown by ten wall steps. The meshes are solid surface lines
 * one wall step apart at 0 and 90 degrees, sparse lines at 0, 90 and 60 degrees, a support comb,
 * and support top lines.
 */
#include "lx/fill/fill_lines.h"
#include "lx/lx.h"

#include <algorithm>

namespace lx {

void LXCreateGlobalMeshes(TClipMeshFill& meshes, TVQLXParameters pars) {
    // Clamped to at least 1 so every mesh below gets a positive spacing.
    const double step = std::max(1, pars.StepOffsetI);
    const double sparse = fill::sparseSpacing(pars);
    TLXExtentsInt box = pars.AllExtsI;
    // Room for the supports' combs around the models.
    const int32_t margin = static_cast<int32_t>(step * 10);
    box.xmin -= margin;
    box.ymin -= margin;
    box.xmax += margin;
    box.ymax += margin;
    // The meshes are reset first, so no mesh from an earlier call survives.
    meshes = TClipMeshFill{};
    meshes.SurfaceFillHI = fill::lineMesh(box, step, 0);
    meshes.SurfaceFillVI = fill::lineMesh(box, step, 90);
    meshes.MeshHI = fill::lineMesh(box, sparse, 0);
    meshes.MeshVI = fill::lineMesh(box, sparse, 90);
    meshes.ArcMeshI = fill::lineMesh(box, sparse, 60);
    meshes.SupportComb = fill::lineMesh(box, step * 4, 0);
    meshes.SupportTopHI = fill::lineMesh(box, step * 2, 0);
    meshes.SupportTopVI = fill::lineMesh(box, step * 2, 90);
}

} // namespace lx
