/*
 * Records that slicing reads and fills: a model's triangles and per-layer outlines, its boundary
 * form with per-layer areas and fill areas, the tool regions made for each layer, foundation
 * regions, and fill meshes made once per run.
 */
#pragma once

// Models and the results the slicing calls fill, one entry per layer where
// an array is indexed by layer.

#include "lx/polygons/poly_types.h"
#include "lx/records/geometry.h"

#include <cstdint>
#include <vector>

namespace lx {

struct TVQLXFill {
    bool FillDir = false;
    int32_t FillStyle = 0;
    int32_t FillDensity = 0;
    bool operator==(const TVQLXFill&) const = default;
};

using TVQLXFillArray = std::vector<TVQLXFill>;
using TPolyTreeArray = std::vector<TPolyTree>;
using TPathsArray = std::vector<TPaths>;

struct TVQModel {
    int32_t ID = 0;
    int32_t StartL = 0;
    int32_t EndL = 0;
    int32_t Head = 0; // 0..2: printing head A, B, C
    TVQExtents Exts;
    TVQLXFillArray FillSpecs;
    TVQTriangleArray Tris;
    TPolyTreeArray Outlines;
    bool operator==(const TVQModel&) const = default;
};

using TVQModelArray = std::vector<TVQModel>;

struct TBoundaryModel {
    int32_t ID = 0;
    int32_t StartL = 0;
    int32_t EndL = 0;
    int32_t Head = 0;
    TLXExtentsInt ExtsI;
    TVQLXFillArray FillSpecs;
    // Indexed by layer ID; LXProcessBoundaryLayer produces nothing for an ID outside this array.
    TPolyTreeArray Areas;
    TPolyTreeArray Pillar;
    TPathsArray BridgeSupport;
    // Read at the layer and at up to WallThickness layers above and below it; layers below StartL
    // count as uncovered, which makes skin solid.
    TPathsArray NextFillArea;
    bool operator==(const TBoundaryModel&) const = default;
};

using TBoundaryModelArray = std::vector<TBoundaryModel>;

struct TVQModelOutput {
    TVQRegionArrayInt GPillarI;
    // LXProcessBoundaryLayer grows GFillI, GPerimetersI and GBridgesI to reach the layer, then
    // clears that layer's entry and refills it.
    TVQSuperRegionArrayInt GFillI;
    TVQSuperRegionArrayInt GPerimetersI;
    TVQSuperRegionArrayInt GSupportI;
    TVQSuperRegionArrayInt GSupportPillarI;
    TVQSuperRegionArrayInt GBridgesI;
    bool operator==(const TVQModelOutput&) const = default;
};

using TVQPrintOutput = std::vector<TVQModelOutput>;

struct TVQPrintFoundation {
    TVQRegionArrayInt FoundBaseRegs;
    TVQRegionArrayInt FoundMeshRegs;
    TVQRegionArrayInt Brim;
    bool operator==(const TVQPrintFoundation&) const = default;
};

// Fill meshes made once per run.
struct TClipMeshFill {
    // Of each HI/VI pair, LayFillDir 2 picks VI and any other value picks HI.
    TPaths SurfaceFillHI;
    TPaths SurfaceFillVI;
    TPaths ArcMeshI;
    TPaths MeshHI;
    TPaths MeshVI;
    TPaths SupportComb;
    TPaths SupportTopHI;
    TPaths SupportTopVI;
    bool operator==(const TClipMeshFill&) const = default;
};

} // namespace lx
