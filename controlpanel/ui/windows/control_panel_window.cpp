/*
 * Builds and runs the control panel's main window, and serves as the PanelView through which the
 * connection and run controllers reach the screen: status texts, enabling controls, progress,
 * debug lines and delays. The constructor's order matters, because each helper it builds takes
 * references to objects made before it, and many lambdas dereference preferences_, connection_ and
 * virtual_ later on. A job reaches LoadGCodeFile from the file dialog, the file menus, the command
 * line or a second start's hand-off. LoadGCodeFile classifies and reads the path, stores the lines
 * in session_, then goes through LoadGCodeTask and ProcessLoadedFile to FastDisplay, which draws
 * the preview and, when virtual zero is ready, rewrites the job into session_.virtualJobLines.
 */
#include "control_panel_window.h"
#include "jog_panel.h"
#include "serial_jog_link.h"

#include "help_menus.h"

#include "command_line.h"
#include "file_loading.h"
#include "usb_jog_link.h"
#include "import_image_window.h"
#include "preferences_window.h"
#include "preview_view.h"
#include "progress_placement.h"
#include "serial_virtual_machine.h"
#include "virtual_windows.h"
#include "virtual_zero_setup.h"

#include "common/core/Delay.h"
#include "common/core/ScanToStl.h"
#include "common/core/StringUtilities.h"
#include "common/core/files_unit.h"
#include "common/ui/GCodeHighlighter.h"
#include "common/ui/WaitingForm.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

