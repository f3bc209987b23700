/*
 * The control panel's tool window: it builds the Model, View Layers, Run, Setup, Extras and
 * Digitize tabs, hiding Run, Extras and Digitize, and keeps the working print parameters in
 * LXPars. A model file, or a scan first turned into an STL, is loaded into the scene and becomes
 * its oldPick. The Model tab's edit fields are then applied to that pick through ApplyModelEdits,
 * which also refreshes Size, the table extents and the layer count. PRINT and the align patterns
 * refresh LXPars through UpdatePrintControls and then run the print pipeline synchronously, with
 * fPrinting set so that most other actions return early. Texts handed over by the control panel
 * can also open model files, and refreshTable repaints the scene view after each change.
 */
#include "print3d/control/tfrm_control3d.h"

#include "common/core/ScanToStl.h"
#include "common/core/StringUtilities.h"
#include "print3d/app/tfrm3d_main.h"
#include "print3d/app/tfrm_machine_setup.h"
#include "print3d/config/config_files.h"
#include "print3d/control/control_print_host.h"
#include "print3d/control/extras_pages.h"
#include "print3d/control/hand_off_text.h"
#include "print3d/control/tfrm_setup_print.h"
#include "print3d/control/user_pars.h"
#include "print3d/pipeline/print_pipeline.h"
#include "print3d/scene/lx_layer_paths.h"
#include "print3d/scene/mesh_loader.h"
#include "print3d/scene/view/scene_view.h"
#include "print3d/startup/style_setting.h"
#include "text_hand_off.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>

namespace print3d {
namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// A text holding one number, shown with the user's decimal separator.
QString num(const std::string& s) {
    // Only the "." is swapped, so "1.250" shows as "1,250" under a comma locale; no digit grouping
    // is added.
    return QString::fromStdString(s).replace(u'.', LocaleDecimalSeparator());
}

// Lets only digits and one decimal separator into an edit, no sign.
class TUnsignedNumberKeys : public QObject {
public:
    using QObject::QObject;
    // Checks only key presses on a QLineEdit whose text is exactly one character; keys with no
    // text or with several characters pass untouched. FilterUnsignedNumberKey receives the current
    // text, the selection and the key, and nulls the key to refuse it; returning true then
    // swallows the event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (!edit || event->type() != QEvent::KeyPress) return false;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() != 1) return false;
        QChar key = text.front();
        FilterUnsignedNumberKey(edit->text(), edit->selectedText(), key);
        return key.isNull();
    }
};

std::filesystem::path pathOf(const QString& fileName) {
    return std::filesystem::path(fileName.toStdString());
}

