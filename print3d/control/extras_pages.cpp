/*
 * Builds the widgets of the Extras and Digitize pages and connects them to the widget-free
 * functions of extras_logic, to the scene of the main window and to the control window. The Extras
 * page has three sub-tabs. On the gears tab, Create builds a model under the scene's temp object
 * and Save writes an STL and loads it back. On the lithopane tab, a chosen picture becomes a
 * greyscale relief STL that is loaded as a model. On the plates tab, the style lists load a plate
 * model and the detail edits send texts and fonts to the scene. PRINT either clicks the control
 * window's Go or, on the first sub-tab, prints the plate details into a DNC file. The Digitize
 * page rebuilds the stock block whenever one of its six limits is typed.
 */
#include "print3d/control/extras_pages.h"

#include "common/core/StringUtilities.h"
#include "lx/lx.h"
#include "print3d/app/tfrm3d_main.h"
#include "print3d/control/extras_logic.h"
#include "print3d/control/tfrm_control3d.h"
#include "print3d/scene/mesh_file_error.h"
#include "print3d/scene/stock_block.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace print3d {
namespace {

// Goes through toStdString, which is UTF-8, so the names the file dialogs return can be passed to
// the std::filesystem based calls of the scene and lx.
std::filesystem::path pathOf(const QString& fileName) {
    return std::filesystem::path(fileName.toStdString());
}

// Pads the progress text with 14 blanks. For example, "Processed..." has 12 characters and becomes
// 26. The before and after texts get the same padding.
QString progressText(const char* text) {
    return QString(text) + QString(14, u' ');
}

// Lets only the keys a filter accepts into an edit.
class KeyFilter : public QObject {
public:
    // Takes a plain function pointer so one class can serve both DecimalKeyAccepted and
    // TeethKeyAccepted. The parent QObject owns the filter and deletes it.
    KeyFilter(bool (*accepts)(QChar, bool), QObject* parent) : QObject(parent), fAccepts(accepts) {}
    // Returning true swallows the event, so the edit never sees that key. Only key presses whose
    // text is exactly one character reach the accept function. The backspace flag comes from the
    // key code, not from the text.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->text().size() != 1) return false; // arrows, Enter and friends pass
        // Inverts the filter's answer, so a rejected key returns true and is dropped.
        return !fAccepts(key->text().front(), key->key() == Qt::Key_Backspace);
    }

private:
    bool (*fAccepts)(QChar, bool);
};

// Sets the object name so the widget can be found by name, for example with findChild.
QLineEdit* edit(const char* name, const char* text, QWidget* parent) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    return e;
}

QPushButton* button(const char* text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// Copies the picture row by row into a packed greyscale buffer. QImage scan lines are padded to
// 4-byte boundaries, so copying only width bytes per row leaves that padding out. A 3×2 picture
// gives 6 bytes, with row 0 first.
lx::TLXGreyBitmap greyBitmap(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    lx::TLXGreyBitmap bitmap;
    bitmap.Width = grey.width();
    bitmap.Height = grey.height();
    // The cast to size_t comes before the multiplication, so the product is not computed in int.
    bitmap.Pixels.reserve(size_t(bitmap.Width) * bitmap.Height);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        bitmap.Pixels.insert(bitmap.Pixels.end(), line, line + grey.width());
    }
    return bitmap;
}

} // namespace

// Starts at "0.0", so Value() reads 0 before anything is typed.
TRealEdit::TRealEdit(QWidget* parent) : QLineEdit("0.0", parent) {}

double TRealEdit::Value() const {
    bool ok = false;
    const double v = NormalizeNumberText(text().trimmed(), QString()).toDouble(&ok);
    return ok ? v : 0;
}

// Shows four decimals through FloatToLocaleText.
void TRealEdit::setValue(double value) {
    setText(FloatToLocaleText(value, 4));
}

