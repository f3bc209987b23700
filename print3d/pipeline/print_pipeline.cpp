/*
 * Drives a print run through the slicing library: it checks the parameters and parts, turns each
 * free-form part into triangles, then runs three layer loops per model (outlines, first perimeter
 * areas, boundaries and supports), adds brim and foundation, and orders and posts the regions into
 * a G-code job. Each Do… entry point ends with finishRun, which re-enables model editing and the
 * right PRINT button even after a caught exception. A failing stage records its layer in
 * LayErrList; that list and DoCancel make runSpoiled true, and then no job file is written. The
 * result arrays are reset per run and kept for the accessors afterwards.
 */
#include "print3d/pipeline/print_pipeline.h"
#include "lx/gcode/job_writer.h"
#include "lx/ordering/post_process.h"
#include "print3d/pipeline/batch_pipe.h"
#include "print3d/pipeline/job_naming.h"
#include "print3d/pipeline/layer_loop.h"
#include "print3d/triangles/scene_to_triangles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>

namespace print3d {
namespace {

// Final progress text of the parts and alignment runs; the plate run ends with plain "Finished..."
// instead.
const std::string kFinishedBlank = "Finished!" + std::string(22, ' ');
// Used both by ReportLayerErrors and as the final text whenever DoCancel is set.
const std::string kCancelled = "Print cancelled; no file was written.";

// Formats a length with one decimal for the refusal message, e.g. 400.04 gives "400.0"; snprintf
// truncates to the 32-byte buffer.
std::string millimetres(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// The part's index becomes the model ID and its head is kept; the scene model is rasterised with
// the resolution and units of pars.
lx::TVQModel modelFrom(const TablePart& part, int32_t id, const lx::TVQLXParameters& pars) {
    lx::TVQModel model;
    model.ID = id;
    model.Head = part.head;
    SceneToTriangles(part.model, model.Tris, pars.RasterDPI, pars.LinearUnits);
    return model;
}

} // namespace

TPrintPipeline::TPrintPipeline(PrintHost& host, lx::TVQPostProcessor post)
    : fHost(host), Post(std::move(post)) {}

// Returns an empty string when slicing may go ahead; callers test with empty(). Writing !(NozDia >
// 0) also rejects a NaN diameter, and an empty head list is refused before Heads[0] is read.
std::string TPrintPipeline::refusal(const lx::TVQLXParameters& pars) {
    if (pars.RasterDPI <= 0 || pars.LinearUnits <= 0) return "The print units are not set.";
    if (pars.Heights.LayerThickness <= 0)
        return "The layer thickness is too small for the print units; nothing was sliced.";
    if (pars.Heads.empty() || !(pars.Heads[0].NozDia > 0))
        return "The nozzle diameter must be greater than 0; nothing was sliced.";
    return {};
}

// Parts that are not free-form are skipped. A free-form part whose meshes sum to zero triangles is
// refused first, named by its hint when it has one; only then is the overall size compared.
std::string TPrintPipeline::partsRefusal(const TableParts& parts, const lx::TVQLXParameters& pars) const {
    for (const TablePart& part : parts) {
        if (!part.freeForm) continue;
        size_t facets = 0;
        for (const Mesh& mesh : part.model.meshes)
            facets += mesh.triangleCount();
        if (facets == 0)
            return "The model " +
                   (part.hint.empty() ? std::string("on the table") : "\"" + part.hint + "\"") +
                   " has no facets; nothing was sliced.";
    }
    // Checked before slicing: a part scaled far beyond the table would take
    // minutes and gigabytes to slice into a job no machine can run.
    const lx::TLXExtentsInt& e = pars.AllExtsI;
    // AllExtsI is in raster steps; this factor turns one step into the millimetres the message
    // reports, e.g. RasterDPI 1000 and LinearUnits 25.4 give 0.0254 mm, so xmin -5000 to xmax 5000
    // is 254 mm wide.
    const double mm = pars.LinearUnits / pars.RasterDPI;
    // Width and depth span min to max, while the height counts from zero up to zmax. The casts to
    // double come before the subtraction, so wide int extents cannot overflow.
    const double w = (double(e.xmax) - e.xmin) * mm, d = (double(e.ymax) - e.ymin) * mm, h = e.zmax * mm;
    // A thousandth of a millimetre so rounding in the conversion does not refuse a part exactly as
    // large as the machine, e.g. a width of 400.0004 passes for 400.
    constexpr double slack = 0.001;
    if (w > fMachine.width + slack || d > fMachine.depth + slack || h > fMachine.height + slack)
        return "The models measure " + millimetres(w) + " x " + millimetres(d) + " x " + millimetres(h) +
               " mm (X x Y x Z), larger than the machine's " + millimetres(fMachine.width) + " x " +
               millimetres(fMachine.depth) + " x " + millimetres(fMachine.height) +
               " mm; nothing was sliced.";
    return {};
}

// Clearing DoCancel first keeps an earlier Cancel from stopping this run; model editing stays off
// until finishRun.
void TPrintPipeline::startRun() {
    DoCancel = false;
    fModels.clear();
    LayErrList.clear();
    fHost.clearLayerViews();
    fHost.setModelEditingEnabled(false);
}

// The window handles messages after the final text is set and before the progress bar returns to
// 0.
void TPrintPipeline::finishRun(const std::string& text, bool special) {
    fHost.setProgressText(text);
    fHost.processMessages();
    fHost.setProgress(0);
    fHost.setModelEditingEnabled(true);
    if (special)
        fHost.setGoSpecialEnabled(true);
    else
        fHost.setGoEnabled(true);
    fHost.showScene();
}

// The format takes the layer, then the last layer. The percentage is rounded, e.g. layer 37 of 120
// gives 30.8, so 31; a last of 0 or less gives 0 instead of dividing by zero.
void TPrintPipeline::progress(const char* format, int layer, int last) {
    char text[96];
    std::snprintf(text, sizeof text, format, layer, last);
    fHost.setProgressText(text);
    fHost.setProgress(last > 0 ? static_cast<int>(std::nearbyint(layer * 100.0 / last)) : 0);
}

// The layer number is appended to the shown message, and the "Layer N" entry feeds the problem
// list and makes runSpoiled true.
void TPrintPipeline::layerFailed(const std::string& message, int layer) {
    fHost.showError(message + std::to_string(layer));
    LayErrList.push_back("Layer " + std::to_string(layer));
}

// before runs on the calling thread: it pumps messages so Cancel can act, then stops the loop when
// DoCancel is set. Each step writes only its own Outlines entry.
void TPrintPipeline::SliceLayers(lx::TVQModel& model, lx::TVQLXParameters pars) {
    // Written only by before on the calling thread, so the catch below reads it without a race;
    // with several threads it holds the last layer begun, which can be above the layer that threw.
    int32_t current = model.StartL;
    try {
        LayerLoop(fThreads).run(
            model.StartL, model.EndL,
            [&](int i) {
                current = i;
                fHost.processMessages();
                if (DoCancel) return false;
                // Measured against pars.EndL, the top layer of all parts, rather than this model's
                // EndL.
                progress("Processing: %d/%d", i, pars.EndL);
                return true;
            },
            [&](int i) {
                // Each step works on its own copy, so the per-layer ID and height never race
                // between threads.
                lx::TVQLXParameters layer = pars;
                layer.ID = i;
                lx::LXICalcLayerHeight(layer);
                lx::TVQRegionArrayInt regions;
                lx::LXIGetVectorOutline(model.Tris, layer, i, regions, 0);
                lx::LXIFilterRegions(regions, layer, 0);
                // at() turns an Outlines array shorter than the layer into an exception, caught
                // below, instead of an out-of-range write.
                lx::TPolyTree& outline = model.Outlines.at(static_cast<size_t>(i));
                lx::LXProcessModelOutlines(outline, regions);
                outline.Depth = layer.Heights.LayerHeight;
            },
            [&](int i) { fHost.showLayerRange(LayerView::Outline, i, i); }, [&] { fHost.processMessages(); });
    } catch (const std::exception&) {
        layerFailed("Unrecoverable Error processing Layer: ", current);
    }
}

void TPrintPipeline::MakePerimetersAndFill(lx::TVQModel& model, lx::TBoundaryModel& bmodel,
                                           lx::TVQLXParameters pars) {
    // Indexes 0 to EndL+1 must exist, so EndL 100 gives 102 entries and a negative EndL clamps to
    // 2. Areas reaches WallThickness further, e.g. EndL 100 and WallThickness 3 give 104. assign
    // drops the contents of any earlier run.
    const size_t size = static_cast<size_t>(std::max(0, model.EndL)) + 2;
    bmodel.BridgeSupport.assign(size, {});
    bmodel.NextFillArea.assign(size, {});
    bmodel.FillSpecs.assign(size, {});
    bmodel.Areas.assign(static_cast<size_t>(std::max(0, model.EndL + std::max(0, pars.WallThickness))) + 1,
                        {});
    bmodel.ID = model.ID;
    bmodel.Head = model.Head;
    bmodel.StartL = model.StartL;
    bmodel.EndL = model.EndL;
    int32_t current = model.StartL;
    try {
        // Outlines are only read, and each layer writes its own entries.
        if (model.Outlines.size() <= static_cast<size_t>(std::max(0, model.EndL)))
            throw std::out_of_range("layer outlines missing");
        LayerLoop(fThreads).run(
            model.StartL, model.EndL,
            [&](int i) {
                // No Cancel check: this stage always runs to EndL unless a step throws.
                current = i;
                return true;
            },
            [&](int i) {
                lx::TVQLXParameters layer = pars;
                layer.ID = i;
                lx::LXICalcLayerHeight(layer);
                const size_t li = static_cast<size_t>(i);
                // Layers beyond the model's FillSpecs keep the default entries from assign.
                if (li < model.FillSpecs.size()) bmodel.FillSpecs[li] = model.FillSpecs[li];
                lx::LXMakeFirstPerimeterAreas(model.Outlines[li], bmodel.Areas.at(li), layer, 0);
            },
            [](int) {}, [&] { fHost.processMessages(); });
        // Runs once on the calling thread after the loop has returned, when every layer's first
        // areas exist.
        lx::LXMakeNextFillAreas(bmodel, pars);
    } catch (const std::exception&) {
        // The reported layer is clamped to the model's EndL.
        layerFailed("Unrecoverable Error processing Layer: ", std::min(current, model.EndL));
    }
}

void TPrintPipeline::ProcessBoundaries(lx::TBoundaryModel& bmodel, lx::TVQModelOutput& output,
                                       lx::TVQLXParameters pars, lx::TClipMeshFill& meshes) {
    int32_t current = bmodel.StartL;
    try {
        // Lets the window handle messages before the first layer.
        fHost.delay(5);
        // Layers are written in place from several threads: size every
        // per-layer array first.
        const size_t size = static_cast<size_t>(std::max(0, bmodel.EndL)) + 2;
        // Grown, never shrunk, before the threads start: resizing during the loop would move
        // elements that other threads are writing.
        for (lx::TVQSuperRegionArrayInt* layers : {&output.GPerimetersI, &output.GBridgesI, &output.GFillI,
                                                   &output.GSupportI, &output.GSupportPillarI})
            if (layers->size() < size) layers->resize(size);
        // Before each layer: let the window breathe, stop on Cancel, say where we are.
        auto layerStart = [&](const char* text) {
            // text is captured by value because layerStart returns before the loop calls it; the
            // other captures refer to locals and members that outlive both loops.
            return [&, text](int i) {
                current = i;
                fHost.delay(2);
                if (DoCancel) return false;
                progress(text, i, bmodel.EndL);
                return true;
            };
        };
        LayerLoop loop(fThreads);
        loop.run(
            bmodel.StartL, bmodel.EndL,
            layerStart("Processing Boundaries: %d/%d"),
            [&](int i) {
                lx::TVQLXParameters layer = pars;
                layer.ID = i;
                const size_t li = static_cast<size_t>(i);
                // The layer's own fill style when FillSpecs covers it, else the default.
                layer.LayFillStyle =
                    li < bmodel.FillSpecs.size() ? bmodel.FillSpecs[li].FillStyle : pars.DefFillStyle;
                // Directions alternate, e.g. layer 3 gets 1 and layer 4 gets 2.
                layer.LayFillDir = i % 2 != 0 ? 1 : 2;
                lx::LXICalcLayerHeight(layer);
                lx::LXProcessBoundaryLayer(bmodel, output, meshes, layer);
            },
            [&](int i) { fHost.showLayerRange(LayerView::Areas, i, i); }, [&] { fHost.processMessages(); });
        // Skipped after a Cancel. The projection runs once on the calling thread between the two
        // loops, after every layer's boundaries are done; the same LayerLoop object runs both
        // loops.
        if (!DoCancel && (pars.MakeSupports || pars.AddBridging)) {
            lx::LXProjectAreaNeedingSupport(bmodel, pars);
            loop.run(
                bmodel.StartL, bmodel.EndL,
                layerStart("Processing Support: %d/%d"),
                [&](int i) {
                    lx::TVQLXParameters layer = pars;
                    layer.ID = i;
                    lx::LXDoAddSupport(bmodel, output, meshes, layer);
                },
                [](int) {}, [&] { fHost.processMessages(); });
        }
        // Cleared whether or not the support pass ran.
        output.GPillarI.clear();
    } catch (const std::exception&) {
        layerFailed("Unrecoverable Error Processing Layer: ", current);
    }
}

void TPrintPipeline::MakeToolpaths(lx::TVQModel& model, lx::TBoundaryModel& bmodel, lx::TVQLXParameters pars,
                                   lx::TVQModelOutput& output, lx::TClipMeshFill& meshes) {
    // Each step reads what the one before it wrote: the output is initialised, the first areas and
    // fill go into bmodel, then boundaries, toolpaths and tooling follow.
    lx::LXIInitPrintOutput(model, output, pars);
    MakePerimetersAndFill(model, bmodel, pars);
    ProcessBoundaries(bmodel, output, pars, meshes);
    lx::LXIProcessModelToolpaths(output, pars);
    lx::LXISetOutputTooling(output, model.Head, pars.SupportTool, model.Head);
}

void TPrintPipeline::sliceModel(lx::TVQModel& model, lx::TBoundaryModel& bmodel, lx::TVQModelOutput& output,
                                lx::TClipMeshFill& meshes, const lx::TVQLXParameters& pars) {
    // Errors in SliceLayers are caught and recorded there, so MakeToolpaths still runs after a
    // failed slice.
    lx::LXPrepareModelForPrinting(model, pars);
    SliceLayers(model, pars);
    MakeToolpaths(model, bmodel, pars, output, meshes);
}

void TPrintPipeline::ReportLayerErrors() {
    // Cancel takes precedence over layer errors; the list then shows only "Cancelled".
    if (DoCancel) {
        fHost.setProblemLayers({"Cancelled"}, 0);
        fHost.setProgressText(kCancelled);
        return;
    }
    // "None" when no layer failed, otherwise the failed layers; the first entry is selected.
    if (LayErrList.empty())
        fHost.setProblemLayers({"None"}, 0);
    else
        fHost.setProblemLayers(LayErrList, 0);
    fHost.setProgressText("Finished...");
}

bool TPrintPipeline::writeJob(const std::filesystem::path& fileName, const lx::TStringList& header,
                              const lx::TVQLXParameters& pars) {
    // Counted before writing starts, so the count stands even when the write fails.
    fToolRegionCount = GToolRegs.size();
    try {
        lx::LXOpenGCodeFile(fileName, Post, header);
        {
            // The writer is finished and destroyed at the end of this block, before
            // LXCloseGCodeFile.
            lx::TLXJobWriter writer(fileName, Post, pars);
            for (const lx::TVQRegionInt& r : GToolRegs)
                writer.post(r);
            writer.finish();
        }
        lx::LXCloseGCodeFile(fileName, Post);
        return true;
    } catch (const std::exception& e) {
        // The error_code overload of remove reports failure into ignored instead of throwing, so
        // cleanup cannot hide the first error.
        std::error_code ignored;
        std::filesystem::path partial = fileName;
        // The name with ".partial" appended is the file removed on failure.
        partial += ".partial";
        std::filesystem::remove(partial, ignored);
        fHost.showError("The G-code file " + fileName.string() + " was not written: " + e.what());
        return false;
    }
}

bool TPrintPipeline::streamJob(const std::filesystem::path& fileName, const std::string& hint,
                               const lx::TVQLXParameters& pars) {
    // The regions are posted layer by layer as they are put in order, so
    // neither the whole ordered list nor its copy in user units is ever held.
    std::unique_ptr<lx::TLXJobWriter> writer;
    // Set once the first region arrives; until then no file exists and nothing needs removing.
    bool begun = false; // a partial file may exist
    try {
        auto post = [&](lx::TVQRegionArrayInt& batch) {
            // Empty batches are skipped, so a print with no region leaves writer null and opens no
            // file.
            if (batch.empty()) return;
            if (!writer) {
                // Nothing is written for a print without a single region.
                fHost.setBusyCursor(true);
                Post.AppendFile = true;
                fHost.setProgressText("Posting GCode. Please Wait...");
                fHost.processMessages();
                const lx::TStringList header{CreatedLine(Post, fHost.timeAndDate(), hint),
                                             UnitsLine(pars.LinearUnits)};
                // Set before the open, so an open that throws still leads to the cleanup below.
                begun = true;
                lx::LXOpenGCodeFile(fileName, Post, header);
                writer = std::make_unique<lx::TLXJobWriter>(fileName, Post, pars);
            }
            // Counts across all batches, adding to the zero set by DoPrintParts.
            fToolRegionCount += batch.size();
            for (const lx::TVQRegionInt& r : batch)
                writer->post(r);
        };
        auto order = [&](const RegionBatchSink& sink) {
            lx::LXIPostProcessPrintTo(GPrintOutput, GFoundation, pars, sink);
        };
        // The next layers are put in order while one is posted.
        if (LayerLoop(fThreads).threads() > 1)
            PipeBatches(order, post);
        else
            order(post);
        // No region was posted: no file, the busy cursor was never set, and the result is false.
        if (!writer) return false;
        writer->finish();
        // Destroyed before LXCloseGCodeFile, as in writeJob.
        writer.reset();
        lx::LXCloseGCodeFile(fileName, Post);
        fHost.setBusyCursor(false);
        return true;
    } catch (const std::exception& e) {
        // Before a file was begun, the exception goes on to DoPrintParts, which shows "Print
        // failed".
        if (!begun) throw; // failed before any file was begun
        // The writer is destroyed before its file is removed.
        writer.reset();
        std::error_code ignored;
        std::filesystem::path partial = fileName;
        partial += ".partial";
        std::filesystem::remove(partial, ignored);
        fHost.showError("The G-code file " + fileName.string() + " was not written: " + e.what());
        fHost.setBusyCursor(false);
        return false;
    }
}

void TPrintPipeline::DoPrintParts(const TableParts& parts, lx::TVQLXParameters pars,
                                  const std::filesystem::path& fileName) {
    startRun();
    try {
        // Order matters: parameters first, then extents, which partsRefusal reads, then the parts
        // themselves.
        if (const std::string why = refusal(pars); !why.empty()) {
            fHost.showError(why);
        } else {
            // A model dragged since the last set-up still gets its extents.
            SetLXExtentsCube(parts, pars);
            // The inverse of the millimetre factor in partsRefusal; refusal has already ruled out
            // zero or negative values.
            fDrawScale = pars.RasterDPI / pars.LinearUnits;
            fHost.displayMaxLayers(pars);
            const std::string tooLarge = partsRefusal(parts, pars);
            if (!tooLarge.empty()) {
                fHost.showError(tooLarge);
            } else if (!parts.empty()) {
                // Overrides whatever SupportResolution the caller passed.
                pars.SupportResolution = 50.0;
                const size_t n = parts.size();
                // Parts that are not free-form keep default models, so model indexes keep matching
                // part indexes.
                fModels.assign(n, lx::TVQModel{});
                // An alias, so the sliced models stay in fModels for models() after the run.
                lx::TVQModelArray& models = fModels;
                BModels.clear();
                BModels.resize(n);
                GPrintOutput.clear();
                GPrintOutput.resize(n);
                GToolRegs.clear();
                fToolRegionCount = 0;
                GFoundation = lx::TVQPrintFoundation{};
                lx::TClipMeshFill meshes;
                lx::LXCreateGlobalMeshes(meshes, pars);

                // A Cancel stops the current model's slicing and boundary loops at the next layer,
                // and no later part is started.
                for (size_t i = 0; i < n && !DoCancel; ++i) {
                    if (!parts[i].freeForm) continue;
                    models[i] = modelFrom(parts[i], static_cast<int32_t>(i), pars);
                    sliceModel(models[i], BModels[i], GPrintOutput[i], meshes, pars);
                }
                if (pars.BrimThickness > 0) {
                    lx::LXProcessBrim(BModels, GFoundation, pars);
                    fHost.showLayerRange(LayerView::FoundationMesh, 1, 1);
                    lx::LXISetRegionsToolAll(GFoundation.Brim, pars.SupportTool);
                }
                if (pars.Foundation.MakeFoundation) {
                    lx::LXIMakeFoundation(GPrintOutput, GFoundation, pars);
                    fHost.showLayerRange(LayerView::FoundationBase, 0, 0);
                    fHost.showLayerRange(LayerView::FoundationMesh, 0, 0);
                    lx::LXISetRegionsToolAll(GFoundation.FoundBaseRegs, pars.SupportTool);
                    lx::LXISetRegionsToolAll(GFoundation.FoundMeshRegs, pars.SupportTool);
                }
                // The problem list is emptied before ReportLayerErrors fills it again.
                fHost.setProblemLayers({}, -1);
                ReportLayerErrors();

                fHost.setProgressText("Optimizing. Please Wait...");
                fHost.processMessages();
                // A cancelled or damaged run must not look like a finished job.
                if (!runSpoiled()) streamJob(fileName, parts.front().hint, pars);
            }
        }
    } catch (const std::exception& e) {
        // streamJob sets the busy cursor before it marks a file as begun, so an exception it
        // rethrows can leave the cursor busy.
        fHost.setBusyCursor(false);
        fHost.showError(std::string("Print failed: ") + e.what());
    }
    // Reached after success, refusal or a caught exception alike.
    finishRun(DoCancel ? kCancelled : kFinishedBlank, false);
}

void TPrintPipeline::DoPrintSpecial(const TableParts& parts, const lx::TVQModel& detail,
                                    lx::TVQLXParameters pars, int /*detailLayers*/,
                                    const std::filesystem::path& fileName) {
    startRun();
    try {
        const auto first =
            std::find_if(parts.begin(), parts.end(), [](const TablePart& p) { return p.freeForm; });
        if (const std::string why = refusal(pars); !why.empty()) {
            fHost.showError(why);
        } else if (first == parts.end()) {
            fHost.showError("There is no model on the table to print the detail on.");
        } else if (SetLXExtentsCube(parts, pars); !partsRefusal(parts, pars).empty()) {
            fHost.showError(partsRefusal(parts, pars));
        } else {
            fDrawScale = pars.RasterDPI / pars.LinearUnits;
            pars.SupportResolution = 50.0;
            const size_t n = parts.size();
            // Index 0 holds the detail and part i goes at i+1; BModels and GPrintOutput get the
            // same n+1 slots.
            lx::TVQModelArray models(n);
            BModels.clear();
            BModels.resize(n + 1);
            GPrintOutput.clear();
            GPrintOutput.resize(n + 1);
            GToolRegs.clear();
            fToolRegionCount = 0;
            GFoundation = lx::TVQPrintFoundation{};
            lx::TClipMeshFill meshes;
            lx::LXCreateGlobalMeshes(meshes, pars);
            lx::LXIInsertModel(detail, models, 0);

            for (size_t i = 0; i < n; ++i) {
                if (!parts[i].freeForm) continue;
                // The plate prints face down: a turned copy, so the model on
                // the table keeps its own rotation, set back on the table.
                TablePart turned = parts[i];
                // Only the copy is turned, so the part on the table keeps its rotation.
                turned.model.rotationDegrees.y = 180;
                lx::TVQModel& m = models[i + 1];
                m = modelFrom(turned, static_cast<int32_t>(i + 1), pars);
                lx::TVQTriangleArray upright;
                SceneToTriangles(parts[i].model, upright, pars.RasterDPI, pars.LinearUnits);
                // front() needs both arrays non-empty. The turned copy is shifted so its lowest
                // ZMin matches the upright one, e.g. an upright low of 0 and a turned low of -30
                // give a shift of +30.
                if (!m.Tris.empty() && !upright.empty()) {
                    const auto low = [](const lx::TVQTriangleArray& t) {
                        float z = t.front().ZMin;
                        for (const auto& tri : t)
                            z = std::min(z, tri.ZMin);
                        return z;
                    };
                    TranslateTriangles(m.Tris, 0, 0, double(low(upright)) - low(m.Tris));
                }
            }

            MakeToolpaths(models[0], BModels[0], pars, GPrintOutput[0], meshes);
            // Moves the first free-form part into slot 1, e.g. a non-free-form part 0 and
            // free-form part 1 give plate 2, swapped with slot 1.
            const size_t plate = static_cast<size_t>(first - parts.begin()) + 1;
            if (plate != 1) std::swap(models[1], models[plate]);
            lx::LXPrepareModelForPrinting(models[1], pars);
            // Shown through displayMaxLayers just below.
            pars.MaxLayers = pars.EndL;
            fHost.displayMaxLayers(pars);
            SliceLayers(models[1], pars);
            lx::LXCombineModelOutlines(models[0], models[1], 1);
            MakeToolpaths(models[1], BModels[1], pars, GPrintOutput[1], meshes);

            const int32_t head = models[1].Head;
            // Only the detail's tooling depends on PrintStyle; the plate always uses its own head.
            if (pars.PrintStyle == 1)
                lx::LXISetOutputTooling(GPrintOutput[0], 1, 1, 1);
            else
                lx::LXISetOutputTooling(GPrintOutput[0], head, pars.SupportTool, head);
            lx::LXISetOutputTooling(GPrintOutput[1], head, pars.SupportTool, head);

            if (pars.BrimThickness > 0) {
                lx::LXProcessBrim(BModels, GFoundation, pars);
                fHost.showLayerRange(LayerView::FoundationMesh, 1, 1);
                lx::LXISetRegionsToolAll(GFoundation.Brim, pars.SupportTool);
            }
            // Always made here, unlike DoPrintParts, where Foundation.MakeFoundation decides.
            lx::LXIMakeFoundation(GPrintOutput, GFoundation, pars);
            ReportLayerErrors();

            if (!runSpoiled()) {
                fHost.setProgressText("Posting GCode. Please Wait...");
                const lx::TStringList header{CreatedLine(Post, fHost.timeAndDate(), first->hint),
                                             UnitsLine(pars.LinearUnits)};
                Post.AppendFile = true;
                // Style 0 writes two files: the detail into DetailFileName, then the plate into
                // fileName. Other styles post every output into one file.
                if (pars.PrintStyle == 0) {
                    lx::LXIPostProcessOneModel(GPrintOutput[0], GFoundation, GToolRegs, pars);
                    const bool detailWritten =
                        !GToolRegs.empty() && writeJob(DetailFileName(fileName), header, pars);
                    // The plate goes on top of the detail file's print: its
                    // brim and foundation are there already.
                    lx::TVQPrintFoundation laid;
                    // Once the detail file is written, the plate is posted with an empty
                    // foundation so brim and foundation are not posted twice.
                    lx::LXIPostProcessOneModel(GPrintOutput[1], detailWritten ? laid : GFoundation, GToolRegs,
                                               pars);
                    if (!GToolRegs.empty()) writeJob(fileName, header, pars);
                } else {
                    lx::LXIPostProcessPrint(GPrintOutput, GFoundation, GToolRegs, pars);
                    if (!GToolRegs.empty()) writeJob(fileName, header, pars);
                }
            }
        }
    } catch (const std::exception& e) {
        fHost.showError(std::string("Print failed: ") + e.what());
    }
    // true re-enables the plate page's PRINT button.
    finishRun(DoCancel ? kCancelled : "Finished...", true);
}

// Fills layers 1 and 2 of output 0 with tool 0 and, when pars.ID is above 0, layers 3 and 4 with a
// shifted pattern and tool pars.ID. Depths are multiples of the layer thickness, e.g. 0.2 gives
// 0.2, 0.4, 0.6 and 0.8; at() throws when output 0 has fewer layers.
void TPrintPipeline::MakeAlignRegions(bool vert, lx::TVQLXParameters pars) {
    const int32_t angle = vert ? 0 : 90;
    const double t = pars.Heights.LayerThickness;
    auto& layers = GPrintOutput.at(0).GPerimetersI;
    auto put = [&](int32_t tool, double depth, size_t layer, lx::TVQRegionArrayInt& regions) {
        lx::LXISetRegionDepths(regions, depth);
        lx::LXISetRegionsToolAll(regions, tool);
        lx::LXICopyRegionsToRegions(regions, layers.at(layer));
    };
    auto pattern = [&](int32_t offX, int32_t offY) {
        lx::TVQEntityArrayInt entities;
        lx::LXICreateAlignMeshEnts(entities, pars, angle, 19, 5, offX, offY, 80);
        lx::TVQRegionArrayInt regions;
        lx::LXIChainEntities(entities, regions, 1);
        lx::LXISetRegionsFeedrate(regions, pars.Feedrates.Perimeter);
        lx::LXISetRegionsOozy(regions, pars.Ratios.VolumeRatio);
        return regions;
    };

    lx::TVQRegionArrayInt regions = pattern(0, 0);
    put(0, t, 1, regions);
    put(0, 2 * t, 2, regions);
    if (pars.ID > 0) {
        // The second pattern is shifted along X for vertical lines and along Y otherwise.
        regions = vert ? pattern(-20, 0) : pattern(0, -20);
        put(pars.ID, 3 * t, 3, regions);
        put(pars.ID, 4 * t, 4, regions);
    }
}

void TPrintPipeline::DoPrintAlignPattern(lx::TVQLXParameters pars, const std::filesystem::path& fileName,
                                         bool vert, int headNo) {
    // startRun is not called here, so fModels from the last parts run stay.
    LayErrList.clear();
    DoCancel = false;
    fHost.clearLayerViews();
    fHost.setModelEditingEnabled(false);
    try {
        if (const std::string why = refusal(pars); !why.empty()) {
            fHost.showError(why);
        } else {
            // The pattern always spans layers 1 to 4 for head headNo, whatever pars held.
            pars.ID = headNo;
            pars.StartL = 1;
            pars.EndL = 4;
            pars.MaxLayers = 4;
            // Nothing of an earlier print may end up in the pattern file.
            GFoundation = lx::TVQPrintFoundation{};
            GToolRegs.clear();
            fToolRegionCount = 0;
            BModels.clear();
            lx::LXIPrepareOutputForAlignment(GPrintOutput, pars);
            MakeAlignRegions(vert, pars);
            lx::LXIPostProcessPrint(GPrintOutput, GFoundation, GToolRegs, pars);
            if (!GToolRegs.empty()) {
                fHost.setProgressText("Posting GCode. Please Wait...");
                const lx::TStringList header{AlignCreatedLine(Post, fHost.timeAndDate()),
                                             UnitsLine(pars.LinearUnits)};
                // Unlike the other runs, AppendFile is false here.
                Post.AppendFile = false;
                writeJob(fileName, header, pars);
            }
        }
    } catch (const std::exception& e) {
        fHost.showError(std::string("Print failed: ") + e.what());
    }
    finishRun(kFinishedBlank, false);
}

} // namespace print3d