namespace millora {

namespace {

// The first entry is the filter the open dialog starts with; whatever file is picked is still
// sorted by ClassifyLoadPath when it is loaded.
const QString kFileFilter = QStringLiteral(
    "Tap files (*.tap);;All Image Files (*.gif *.jpg *.jpeg *.png *.bmp *.tif *.tiff *.ico *.emf *.wmf);;"
    "GIF Image (*.gif);;JPEG Image File (*.jpg *.jpeg);;Portable Network Graphics (*.png);;Bitmaps (*.bmp);;"
    "TIFF Images (Tagged Information Files) (*.tif *.tiff);;Icons (*.ico);;Enhanced Metafiles (*.emf *.wmf);;"
    "All Files (*)");

} // namespace

// Order of the steps below: data folders, then the links, then the controllers that hold
// references to them, then widgets, preferences, virtual windows and menus, each of which uses
// members set by earlier steps.
TControlPanel::TControlPanel(const ControlPanelSetup& setup, QWidget* parent)
    : QMainWindow(parent), dialogs_(*setup.dialogs), commandLine_(setup.commandLine) {
    setObjectName(QStringLiteral("TControlPanel"));
    setWindowTitle(QStringLiteral("DIZ Control Panel"));

    // Data folders first: the lists and the settings below live there.
    PreferencesFiles preferenceFiles;
    std::filesystem::path startupFolder;
    // If this throws, the favourites and recent file names stay empty, so those lists are neither
    // loaded nor saved, and startupFolder and preferenceFiles keep their defaults.
    try {
        common::FilesUnit files(common::InstallationFolderUnit(common::readShellFolders()),
                                common::Product::ControlPanel);
        dataFolder_ = QString::fromStdString(files.EnsureDataFolders().string());
        favoritesFile_ = QString::fromStdString(files.GetFavoritesFileName(0).string());
        recentFilesFile_ = QString::fromStdString(files.GetRecentFilesFileName(0).string());
        startupFolder = files.GetStartupFolder(0, false);
        preferenceFiles = {files.GetPreferencesFileName(0, false), files.GetHotKeysFileName(0, false)};
    } catch (const std::exception& e) {
        // The debug view does not exist yet, so the line only goes into debugList_, which the
        // debug panel is given later.
        debugList_ << QStringLiteral("EnsureDataFolders : ") + QString::fromLocal8Bit(e.what());
    }

    rizodu1_ = std::make_unique<Trizodu>(qzv_, dialogs_);
    serialLink_ = std::make_unique<RizoduLink>(*rizodu1_);
    PanelView& view = *this;
    // The USB machine waits through this window's delay, so its pauses go through the same call as
    // the controllers' pauses.
    usbMachine_ =
        std::make_unique<UsbMachine>(qzv_, dialogs_, startupFolder, [this](unsigned ms) { delay(ms); });
    // roviv1_ points into usbMachine_, so it is valid only while usbMachine_ lives.
    roviv1_ = &usbMachine_->link;
    // The connection controller holds references to session_, the serial link and the USB link, so
    // it is built after them and reset before them in the destructor.
    connection_ = std::make_unique<ConnectionController>(session_, *serialLink_, roviv1_, qzv_, view);
    runner_ = std::make_unique<SerialRunController>(session_, *serialLink_, view, *connection_);
    runner_->setTimings(setup.timings);
    connect(runner_.get(), &SerialRunController::runReturned, this, &TControlPanel::runReturned);
    // Needs connection_, which createUsbRun dereferences.
    createUsbRun();

    // Widgets come first: the menus, the preferences' highlighter, the virtual windows and the
    // help menus all use widgets made here.
    buildWidgets();
    buildMenus();
    createPreferences(preferenceFiles, startupFolder);
    // Set before createVirtualWindows, which builds its own collection machine only when the setup
    // gave none.
    collectionMachine_ = setup.virtualMachine;
    createVirtualWindows(startupFolder);
    buildHelpMenus(QString::fromStdString(startupFolder.string()), setup.handOffFolder);
    bindJogPanel();
    buildInfoMenu();
    // Wide enough for the four status panels to show their run texts whole.
    resize(std::max(sizeHint().width(), 1000), std::max(sizeHint().height(), 700));

    // The menus were built empty in buildMenus; they are rebuilt only when a list file is known
    // and loads successfully.
    if (!favoritesFile_.isEmpty() && favoritesList_.load(favoritesFile_))
        rebuildFileMenu(favoritesMenu_, favoritesList_, true);
    if (!recentFilesFile_.isEmpty() && recentFilesList_.load(recentFilesFile_))
        rebuildFileMenu(recentMenu_, recentFilesList_, false);

    statusPanels_[kConnectionPanel]->setText(QStringLiteral("Not Connected"));
    statusPanels_[kCountersPanel]->setText(QStringLiteral("OKs - 0 : ERRORs - 0"));
    // Initial text only; ProcessLoadedFile replaces it with the loaded file's line count.
    statusPanels_[kLinePanel]->setText(QStringLiteral("File size 18000 - line 100     "));
    statusPanels_[kClockPanel]->setText(QStringLiteral("Clock"));
    bnPause_->hide();
    controlWidgets_[Control::Stop]->setEnabled(false);
    // Every control is disabled first, and then only the group named Start is enabled.
    connection_->disableAllButtons();
    connection_->enableButtons(QStringLiteral("Start"));
    connection_->showUnits();

    // A second start hands its command line to this window.
    handOff_ = std::make_unique<TextHandOffServer>(kControlPanelClass, setup.handOffFolder);
    connect(handOff_.get(), &TextHandOffServer::textReceived, this,
            [this](quint32 message, const QString& text) {
                if (message == kOpenFileTextMessage) WMOpenFileText(text);
            });
    // A failed listen is only logged; the window works without the hand-off.
    if (!handOff_->listen()) addDebug(QStringLiteral("Text hand-off : endpoint not available"));
}

// Builds the jog panel from callbacks, so it never holds the serial or USB links directly.
void TControlPanel::bindJogPanel() {
    serialJog_ = std::make_unique<SerialJogLink>(*rizodu1_);
    TJogPanel::Setup jog;
    jog.window = this;
    jog.controls = &controlWidgets_;
    jog.dialogs = &dialogs_;
    usbJog_ = std::make_unique<UsbJogLink>(usbMachine(), qzv_);
    // The serial link wins when both are active; with neither active the panel gets nullptr.
    jog.activeLink = [this]() -> JogMachineLink* {
        if (serialJog_->active()) return serialJog_.get();
        return usbJog_->active() ? usbJog_.get() : nullptr;
    };
    // Read at every call, so changed preferences or a newly loaded file take effect without
    // rebuilding the panel.
    jog.settings = [this] {
        JogChoices c;
        c.millimetre = qzv_.IsMillimeter();
        c.safeHeightUp = preferences_->SafeHeightUp();
        c.touchplateThickness = preferences_->TouchplateThickness();
        c.fileLoaded = !GCodeFileWithPath_.isEmpty();
        return c;
    };
    jog.hotKeys = [this] { return &preferences_->HotKeysInfo; };
    jog.refreshPosition = [this] { connection_->refreshPosition(); };
    jog.enableButtons = [this] { connection_->enableButtons(QStringLiteral("All")); };
    // Created without a Qt parent; the destructor deletes it.
    jogPanel_ = new TJogPanel(jog);
}

// Members are released in reverse order of their dependencies: virtual zero and its machine hold
// the serial link, runners hold the connection, and the connection holds serialLink_, which holds
// rizodu1_.
TControlPanel::~TControlPanel() {
    virtual_.reset();
    virtualMachine_.reset();
    delete jogPanel_;
    jogPanel_ = nullptr;
    handOff_.reset();
    usbRunner_.reset();
    runner_.reset();
    connection_.reset();
    serialLink_.reset();
    rizodu1_.reset();
}

void TControlPanel::buildWidgets() {
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    auto* side = new QVBoxLayout;
    layout->addLayout(side);

    // Registers each button in controlWidgets_ under its Control key, so applyControls can enable
    // or show it by key.
    auto button = [&](const QString& text, Control control, QLayout* into) {
        auto* b = new QPushButton(text, central);
        into->addWidget(b);
        controlWidgets_[control] = b;
        return b;
    };

    btnConnect_ = button(QStringLiteral("Kavrel"), Control::Connect, side);
    btnConnect_->setToolTip(QStringLiteral("Connect to Kavrel controller for KT7 and Dravik"));
    btnConnectRoViv_ = button(QStringLiteral("Legacy"), Control::ConnectRoViv, side);
    btnConnectRoViv_->setToolTip(QStringLiteral("connect to RoViv Legacy controller"));
    auto* runButton = button(QStringLiteral("Run File"), Control::RunFile, side);
    bnPause_ = button(QStringLiteral("Pause"), Control::Pause, side);
    // Continue is not in controlWidgets_; only setContinueShown changes it.
    bnContinue_ = new QPushButton(QStringLiteral("Continue"), central);
    side->addWidget(bnContinue_);
    bnContinue_->hide();
    auto* stopButton = button(QStringLiteral("Stop"), Control::Stop, side);
    stopButton->setToolTip(
        QStringLiteral("Emergency Stop, if this doesn't work push the big red button on the controller!"));
    auto* softReset = button(QStringLiteral("Soft Reset"), Control::SoftReset, side);
    softReset->setToolTip(QStringLiteral("Resets EStop Pin"));
    softReset->hide();
    EditGCodeBtn_ = button(QStringLiteral("Edit GCode"), Control::EditGCode, side);
    saveck_ = new QCheckBox(QStringLiteral("Undo"), central);
    saveck_->setObjectName(QStringLiteral("saveck"));
    saveck_->hide();
    side->addWidget(saveck_);
    virtualck_ = new QCheckBox(QStringLiteral("No Virtual"), central);
    virtualck_->setObjectName(QStringLiteral("virtualck"));
    virtualck_->setToolTip(
        QStringLiteral("Creates virtual file that will be loaded at runtime using last known virtual points."));
    virtualck_->hide();
    side->addWidget(virtualck_);
    connect(virtualck_, &QCheckBox::toggled, this, &TControlPanel::virtualckClick);
    auto* btnPreferences = button(QStringLiteral("Preferences"), Control::Preferences, side);
    connect(btnPreferences, &QPushButton::clicked, this, &TControlPanel::PreferencesActExecute);
    btn3DViewer_ = button(QStringLiteral("3D Viewer"), Control::Viewer3D, side);

    connect(btnConnect_, &QPushButton::clicked, this, &TControlPanel::btnConnectClick);
    connect(btnConnectRoViv_, &QPushButton::clicked, this, [this] { connection_->findUsbMachine(); });
    connect(runButton, &QPushButton::clicked, this, &TControlPanel::btnRunFileClick);
    connect(bnPause_, &QPushButton::clicked, this, &TControlPanel::bnPauseClick);
    connect(bnContinue_, &QPushButton::clicked, this, &TControlPanel::bnContinueClick);
    connect(stopButton, &QPushButton::clicked, this, &TControlPanel::btnStopClick);
    connect(softReset, &QPushButton::clicked, this, &TControlPanel::btnSoftResetClick);
    connect(EditGCodeBtn_, &QPushButton::clicked, this, &TControlPanel::EditGCodeBtnClick);
    // The checkbox marks unsaved edits, and its caption says what locking the editor will do with
    // them.
    connect(saveck_, &QCheckBox::toggled, this, [this](bool changed) {
        // Captions say what Edit GCode will do with the changes.
        saveck_->setText(changed ? QStringLiteral("Save") : QStringLiteral("Undo"));
        // While the editor is read-only, the edit button keeps its Edit GCode caption.
        if (GCodeSynEdit_->isReadOnly()) return;
        EditGCodeBtn_->setText(changed ? QStringLiteral("Save GCode") : QStringLiteral("Lock GCode"));
    });

    // Position display.
    auto* position = new QGroupBox(QStringLiteral("Position"), central);
    auto* grid = new QGridLayout(position);
    // Four axes, at indices 0 to 3, which coordinateText and showPosition rely on.
    static const char* const axes[] = {"X", "Y", "Z", "A"};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QLatin1String(axes[i]), position), i, 0);
        coordLabels_[i] = new QLabel(QStringLiteral("0.000"), position);
        coordLabels_[i]->setObjectName(QStringLiteral("%1CoordLabel").arg(QLatin1String(axes[i])));
        grid->addWidget(coordLabels_[i], i, 1);
    }
    lblUnitSize_ = new QLabel(position);
    grid->addWidget(lblUnitSize_, 4, 0, 1, 2);
    routerLocation_ = new QLabel(position);
    grid->addWidget(routerLocation_, 5, 0, 1, 2);
    moveToStartPointBtn_ = new QPushButton(QStringLiteral("Move to X0 Y0"), position);
    grid->addWidget(moveToStartPointBtn_, 6, 0, 1, 2);
    controlWidgets_[Control::MoveToX0Y0] = moveToStartPointBtn_;
    side->addWidget(position);

    // Jog, zero and probe controls; their actions belong to the jog window
    // functions, the states follow the connection here.
    auto* jog = new QGroupBox(QStringLiteral("Jog"), central);
    auto* jogGrid = new QGridLayout(jog);
    const struct {
        const char* text;
        Control control;
        int row, column;
    } jogButtons[] = {
        {"\u2196", Control::JogXMinusYPlus, 0, 0},
        {"Y+", Control::JogYPlus, 0, 1},
        {"\u2197", Control::JogXPlusYPlus, 0, 2},
        {"X-", Control::JogXMinus, 1, 0},
        {"X+", Control::JogXPlus, 1, 2},
        {"\u2199", Control::JogXMinusYMinus, 2, 0},
        {"Y-", Control::JogYMinus, 2, 1},
        {"\u2198", Control::JogXPlusYMinus, 2, 2},
        {"Z+", Control::JogZPlus, 0, 3},
        {"Z-", Control::JogZMinus, 2, 3},
        {"Step", Control::Step, 3, 0},
        {"-", Control::StepMinus, 3, 1},
        {"+", Control::StepPlus, 3, 2},
        {"Detect Touchplate", Control::DetectTouchplate, 4, 0},
        {"Zero X", Control::ZeroX, 5, 0},
        {"Zero Y", Control::ZeroY, 5, 1},
        {"Zero Z", Control::ZeroZ, 5, 2},
        {"Zero A", Control::ZeroA, 5, 3},
        {"Zero All", Control::ZeroAll, 6, 0},
        {"Set Position", Control::SetPosition, 6, 1},
    };
    for (const auto& j : jogButtons) {
        auto* b = new QPushButton(QString::fromUtf8(j.text), jog);
        // Detect Touchplate spans the four columns of its row; every other button takes one cell.
        jogGrid->addWidget(b, j.row, j.column, 1, j.control == Control::DetectTouchplate ? 4 : 1);
        controlWidgets_[j.control] = b;
    }
    const struct {
        const char* text;
        Control control;
    } speeds[] = {{"Slow", Control::SpeedSlow},
                  {"Medium", Control::SpeedMedium},
                  {"Fast", Control::SpeedFast},
                  {"Rapid", Control::SpeedRapid}};
    // The four speed radios share the jog group as parent, so Qt makes them exclusive, and only
    // one speed can be checked.
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(QLatin1String(speeds[i].text), jog);
        jogGrid->addWidget(r, 7, i);
        controlWidgets_[speeds[i].control] = r;
    }
    side->addWidget(jog);
    side->addStretch();

    // The loaded job.
    auto* jobSide = new QVBoxLayout;
    pnlFileName_ = new QLabel(central);
    jobSide->addWidget(pnlFileName_);
    GCodeSynEdit_ = new QPlainTextEdit(central);
    GCodeSynEdit_->setObjectName(QStringLiteral("GCodeSynEdit"));
    GCodeSynEdit_->setReadOnly(true);
    GCodeSynEdit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Only edits count: loads and reverts set the text with signals blocked, so they never tick
    // the checkbox.
    connect(GCodeSynEdit_, &QPlainTextEdit::textChanged, this, [this] {
        if (!GCodeSynEdit_->isReadOnly()) saveck_->setChecked(true);
    });
    auto* splitter = new QSplitter(Qt::Horizontal, central);
    splitter->addWidget(GCodeSynEdit_);
    auto* pnlImage = new QWidget(splitter);
    auto* imageLayout = new QVBoxLayout(pnlImage);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    Image1_ = new TPreviewView(pnlImage);
    imageLayout->addWidget(Image1_, 1);
    lblMaterialSize_ = new QLabel(QStringLiteral("NA"), pnlImage);
    lblMaterialSize_->setObjectName(QStringLiteral("lblMaterialSize"));
    imageLayout->addWidget(lblMaterialSize_);
    splitter->addWidget(pnlImage);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 2);
    // The preview is redrawn whenever the splitter or the view changes size.
    connect(splitter, &QSplitter::splitterMoved, this, &TControlPanel::FastDisplay);
    connect(Image1_, &TPreviewView::resized, this, &TControlPanel::FastDisplay);
    jobSide->addWidget(splitter, 1);
    layout->addLayout(jobSide, 1);
    // Single-shot timer that reloads the current file after EditGCodeBtnClick has saved it;
    // starting it again within 100 ms still gives a single reload.
    reload_ = new QTimer(this);
    reload_->setSingleShot(true);
    reload_->setInterval(100);
    connect(reload_, &QTimer::timeout, this, [this] { LoadGCodeFile(GCodeFileWithPath_); });
    setCentralWidget(central);

    // Debug panel, hidden until asked for.
    debugPanel_ = new QDockWidget(QStringLiteral("roViv Debug Panel"), this);
    debugView_ = new QPlainTextEdit(debugPanel_);
    debugView_->setReadOnly(true);
    debugPanel_->setWidget(debugView_);
    addDockWidget(Qt::BottomDockWidgetArea, debugPanel_);
    debugPanel_->hide();

    // Status bar: connection, counters, line, clock.
    const int widths[] = {200, 200, 200, 50};
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignLeft};
    // Exactly four panels; setStatusText and statusText reject any other index.
    for (int i = 0; i < 4; ++i) {
        statusPanels_[i] = new QLabel(this);
        statusPanels_[i]->setMinimumWidth(widths[i]);
        statusPanels_[i]->setAlignment(alignments[i] | Qt::AlignVCenter);
        statusBar()->addWidget(statusPanels_[i]);
    }
    waitingForm_ = new TWaitingForm(this);
}