QPushButton* button(const char* text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QLineEdit* edit(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

} // namespace

// Qt::Tool makes this a tool window. Each addTab returns the tab's index, and setTabVisible uses
// that index to hide the Run, Extras and Digitize tabs while keeping them in the tab bar's order.
TfrmControl3D::TfrmControl3D(Tfrm3DMain& main, QWidget* parent)
    : QWidget(parent, Qt::Tool), fMain(main), fDialogs(TControlDialogs::Standard()) {
    setObjectName("frmControl3D");
    setWindowTitle("Control Panel");
    resize(310, 443);

    fPages = new QTabWidget(this);
    fModelPage = new QWidget;
    buildModelPage(fModelPage);
    fPages->addTab(fModelPage, "Model");
    fViewLayersPage = new QWidget;
    buildViewLayersPage(fViewLayersPage);
    fPages->addTab(fViewLayersPage, "View Layers");
    // Layer viewing stays off until btnGoClick finishes a print and enables this page.
    fViewLayersPage->setEnabled(false);
    auto* runPage = new QWidget;
    buildRunPage(runPage);
    const int run = fPages->addTab(runPage, "Run");
    fPages->setTabVisible(run, false);
    auto* setup = new QWidget;
    buildSetupPage(setup);
    fPages->addTab(setup, "Setup");
    fExtrasPage = new TExtrasPage(fMain, *this);
    fPages->setTabVisible(fPages->addTab(fExtrasPage, "Extras"), false);
    fDigitizePage = new TDigitizePage(fMain, *this);
    fPages->setTabVisible(fPages->addTab(fDigitizePage, "Digitize"), false);

    prgBar = new QProgressBar(this);
    prgBar->setObjectName("prgBar");
    prgBar->setRange(0, 100);
    prgBar->setValue(0);
    prgBar->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(fPages);
    layout->addWidget(prgBar);

    // FormCreate defaults of the working parameters.
    Size = {0, 0, 0};
    // A LinearUnits of exactly 1.0 is what RefreshModelView shows as "Size (MM)"; any other value
    // is shown as inches.
    LXPars.LinearUnits = 1.0;
    LXPars.InsideOut = true;
    // One head record per lx::kHeadCount, each given the same nozzle diameter.
    LXPars.Heads.assign(lx::kHeadCount, lx::TVQLXHead{});
    for (lx::TVQLXHead& head : LXPars.Heads)
        head.NozDia = 0.016;
    LXPars.SupportTool = 0;
    LXPars.Heights.LayerThickness = 10;
    LXPars.WallThickness = 3;
    LXPars.Feedrates.Perimeter = 20.0;
    // While Inited stays false, Timer1 keeps calling UpdatePrintControls every three seconds.
    LXPars.Inited = false;

    // The host and the pipeline are built after the LXPars defaults, and the pipeline drives the
    // scene through the host.
    fHost = std::make_unique<TControlPrintHost>(*this, fMain.scene());
    fPipeline = std::make_unique<TPrintPipeline>(*fHost, fMain.Post());

    // The lambda captures this, which is why the destructor clears onAlignPattern.
    if (TfrmSetupPrint* pars = fMain.frmSetupPrint())
        pars->onAlignPattern = [this](int headNo, bool vertical) { makeAlignPattern(headNo, vertical); };

    // Texts the control panel hands over; only the same user's programs
    // reach the endpoint.
    fHandOff = std::make_unique<millora::TextHandOffServer>(millora::kPrintControlClass);
    // Only kImageCollectionMessage texts are handled; every other message number is ignored.
    connect(fHandOff.get(), &millora::TextHandOffServer::textReceived, this,
            [this](quint32 message, const QString& text) {
                if (message == millora::kImageCollectionMessage) HandOffTextReceived(text);
            });
    // When listening fails, the window still works and only the hand-off of files is lost.
    if (!fHandOff->listen())
        qWarning("The print control window cannot receive files from the control panel.");

    InitUsingGCodeScript();
    Timer1 = new QTimer(this);
    Timer1->setInterval(3000);
    // A run clears fPrinting only once it has finished, so a timer tick never changes LXPars in
    // the middle of a run.
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (!LXPars.Inited && !fPrinting) UpdatePrintControls();
    });
    Timer1->start();
}

// Clears the callbacks that point back at this window so the setup dialog and the main window stop
// calling into it after it is gone.
TfrmControl3D::~TfrmControl3D() {
    if (TfrmSetupPrint* pars = fMain.frmSetupPrint()) pars->onAlignPattern = nullptr;
    fMain.setSceneEvents(nullptr);
}

// The machine button and the style combo both start hidden. Ctrl+F12 toggles the machine button,
// and showEvent selects the current style in the combo.
void TfrmControl3D::buildSetupPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    auto* btnSetPars = button("Set Print Parameters", "btnSetPrintParameters", page);
    layout->addWidget(btnSetPars);
    connect(btnSetPars, &QPushButton::clicked, this, &TfrmControl3D::btnSetPrintParametersClick);
    btnSetMachine = button("Set Machine Controller Parameters", "btnSetMachineParameters", page);
    btnSetMachine->setVisible(false);
    layout->addWidget(btnSetMachine);
    connect(btnSetMachine, &QPushButton::clicked, this, &TfrmControl3D::btnSetMachineParametersClick);
    cmbStyle = new QComboBox(page);
    cmbStyle->setObjectName("cmbStyle");
    cmbStyle->addItems(QStyleFactory::keys());
    cmbStyle->setVisible(false);
    layout->addWidget(cmbStyle);
    // The exception is caught here so a style that cannot be applied is reported instead of
    // leaving the slot.
    connect(cmbStyle, &QComboBox::activated, this, [this](int index) {
        try {
            fMain.ChangeStyle(cmbStyle->itemText(index));
        } catch (const std::exception& e) {
            reportError(QString::fromStdString(e.what()));
        }
    });
    layout->addStretch();
}

void TfrmControl3D::buildRunPage(QWidget* page) {
    // The machine is not driven from here; the buttons stay disabled unless
    // Ctrl+A turns them on, and they do nothing.
    auto* layout = new QHBoxLayout(page);
    const char* texts[] = {"A-", "B-", "C-"};
    const char* names[] = {"btnAMinus", "btnBMinus", "btnCMinus"};
    for (int i = 0; i < 3; ++i) {
        btnJogMinus[i] = button(texts[i], names[i], page);
        btnJogMinus[i]->setEnabled(false);
        layout->addWidget(btnJogMinus[i]);
    }
}

