#pragma once

// Turns the models on the print table into one job file through the
// slicing library, showing progress through a host. One run at a time;
// the results stay for the layer views until the next run.

#include "lx/lx.h"
#include "print3d/pipeline/print_host.h"
#include "print3d/table/table_part.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

namespace print3d {

// Extents and layer count of all parts, written into pars.
void SetLXExtentsCube(const TableParts& parts, lx::TVQLXParameters& pars);

// The largest part the machine can print, in millimetres: the table the
// scene draws (X -200..200, Y -100..525) and the height above it.
struct MachineVolume {
    double width = 400;
    double depth = 625;
    double height = 175;
};

class TPrintPipeline {
public:
    TPrintPipeline(PrintHost& host, lx::TVQPostProcessor post);

    void DoPrintParts(const TableParts& parts, lx::TVQLXParameters pars,
                      const std::filesystem::path& fileName);
    // Prints the first part with the one-layer detail (a plate text) on it.
    void DoPrintSpecial(const TableParts& parts, const lx::TVQModel& detail, lx::TVQLXParameters pars,
                        int detailLayers, const std::filesystem::path& fileName);
    // A test pattern for aligning head headNo; vert picks vertical lines.
    void DoPrintAlignPattern(lx::TVQLXParameters pars, const std::filesystem::path& fileName, bool vert,
                             int headNo);

    // One model's share of a print: prepared, sliced, walls, fill and
    // supports made, in the order and with the loops of DoPrintParts.
    void sliceModel(lx::TVQModel& model, lx::TBoundaryModel& bmodel, lx::TVQModelOutput& output,
                    lx::TClipMeshFill& meshes, const lx::TVQLXParameters& pars);

    // The Cancel button: the running loops stop at the next layer.
    void requestCancel() { DoCancel = true; }
    // Threads for the layer loops: 0 (the default) one per core, 1 none
    // beside the calling one. The job is the same either way.
    void setThreadCount(int threads) { fThreads = threads; }
    void setMachineVolume(const MachineVolume& volume) { fMachine = volume; }

    // The sliced models of the last DoPrintParts run, with their layer outlines.
    const lx::TVQModelArray& models() const { return fModels; }
    const lx::TBoundaryModelArray& boundaryModels() const { return BModels; }
    const lx::TVQPrintOutput& printOutput() const { return GPrintOutput; }
    const lx::TVQPrintFoundation& foundation() const { return GFoundation; }
    // Tool regions posted into the last job (the plate's of a two-file print).
    size_t toolRegionCount() const { return fToolRegionCount; }
    const std::vector<std::string>& layerErrors() const { return LayErrList; }
    const lx::TVQPostProcessor& post() const { return Post; }
    double drawScale() const { return fDrawScale; }

private:
    // Why a parameter set cannot be sliced, or empty when it can.
    static std::string refusal(const lx::TVQLXParameters& pars);
    // Why the parts cannot be printed (no facets, larger than the machine),
    // or empty; pars holds their extents.
    std::string partsRefusal(const TableParts& parts, const lx::TVQLXParameters& pars) const;
    void startRun();
    // The last text, the PRINT button (special: the plate page's) enabled
    // again, then the scene.
    void finishRun(const std::string& text, bool special);

    void SliceLayers(lx::TVQModel& model, lx::TVQLXParameters pars);
    void MakePerimetersAndFill(lx::TVQModel& model, lx::TBoundaryModel& bmodel, lx::TVQLXParameters pars);
    void ProcessBoundaries(lx::TBoundaryModel& bmodel, lx::TVQModelOutput& output, lx::TVQLXParameters pars,
                           lx::TClipMeshFill& meshes);
    void MakeToolpaths(lx::TVQModel& model, lx::TBoundaryModel& bmodel, lx::TVQLXParameters pars,
                       lx::TVQModelOutput& output, lx::TClipMeshFill& meshes);
    void MakeAlignRegions(bool vert, lx::TVQLXParameters pars);
    void ReportLayerErrors();
    void layerFailed(const std::string& message, int layer);
    void progress(const char* format, int layer, int last);

    // Orders the regions of all outputs and posts them as they come, into a
    // job that is only begun when there is a region; a failure leaves no
    // file. True when the job was written.
    bool streamJob(const std::filesystem::path& fileName, const std::string& hint,
                   const lx::TVQLXParameters& pars);
    // Posts GToolRegs as one job; a failure leaves no file.
    bool writeJob(const std::filesystem::path& fileName, const lx::TStringList& header,
                  const lx::TVQLXParameters& pars);
    bool runSpoiled() const { return DoCancel || !LayErrList.empty(); }

    PrintHost& fHost;
    lx::TVQModelArray fModels;
    lx::TBoundaryModelArray BModels;
    lx::TVQPrintOutput GPrintOutput;
    lx::TVQPrintFoundation GFoundation;
    lx::TVQRegionArrayInt GToolRegs; // plate and alignment runs only
    size_t fToolRegionCount = 0;
    lx::TVQPostProcessor Post;
    std::vector<std::string> LayErrList;
    std::atomic<bool> DoCancel{false};
    int fThreads = 0;
    MachineVolume fMachine;
    double fDrawScale = 0;
};

} // namespace print3d