// Builds the File, Options and Virtual GCode menus; items registered in controlActions_ can be
// enabled or hidden by applyControls.
void TControlPanel::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* load = file->addAction(QStringLiteral("Load File"));
    connect(load, &QAction::triggered, this, &TControlPanel::LoadGCodeActExecute);
    controlActions_[Control::LoadFile] = load;
    favoritesMenu_ = file->addMenu(QStringLiteral("Favorites"));
    recentMenu_ = file->addMenu(QStringLiteral("Recent Files"));
    // Both lists are still empty here; the constructor rebuilds the menus after loading the list
    // files.
    rebuildFileMenu(favoritesMenu_, favoritesList_, true);
    rebuildFileMenu(recentMenu_, recentFilesList_, false);
    file->addSeparator();
    connect(file->addAction(QStringLiteral("Import Image for Kavrel Laser")), &QAction::triggered, this,
            &TControlPanel::ImportImage1Click);
    connect(file->addAction(QStringLiteral("Convert Scan file (.DZK) to STL")), &QAction::triggered, this,
            [this] { ScanfileSTL1Click(); });
    file->addSeparator();
    connect(file->addAction(QStringLiteral("Exit")), &QAction::triggered, this, &QWidget::close);

    QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
    QAction* preferences = options->addAction(QStringLiteral("Preferences"));
    connect(preferences, &QAction::triggered, this, &TControlPanel::PreferencesActExecute);
    controlActions_[Control::Preferences] = preferences;
    crosshairMoves_ = options->addAction(QStringLiteral("Crosshair Moves"));
    crosshairMoves_->setCheckable(true);
    // Hidden until showConnection reports a serial controller.
    crosshairMoves_->setVisible(false);
    gridLines_ = options->addAction(QStringLiteral("Grid Lines"));
    gridLines_->setCheckable(true);
    gridLines_->setChecked(true);
    connect(gridLines_, &QAction::triggered, this, &TControlPanel::FastDisplay);
    QMenu* virtualMenu = menuBar()->addMenu(QStringLiteral("Virtual GCode"));
    QAction* gcodeForRun = virtualMenu->addAction(QStringLiteral("GCode For Run"));
    // The form is created later, in createVirtualWindows, hence the check.
    connect(gcodeForRun, &QAction::triggered, this, [this] {
        if (VirtualGCodeForm_) VirtualGCodeForm_->show();
    });
    virtualMenu_ = virtualMenu->menuAction();
    // Stays hidden until LoadGCodeTask turns virtual zero on for a file.
    virtualMenu_->setVisible(false);
    QAction* debugList = options->addAction(QStringLiteral("Debug List"));
    connect(debugList, &QAction::triggered, this,
            [this] { debugPanel_->setVisible(!debugPanel_->isVisible()); });
}