// Ctrl+F12 toggles the machine-setup button. Ctrl+A flips each jog button's own enabled state, so
// all three always end in the same state. Every other key goes to QWidget.
void TfrmControl3D::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (ctrl && event->key() == Qt::Key_F12) {
        btnSetMachine->setVisible(!btnSetMachine->isVisible());
        return;
    }
    if (ctrl && event->key() == Qt::Key_A) {
        for (QPushButton* b : btnJogMinus)
            b->setEnabled(!b->isEnabled());
        return;
    }
    QWidget::keyPressEvent(event);
}

// Does nothing while printing or when there is no setup dialog. After the dialog is accepted, the
// model layer is switched on and the view is redone; a null pick shows the default properties.
void TfrmControl3D::btnSetPrintParametersClick() {
    TfrmSetupPrint* pars = fMain.frmSetupPrint();
    if (!pars || fPrinting) return;
    if (pars->exec() != QDialog::Accepted) return;
    chkModel->setChecked(true);
    RefreshModelView(pick());
}

void TfrmControl3D::btnSetMachineParametersClick() {
    TfrmMachineSetup* machine = fMain.frmMachineSetup();
    if (!machine || fPrinting) return;
    // The default script is extracted again and the machine footprint reset, but only when the
    // machine dialog is accepted.
    if (machine->exec() == QDialog::Accepted) InitUsingGCodeScript();
}

void TfrmControl3D::MakeVertAlign(int headNo) {
    makeAlignPattern(headNo, true);
}

void TfrmControl3D::MakeHorizAlign(int headNo) {
    makeAlignPattern(headNo, false);
}

// A cancelled file dialog returns an empty name and nothing runs. UpdatePrintControls first brings
// LXPars up to date, then a copy with the foundation turned off is printed, so the working
// parameters keep their foundation setting.
void TfrmControl3D::makeAlignPattern(int headNo, bool vertical) {
    if (fPrinting) return;
    const QString fileName = fDialogs.saveFile(this, "DNC Files (*.dnc)", "dnc");
    if (fileName.isEmpty()) return;
    fPrinting = true;
    UpdatePrintControls();
    lx::TVQLXParameters pars = LXPars;
    pars.Foundation.MakeFoundation = false;
    fPipeline->DoPrintAlignPattern(pars, pathOf(fileName), vertical, headNo);
    fPrinting = false;
    refreshTable();
}

// The message fields are stored even when nothing gets opened. A file opens only when the parsed
// text says to and no print is running.
void TfrmControl3D::HandOffTextReceived(const QString& text) {
    const THandOffText t = ParseHandOffText(text);
    FMsg = t.FMsg;
    FCmd = t.FCmd;
    FFile = t.FFile;
    FPath = t.FPath;
    if (!t.opensFile() || fPrinting) return;
    // A folder opens nothing.
    if (QFileInfo(FFile).isDir()) return;
    OpenModelFile(FFile);
}

