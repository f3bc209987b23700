#pragma once

#include "control_states.h"
#include "position_texts.h"

#include <QString>

namespace millora {

enum class DialogKind { Warning = 0, Error = 1, Information = 2, Confirmation = 3 };

// Button sets and results of the modal dialogs.
namespace dialog {
constexpr int kYes = 1 << 0;
constexpr int kNo = 1 << 1;
constexpr int kOk = 1 << 2;
constexpr int kCancel = 1 << 3;
constexpr int kRetry = 1 << 5;
constexpr int kYesNo = kYes | kNo;
constexpr int kOkCancel = kOk | kCancel;
constexpr int kRetryCancel = kRetry | kCancel;

constexpr int kResultOk = 1;
constexpr int kResultCancel = 2;
constexpr int kResultRetry = 4;
constexpr int kResultYes = 6;
constexpr int kResultNo = 7;
} // namespace dialog

// Status bar panels of the main window.
enum StatusPanel { kConnectionPanel = 0, kCountersPanel = 1, kLinePanel = 2, kClockPanel = 3 };

// What the GUI-free controllers need from the main window. The window binds
// these to its widgets; tests record them.
class PanelView {
public:
    virtual ~PanelView() = default;

    // Waits while keeping the window alive (events and timers run inside).
    virtual void delay(unsigned milliseconds) = 0;
    virtual int ask(DialogKind kind, const QString& caption, const QString& text, int buttons) = 0;
    virtual void showMessage(const QString& text) = 0;

    // The debug list, and the debug panel's own lists while it is visible.
    virtual void addDebug(const QString& line) = 0;
    virtual bool debugPanelVisible() const = 0;
    virtual void addDebugPanel(const QString& line) = 0;

    virtual void setStatusText(int panel, const QString& text) = 0;
    virtual void applyControls(const ControlChanges& changes) = 0;
    virtual bool pauseVisible() const = 0;
    virtual void setContinueShown(bool shown) = 0;

    virtual void showPosition(const PositionTexts& texts) = 0;
    virtual void showUnitText(const QString& text) = 0;

    // The G-code editor.
    virtual void highlightLine(int line) = 0;
    virtual int editorLineCount() const = 0;

    // Menu item "Crosshair Moves": status queries ride on motion lines.
    virtual bool crosshairMoves() const = 0;
    // Whether the A axis is shown (the stop restores it only then).
    virtual bool aAxisShown() const = 0;

    // The waiting window of a run.
    virtual void progressStart(int maximum, int position) = 0;
    virtual void progressSet(int position) = 0;
    virtual void progressClose() = 0;
};

} // namespace millora