void TControlPanel::buildHelpMenus(const QString& startupFolder, const QString& handOffFolder) {
    HelpMenuContext c;
    c.window = this;
    c.dialogs = &dialogs_;
    c.serial = rizodu1_.get();
    c.serialActive = [this] { return serialLink_->active(); };
    c.usbActive = [this] { return roviv1_ && roviv1_->active(); };
    c.findController = [this] { connection_->findController(); };
    c.gcodePosition = [this] { return qzv_.FormatGCode(connection_->position(), false); };
    c.addDebug = [this](const QString& line) { addDebug(line); };
    c.dataFolder = dataFolder_;
    c.startupFolder = startupFolder;
    c.programFolder = QCoreApplication::applicationDirPath();
    c.handOffFolder = handOffFolder;
    helpMenus_ =
        new THelpMenus(c, LoadWebServiceSettings(QDir(dataFolder_).filePath("webservice.ini")), this);
    helpMenus_->addMenus(menuBar());
    controlActions_[Control::CheckSoftwareUpdates] = helpMenus_->softwareUpdatesAction();
    controlActions_[Control::CheckBetaSoftware] = helpMenus_->betaAction();
    // These buttons are never shown here; wireButtons receives them with the 3D viewer button.
    auto* snapshot = new QPushButton(QStringLiteral("Snapshot"), this);
    auto* laserScan = new QPushButton(QStringLiteral("Laser Scan"), this);
    snapshot->hide();
    laserScan->hide();
    helpMenus_->wireButtons(btn3DViewer_, snapshot, laserScan);
    // Firmware and LCD updates that the connection asks for are carried out by the help menus.
    connection_->setFirmwareUpdate([this] { helpMenus_->runControllerUpdate(); });
    connection_->setLcdUpdate([this] { helpMenus_->runLcdUpdate(); });
}

void TControlPanel::createPreferences(const PreferencesFiles& files,
                                      const std::filesystem::path& startupFolder) {
    preferences_ = std::make_unique<TPreferencesObject>(files, &qzv_, &dialogs_,
                                                        [this](const QString& line) { addDebug(line); });
    // The unit starts from the stored default; PreferencesActExecute applies it again after each
    // edit.
    qzv_.UnitSize = preferences_->DefaultUnit;

    PreferencesWindowHooks hooks;
    hooks.currentPositionText = [this] { return qzv_.FormatXyz(connection_->position(), true); };
    hooks.resetDisplayPosition = [this] { resetCPPosition(); };
    hooks.setVirtualPoints = [this](const std::vector<TXyza>& points) {
        if (virtual_) virtual_->setStoredPoints(points);
    };
    preferencesForm_ = new TPreferencesForm(*preferences_, qzv_, dialogs_, startupFolder, hooks, this);

    // The editor's colours; BGR numbers as the settings keep colours.
    SynGCodeSyn1_ = new TSynGCodeSyn(GCodeSynEdit_->document());
    // Colours are given as blue-green-red numbers, the form the settings use, and ColorFromBgr
    // converts them.
    SynGCodeSyn1_->AxisAttri.foreground = ColorFromBgr(0xFF0000);
    SynGCodeSyn1_->LineNoAttri.foreground = ColorFromBgr(0x0000FF);
    SynGCodeSyn1_->CommentAttri.foreground = ColorFromBgr(0xFF00FF);
    SynGCodeSyn1_->GCodeAttri.foreground = ColorFromBgr(0x008000);
    SynGCodeSyn1_->MCodeAttri.foreground = ColorFromBgr(0xC0C0C0);
    SynGCodeSyn1_->setDocument(GCodeSynEdit_->document());
}