void TfrmControl3D::buildModelPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    btnAddModel = button("Add 3D Model", "btnAddModel", page);
    btnClearPlatform = button("Clear Platform", "btnClearPlatform", page);
    btnAddScanFile = button("Add Scan File", "btnAddScanFile", page);
    top->addWidget(btnAddModel);
    top->addWidget(btnClearPlatform);
    layout->addLayout(top);
    layout->addWidget(btnAddScanFile);
    connect(btnAddScanFile, &QPushButton::clicked, this, &TfrmControl3D::btnAddScanFileClick);
    connect(btnAddModel, &QPushButton::clicked, this, &TfrmControl3D::btnAddModelClick);
    connect(btnClearPlatform, &QPushButton::clicked, this, &TfrmControl3D::btnClearPlatformClick);

    grpModel = new QGroupBox("3D Model:  No Model", page);
    grpModel->setObjectName("grpModel");
    auto* grid = new QGridLayout(grpModel);
    lblTriangles = new QLabel("Triangles: 0", grpModel);
    lblTriangles->setObjectName("lblTriangles");
    lblSizeCaption = new QLabel("Size (In)", grpModel);
    lblSizeCaption->setObjectName("lblSizeCaption");
    grid->addWidget(lblTriangles, 0, 0, 1, 2);
    grid->addWidget(lblSizeCaption, 0, 2, 1, 2);
    const char* sizeNames[] = {"EdX", "EdY", "EdZ"};
    const char* sizeLabels[] = {"X: 0.000", "Y: 0.000", "Z: 0.000"};
    for (int k = 0; k < 3; ++k) {
        lblSize[k] = new QLabel(sizeLabels[k], grpModel);
        // 'X' + k gives the object names lblSizeX, lblSizeY and lblSizeZ.
        lblSize[k]->setObjectName(QString("lblSize") + QChar('X' + k));
        edSize[k] = edit(sizeNames[k], grpModel);
        edSize[k]->setText("0.000");
        grid->addWidget(lblSize[k], 1 + k, 0, 1, 2);
        grid->addWidget(edSize[k], 1 + k, 2, 1, 2);
        // A size is applied when editing finishes, which covers Return and loss of focus, and k
        // selects the axis.
        connect(edSize[k], &QLineEdit::editingFinished, this, [this, k] { sizeEditDone(k); });
    }

    grid->addWidget(new QLabel("Scale", grpModel), 4, 0);
    txtScale = edit("txtScale", grpModel);
    txtScale->setText("1.000");
    txtScale->setMaximumWidth(70);
    grid->addWidget(txtScale, 4, 1);
    const char* scaleTexts[] = {"x10", "1.0", "x0.1"};
    const char* scaleNames[] = {"btnScale10", "btnScale1", "btnScale01"};
    auto* scales = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        btnScale[i] = button(scaleTexts[i], scaleNames[i], grpModel);
        btnScale[i]->setMaximumWidth(48);
        scales->addWidget(btnScale[i]);
    }
    grid->addLayout(scales, 4, 2, 1, 2);
    // x10 and x0.1 multiply the pick's current X scale; for example, 0.5 becomes "5.0000" or
    // "0.0500". The middle button resets the scale to 1.0. Each button needs a free-form pick and
    // applies the new scale at once.
    connect(btnScale[0], &QPushButton::clicked, this, [this] {
        if (TSceneObject* p = pick()) setScaleText(p->scale.x * 10);
    });
    connect(btnScale[1], &QPushButton::clicked, this, [this] {
        if (pick()) setScaleText(1.0);
    });
    connect(btnScale[2], &QPushButton::clicked, this, [this] {
        if (TSceneObject* p = pick()) setScaleText(p->scale.x * 0.1);
    });

    auto* align = new QGroupBox("Position Alignment", grpModel);
    auto* alignLayout = new QHBoxLayout(align);
    rbCorner = new QRadioButton("Corner", align);
    rbCorner->setObjectName("rbCorner");
    rbCenter = new QRadioButton("Center", align);
    rbCenter->setObjectName("rbCenter");
    rbCorner->setChecked(true);
    alignLayout->addWidget(rbCorner);
    alignLayout->addWidget(rbCenter);
    grid->addWidget(align, 5, 0, 1, 4);
    // Clicking either alignment re-applies every edit field to the pick, with the positions read
    // under the chosen alignment.
    connect(rbCorner, &QRadioButton::clicked, this, &TfrmControl3D::applyToPick);
    connect(rbCenter, &QRadioButton::clicked, this, &TfrmControl3D::applyToPick);

    grid->addWidget(new QLabel("Position", grpModel), 6, 0);
    grid->addWidget(new QLabel("Rotation", grpModel), 7, 0);
    const char* posNames[] = {"txtPosX", "txtPosY", "txtPosZ"};
    const char* rotNames[] = {"txtRotX", "txtRotY", "txtRotZ"};
    for (int k = 0; k < 3; ++k) {
        txtPos[k] = edit(posNames[k], grpModel);
        txtRot[k] = edit(rotNames[k], grpModel);
        txtPos[k]->setText("0.000");
        txtRot[k]->setText("0.000");
        grid->addWidget(txtPos[k], 6, 1 + k);
        grid->addWidget(txtRot[k], 7, 1 + k);
        // Position and rotation are applied only on Return, not when focus leaves the field.
        connect(txtPos[k], &QLineEdit::returnPressed, this, &TfrmControl3D::applyToPick);
        connect(txtRot[k], &QLineEdit::returnPressed, this, &TfrmControl3D::applyToPick);
    }
    connect(txtScale, &QLineEdit::returnPressed, this, &TfrmControl3D::scaleEditDone);

    // The head buttons stay hidden; the program sets them from the pick.
    fHeads = new QButtonGroup(this);
    const char* heads[] = {"A", "B", "C"};
    for (int h = 0; h < 3; ++h) {
        auto* rb = new QRadioButton(heads[h], grpModel);
        rb->setObjectName(QString("rbHead") + heads[h]);
        rb->setVisible(false);
        fHeads->addButton(rb, h);
    }
    fHeads->button(0)->setChecked(true);
    // DisableHeadUpdate is true only inside setHead, so choosing a head from the code does not
    // write edits back to the pick.
    connect(fHeads, &QButtonGroup::idClicked, this, [this] {
        if (!DisableHeadUpdate) applyToPick();
    });
    // Only the scale and size edits get the unsigned filter; position and rotation can still take
    // a sign.
    auto* numberKeys = new TUnsignedNumberKeys(this);
    txtScale->installEventFilter(numberKeys);
    for (QLineEdit* e : edSize)
        e->installEventFilter(numberKeys);
    for (int column = 1; column < 4; ++column)
        grid->setColumnStretch(column, 1);
    layout->addWidget(grpModel);

    auto* go = new QHBoxLayout;
    btnGo = button("PRINT", "btnGo", page);
    btnCancel = button("Cancel", "btnCancel", page);
    go->addWidget(btnGo, 2);
    go->addWidget(btnCancel, 1);
    layout->addLayout(go);
    connect(btnGo, &QPushButton::clicked, this, &TfrmControl3D::btnGoClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmControl3D::cancelPrint);
    lblProgress = new QLabel("Ready...", page);
    lblProgress->setObjectName("lblProgress");
    layout->addWidget(lblProgress);
    layout->addStretch();
}

