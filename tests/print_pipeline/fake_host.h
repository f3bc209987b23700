#pragma once

// A print host with no window: records what the pipeline shows and can
// press Cancel or fail a view at a chosen moment.

#include "print3d/pipeline/print_pipeline.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

struct FakeHost : print3d::PrintHost {
    std::vector<std::string> texts;
    std::vector<std::string> errors;
    std::vector<std::string> problems;
    int problemSelected = -2;
    int progress = -1;
    bool goEnabled = false;
    bool goSpecialEnabled = false;
    bool editingEnabled = true;
    bool editingWasEnabledDuringRun = false;
    bool busy = false;
    int pumps = 0;
    int scenesShown = 0;
    bool goEnabledWhenSceneShown = false;
    int maxLayersShown = 0;
    // Called on every message pump, with its count.
    std::function<void(int)> onPump;
    // The outline view of this layer throws, as a failing layer would.
    int failOutlineLayer = -1;

    void setProgressText(const std::string& text) override { texts.push_back(text); }
    void setProgress(int percent) override { progress = percent; }
    void processMessages() override {
        ++pumps;
        if (editingEnabled) editingWasEnabledDuringRun = true;
        if (onPump) onPump(pumps);
    }
    void delay(int) override { processMessages(); }
    void setBusyCursor(bool b) override { busy = b; }
    void showError(const std::string& message) override { errors.push_back(message); }
    void clearLayerViews() override {}
    void showLayerRange(print3d::LayerView view, int from, int) override {
        if (view == print3d::LayerView::Outline && from == failOutlineLayer)
            throw std::runtime_error("bad layer");
    }
    void displayMaxLayers(const lx::TVQLXParameters& pars) override { maxLayersShown = pars.MaxLayers; }
    void setProblemLayers(const std::vector<std::string>& items, int selected) override {
        problems = items;
        problemSelected = selected;
    }
    void setGoEnabled(bool enabled) override { goEnabled = enabled; }
    void setGoSpecialEnabled(bool enabled) override { goSpecialEnabled = enabled; }
    void setModelEditingEnabled(bool enabled) override { editingEnabled = enabled; }
    void showScene() override {
        ++scenesShown;
        goEnabledWhenSceneShown = goEnabled || goSpecialEnabled;
    }
    std::string timeAndDate() override { return "12:34:56 14/12/2026"; }
};