// PRINT starts disabled. Only a successfully loaded relief or plate model enables it.
TExtrasPage::TExtrasPage(Tfrm3DMain& main, TfrmControl3D& control, QWidget* parent)
    : QWidget(parent), fMain(main), fControl(control) {
    setObjectName("Extras");
    auto* layout = new QVBoxLayout(this);
    fSubPages = new QTabWidget(this);
    fSubPages->addTab(buildGears(), "Gears");
    fSubPages->addTab(buildLithopane(), "Lithopane");
    // The plates tab gets index 2 but is hidden, so the user cannot pick it from the tab bar.
    fSubPages->setTabVisible(fSubPages->addTab(buildPlates(), "Automobile Plates"), false);
    layout->addWidget(fSubPages);
    auto* row = new QHBoxLayout;
    btnGoSpecial = button("PRINT", "btnGoSpecial", this);
    btnGoSpecial->setEnabled(false);
    connect(btnGoSpecial, &QPushButton::clicked, this, &TExtrasPage::PrintSpecial);
    row->addWidget(btnGoSpecial);
    auto* cancel = button("Cancel", "btnCancelSpecial", this);
    // Printing from this page runs through the window's own Cancel.
    cancel->setEnabled(false);
    row->addWidget(cancel);
    layout->addLayout(row);
}

// The gear type combo starts at index -1, showing no entry. The four pin widgets start hidden
// until a GearTypeView result shows them.
QWidget* TExtrasPage::buildGears() {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    cmbGearStyle = new QComboBox(page);
    cmbGearStyle->setObjectName("cmbGearStyle");
    cmbGearStyle->addItems(GearStyleEntries());
    cmbGearStyle->setCurrentIndex(-1);
    form->addRow(cmbGearStyle);
    // The pitch and face edits share one decimal filter. The teeth edit gets its own stricter
    // filter. The hub, bore and pin edits take any key.
    auto* decimals = new KeyFilter(&DecimalKeyAccepted, this);
    txtPitch = edit("txtPitch", "24", page);
    txtPitch->installEventFilter(decimals);
    lblPitch = new QLabel("Diametral Pitch", page);
    form->addRow(lblPitch, txtPitch);
    txtTeeth = edit("txtTeeth", "20", page);
    txtTeeth->installEventFilter(new KeyFilter(&TeethKeyAccepted, this));
    form->addRow("Number of Teeth", txtTeeth);
    txtFace = edit("txtFace", "0.375", page);
    txtFace->installEventFilter(decimals);
    form->addRow("Face Width", txtFace);
    txtHubDia = edit("txtHubDia", "0.5", page);
    form->addRow("Hub Diameter", txtHubDia);
    txtHubWidth = edit("txtHubWidth", "0.375", page);
    form->addRow("Hub Width", txtHubWidth);
    txtBore = edit("txtBore", "0.25", page);
    form->addRow("Bore", txtBore);
    txtPinDia = edit("txtPinDia", "0.125", page);
    lblPins = new QLabel("Roller Pin Dia", page);
    form->addRow(lblPins, txtPinDia);
    txtNumPins = edit("txtNumPins", "8", page);
    lblNumPins = new QLabel("Num Pins", page);
    form->addRow(lblNumPins, txtNumPins);
    for (QWidget* w : {static_cast<QWidget*>(lblPins), static_cast<QWidget*>(txtPinDia),
                       static_cast<QWidget*>(lblNumPins), static_cast<QWidget*>(txtNumPins)})
        w->setVisible(false);
    btnCreate = button("Create", "btnCreateGear", page);
    btnSaveGear = button("Save GEAR STL", "btnSaveGear", page);
    btnSaveGear->setEnabled(false);
    form->addRow(btnCreate, btnSaveGear);
    // Connected only after the combo has been filled and set to -1. Those earlier index changes
    // therefore do not run gearStyleChanged while the page is built.
    connect(cmbGearStyle, &QComboBox::currentIndexChanged, this, &TExtrasPage::gearStyleChanged);
    connect(btnCreate, &QPushButton::clicked, this, &TExtrasPage::BuildGearModel);
    // Pressing Return in the pitch edit builds the gear just as Create does.
    connect(txtPitch, &QLineEdit::returnPressed, this, &TExtrasPage::BuildGearModel);
    connect(btnSaveGear, &QPushButton::clicked, this, &TExtrasPage::SaveGearStl);
    return page;
}