void TfrmControl3D::buildViewLayersPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    // Every checkbox redraws the scene when it is clicked, so the view follows each change.
    auto box = [&](const char* text, const char* name, bool checked) {
        auto* c = new QCheckBox(text, page);
        c->setObjectName(name);
        c->setChecked(checked);
        layout->addWidget(c);
        connect(c, &QCheckBox::clicked, this, &TfrmControl3D::ShowScene);
        return c;
    };
    chkModel = box("Model", "chkModel", true);
    chkOutline = box("Layer Outline", "chkOutline", false);
    chkWalls = box("Walls", "chkWalls", false);
    chkFill = box("Fill", "chkFill", false);
    chkSupports = box("Supports", "chkSupports", false);
    chkFoundation = box("Foundation", "chkFoundation", true);
    chkBridges = box("Bridges", "chkBridges", false);
    chkBridges->setVisible(false);

    layout->addWidget(new QLabel("View Layer:", page));
    trkLayer = new QSlider(Qt::Horizontal, page);
    trkLayer->setObjectName("trkLayer");
    trkLayer->setRange(0, 100);
    // The range 0 to 100 is only a starting value; DisplayMaxLayers replaces the maximum with the
    // layer count.
    trkLayer->setValue(1);
    layout->addWidget(trkLayer);
    lblLayer = new QLabel("Layer: 1", page);
    lblLayer->setObjectName("lblLayer");
    layout->addWidget(lblLayer);
    // Moving the slider updates the label and redraws the one chosen layer.
    connect(trkLayer, &QSlider::valueChanged, this, [this](int value) {
        lblLayer->setText(QString::asprintf("Layer: %d", value));
        ShowScene();
    });

    layout->addWidget(new QLabel("Problem Layers", page));
    cmbErrors = new QComboBox(page);
    cmbErrors->setObjectName("cmbErrors");
    layout->addWidget(cmbErrors);
    // The last word of the entry is read as the layer number, so "... 12" jumps to layer 12. An
    // empty entry or a last word that is not a number jumps to layer 0.
    connect(cmbErrors, &QComboBox::activated, this, [this](int index) {
        bool ok = false;
        const QStringList words = cmbErrors->itemText(index).split(' ', Qt::SkipEmptyParts);
        const int layer = words.isEmpty() ? 0 : words.back().toInt(&ok);
        trkLayer->setValue(ok ? layer : 0);
    });
    layout->addStretch();
}

// Each time the window is shown, PRINT and Add Scan File are made visible again. The style combo
// is matched to the running style without regard to case, and the parameters are reloaded.
void TfrmControl3D::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    btnGo->setVisible(true);
    btnAddScanFile->setVisible(true);
    const int style = cmbStyle->findText(QApplication::style()->name(), Qt::MatchFixedString);
    if (style >= 0) cmbStyle->setCurrentIndex(style);
    UpdatePrintControls();
}

// If extraction throws, the error is reported, and the machine footprint is still set and the
// table repainted.
void TfrmControl3D::InitUsingGCodeScript() {
    try {
        ExtractDefaultGsc(fMain.MyDocsFolder());
    } catch (const std::exception& e) {
        reportError(QString::fromStdString(e.what()));
    }
    fMain.scene().UpdateMachineFootprint(-200, 200, -100, 525, -25, 175);
    refreshTable();
}

