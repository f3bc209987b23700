#pragma once

// The print host of the control window: progress in its text and bar,
// Cancel through the pumped events, layer views on the table.

#include "print3d/pipeline/qt_print_host.h"

namespace print3d {

class TfrmControl3D;
class TScene;

class TControlPrintHost : public TQtPrintHost {
public:
    TControlPrintHost(TfrmControl3D& window, TScene& scene) : fWindow(window), fScene(scene) {}
    ~TControlPrintHost() override;

    void setProgressText(const std::string& text) override;
    void setProgress(int percent) override;
    void setBusyCursor(bool busy) override;
    void showError(const std::string& message) override;
    void clearLayerViews() override;
    void showLayerRange(LayerView view, int fromLayer, int toLayer) override;
    void displayMaxLayers(const lx::TVQLXParameters& pars) override;
    void setProblemLayers(const std::vector<std::string>& items, int selected) override;
    void setGoEnabled(bool enabled) override;
    void setGoSpecialEnabled(bool) override {}
    void setModelEditingEnabled(bool enabled) override;
    void showScene() override;

private:
    TfrmControl3D& fWindow;
    TScene& fScene;
    bool fBusy = false;
};

} // namespace print3d
