#pragma once

#include "lx/records/post_processor.h"
#include "print3d/startup/program_start.h"

#include <QMainWindow>

#include <filesystem>
#include <memory>

class TComport;

namespace print3d {

class TfrmMeshFix;

// The main window: the print table fills it.
class Tfrm3DMain : public QMainWindow {
    Q_OBJECT
public:
    explicit Tfrm3DMain(DataFolderState state, QWidget* parent = nullptr);
    ~Tfrm3DMain() override;

    const std::filesystem::path& MyDocsFolder() const { return fState.MyDocsFolder; }
    const DataFolderState& dataFolder() const { return fState; }
    lx::TVQPostProcessor& Post() { return fState.Post; }
    double drawScale() const { return fDrawScale; }
    QWidget* tableArea() const { return fTableArea; }
    TfrmMeshFix* frmMeshFix() const { return fMeshFix; }
    // Set up for the controller; the program itself never opens it.
    TComport& serialLink() const { return *fSerialLink; }

    // Applies the named widget style and stores its name for the user.
    // Throws StyleSettingError when the name cannot be stored.
    void ChangeStyle(const QString& styleName);

private:
    DataFolderState fState;
    double fDrawScale = 1000.0 / 25.4; // integer units per millimetre until a print sets it
    QWidget* fTableArea = nullptr;
    TfrmMeshFix* fMeshFix = nullptr;
    std::unique_ptr<TComport> fSerialLink;
};

} // namespace print3d