// Default names under the startup folder are used when the folder lookup throws.
void TControlPanel::createVirtualWindows(const std::filesystem::path& startupFolder) {
    std::filesystem::path tempJob = startupFolder / "vTemp.tap";
    std::filesystem::path readings = startupFolder / "vtc.qzv";
    try {
        common::FilesUnit files(common::InstallationFolderUnit(common::readShellFolders()),
                                common::Product::ControlPanel);
        tempJob = files.GetTempGCodeFileName(0);
        readings = files.GetVirtualReadingsFileName(0);
    } catch (const std::exception& e) {
        addDebug(QStringLiteral("createVirtualWindows : ") + QString::fromLocal8Bit(e.what()));
    }
    VirtualGCodeForm_ = new TVirtualGCodeForm(tempJob, this);
    Triangles_ = std::make_unique<TTriangles>(qzv_.UnitSize);
    virtualMachine_ = std::make_unique<SerialVirtualMachine>(
        *rizodu1_, qzv_, [this] { return preferences_->TouchplateThickness(); },
        [this] { return preferences_->SafeHeightUp(); });
    // Falls back to the serial virtual machine only when the setup supplied no collection machine.
    if (!collectionMachine_) collectionMachine_ = virtualMachine_.get();
    VirtualDialogForm_ = new TVirtualDialogForm(
        *Triangles_, qzv_, [this] { return preferences_->BorderSize(); },
        [this] { return int(preferences_->CollectionArea); }, this);
    VirtualDialogForm_->openPreferences = [this] { PreferencesActExecute(); };
    VirtualDialogForm_->raiseRouter = [this] {
        // Raising the router only acts when the serial link is active; otherwise the request does
        // nothing.
        if (serialLink_->active()) rizodu1_->MoveAwayFromMaterial(0);
    };
    addDockWidget(Qt::RightDockWidgetArea, VirtualDialogForm_);
    VirtualDialogForm_->setFloating(true);
    VirtualDialogForm_->hide();
    // VirtualZeroSetup keeps references to all of these, which is why the destructor resets it
    // first.
    virtual_ = std::make_unique<VirtualZeroSetup>(*Triangles_, dialogs_, *preferences_, qzv_, *virtualck_,
                                                  *VirtualDialogForm_, *VirtualGCodeForm_, *collectionMachine_,
                                                  QString::fromStdString(readings.string()));
}

void TControlPanel::virtualckClick(bool checked) {
    virtualck_->setText(checked ? QStringLiteral("Virtual On") : QStringLiteral("No Virtual"));
    // A job rewritten for the surface is only sent while virtual zero is on.
    if (!checked) session_.virtualJobLines.clear();
}

void TControlPanel::PreferencesActExecute() {
    preferencesForm_->exec();
    // Only the two known units are applied; any other stored value leaves the current unit
    // unchanged.
    if (preferences_->DefaultUnit == UsInches || preferences_->DefaultUnit == EuMillimeter)
        qzv_.UnitSize = preferences_->DefaultUnit;
    connection_->showUnits();
    // Colours and grid spacing may have changed.
    FastDisplay();
}

void TControlPanel::resetCPPosition() {
    preferences_->resetPosition();
    // The window is first restored from maximized or minimized so that the stored geometry takes
    // effect.
    setWindowState(Qt::WindowNoState);
    setGeometry(preferences_->MainFormLeft, preferences_->MainFormTop, preferences_->MainFormWidth,
                preferences_->MainFormHeight);
}

// Rebuilds the menu from scratch each time; only the favourites menu gets the Add To Favorites
// item and its separator.
void TControlPanel::rebuildFileMenu(QMenu* menu, const FileHistory& history, bool favourites) {
    menu->clear();
    if (favourites) {
        // Adds whatever file is currently loaded, then rebuilds so the new entry appears.
        connect(menu->addAction(QStringLiteral("Add To Favorites")), &QAction::triggered, this, [this] {
            favoritesList_.add(GCodeFileWithPath_, true);
            rebuildFileMenu(favoritesMenu_, favoritesList_, true);
        });
        menu->addSeparator();
    }
    for (const QString& path : history.menuItems()) {
        QAction* item = menu->addAction(path);
        connect(item, &QAction::triggered, this,
                [this, path, favourites] { fileItemClick(path, favourites); });
    }
}

void TControlPanel::fileItemClick(const QString& path, bool favourite) {
    // LoadGCodeFile also adds the path to the recent list, so a favourite that was opened appears
    // in both menus.
    LoadGCodeFile(path);
    if (favourite) {
        favoritesList_.add(path, true);
        rebuildFileMenu(favoritesMenu_, favoritesList_, true);
    }
}

void TControlPanel::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // shown_ keeps the controller search to the first show only, not to every restore.
    if (!shown_) {
        shown_ = true;
        // Look for the controller once the window is up.
        QTimer::singleShot(0, this, &TControlPanel::FormShow);
    }
}

void TControlPanel::FormShow() {
    // A failure while looking for the controller is logged, and the command-line file is still
    // loaded.
    try {
        connection_->findController();
        connection_->showUnits();
        connection_->offerPendantUpdate();
    } catch (const std::exception& e) {
        addDebug(QStringLiteral("FormShow : ") + QString::fromLocal8Bit(e.what()));
    }
    // A file named on the command line.
    const QString fromCommandLine = CommandLineFileToLoad(commandLine_);
    // With no file on the command line nothing is loaded; a name that is not a file only brings a
    // message.
    if (!fromCommandLine.isEmpty()) {
        if (QFileInfo(fromCommandLine).isFile())
            LoadGCodeFile(fromCommandLine);
        else
            dialogs_.ShowMessage(QStringLiteral("File ") + fromCommandLine + QStringLiteral(" not found."));
    }
    connection_->refreshPosition();
}

void TControlPanel::btnConnectClick() {
    connection_->findController();
}

void TControlPanel::closeEvent(QCloseEvent* event) {
    closing_ = true;
    // Only a running serial loop is stopped here before the lists are saved.
    if (runner_->loopActive()) runner_->stopClicked();
    if (!favoritesFile_.isEmpty()) favoritesList_.save(favoritesFile_);
    if (!recentFilesFile_.isEmpty()) recentFilesList_.save(recentFilesFile_);
    QMainWindow::closeEvent(event);
}

void TControlPanel::LoadGCodeActExecute() {
    // The offer appears only while editing with unsaved changes; Yes saves through
    // EditGCodeBtnClick, since the checkbox is ticked.
    if (saveck_->isVisible() && saveck_->isChecked() &&
        dialogs_.ShowMessageFormPicture(
            QStringLiteral("Warning"),
            QStringLiteral("You are opening a new file, and may lose changes to the existing one.\r\n\r\n"
                           "Do you want to save any changes you made to the existing file?"),
            TMsgDlgType::mtWarning, QString(), mbYesNo) == mrYes)
        EditGCodeBtnClick();
    const QString name =
        QFileDialog::getOpenFileName(this, QStringLiteral("Load File"), QString(), kFileFilter);
    // Cancelling the dialog leaves the current job loaded.
    if (name.isEmpty()) return;
    LoadGCodeFile(name);
}