// When the setup dialog exists, LXPars goes to its SetUserPars. Otherwise LXPars is filled from
// the set that LoadLast reads from the config file. The scene's controls then follow LXPars.
void TfrmControl3D::UpdatePrintControls() {
    if (TfrmSetupPrint* pars = fMain.frmSetupPrint())
        pars->SetUserPars(LXPars);
    else
        SetUserPars(TPrintParameterSet::LoadLast(fMain.dataFolder().configIni), LXPars);
    fMain.scene().SetGUIfromPars(LXPars);
    refreshTable();
}

void TfrmControl3D::OpenModelFile(const QString& fileName) {
    // A scan is converted only when the file exists and is recognised as a digitizer file. A
    // failed conversion is reported and nothing is loaded.
    if (QFileInfo::exists(fileName) && IsDigitizerFile(fileName)) {
        // A scan becomes an STL beside it, which is then loaded like a mesh.
        const TScanToStlOutcome outcome = ScanToStl(fileName, TStlHeaderStyle::SolidAndPath);
        if (outcome.Result != TScanResult::Ok) {
            reportError(ScanToStlMessage(outcome, fileName));
            return;
        }
        LoadModelFile(outcome.OutputFile);
        // On success LoadModelFile has made the new model oldPick, so the camera frames it; after
        // a failed load the camera frames the previous pick.
        fMain.scene().ResetCameraToPart(fMain.scene().oldPick);
        refreshTable();
        return;
    }
    LoadModelFile(fileName);
    fMain.scene().ResetCameraToPart(fMain.scene().oldPick);
    refreshTable();
}

// Returns silently for a missing file. The load error is caught here, so the cursor is always
// restored and layers, splash and progress text are reset before the error is shown.
void TfrmControl3D::LoadModelFile(const QString& fileName, const QString& name) {
    if (!QFileInfo::exists(fileName)) return;
    TScene& scene = fMain.scene();
    const QString shortName = QFileInfo(fileName).fileName();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    chkModel->setChecked(true);
    lblProgress->setText("Adding... " + shortName);
    fMain.setWindowTitle(QString("Kavrel3D v1.0 [%1]").arg(shortName));
    QString error;
    try {
        TFreeForm* model = scene.LoadModelFile(pathOf(fileName), name.toStdString());
        txtScale->setText(num("1.0"));
        for (int k = 0; k < 3; ++k) {
            txtPos[k]->setText(num("0.0"));
            txtRot[k]->setText(num("0.0"));
        }
        setHead(0);
        // The previous pick is repainted before oldPick moves to the new model.
        if (scene.oldPick) PaintObject(*scene.oldPick, colours::yellow, 80, true);
        scene.DeleteableObj = nullptr;
        scene.oldPick = model;
        RefreshModelView(model);
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
    }
    // The layers are cleared on both success and failure.
    scene.ClearVisualLayers();
    scene.RemoveSplash();
    fConvModel = 0;
    // PRINT becomes available after any load attempt unless a run is going on.
    btnGo->setEnabled(!fPrinting);
    lblProgress->setText("Ready... ");
    QApplication::restoreOverrideCursor();
    refreshTable();
    if (!error.isEmpty()) reportError(error);
}

// The table extents are worked out from the parameters first. ApplyModelEdits then works them out
// again after it has changed the pick.
void TfrmControl3D::RefreshModelView(TSceneObject* model) {
    if (!model) DisplayDefaultProperties();
    UpdatePrintControls();
    lblSizeCaption->setText(LXPars.LinearUnits == 1.0 ? "Size (MM)" : "Size (In)");
    SetLXExtentsCube(TablePartsOf(fMain.scene()), LXPars);
    if (model) {
        ApplyModelEdits(model);
        DisplayModelProperties(model);
    }
    DisplayMaxLayers(LXPars);
}

void TfrmControl3D::ApplyModelEdits(TSceneObject* model) {
    if (!model || model->kind() != SceneObjectKind::FreeForm) return;
    // checkedId is -1 when no head is checked, and that reads as head 0.
    const int head = std::max(0, fHeads->checkedId());
    // Size takes the model's size after the edits; sizeEditDone relies on this value.
    Size = print3d::ApplyModelEdits(*model, editTexts(), alignment(), head, LXPars.LinearUnits);
    TModelDisplay sizes;
    FormatSizes(Size, sizes);
    for (int k = 0; k < 3; ++k) {
        lblSize[k]->setText(num(sizes.sizeLabels[k]));
        edSize[k]->setText(num(sizes.sizeEdits[k]));
    }
    SetLXExtentsCube(TablePartsOf(fMain.scene()), LXPars);
    DisplayMaxLayers(LXPars);
    refreshTable();
}

