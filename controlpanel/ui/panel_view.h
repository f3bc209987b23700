#pragma once

#include "control_states.h"
#include "position_texts.h"

#include "common/core/MessageDialogs.h"

#include <QString>

namespace millora {

// Status bar panels of the main window.
enum StatusPanel { kConnectionPanel = 0, kCountersPanel = 1, kLinePanel = 2, kClockPanel = 3 };

// Which link the window shows as connected.
enum class ConnectionKind { None = 0, Usb = 1, Serial = 2 };

// Window title of a connection kind.
QString WindowTitle(ConnectionKind kind);

// What the GUI-free controllers need from the main window. The window binds
// these to its widgets; tests record them.
class PanelView {
public:
    virtual ~PanelView() = default;

    // Waits while keeping the window alive (events and timers run inside).
    virtual void delay(unsigned milliseconds) = 0;
    // The modal dialogs (scripted in tests).
    virtual TMessageDialogs& dialogs() = 0;

    // The debug list, and the debug panel's own lists while it is visible.
    virtual void addDebug(const QString& line) = 0;
    virtual bool debugPanelVisible() const = 0;
    virtual void addDebugPanel(const QString& line) = 0;

    virtual void setStatusText(int panel, const QString& text) = 0;
    virtual void applyControls(const ControlChanges& changes) = 0;
    virtual bool pauseVisible() const = 0;
    virtual void setContinueShown(bool shown) = 0;

    // Caption, icon and the menu items and service controls of a link.
    virtual void showConnection(ConnectionKind kind) = 0;
    // After a failed search: the connect buttons and "3D Viewer" shown.
    virtual void offerConnectButtons() = 0;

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
    // elapsedMs: run time already spent on the job (pauses excluded).
    virtual void progressStart(int maximum, int position, qint64 elapsedMs) = 0;
    virtual void progressSet(int position) = 0;
    virtual void progressClose() = 0;
};

} // namespace millora