// Width and depth start at 5.0 and 0.25 user units, and CreateRelief multiplies them by the
// scene's linear units. The Create button stays disabled until ChoosePicture has read a picture.
QWidget* TExtrasPage::buildLithopane() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    lblPicture = new QLabel(page);
    lblPicture->setMinimumSize(160, 120);
    lblPicture->setFrameShape(QFrame::Box);
    layout->addWidget(lblPicture);
    auto* row = new QHBoxLayout;
    lblPictureName = new QLabel(page);
    row->addWidget(lblPictureName, 1);
    auto* choose = button("...", "btnChoosePicture", page);
    connect(choose, &QPushButton::clicked, this, &TExtrasPage::ChoosePicture);
    row->addWidget(choose);
    layout->addLayout(row);
    auto* form = new QFormLayout;
    txtWidth = edit("txtWidth", "5.0", page);
    form->addRow("Width", txtWidth);
    txtLithoDepth = edit("txtLithoDepth", "0.25", page);
    form->addRow("Depth", txtLithoDepth);
    layout->addLayout(form);
    btnCreateRelief = button("Create 3D Model", "btnCreateRelief", page);
    btnCreateRelief->setEnabled(false);
    connect(btnCreateRelief, &QPushButton::clicked, this, &TExtrasPage::CreateRelief);
    layout->addWidget(btnCreateRelief);
    layout->addStretch();
    return page;
}

// Adds two style lists, two detail edits that each have a font button, and the one-head or
// two-head choice.
QWidget* TExtrasPage::buildPlates() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // The helper runs only inside this function, so referring to the local page and layout by
    // reference stays valid. The connected slot captures only this. A click on a list item loads
    // the plate file from the Startup folder under MyDocsFolder through LoadPlateModel.
    auto styles = [&](const char* title, const char* name) {
        auto* box = new QGroupBox(title, page);
        auto* list = new QListWidget(box);
        list->setObjectName(name);
        list->addItems({"Thin", "Thick", "Sticker"});
        auto* l = new QVBoxLayout(box);
        l->addWidget(list);
        layout->addWidget(box);
        connect(list, &QListWidget::itemClicked, this, [this] {
            LoadPlateModel(
                QString::fromStdString((fMain.MyDocsFolder() / "Startup" / "LicPlateThinThin.stl").string()));
        });
    };
    styles("Top Style", "lstTopStyle");
    styles("Bottom Style", "lstBottomStyle");
    // text is bound to the member pointer, so each call fills txtTopDetail or txtBottomDetail. The
    // slots capture the plain pointer copy edit, not the reference parameter, which ends with this
    // call.
    auto detail = [&](const char* title, QLineEdit*& text, bool top) {
        auto* box = new QGroupBox(title, page);
        auto* row = new QHBoxLayout(box);
        text = new QLineEdit(box);
        row->addWidget(text, 1);
        auto* font = new QPushButton("...", box);
        row->addWidget(font);
        layout->addWidget(box);
        QLineEdit* edit = text;
        // Return hands the whole edit text to the scene as the top or bottom detail text.
        connect(edit, &QLineEdit::returnPressed, this, [this, edit, top] {
            if (top)
                fMain.scene().AddTopDetailText(edit->text().toStdString());
            else
                fMain.scene().AddBotDetailText(edit->text().toStdString());
        });
        // Starts from the scene's current font and changes only the family and bold, so the font's
        // other fields are kept. A cancelled dialog changes neither the edit nor the scene.
        connect(font, &QPushButton::clicked, this, [this, edit, top] {
            bool ok = false;
            const QFont chosen = QFontDialog::getFont(&ok, edit->font(), this);
            if (!ok) return;
            edit->setFont(chosen);
            TDetailFont f = top ? fMain.scene().topFont : fMain.scene().bottomFont;
            f.family = chosen.family().toStdString();
            f.bold = chosen.bold();
            if (top)
                fMain.scene().UpdateTopFont(f);
            else
                fMain.scene().UpdateBottomFont(f);
        });
    };
    detail("Top Detail", txtTopDetail, true);
    detail("Bottom Detail", txtBottomDetail, false);
    auto* using_ = new QGroupBox("Print Using", page);
    auto* l = new QVBoxLayout(using_);
    // Only rbOneHead is kept as a member, because PrintSpecial reads only that button. The two
    // buttons share a group box, so checking one unchecks the other.
    rbOneHead = new QRadioButton("1 Head/ 2 Color", using_);
    rbOneHead->setChecked(true);
    l->addWidget(rbOneHead);
    l->addWidget(new QRadioButton("2 Heads/ 2 Color", using_));
    layout->addWidget(using_);
    return page;
}

