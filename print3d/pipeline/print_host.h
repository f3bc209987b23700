#pragma once

// What the print pipeline needs from the window that runs it: progress,
// message pumping, the cursor, scene views and the controls it locks. A
// test drives the pipeline through a fake of it, with no window at all.

#include "lx/records/parameters.h"

#include <string>
#include <vector>

namespace print3d {

// Scene views of one layer's results.
enum class LayerView { Outline = 1, Areas = 2, FoundationBase = 4, FoundationMesh = 5 };

class PrintHost {
public:
    virtual ~PrintHost() = default;

    virtual void setProgressText(const std::string& text) = 0;
    virtual void setProgress(int percent) = 0;
    // Handles pending window messages; the Cancel button acts in here.
    virtual void processMessages() = 0;
    // Waits ms milliseconds while handling window messages.
    virtual void delay(int ms) = 0;
    virtual void setBusyCursor(bool busy) = 0;
    virtual void showError(const std::string& message) = 0;

    virtual void clearLayerViews() = 0;
    virtual void showLayerRange(LayerView view, int fromLayer, int toLayer) = 0;
    virtual void displayMaxLayers(const lx::TVQLXParameters& pars) = 0;
    virtual void setProblemLayers(const std::vector<std::string>& items, int selected) = 0;

    virtual void setGoEnabled(bool enabled) = 0;
    virtual void setGoSpecialEnabled(bool enabled) = 0;
    // Controls that could free or move models while a print reads them.
    virtual void setModelEditingEnabled(bool enabled) = 0;
    virtual void showScene() = 0;

    // The time, a blank and the date in the user's formats.
    virtual std::string timeAndDate() = 0;
};

} // namespace print3d