void TfrmControl3D::DisplayModelProperties(TSceneObject* object) {
    if (!object) return;
    showDisplay(print3d::DisplayModelProperties(*object, alignment(), LXPars.LinearUnits));
}

// Only X and Y are rewritten; the Z field keeps its text.
void TfrmControl3D::DisplayModelPosition(TSceneObject* object) {
    if (!object) return;
    const auto [x, y] = print3d::DisplayModelPosition(*object, alignment(), LXPars.LinearUnits);
    txtPos[0]->setText(num(x));
    txtPos[1]->setText(num(y));
}

void TfrmControl3D::DisplayDefaultProperties() {
    showDisplay(print3d::DisplayDefaultProperties());
}

void TfrmControl3D::showDisplay(const TModelDisplay& d) {
    grpModel->setTitle(qs(d.caption));
    lblTriangles->setText(qs(d.triangles));
    for (int k = 0; k < 3; ++k) {
        lblSize[k]->setText(num(d.sizeLabels[k]));
        edSize[k]->setText(num(d.sizeEdits[k]));
    }
    const std::string* pos[] = {&d.edits.posX, &d.edits.posY, &d.edits.posZ};
    const std::string* rot[] = {&d.edits.rotX, &d.edits.rotY, &d.edits.rotZ};
    for (int k = 0; k < 3; ++k) {
        txtPos[k]->setText(num(*pos[k]));
        txtRot[k]->setText(num(*rot[k]));
    }
    txtScale->setText(num(d.edits.scale));
    setHead(d.head);
}

void TfrmControl3D::setHead(int head) {
    DisableHeadUpdate = true;
    // Out-of-range heads are clamped, so 5 selects C and -1 selects A.
    if (QAbstractButton* b = fHeads->button(std::clamp(head, 0, 2))) b->setChecked(true);
    DisableHeadUpdate = false;
}

void TfrmControl3D::DisplayMaxLayers(const lx::TVQLXParameters& pars) {
    // For a MaxLayers of 120, the button reads "PRINT [120 Layers]" and the slider's maximum
    // becomes 120.
    btnGo->setText(QString::asprintf("PRINT [%d Layers]", pars.MaxLayers));
    trkLayer->setMaximum(pars.MaxLayers);
}

void TfrmControl3D::ShowScene() {
    TLayerViewSwitches show;
    show.model = chkModel->isChecked();
    show.bridges = chkBridges->isChecked();
    show.foundation = chkFoundation->isChecked();
    show.perimeters = chkWalls->isChecked();
    show.fill = chkFill->isChecked();
    show.outline = chkOutline->isChecked();
    show.supports = chkSupports->isChecked();
    // The scene's draw scale is replaced only when the pipeline has a positive one.
    if (fPipeline->drawScale() > 0) fMain.scene().fDrawScale = fPipeline->drawScale();
    const TPrintOutputViews views(fPipeline->printOutput());
    // The slider value is passed as both the first and the last layer, so a single layer is drawn.
    fMain.scene().ShowPolyViews(show, trkLayer->value(), trkLayer->value(), &views);
    refreshTable();
}

// Returns null for anything that is not a free-form model, so the scale buttons and edits leave
// other objects alone.
TSceneObject* TfrmControl3D::pick() const {
    TSceneObject* p = fMain.scene().oldPick;
    return p && p->kind() == SceneObjectKind::FreeForm ? p : nullptr;
}

PositionAlignment TfrmControl3D::alignment() const {
    return rbCenter->isChecked() ? PositionAlignment::Center : PositionAlignment::Corner;
}

TModelEditTexts TfrmControl3D::editTexts() const {
    TModelEditTexts t;
    t.scale = txtScale->text().toStdString();
    t.posX = txtPos[0]->text().toStdString();
    t.posY = txtPos[1]->text().toStdString();
    t.posZ = txtPos[2]->text().toStdString();
    t.rotX = txtRot[0]->text().toStdString();
    t.rotY = txtRot[1]->text().toStdString();
    t.rotZ = txtRot[2]->text().toStdString();
    return t;
}

void TfrmControl3D::applyToPick() {
    if (fPrinting) return;
    ApplyModelEdits(pick());
}