void TControlPanel::ImportPicture(const QString& path) {
    TfrmImportImage converter(dialogs_, dataFolder_, this);
    converter.fzuRinConnected = roviv1_ && roviv1_->active();
    converter.ffileName = path;
    // With no path the converter chooses the picture itself; if nothing loads, no dialog opens.
    const bool loaded = path.isEmpty() ? converter.LoadImage() : converter.LoadImage(path);
    if (!loaded) return;
    // Loads whatever file name the converter holds once its dialog has been accepted.
    if (converter.exec() == QDialog::Accepted) LoadGCodeFile(converter.ffileName);
}

void TControlPanel::ScanfileSTL1Click(const QString& chosen) {
    // A given name skips the open dialog; a name that is not an existing file ends the call
    // silently.
    const QString name = !chosen.isEmpty()
                             ? chosen
                             : QFileDialog::getOpenFileName(
                                   this, QStringLiteral("Convert Scan file (.DZK) to STL"), dataFolder_,
                                   QStringLiteral("Digitizer files (*.dzk);;Digitizer Text files "
                                                  "(Dig*.txt);;Text files (*.txt);;All Files (*)"));
    if (name.isEmpty() || !QFileInfo(name).isFile()) return;
    const TScanToStlOutcome outcome = ScanToStl(name, TStlHeaderStyle::Path);
    const QString message = ScanToStlMessage(outcome, name);
    // An empty message means there is nothing to report, and no dialog is shown.
    if (!message.isEmpty()) dialogs_.ShowMessage(message);
}

void TControlPanel::WMOpenFileText(const QString& text) {
    // The name is kept even during a run, but it is loaded only when no run is active or paused.
    ParamFileToLoad_ = text.trimmed();
    // A name that is no file is reported by the load itself.
    if (!session_.runModeOn && !session_.runPaused && !ParamFileToLoad_.isEmpty())
        LoadGCodeFile(ParamFileToLoad_);
}

void TControlPanel::LoadGCodeFile(const QString& path) {
    // Nothing is changed for an empty classification, a missing file or a picture, apart from the
    // laser dialog text the picture path clears.
    switch (ClassifyLoadPath(path)) {
    case LoadKind::None:
        return;
    case LoadKind::Missing:
        dialogs_.ShowMessageFormPicture(WarningCaption,
                                        QStringLiteral("File [") + path + QStringLiteral("] not found!"),
                                        TMsgDlgType::mtWarning, QString(), mbOKOnly);
        return;
    case LoadKind::Picture:
        // Pictures become laser jobs through the picture converter first.
        session_.laserDialog.clear();
        ImportPicture(path);
        return;
    case LoadKind::GCode:
        break;
    }
    bool ok = false;
    const QStringList lines = ReadJobLines(path, ok);
    // An unreadable file is only logged; the previous job stays loaded and shown.
    if (!ok) {
        addDebug(QStringLiteral("/!\\ LoadGCodeFile( ") + path + QStringLiteral(" ) : cannot be read"));
        return;
    }
    session_.laserDialog.clear();
    GCodeFileName_ = QFileInfo(path).fileName();
    GCodeFileWithPath_ = path;
    // The USB run takes the file by path, so it follows this load too.
    usbRunFiles_ = UsbRunFiles{path};
    pnlFileName_->setText(GCodeFileName_);
    recentFilesList_.add(path, true);
    rebuildFileMenu(recentMenu_, recentFilesList_, false);

    session_.jobLines = lines;
    // The text is replaced with signals blocked, so textChanged cannot tick the unsaved-changes
    // box.
    GCodeSynEdit_->setReadOnly(true);
    {
        const QSignalBlocker quiet(GCodeSynEdit_);
        GCodeSynEdit_->setPlainText(lines.join(QLatin1Char('\n')));
    }
    highlighted_ = -1;
    // An empty file hides the edit button, since there is nothing to edit.
    if (lines.isEmpty()) {
        EditGCodeBtn_->hide();
        EditGCodeBtn_->setEnabled(false);
    } else {
        EditGCodeBtn_->setText(QStringLiteral("Edit GCode"));
        saveck_->setChecked(false);
        saveck_->hide();
        // Editing is allowed only while no run is on and the run state is zero.
        EditGCodeBtn_->setEnabled(!session_.runModeOn && session_.runState == 0);
        EditGCodeBtn_->show();
    }
    LoadGCodeTask();
}

void TControlPanel::LoadGCodeTask() {
    // A virtual job file belongs to the file it was made from: an earlier
    // load's copy must never be run for this one.
    try {
        // The previous virtual job file is removed; a remove failure is ignored through the error
        // code rather than thrown.
        common::FilesUnit files(common::InstallationFolderUnit(common::readShellFolders()),
                                common::Product::ControlPanel);
        std::error_code ignored;
        std::filesystem::remove(files.GetTempGCodeFileName(0), ignored);
    } catch (const std::exception& e) {
        addDebug(QStringLiteral("LoadGCodeTask ") + QString::fromLocal8Bit(e.what()));
    }
    session_.virtualJobLines.clear();
    // The question is asked only when virtual zero is still off and the serial link is active; Yes
    // shows the checkbox and the virtual menu.
    if (!virtual_->VirtualZeroOn() && serialLink_->active() &&
        dialogs_.ShowMessageFormPicture(QStringLiteral("Confirmation"),
                                        QStringLiteral("Do you want to setup this file using virtual zero?"),
                                        TMsgDlgType::mtConfirmation, QString(), mbYesNo) == mrYes) {
        virtualck_->setChecked(true);
        virtualck_->show();
        virtualMenu_->setVisible(true);
    }
    // Parsing and drawing come after the virtual choice, so the rewrite below already sees it.
    ProcessLoadedFile();
    connection_->enableButtons(QStringLiteral("All"));
}

// Builds the callbacks the preview parser uses to show messages, switch units and size picture
// files.
PreviewEvents TControlPanel::previewEvents() {
    PreviewEvents events;
    events.message = [this](const QString& text) {
        dialogs_.ShowMessageFormPicture(QStringLiteral("(?) Information"), text, TMsgDlgType::mtInformation,
                                        QString(), mbOKOnly);
    };
    // A file that states its unit switches the whole panel, and the unit label is refreshed.
    events.switchUnits = [this](bool inches) {
        qzv_.UnitSize = inches ? UsInches : EuMillimeter;
        connection_->showUnits();
    };
    events.pictureFile = [this](const QString& name) {
        QImageReader reader(name);
        const QSize size = reader.size();
        // A missing file or one whose size cannot be read gives a warning and an empty size.
        if (!QFileInfo(name).isFile() || !size.isValid()) {
            dialogs_.ShowMessageFormPicture(QStringLiteral("File Not Found!"),
                                            QStringLiteral("The file does not exist!\r\n\r\nFile: ") + name,
                                            TMsgDlgType::mtWarning, QString(), mbOKOnly);
            return QSize();
        }
        return size;
    };
    return events;
}

