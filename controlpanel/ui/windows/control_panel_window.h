#pragma once

#include "connection_controller.h"
#include "file_history.h"
#include "file_preview.h"
#include "panel_view.h"
#include "rizodu_link.h"
#include "run_session.h"
#include "serial_run_controller.h"
#include "text_hand_off.h"
#include "usb_machine.h"
#include "usb_run_controller.h"

#include "common/core/MessageDialogs.h"
#include "controlpanel/machine/PreferencesObject.h"
#include "controlpanel/machine/QZV.h"
#include "controlpanel/machine/Rizodu.h"
#include "controlpanel/machine/Triangles.h"

#include <QMainWindow>
#include <QStringList>

#include <map>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QDockWidget;
class TWaitingForm;
class TSynGCodeSyn;

namespace millora {
class TPreviewView;
class THelpMenus;
} // namespace millora

namespace millora {

class TPreferencesForm;
class TVirtualDialogForm;
class TVirtualGCodeForm;
class SerialVirtualMachine;
class VirtualZeroSetup;
class VirtualCollectionMachine;
class TJogPanel;
class SerialJogLink;
class UsbJogLink;

// What the main window is built with; tests put a scripted dialog set and a
// shortened run timing here.
struct ControlPanelSetup {
    TMessageDialogs* dialogs = nullptr; // required
    QStringList commandLine;            // arguments without the program path
    QString handOffFolder = DefaultHandOffFolder();
    StreamTimings timings;
    // The machine the virtual-point collection drives; empty: the serial link.
    VirtualCollectionMachine* virtualMachine = nullptr;
};

// The control panel's main window ("DIZ Control Panel"): finds a controller,
// shows its position, loads a job and runs it.
class TControlPanel : public QMainWindow, private PanelView {
    Q_OBJECT
public:
    explicit TControlPanel(const ControlPanelSetup& setup, QWidget* parent = nullptr);
    ~TControlPanel() override;

    // The operations its buttons and menus start, reachable for tests.
    void LoadGCodeFile(const QString& path);
    // The run buttons go to the USB run when the USB machine is the link.
    void btnRunFileClick();
    void bnPauseClick();
    void bnContinueClick();
    void btnStopClick();
    void btnSoftResetClick();
    TRoviv& usbMachine() { return usbMachine_->roviv; }
    void btnConnectClick();
    // The picture-to-laser converter, with a picture or asking for one.
    void ImportPicture(const QString& path);
    void ImportImage1Click() { ImportPicture(QString()); }
    // A digitizer scan file to STL; without a name the open dialog asks.
    void ScanfileSTL1Click(const QString& chosen = QString());

    const RunSession& session() const { return session_; }
    const QStringList& debugList() const { return debugList_; }
    QString statusText(int panel) const;
    QString coordinateText(int axis) const;
    int highlightedLine() const { return highlighted_; }
    QAction* crosshairMovesAction() const { return crosshairMoves_; }
    const TFilePreview& preview() const { return preview_; }
    TPreviewView* previewView() const { return Image1_; }
    QString materialSizeText() const;
    void EditGCodeBtnClick();
    SerialRunController& runner() { return *runner_; }
    bool serialConnected() const { return serialLink_->active(); }
    TPreferencesObject& Preferences() { return *preferences_; }
    TPreferencesForm* preferencesForm() const { return preferencesForm_; }
    TSynGCodeSyn* gcodeHighlighter() const { return SynGCodeSyn1_; }
    TJogPanel* jogPanel() const { return jogPanel_; }
    // Shows the preferences window and takes over the unit chosen there.
    void PreferencesActExecute();
    QCheckBox* virtualCheckBox() const { return virtualck_; }
    VirtualZeroSetup& virtualSetup() { return *virtual_; }
    TVirtualDialogForm* virtualDialog() const { return VirtualDialogForm_; }
    TVirtualGCodeForm* virtualViewer() const { return VirtualGCodeForm_; }

signals:
    // The run loop returned (job ended, paused or stopped).
    void runReturned();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWidgets();
    void buildMenus();
    void bindJogPanel();
    void buildInfoMenu();
    void FormShow();
    void LoadGCodeActExecute();
    void WMOpenFileText(const QString& text);
    void rebuildFileMenu(QMenu* menu, const FileHistory& history, bool favourites);
    void fileItemClick(const QString& path, bool favourite);
    void buildHelpMenus(const QString& startupFolder, const QString& handOffFolder);
    void createPreferences(const PreferencesFiles& files, const std::filesystem::path& startupFolder);
    void createUsbRun();
    void resetCPPosition();
    void LoadGCodeTask();
    void ProcessLoadedFile();
    void FastDisplay();
    void createVirtualWindows(const std::filesystem::path& startupFolder);
    void virtualckClick(bool checked);
    PreviewEvents previewEvents();
    PreviewSettings previewSettings() const;

