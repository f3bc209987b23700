#pragma once

#include "lx/records/post_processor.h"
#include "print3d/scene/scene.h"
#include "print3d/scene/scene_input.h"
#include "print3d/startup/program_start.h"

#include <QMainWindow>
#include <QStringList>

class QTimer;

#include <filesystem>
#include <memory>

class TComport;

namespace print3d {

class TfrmControl3D;
class TfrmMachineSetup;
class TfrmMeshFix;
class TfrmSetupPrint;
class TReleaseNotesForm;
class TSceneView;

// The main window: the print table fills it.
class Tfrm3DMain : public QMainWindow {
    Q_OBJECT
public:
    explicit Tfrm3DMain(DataFolderState state, QWidget* parent = nullptr);
    ~Tfrm3DMain() override;

    const std::filesystem::path& MyDocsFolder() const { return fState.MyDocsFolder; }
    const DataFolderState& dataFolder() const { return fState; }
    lx::TVQPostProcessor& Post() { return fState.Post; }
    double drawScale() const { return fScene->fDrawScale; }
    void setDrawScale(double unitsPerMillimetre) { fScene->fDrawScale = unitsPerMillimetre; }
    QWidget* tableArea() const { return fTableArea; }
    // The print table: models, layer views and cameras.
    TScene& scene() const { return *fScene; }
    TSceneInput& sceneInput() const { return *fSceneInput; }
    TSceneView* sceneView() const { return fSceneView; }
    // The window that shows the pick's properties; may be null.
    void setSceneEvents(TSceneWindowEvents* events) { fSceneInput->setEvents(events); }
    TfrmMeshFix* frmMeshFix() const { return fMeshFix; }
    TfrmSetupPrint* frmSetupPrint() const { return fSetupPrint; }
    TfrmMachineSetup* frmMachineSetup() const { return fMachineSetup; }
    TReleaseNotesForm* releaseNotesForm() const { return fReleaseNotes; }
    // What could not be read or written at start (built-in values used).
    QStringList startWarnings() const;
    // Set up for the controller; the program itself never opens it.
    TComport& serialLink() const { return *fSerialLink; }
    // The print control window; null until the first timer tick.
    TfrmControl3D* frmControl3D() const { return fControl3D; }

    // Applies the named widget style and stores its name for the user.
    // Throws StyleSettingError when the name cannot be stored.
    void ChangeStyle(const QString& styleName);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Timer1Timer();

    DataFolderState fState;
    std::unique_ptr<TScene> fScene;
    std::unique_ptr<TSceneInput> fSceneInput;
    TSceneView* fSceneView = nullptr;
    QWidget* fTableArea = nullptr;
    TfrmMeshFix* fMeshFix = nullptr;
    TfrmSetupPrint* fSetupPrint = nullptr;
    TfrmMachineSetup* fMachineSetup = nullptr;
    TReleaseNotesForm* fReleaseNotes = nullptr;
    std::unique_ptr<TComport> fSerialLink;
    QTimer* fTimer = nullptr;
    TfrmControl3D* fControl3D = nullptr;
};

} // namespace print3d