PreviewSettings TControlPanel::previewSettings() const {
    PreviewSettings settings;
    // gridLines_ is null before buildMenus, and then grid lines are off.
    settings.gridLines = gridLines_ && gridLines_->isChecked();
    if (preferences_) {
        // The settings keep colours as blue-green-red numbers.
        auto rgb = [](std::uint32_t bgr) {
            // Swaps the outer bytes: blue-green-red 0x123456 becomes red-green-blue 0x563412.
            return ((bgr & 0xFFu) << 16) | (bgr & 0xFF00u) | ((bgr >> 16) & 0xFFu);
        };
        settings.colorLine = rgb(preferences_->ColorLine);
        settings.colorArc = rgb(preferences_->ColorArc);
        settings.gridLineSpacing = preferences_->rawGridLineSpacing();
        settings.defaultUnitInches = preferences_->DefaultUnit == UsInches;
    }
    return settings;
}

void TControlPanel::ProcessLoadedFile() {
    const QStringList& lines = session_.jobLines;
    // Runs start from the loaded lines; the virtual rewrite is kept apart, in virtualJobLines.
    session_.linesForRun = lines;
    Image1_->ClearPreview();
    lblMaterialSize_->setText(QStringLiteral("NA"));
    // A parse failure is logged and the rest still runs, so a partly understood file still shows
    // what was drawn.
    if (!preview_.Parse(lines, qzv_, previewEvents())) addDebug(preview_.errorText());
    // The laser warning and message belong to this file alone.
    session_.laserDialog = preview_.laserDialog();
    lblMaterialSize_->setText(preview_.materialSizeText());
    try {
        // Virtual zero is reset for every file, so points from an earlier job are not reused for
        // this one.
        virtual_->ResetVirtualSetup(preview_);
    } catch (const std::exception& e) {
        addDebug(QStringLiteral("ResetVirtualSetup : ") + QString::fromLocal8Bit(e.what()));
    }
    FastDisplay();
    // The file is written only when virtual zero is ready and FastDisplay has produced rewritten
    // lines.
    if (virtual_->ready() && VirtualGCodeForm_->lineCount() > 0) {
        VirtualGCodeForm_->DeleteVirtualFile();
        if (!VirtualGCodeForm_->WriteVirtualFile())
            dialogs_.ShowMessageFormPicture(WarningCaption, QStringLiteral("/!\\ The virtual job could not be saved."),
                                            TMsgDlgType::mtWarning, QString(), mbOKOnly);
    }
    connection_->showUnits();
    statusPanels_[kLinePanel]->setText(QStringLiteral("File size %1 - line 0").arg(lines.size()));
    statusPanels_[kClockPanel]->setText(ClockText(0));
}

void TControlPanel::FastDisplay() {
    // With no job loaded there is nothing to draw.
    if (!Image1_ || session_.jobLines.isEmpty()) return;
    PreviewEvents quiet; // the load has told the operator already
    // Only the picture size lookup is kept, so a redraw never repeats messages or unit switches.
    quiet.pictureFile = previewEvents().pictureFile;
    const bool rewrite = virtual_ && virtual_->ready();
    if (rewrite) {
        // The drawing pass writes the job again for the surface.
        VirtualGCodeForm_->ClearText();
        const int count = session_.jobLines.size();
        quiet.virtualZShift = [this](double x, double y) { return virtual_->zShift(x, y); };
        // The job's line count goes with each added line, for the virtual form.
        quiet.virtualLine = [this, count](const QString& line) { VirtualGCodeForm_->AddLine(line, count); };
    }
    Image1_->FastDisplay(preview_, session_.jobLines, qzv_, previewSettings(), quiet);
    if (rewrite) {
        VirtualGCodeForm_->showLines();
        // The rewritten lines replace virtualJobLines after every redraw, so they always match the
        // current drawing.
        session_.virtualJobLines = VirtualGCodeForm_->lines();
    } else {
        // Without a ready virtual zero, any earlier rewrite is dropped so it cannot be sent.
        session_.virtualJobLines.clear();
    }
    if (!preview_.errorText().isEmpty()) addDebug(preview_.errorText());
}

QString TControlPanel::materialSizeText() const {
    return lblMaterialSize_->text();
}

// The caption holds the state: Edit GCode enters edit mode; any other caption locks the editor,
// saving when the box is ticked or else restoring the loaded lines.
void TControlPanel::EditGCodeBtnClick() {
    if (EditGCodeBtn_->text() == QStringLiteral("Edit GCode")) {
        saveck_->setChecked(false);
        saveck_->show();
        GCodeSynEdit_->setReadOnly(false);
        EditGCodeBtn_->setText(QStringLiteral("Lock GCode"));
        return;
    }
    if (saveck_->isChecked()) {
        // Split on newlines only; Text mode on the file below writes the platform's line endings.
        const QStringList lines = GCodeSynEdit_->toPlainText().split(QLatin1Char('\n'));
        // Written beside the file and renamed, so a failed write leaves the
        // file as it was.
        QSaveFile out(GCodeFileWithPath_);
        bool saved = out.open(QIODevice::WriteOnly | QIODevice::Text);
        if (saved) {
            QTextStream stream(&out);
            for (const QString& line : lines)
                stream << line << "\n";
            stream.flush();
            saved = out.commit();
        }
        // On failure the editor stays open with the changes, so nothing typed is lost.
        if (!saved) {
            dialogs_.ShowMessageFormPicture(WarningCaption, QStringLiteral("/!\\ Changes failed to save!"),
                                            TMsgDlgType::mtWarning, QString(), mbOKOnly);
            return;
        }
        saveck_->setChecked(false);
        // The timer reloads the saved file, which runs the whole load path again.
        reload_->start();
    } else {
        const QSignalBlocker quiet(GCodeSynEdit_);
        // Reverting restores the lines from the last load, with signals blocked so the box stays
        // unticked.
        GCodeSynEdit_->setPlainText(session_.jobLines.join(QLatin1Char('\n')));
    }
    GCodeSynEdit_->setReadOnly(true);
    saveck_->hide();
    EditGCodeBtn_->setText(QStringLiteral("Edit GCode"));
}

// --- PanelView -------------------------------------------------------------

void TControlPanel::delay(unsigned milliseconds) {
    Delay(milliseconds);
}