    // PanelView
    void delay(unsigned milliseconds) override;
    TMessageDialogs& dialogs() override { return dialogs_; }
    void addDebug(const QString& line) override;
    bool debugPanelVisible() const override;
    void addDebugPanel(const QString& line) override;
    void setStatusText(int panel, const QString& text) override;
    void applyControls(const ControlChanges& changes) override;
    bool pauseVisible() const override;
    void setContinueShown(bool shown) override;
    void showConnection(ConnectionKind kind) override;
    void offerConnectButtons() override;
    void showPosition(const PositionTexts& texts) override;
    void showUnitText(const QString& text) override;
    void highlightLine(int line) override;
    int editorLineCount() const override;
    bool crosshairMoves() const override;
    bool aAxisShown() const override { return false; }
    void progressStart(int maximum, int position, qint64 elapsedMs) override;
    void placeProgressOffCurrentLine();
    void progressSet(int position) override;
    void progressClose() override;

    TMessageDialogs& dialogs_;
    QStringList commandLine_;
    RunSession session_;
    TQZV qzv_;
    std::unique_ptr<Trizodu> rizodu1_;
    std::unique_ptr<RizoduLink> serialLink_;
    std::unique_ptr<UsbMachine> usbMachine_;
    UsbMachineLink* roviv1_ = nullptr;
    std::unique_ptr<ConnectionController> connection_;
    std::unique_ptr<SerialRunController> runner_;
    std::unique_ptr<UsbRunController> usbRunner_;
    // What a USB run sends; renewed at every load so no file of an earlier
    // load is run.
    UsbRunFiles usbRunFiles_;
    std::unique_ptr<TextHandOffServer> handOff_;
    THelpMenus* helpMenus_ = nullptr; // firmware, guides, versions, other programs

    QStringList debugList_;
    FileHistory favoritesList_, recentFilesList_;
    QString favoritesFile_, recentFilesFile_;
    QString dataFolder_; // the product data folder
    QString GCodeFileWithPath_, GCodeFileName_, ParamFileToLoad_;
    bool closing_ = false;
    bool shown_ = false;
    int highlighted_ = -1;

    std::map<Control, QWidget*> controlWidgets_;
    std::map<Control, QAction*> controlActions_;
    QLabel* statusPanels_[4] = {};
    QLabel* coordLabels_[4] = {};
    QLabel* lblUnitSize_ = nullptr;
    QLabel* routerLocation_ = nullptr;
    QLabel* pnlFileName_ = nullptr;
    QPushButton* moveToStartPointBtn_ = nullptr;
    QPushButton* bnPause_ = nullptr;
    QPushButton* bnContinue_ = nullptr;
    QPushButton* btnConnect_ = nullptr;
    QPushButton* btnConnectRoViv_ = nullptr;
    QPushButton* btn3DViewer_ = nullptr;
    QPlainTextEdit* GCodeSynEdit_ = nullptr;
    QPlainTextEdit* debugView_ = nullptr;
    QDockWidget* debugPanel_ = nullptr;
    TWaitingForm* waitingForm_ = nullptr;
    QAction* crosshairMoves_ = nullptr;
    std::unique_ptr<TPreferencesObject> preferences_;
    TPreferencesForm* preferencesForm_ = nullptr;
    TSynGCodeSyn* SynGCodeSyn1_ = nullptr;
    QMenu* favoritesMenu_ = nullptr;
    QMenu* recentMenu_ = nullptr;

    TFilePreview preview_;
    TPreviewView* Image1_ = nullptr;
    QLabel* lblMaterialSize_ = nullptr;
    QAction* gridLines_ = nullptr;
    QPushButton* EditGCodeBtn_ = nullptr;
    QCheckBox* saveck_ = nullptr;
    QTimer* reload_ = nullptr;

    QCheckBox* virtualck_ = nullptr;
    QAction* virtualMenu_ = nullptr;
    TVirtualDialogForm* VirtualDialogForm_ = nullptr;
    TVirtualGCodeForm* VirtualGCodeForm_ = nullptr;
    std::unique_ptr<SerialVirtualMachine> virtualMachine_;
    VirtualCollectionMachine* collectionMachine_ = nullptr;
    std::unique_ptr<TTriangles> Triangles_;
    std::unique_ptr<VirtualZeroSetup> virtual_;
    std::unique_ptr<SerialJogLink> serialJog_;
    std::unique_ptr<UsbJogLink> usbJog_;
    TJogPanel* jogPanel_ = nullptr;
};

} // namespace millora