void TfrmControl3D::setScaleText(double scale) {
    // Four decimals, so 0.05 shows as "0.0500" before it is applied.
    txtScale->setText(num(FormatFixed(scale, 4)));
    applyToPick();
}

void TfrmControl3D::scaleEditDone() {
    TSceneObject* model = pick();
    if (!model || fPrinting) return;
    // 0 or less would flatten the model: the current scale comes back.
    if (!PositiveScale(txtScale->text().toStdString())) {
        txtScale->setText(num(FormatFixed(model->scale.x, 4)));
        return;
    }
    applyToPick();
}

// Takes two passes. The scale is first set to 1 and applied so that Size holds the unscaled size
// along this axis. ScaleForTypedSize then works out a scale from the typed text and that size, and
// the second pass applies it. When there is no such scale, the old scale comes back.
void TfrmControl3D::sizeEditDone(int axis) {
    TSceneObject* model = pick();
    if (!model || fPrinting) return;
    const std::string typed = edSize[axis]->text().toStdString();
    const auto v = ParseEditNumber(typed);
    // Words, 0 or less put the current size back.
    if (!v || !(*v > 0)) {
        edSize[axis]->setText(num(FormatFixed(Size[axis], 3)));
        return;
    }
    const double oldScale = model->scale.x;
    txtScale->setText(num(FormatFixed(1.0, 4)));
    ApplyModelEdits(model);
    const auto scale = ScaleForTypedSize(typed, Size[axis]);
    // A model flat along this axis cannot be sized along it.
    txtScale->setText(num(scale ? *scale : FormatFixed(oldScale, 4)));
    ApplyModelEdits(model);
}

void TfrmControl3D::btnAddModelClick() {
    // The STL entry first, then every format the table reads.
    const QString fileName = fDialogs.openFile(this, qs(MeshFileFilter()));
    if (!fileName.isEmpty()) OpenModelFile(fileName);
}

void TfrmControl3D::btnAddScanFileClick() {
    const QString fileName = fDialogs.openFile(
        this, "Digitizer files (*.dzk);;Digitizer Text files (Dig*.txt);;Text files (*.txt);;All Files (*)");
    if (fileName.isEmpty()) return;
    OpenModelFile(fileName);
}

// Ignored while the splash is shown or when the user declines. Clearing disables PRINT, shows the
// default properties and starts a new header.
void TfrmControl3D::btnClearPlatformClick() {
    TScene& scene = fMain.scene();
    if (scene.splashShown()) return;
    if (!fDialogs.confirm(this, "Do you want to Remove All 3D Models")) return;
    scene.ClearPlatform();
    btnGo->setEnabled(false);
    RefreshModelView(nullptr);
    scene.newHeader();
    refreshTable();
}

// DoPrintParts runs to the end before fPrinting is cleared. PRINT is not re-enabled here; in this
// file only LoadModelFile turns it back on.
void TfrmControl3D::btnGoClick() {
    if (fPrinting) return;
    const QString fileName = fDialogs.saveFile(this, "TAP Files (*.tap);;DNC Files (*.dnc)", "dnc");
    if (fileName.isEmpty()) return;
    fPrinting = true;
    btnGo->setEnabled(false);
    UpdatePrintControls();
    fPipeline->DoPrintParts(TablePartsOf(fMain.scene()), LXPars, pathOf(fileName));
    fPrinting = false;
    // Every layer's outline drawn while slicing stays for the layer views.
    ShowScene();
    fViewLayersPage->setEnabled(true);
    refreshTable();
}

// Only asks the pipeline to stop; this window's state is reset where the run returns.
void TfrmControl3D::cancelPrint() {
    fPipeline->requestCancel();
}

// The scene's table area is disabled together with the model controls.
void TfrmControl3D::setModelEditingEnabled(bool enabled) {
    btnAddModel->setEnabled(enabled);
    btnClearPlatform->setEnabled(enabled);
    grpModel->setEnabled(enabled);
    // Dragging or deleting on the table would move or free a model.
    if (QWidget* table = fMain.tableArea()) table->setEnabled(enabled);
}

// Nothing is shown when showMessage is empty.
void TfrmControl3D::reportError(const QString& message) {
    if (fDialogs.showMessage) fDialogs.showMessage(this, message);
}

// Does nothing when there is no scene view. Otherwise the splash clock is synced before the
// repaint is queued.
void TfrmControl3D::refreshTable() {
    if (TSceneView* view = fMain.sceneView()) {
        view->syncSplashClock();
        view->update();
    }
}

} // namespace print3d