// Shows or hides the pitch label and edit together, and the four pin widgets together. The pitch
// text is replaced only when the view supplies one, so otherwise a typed pitch survives a change
// of type.
void TExtrasPage::gearStyleChanged(int index) {
    const TGearTypeView view = GearTypeView(index);
    lblPitch->setVisible(view.pitchVisible);
    txtPitch->setVisible(view.pitchVisible);
    for (QWidget* w : {static_cast<QWidget*>(lblPins), static_cast<QWidget*>(txtPinDia),
                       static_cast<QWidget*>(lblNumPins), static_cast<QWidget*>(txtNumPins)})
        w->setVisible(view.pinsVisible);
    if (view.pitchText) txtPitch->setText(*view.pitchText);
    btnSaveGear->setText(view.saveText);
}

// The texts are listed in the field order of TGearEditTexts: pitch, teeth, face, hub diameter, hub
// width, bore, pin diameter and number of pins.
void TExtrasPage::BuildGearModel() {
    TScene& scene = fMain.scene();
    TGearEditTexts texts{txtPitch->text(),    txtTeeth->text(), txtFace->text(),   txtHubDia->text(),
                         txtHubWidth->text(), txtBore->text(),  txtPinDia->text(), txtNumPins->text()};
    // The splash is removed before the build, whether or not the build succeeds.
    scene.RemoveSplash();
    const QString problem =
        print3d::BuildGearModel(cmbGearStyle->currentIndex(), texts, scene.fLinearUnits, *scene.temp);
    // On an error, Save keeps its earlier state. On success, Save is enabled and the camera is
    // fitted to temp.
    if (!problem.isEmpty()) {
        fControl.reportError(problem);
        return;
    }
    btnSaveGear->setEnabled(true);
    scene.ResetCameraToPart(scene.temp);
}

// After a successful write, temp's children are deleted and the file is loaded again through the
// control window, so the gear continues as a loaded model file.
void TExtrasPage::SaveGearStl() {
    TScene& scene = fMain.scene();
    const QString file = fControl.dialogs().saveFile(this, "STL Files (*.stl)", "stl");
    if (!file.isEmpty()) {
        fControl.lblProgress->setText(progressText("Processing..."));
        // The override cursor is restored after the try block, so it is restored both after
        // success and after a caught exception.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            scene.ConvertSceneToSTL(pathOf(file));
            fControl.lblProgress->setText(progressText("Processed..."));
            scene.temp->deleteChildren();
            fControl.LoadModelFile(file);
        } catch (const std::exception& e) {
            fControl.reportError(QString::fromStdString(e.what()));
        }
        QApplication::restoreOverrideCursor();
    }
    // Runs whether the file was saved or the dialog was cancelled. Another Create is then needed
    // before Save works again.
    btnSaveGear->setEnabled(false);
    fSubPages->setCurrentIndex(0);
}

// The picture is read here only to check it and show a preview scaled to the label, keeping its
// aspect ratio. CreateRelief reads fPicture again. A cancelled dialog or an unreadable file leaves
// the earlier picture and button state.
void TExtrasPage::ChoosePicture() {
    const QString file = fControl.dialogs().openFile(
        this, "Pictures (*.tga *.dds *.gif *.png *.jpg *.jpeg *.bmp *.tif *.tiff *.ico *.emf *.wmf)");
    if (file.isEmpty()) return;
    QImage image(file);
    if (image.isNull()) {
        fControl.reportError("The picture could not be read: " + file);
        return;
    }
    fPicture = file;
    lblPicture->setPixmap(QPixmap::fromImage(image).scaled(lblPicture->size(), Qt::KeepAspectRatio));
    lblPictureName->setText(QFileInfo(file).fileName());
    btnCreateRelief->setEnabled(true);
}

