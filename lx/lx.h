#pragma once

// The slicing library's interface: every geometric step of a print.
// Parameter and post-processor records go by value; models, outputs,
// regions, entities and triangles by reference for the call to read or fill.
// Results come back only through those references.

#include "lx/polygons/poly_types.h"
#include "lx/records/geometry.h"
#include "lx/records/models.h"
#include "lx/records/parameters.h"
#include "lx/records/post_processor.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lx {

// 8-bit grey picture, rows top to bottom, for the image relief.
struct TLXGreyBitmap {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<uint8_t> Pixels; // Width * Height values
};

// ---- Post-processor ----
// Empties the record.
void CreatePost(TVQPostProcessor& post);
// Sets the defaults used when a post definition lacks a key.
void InitDefaultPost(TVQPostProcessor& post);
// Reads section sectionName of a post definition file over the record's
// current values. Returns false, leaving the record unchanged, when the file
// or the section cannot be read.
bool LoadPost(TVQPostProcessor& post, const std::string& sectionName, const std::filesystem::path& fileName);

// ---- Layers (the caller first sets pars.ID to the layer) ----
void LXICalcLayerHeight(TVQLXParameters& pars);
void LXPrepareModelForPrinting(TVQModel& model, TVQLXParameters pars);
void LXIGetVectorOutline(const TVQTriangleArray& tris, TVQLXParameters pars, int32_t layer,
                         TVQRegionArrayInt& regions, int32_t option);
void LXIFilterRegions(TVQRegionArrayInt& regions, TVQLXParameters pars, int32_t option);
void LXProcessModelOutlines(TPolyTree& outline, const TVQRegionArrayInt& regions);
void LXMakeFirstPerimeterAreas(const TPolyTree& outline, TPolyTree& areas, TVQLXParameters pars,
                               int32_t option);
void LXMakeNextFillAreas(TBoundaryModel& bmodel, TVQLXParameters pars);
void LXProcessBoundaryLayer(TBoundaryModel& bmodel, TVQModelOutput& output, TClipMeshFill& meshes,
                            TVQLXParameters pars);
void LXProjectAreaNeedingSupport(TBoundaryModel& bmodel, TVQLXParameters pars);
void LXDoAddSupport(TBoundaryModel& bmodel, TVQModelOutput& output, TClipMeshFill& meshes,
                    TVQLXParameters& pars);

// ---- Output ----
void LXCreateGlobalMeshes(TClipMeshFill& meshes, TVQLXParameters pars);
void LXIInitPrintOutput(TVQModel& model, TVQModelOutput& output, TVQLXParameters pars);
void LXIProcessModelToolpaths(TVQModelOutput& output, TVQLXParameters pars);
void LXISetOutputTooling(TVQModelOutput& output, int32_t modelTool, int32_t supportTool, int32_t fillTool);
void LXProcessBrim(TBoundaryModelArray& bmodels, TVQPrintFoundation& foundation, TVQLXParameters pars);
void LXIMakeFoundation(TVQPrintOutput& output, TVQPrintFoundation& foundation, TVQLXParameters pars);
void LXIPostProcessPrint(TVQPrintOutput& output, TVQPrintFoundation& foundation, TVQRegionArrayInt& toolRegs,
                         TVQLXParameters pars);
void LXIPostProcessOneModel(TVQModelOutput& output, TVQPrintFoundation& foundation,
                            TVQRegionArrayInt& toolRegs, TVQLXParameters pars);
// Tool regions to the regions that are posted, moved by their head's offsets.
void LXICopyRegionsToOutRegionsOffset(const TVQRegionArrayInt& toolRegs, TVQRegionArray& outRegs,
                                      TVQLXParameters pars);

// ---- G-code file: open, post, close write one complete file ----
void LXOpenGCodeFile(const std::filesystem::path& fileName, TVQPostProcessor post,
                     const TStringList& headerLines);
void LXPostAndSaveGCode(const TVQRegionArray& regions, const std::filesystem::path& fileName,
                        TVQPostProcessor post, TVQLXParameters pars);
void LXCloseGCodeFile(const std::filesystem::path& fileName, TVQPostProcessor post);

// ---- Region tools ----
// Scales about the origin, coordinates rounded half to even; a negative
// factor mirrors. Arcs stay arcs only when |sx| = |sy|. The program passes 0
// as option, which has no effect here.
void LXIScaleRegions(TVQRegionArrayInt& regions, double sx, double sy, int32_t option);
void LXITranslateRegions(TVQRegionArrayInt& regions, int32_t dx, int32_t dy);
// Reverses every closed region whose winding differs from direction
// (true: counter-clockwise) and sets its Direction flag.
void LXISetRegionsDirection(TVQRegionArrayInt& regions, bool direction);
void LXISetRegionsToolAll(TVQRegionArrayInt& regions, int32_t tool);
void LXISetRegionsFeedrate(TVQRegionArrayInt& regions, double feed);
void LXISetRegionDepths(TVQRegionArrayInt& regions, double depth);
// Sets the extrusion volume ratio.
void LXISetRegionsOozy(TVQRegionArrayInt& regions, double volumeRatio);
// Replaces target with a deep copy of source.
void LXICopyRegionsToRegions(const TVQRegionArrayInt& source, TVQRegionArrayInt& target);
void LXIChainEntities(const TVQEntityArrayInt& entities, TVQRegionArrayInt& regions, int32_t option);
void LXICreateAlignMeshEnts(TVQEntityArrayInt& entities, TVQLXParameters pars, int32_t angleDegrees,
                            int32_t count, int32_t spacing, int32_t offsetX, int32_t offsetY, int32_t length);
void LXIPrepareOutputForAlignment(TVQPrintOutput& output, TVQLXParameters pars);
// Inserts a copy of model at index (clamped to the array) of models.
void LXIInsertModel(const TVQModel& model, TVQModelArray& models, int32_t index);
// Afterwards second holds the outlines of both models: the first's as
// holes in the second's, so the second leaves room for the first.
void LXCombineModelOutlines(TVQModel& first, TVQModel& second, int32_t layer);
void LXCalcModelArrayExtents(TVQModel& model);
void LXInitModelLayering(TVQModel& model, TVQLXParameters pars);
// The start point of a region's first entity; (0, 0) for an empty region.
void LXIRegStartPoint(const TVQRegionInt& region, int32_t& x, int32_t& y);
void LXIEndPoint(const TVQEntityInt& entity, int32_t& x, int32_t& y);

// ---- Image relief ----
// Writes an STL relief of the picture, width and depth in millimetres.
void CreateSTLfromBitmap(const TLXGreyBitmap& picture, const std::filesystem::path& stlPath, double width,
                         double depth);

} // namespace lx
