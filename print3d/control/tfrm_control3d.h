/*
 * Declares the print control window, a QWidget that also takes scene-window events through the
 * three TSceneWindowEvents overrides that show a model's properties, its position or the defaults.
 * It holds a reference to the main window. It owns the print host, the print pipeline and the text
 * hand-off server through unique_ptr members. Private builders create its tabbed pages. The model,
 * scale, position and rotation edits, head buttons, layer check boxes and slider are kept as raw
 * widget pointers that default to null.
 */
#pragma once

// The print control window: the small tool window beside the table in
// which the user adds and places models, starts a print and looks at the
// sliced layers.

#include "lx/records/parameters.h"
#include "print3d/control/control_dialogs.h"
#include "print3d/control/model_edits.h"
#include "print3d/scene/scene_input.h"

#include <QWidget>

#include <array>
#include <memory>

// Forward declarations are enough because the header holds only pointers to these widget classes,
// so users of the header need not include the Qt widget headers.
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QTimer;

namespace millora {
class TextHandOffServer;
}

namespace print3d {

class Tfrm3DMain;
class TPrintPipeline;
class TControlPrintHost;
class TExtrasPage;
class TDigitizePage;

class TfrmControl3D : public QWidget, public TSceneWindowEvents {
    Q_OBJECT
public:
    explicit TfrmControl3D(Tfrm3DMain& main, QWidget* parent = nullptr);
    // Declared here and defined out of line so that the unique_ptr members of incomplete types
    // such as TControlPrintHost and TPrintPipeline are destroyed where those types are complete.
    ~TfrmControl3D() override;

    // The dialog callbacks are taken by value and moved into fDialogs, replacing any earlier set.
    void setDialogs(TControlDialogs dialogs) { fDialogs = std::move(dialogs); }
    const TControlDialogs& dialogs() const { return fDialogs; }

    lx::TVQLXParameters LXPars;
    // The empty braces zero-initialize the array, so all three entries start at 0.0.
    std::array<double, 3> Size{};
    int fConvModel = 0;

    void InitUsingGCodeScript();
    void UpdatePrintControls();
    void OpenModelFile(const QString& fileName);
    // name defaults to an empty QString.
    void LoadModelFile(const QString& fileName, const QString& name = {});
    void RefreshModelView(TSceneObject* model);
    void ApplyModelEdits(TSceneObject* model);
    void DisplayMaxLayers(const lx::TVQLXParameters& pars);
    void ShowScene();
    // Head-alignment patterns for head 1 (B) or 2 (C).
    void MakeVertAlign(int headNo);
    void MakeHorizAlign(int headNo);
    // A text handed over by the control panel (message 1155).
    void HandOffTextReceived(const QString& text);
    // Fields of the last hand-off text.
    QString FMsg, FCmd, FFile, FPath;

    void DisplayModelProperties(TSceneObject* object) override;
    void DisplayModelPosition(TSceneObject* object) override;
    void DisplayDefaultProperties() override;

    // True while a print runs (the window's events are still handled).
    bool printing() const { return fPrinting; }
    // The Cancel button.
    void cancelPrint();
    // Dereferences fPipeline without a check, so it may only be called while the pipeline object
    // exists.
    TPrintPipeline& pipeline() const { return *fPipeline; }

    // Used by the print host.
    QLabel* lblProgress = nullptr;
    QProgressBar* prgBar = nullptr;
    QPushButton* btnGo = nullptr;
    QComboBox* cmbErrors = nullptr;
    void setModelEditingEnabled(bool enabled);
    void reportError(const QString& message);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildModelPage(QWidget* page);
    void buildViewLayersPage(QWidget* page);
    void buildSetupPage(QWidget* page);
    void buildRunPage(QWidget* page);
    void btnAddModelClick();
    void btnAddScanFileClick();
    void btnSetPrintParametersClick();
    void btnSetMachineParametersClick();
    void makeAlignPattern(int headNo, bool vertical);
    void scaleEditDone();
    void btnClearPlatformClick();
    void btnGoClick();
    void sizeEditDone(int axis);
    void setScaleText(double scale);
    void applyToPick();
    TSceneObject* pick() const;
    PositionAlignment alignment() const;
    TModelEditTexts editTexts() const;
    void showDisplay(const TModelDisplay& display);
    void setHead(int head);
    void refreshTable();

    // A reference, so the main window passed to the constructor must outlive this window.
    Tfrm3DMain& fMain;
    TControlDialogs fDialogs;
    std::unique_ptr<TControlPrintHost> fHost;
    std::unique_ptr<TPrintPipeline> fPipeline;
    bool fPrinting = false;
    bool DisableHeadUpdate = false;

    QTabWidget* fPages = nullptr;
    QWidget* fModelPage = nullptr;
    QWidget* fViewLayersPage = nullptr;

public:
    // Their tabs are created hidden.
    TExtrasPage* fExtrasPage = nullptr;
    TDigitizePage* fDigitizePage = nullptr;

private:
    QPushButton* btnAddModel = nullptr;
    QPushButton* btnClearPlatform = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnAddScanFile = nullptr;
    QPushButton* btnSetMachine = nullptr;
    QComboBox* cmbStyle = nullptr;
    std::array<QPushButton*, 3> btnJogMinus{}; // A-, B-, C- of the Run page
    std::unique_ptr<millora::TextHandOffServer> fHandOff;
    QGroupBox* grpModel = nullptr;
    QLabel* lblTriangles = nullptr;
    QLabel* lblSizeCaption = nullptr;
    std::array<QLabel*, 3> lblSize{};
    std::array<QLineEdit*, 3> edSize{}; // EdX, EdY, EdZ
    QLineEdit* txtScale = nullptr;
    std::array<QLineEdit*, 3> txtPos{};
    std::array<QLineEdit*, 3> txtRot{};
    QRadioButton* rbCorner = nullptr;
    QRadioButton* rbCenter = nullptr;
    QButtonGroup* fHeads = nullptr;
    std::array<QPushButton*, 3> btnScale{};

    QCheckBox* chkModel = nullptr;
    QCheckBox* chkOutline = nullptr;
    QCheckBox* chkWalls = nullptr;
    QCheckBox* chkFill = nullptr;
    QCheckBox* chkSupports = nullptr;
    QCheckBox* chkFoundation = nullptr;
    QCheckBox* chkBridges = nullptr;
    QLabel* lblLayer = nullptr;
    QSlider* trkLayer = nullptr;

    QTimer* Timer1 = nullptr;
};

} // namespace print3d
