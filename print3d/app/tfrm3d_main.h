#pragma once

#include "lx/records/post_processor.h"
#include "print3d/startup/program_start.h"

#include <QMainWindow>

#include <filesystem>

namespace print3d {

// The main window: the print table fills it.
class Tfrm3DMain : public QMainWindow {
    Q_OBJECT
public:
    explicit Tfrm3DMain(DataFolderState state, QWidget* parent = nullptr);

    const std::filesystem::path& MyDocsFolder() const { return fState.MyDocsFolder; }
    const DataFolderState& dataFolder() const { return fState; }
    lx::TVQPostProcessor& Post() { return fState.Post; }
    double drawScale() const { return fDrawScale; }
    QWidget* tableArea() const { return fTableArea; }

    // Applies the named widget style and stores its name for the user.
    // Throws StyleSettingError when the name cannot be stored.
    void ChangeStyle(const QString& styleName);

private:
    DataFolderState fState;
    double fDrawScale = 1000.0 / 25.4; // integer units per millimetre until a print sets it
    QWidget* fTableArea = nullptr;
};

} // namespace print3d