// debugView_ is null until buildWidgets runs, so earlier lines only go into the list.
void TControlPanel::addDebug(const QString& line) {
    debugList_ << line;
    if (debugView_) debugView_->appendPlainText(line);
}

bool TControlPanel::debugPanelVisible() const {
    return debugPanel_ && debugPanel_->isVisible();
}

// Deliberately empty; the panel shows debugList_ itself.
void TControlPanel::addDebugPanel(const QString&) {
    // The panel shows the debug list itself.
}

void TControlPanel::setStatusText(int panel, const QString& text) {
    // Out-of-range panel numbers are ignored.
    if (panel >= 0 && panel < 4) statusPanels_[panel]->setText(text);
}

QString TControlPanel::statusText(int panel) const {
    return panel >= 0 && panel < 4 ? statusPanels_[panel]->text() : QString();
}

QString TControlPanel::coordinateText(int axis) const {
    return axis >= 0 && axis < 4 ? coordLabels_[axis]->text() : QString();
}

void TControlPanel::applyControls(const ControlChanges& changes) {
    // A control may have both a widget and a menu action, as Preferences does, and both follow the
    // change; unknown keys are skipped.
    for (const auto& [control, enabled] : changes.enabled) {
        if (auto w = controlWidgets_.find(control); w != controlWidgets_.end())
            w->second->setEnabled(enabled);
        if (auto a = controlActions_.find(control); a != controlActions_.end())
            a->second->setEnabled(enabled);
    }
    for (const auto& [control, visible] : changes.visible) {
        if (auto w = controlWidgets_.find(control); w != controlWidgets_.end())
            w->second->setVisible(visible);
        if (auto a = controlActions_.find(control); a != controlActions_.end())
            a->second->setVisible(visible);
    }
}

bool TControlPanel::pauseVisible() const {
    // isHidden reports only an explicit hide, so this holds true before the window itself is
    // shown.
    return bnPause_ && !bnPause_->isHidden();
}

void TControlPanel::setContinueShown(bool shown) {
    bnContinue_->setVisible(shown);
    bnContinue_->setEnabled(shown);
}

void TControlPanel::showConnection(ConnectionKind kind) {
    setWindowTitle(WindowTitle(kind));
    if (helpMenus_) helpMenus_->showFirmwareItems(kind == ConnectionKind::Serial);
    // On a serial connection the medium jog speed is selected, and the crosshair option appears
    // unticked.
    if (kind == ConnectionKind::Serial) {
        // A serial controller starts jogging at the middle speed.
        if (auto* medium = qobject_cast<QRadioButton*>(controlWidgets_[Control::SpeedMedium]))
            medium->setChecked(true);
        crosshairMoves_->setVisible(true);
        crosshairMoves_->setChecked(false);
    }
    // The connect buttons are hidden for any connection; None leaves them as they are.
    if (kind != ConnectionKind::None) {
        btnConnect_->hide();
        btnConnectRoViv_->hide();
    }
}

void TControlPanel::offerConnectButtons() {
    for (QPushButton* b : {btnConnect_, btnConnectRoViv_}) {
        b->setEnabled(true);
        b->show();
    }
    // The 3D viewer button is shown together with the connect buttons.
    btn3DViewer_->show();
}

void TControlPanel::showPosition(const PositionTexts& texts) {
    for (int i = 0; i < 4; ++i)
        if (texts.axis[i]) coordLabels_[i]->setText(*texts.axis[i]);
    double x = 0, y = 0;
    // The crosshair moves only when both X and Y texts parse as numbers.
    if (texts.axis[0] && texts.axis[1] &&
        TryStrToFloatLocale(NormalizeNumberText(*texts.axis[0], QString()), x) &&
        TryStrToFloatLocale(NormalizeNumberText(*texts.axis[1], QString()), y))
        Image1_->setCrosshair(QPointF(x, y));
    if (texts.routerLocation) routerLocation_->setText(*texts.routerLocation);
    moveToStartPointBtn_->setText(texts.moveToStartCaption);
    moveToStartPointBtn_->setEnabled(texts.moveToStartEnabled);
}

void TControlPanel::showUnitText(const QString& text) {
    lblUnitSize_->setText(text);
}

void TControlPanel::highlightLine(int line) {
    QTextBlock block = GCodeSynEdit_->document()->findBlockByNumber(line);
    // An out-of-range or empty line is ignored, and highlighted_ keeps its old value.
    if (!block.isValid() || block.text().isEmpty()) return;
    highlighted_ = line;
    QTextCursor cursor(block);
    // Selects the whole line, so it stands out, and then centres it.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    GCodeSynEdit_->setTextCursor(cursor);
    GCodeSynEdit_->centerCursor();
    placeProgressOffCurrentLine();
}

void TControlPanel::placeProgressOffCurrentLine() {
    if (!waitingForm_ || !waitingForm_->isVisible()) return;
    const QRect cursor = GCodeSynEdit_->cursorRect();
    QWidget* viewport = GCodeSynEdit_->viewport();
    const QRect line(viewport->mapToGlobal(QPoint(0, cursor.top())),
                     QSize(viewport->width(), cursor.height()));
    // Without a screen the area is empty, and PlaceOffLine is given that empty area.
    const QRect area = screen() ? screen()->availableGeometry() : QRect();
    const QRect frame = waitingForm_->frameGeometry();
    const QRect placed = PlaceOffLine(frame, line, area);
    // The form is moved only when PlaceOffLine returns a new spot.
    if (placed != frame) waitingForm_->move(placed.topLeft());
}

int TControlPanel::editorLineCount() const {
    // An empty document still holds one block, so it is counted as zero lines.
    if (GCodeSynEdit_->document()->isEmpty()) return 0;
    return GCodeSynEdit_->document()->blockCount();
}

bool TControlPanel::crosshairMoves() const {
    return crosshairMoves_->isChecked();
}

void TControlPanel::progressStart(int maximum, int position, qint64 elapsedMs) {
    // A maximum of at least 1, so a zero or negative count still gives a usable bar.
    waitingForm_->ProgressBar1->setMaximum(std::max(1, maximum));
    waitingForm_->show();
    waitingForm_->ProgressBar1->setValue(position);
    // A continued run counts on from the time it already ran.
    waitingForm_->dt1 = QDateTime::currentDateTime().addMSecs(-std::max<qint64>(0, elapsedMs));
    waitingForm_->UpdateTexts(waitingForm_->dt1.secsTo(QDateTime::currentDateTime()));
    placeProgressOffCurrentLine();
}

void TControlPanel::progressSet(int position) {
    waitingForm_->ProgressBar1->setValue(position);
}

void TControlPanel::progressClose() {
    waitingForm_->close();
}

} // namespace millora
