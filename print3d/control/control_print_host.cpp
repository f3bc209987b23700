/*
 * Forwards print-pipeline callbacks to the control window's widgets and to the scene. Progress
 * text and the bar, the problem-layer list and the Go button go to the window. Layer outlines,
 * areas and foundation regions are collected from the window's pipeline and drawn on the table.
 * The host also tracks whether it set the busy cursor, so that it is restored exactly once.
 */
#include "print3d/control/control_print_host.h"

#include "print3d/control/tfrm_control3d.h"
#include "print3d/pipeline/print_pipeline.h"
#include "print3d/scene/lx_layer_paths.h"
#include "print3d/scene/scene.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace print3d {

TControlPrintHost::~TControlPrintHost() {
    // A run that ends without clearing the busy state still restores the cursor when the host
    // goes.
    setBusyCursor(false);
}

void TControlPrintHost::setProgressText(const std::string& text) {
    fWindow.lblProgress->setText(QString::fromStdString(text));
}

void TControlPrintHost::setProgress(int percent) {
    // Out-of-range values are clamped, so 120 shows as 100 and -5 as 0.
    fWindow.prgBar->setValue(std::clamp(percent, 0, 100));
}

void TControlPrintHost::setBusyCursor(bool busy) {
    // Qt override cursors stack and need one restore each; the flag keeps repeated calls with the
    // same value from adding or removing extra entries.
    if (busy == fBusy) return;
    fBusy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TControlPrintHost::showError(const std::string& message) {
    fWindow.reportError(QString::fromStdString(message));
}

void TControlPrintHost::clearLayerViews() {
    fScene.ClearVisualLayers();
}

// Only fromLayer is used; the layer range is reduced to that one layer.
void TControlPrintHost::showLayerRange(LayerView view, int fromLayer, int /*toLayer*/) {
    // The layer being made is shown alone; its lines stay in the scene
    // (hidden) for the layer views after the run. The foundation and brim
    // are kept on the table.
    const TPrintPipeline& pipeline = fWindow.pipeline();
    // A pipeline scale of zero or less leaves the scene's draw scale as it was.
    if (pipeline.drawScale() > 0) fScene.fDrawScale = pipeline.drawScale();
    const lx::TVQPrintFoundation& f = pipeline.foundation();
    // A negative layer number reads layer 0.
    const size_t layer = static_cast<size_t>(std::max(0, fromLayer));
    std::vector<TLayerPath> paths;
    auto add = [&paths](const lx::TPolyTree& tree) {
        std::vector<TLayerPath> more = TreePaths(tree);
        paths.insert(paths.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    };
    if (view == LayerView::Outline) {
        // Every model sliced so far that has this layer.
        for (const lx::TVQModel& model : pipeline.models())
            if (layer < model.Outlines.size()) add(model.Outlines[layer]);
        fScene.ShowLayerRange(paths, fromLayer, LayerViewKind::Outline);
    } else if (view == LayerView::Areas) {
        for (const lx::TBoundaryModel& bmodel : pipeline.boundaryModels())
            if (layer < bmodel.Areas.size()) add(bmodel.Areas[layer]);
        fScene.ShowLayerRange(paths, fromLayer, LayerViewKind::Perimeters);
    } else if (view == LayerView::FoundationBase)
        fScene.ShowRegionPaths(RegionPaths(f.FoundBaseRegs), fromLayer, LayerViewKind::FoundationBase);
    else if (view == LayerView::FoundationMesh && fromLayer == 0)
        fScene.ShowRegionPaths(RegionPaths(f.FoundMeshRegs), fromLayer, LayerViewKind::FoundationMesh);
    else if (view == LayerView::FoundationMesh)
        fScene.ShowRegionPaths(RegionPaths(f.Brim), fromLayer, LayerViewKind::FoundationMesh);
}

void TControlPrintHost::displayMaxLayers(const lx::TVQLXParameters& pars) {
    fWindow.DisplayMaxLayers(pars);
}

void TControlPrintHost::setProblemLayers(const std::vector<std::string>& items, int selected) {
    // Signals are blocked so that clearing and refilling the list does not run the window's
    // selection handler once per change.
    fWindow.cmbErrors->blockSignals(true);
    fWindow.cmbErrors->clear();
    for (const std::string& item : items)
        fWindow.cmbErrors->addItem(QString::fromStdString(item));
    fWindow.cmbErrors->setCurrentIndex(selected);
    fWindow.cmbErrors->blockSignals(false);
}

void TControlPrintHost::setGoEnabled(bool enabled) {
    fWindow.btnGo->setEnabled(enabled);
}

void TControlPrintHost::setModelEditingEnabled(bool enabled) {
    fWindow.setModelEditingEnabled(enabled);
}

void TControlPrintHost::showScene() {
    fWindow.ShowScene();
}

} // namespace print3d