// If fPicture cannot be read, including when none was chosen, the function returns without a
// message. The button is disabled during the work and enabled again on both the success and the
// error path.
void TExtrasPage::CreateRelief() {
    const QImage image(fPicture);
    if (image.isNull()) return;
    btnCreateRelief->setEnabled(false);
    const double units = fMain.scene().fLinearUnits;
    // Here a text that does not parse counts as 1, unlike TRealEdit, where it counts as 0. For
    // example, with linearUnits 25.4, a width of "5.0" gives 127 and a width of "abc" gives 25.4.
    auto value = [](QLineEdit* e) {
        bool ok = false;
        const double v = NormalizeNumberText(e->text().trimmed(), QString()).toDouble(&ok);
        return ok ? v : 1.0;
    };
    // For example, "photo.png" gives "photo.png.stl" in the Startup folder, so a second relief of
    // the same picture replaces the first.
    const auto stl = ReliefStlPath(fMain.MyDocsFolder(), pathOf(fPicture));
    fControl.lblProgress->setText(progressText("Processing..."));
    try {
        lx::CreateSTLfromBitmap(greyBitmap(image), stl, value(txtWidth) * units,
                                value(txtLithoDepth) * units);
        fControl.lblProgress->setText(progressText("Processed..."));
        fControl.LoadModelFile(QString::fromStdString(stl.string()));
        // Enabled only after the STL was written and loaded without an exception.
        btnGoSpecial->setEnabled(true);
    } catch (const std::exception& e) {
        fControl.reportError(QString::fromStdString(e.what()));
    }
    btnCreateRelief->setEnabled(true);
}

// The platform is cleared before loading, so a failed load leaves it empty and reports the error.
// On success, PRINT takes over from the control window's Go, which is disabled.
void TExtrasPage::LoadPlateModel(const QString& fileName) {
    TScene& scene = fMain.scene();
    scene.ClearPlatform();
    try {
        scene.LoadModelFile(pathOf(fileName), "plate");
    } catch (const std::exception& e) {
        fControl.reportError(QString::fromStdString(e.what()));
        return;
    }
    fControl.fConvModel = 1;
    scene.SetupDetails(1, 0, 1);
    btnGoSpecial->setEnabled(true);
    fControl.btnGo->setEnabled(false);
}

// UpdatePrintControls runs first on every path. On any sub-tab but the first, the control window's
// Go button is clicked. On the first sub-tab, a DNC file is asked for, and a cancelled dialog
// prints nothing. PrintDetails takes the parameters by value, so it works on its own copy of
// LXPars.
void TExtrasPage::PrintSpecial() {
    fControl.UpdatePrintControls();
    if (fSubPages->currentIndex() != 0) {
        fControl.btnGo->click();
        return;
    }
    const QString file = fControl.dialogs().saveFile(this, "DNC Files (*.dnc)", "dnc");
    if (file.isEmpty()) return;
    const QString message = PrintDetails(fMain.scene(), fControl.pipeline(), fControl.LXPars,
                                         rbOneHead->isChecked(), pathOf(file));
    if (!message.isEmpty()) fControl.reportError(message);
}

// Each field rebuilds the block on textEdited. Qt emits that signal for typing but not for setText
// or setValue, so filling the fields from code does not rebuild the block.
TDigitizePage::TDigitizePage(Tfrm3DMain& main, TfrmControl3D& control, QWidget* parent)
    : QWidget(parent), fMain(main), fControl(control) {
    setObjectName("Digitize");
    auto* form = new QFormLayout(this);
    auto field = [&](const char* name, const char* label) {
        auto* e = new TRealEdit(this);
        e->setObjectName(name);
        form->addRow(label, e);
        connect(e, &QLineEdit::textEdited, this, &TDigitizePage::scanAreaChanged);
        return e;
    };
    txtXMin = field("txtXMin", "X Min");
    txtXMax = field("txtXMax", "X Max");
    txtYMin = field("txtYMin", "Y Min");
    txtYMax = field("txtYMax", "Y Max");
    txtZMin = field("txtZMin", "Z Min");
    txtZMax = field("txtZMax", "Z Max");
}

// Passes the three minimums and then the three maximums, in X, Y, Z order. A field that does not
// parse reads as 0.
void TDigitizePage::scanAreaChanged() {
    // An area still being typed (a maximum not above its minimum) simply
    // makes no block yet.
    CreateBlankModel(fMain.scene(), txtXMin->Value(), txtYMin->Value(), txtZMin->Value(), txtXMax->Value(),
                     txtYMax->Value(), txtZMax->Value());
}

} // namespace print3d
