#pragma once

// The questions and file dialogs the control window asks. Tests replace
// them so that no modal dialog waits for a person.

#include <QString>

#include <functional>

class QWidget;

namespace print3d {

struct TControlDialogs {
    // An existing file to open, or empty when the user cancelled.
    std::function<QString(QWidget* parent, const QString& filter)> openFile;
    // A file to write (the user confirmed overwriting), or empty.
    std::function<QString(QWidget* parent, const QString& filter, const QString& defaultSuffix)> saveFile;
    // A Yes/Cancel question; true for Yes.
    std::function<bool(QWidget* parent, const QString& question)> confirm;
    std::function<void(QWidget* parent, const QString& message)> showMessage;
    // A note that something went well.
    std::function<void(QWidget* parent, const QString& message)> inform;

    // The ordinary dialogs of the desktop.
    static TControlDialogs Standard();
};

} // namespace print3d
