/*
 * Builds the modal preferences dialog over a form model, model_, which holds the values as texts
 * and flags. FormShow copies model_.values into the widgets each time the dialog is shown, and
 * readForm copies them back. The model handles unit conversion, length checks and applying values
 * to the preferences object. eventFilter filters number edits key by key and checks length edits
 * when they are left. Every way of closing passes through done, which turns the pressed button, or
 * the answer to a save prompt, into saving, a display reset or nothing.
 */
#include "preferences_window.h"

#include "hot_key_codes.h"

#include "common/core/MessageDialogs.h"
#include "common/core/ReplaceFile.h"
#include "common/core/StringUtilities.h"
#include "common/ui/GCodeHighlighter.h"
#include "controlpanel/machine/QZV.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace millora {

namespace {

// Dynamic properties set on number edits and read back in eventFilter: whether a sign is allowed
// and, for length edits, which LengthEdit the edit shows.
const char* const kSignedProperty = "signedNumber";
const char* const kLengthProperty = "lengthEdit";

struct NamedColor {
    const char* name;
    std::uint32_t bgr;
};
// Colour choices offered by both colour boxes. Each value is stored as its item's data and found
// again by SelectColor.
constexpr NamedColor kColors[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080},  {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080},  {"Teal", 0x808000},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},     {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF},
};

// Selects the item whose data equals the colour. A colour not in the table is added once as a
// "Custom" item, and later calls find that item instead of adding another.
void SelectColor(QComboBox* box, std::uint32_t bgr) {
    int index = box->findData(QVariant::fromValue(bgr));
    if (index < 0) {
        box->addItem(QStringLiteral("Custom"), QVariant::fromValue(bgr));
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

std::uint32_t ColorOf(const QComboBox* box) {
    // Returns the current item's data; with no current item, the invalid QVariant converts to 0.
    return box->currentData().value<std::uint32_t>();
}

// Text for each entry of the collect-virtual-points box. Indexes from 4 up use the "th" form; for
// example, 5 gives "Every 5th Run".
QString VirtualLimitText(int index) {
    switch (index) {
    case 0:
        return QStringLiteral("Never");
    case 1:
        return QStringLiteral("Every Run");
    case 2:
        return QStringLiteral("Every Other Run");
    case 3:
        return QStringLiteral("Every 3rd Run");
    default:
        return QStringLiteral("Every %1th Run").arg(index);
    }
}

// The index is an action number, with two hot-key slots per action. It must be below the 26
// captions in the table.
const char* ActionCaption(int action) {
    static const char* const captions[] = {
        "Jog X+",
        "Jog X-",
        "Jog Y+",
        "Jog Y-",
        "Jog Z+",
        "Jog Z-",
        "Jog A+",
        "Jog A-",
        "Jog Speed +",
        "Jog Speed -",
        "Step +",
        "Step -",
        "Move To Zero",
        "Load GCode",
        "Detect Touchplate",
        "Run File",
        "Pause",
        "Continue",
        "E-Stop",
        "Increase Feed Rate",
        "Decrease Feed Rate",
        "Run Scan",
        "Zero X",
        "Zero Y",
        "Zero Z",
        "Clear XYZ",
    };
    return captions[action];
}

} // namespace

// model_ is built from the same preferences object that p_ refers to.
TPreferencesForm::TPreferencesForm(TPreferencesObject& preferences, const TQZV& qzv, TMessageDialogs& dialogs,
                                   std::filesystem::path startupFolder, PreferencesWindowHooks hooks,
                                   QWidget* parent)
    : QDialog(parent), p_(preferences), qzv_(qzv), dialogs_(dialogs),
      startupFolder_(std::move(startupFolder)), hooks_(std::move(hooks)), model_(preferences) {
    setObjectName(QStringLiteral("TPreferencesForm"));
    setWindowTitle(QStringLiteral("Preferences"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->addTab(buildGeneralPage(), QStringLiteral("General"));
    pages_->addTab(buildHotKeysPage(), QStringLiteral("Hot Keys"));
    pages_->addTab(buildVirtualPage(), QStringLiteral("Virtual"));
    pages_->addTab(buildAAxisPage(), QStringLiteral("A|4th Axis"));
    layout->addWidget(pages_);

    auto* buttons = new QHBoxLayout;
    btnReset_ = new QPushButton(QStringLiteral("&Reset Display"), this);
    btnOk_ = new QPushButton(QStringLiteral("&Ok"), this);
    btnCancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    buttons->addWidget(btnReset_);
    buttons->addStretch();
    buttons->addWidget(btnOk_);
    buttons->addWidget(btnCancel_);
    layout->addLayout(buttons);
    btnOk_->setDefault(true);
    connect(btnOk_, &QPushButton::clicked, this, &TPreferencesForm::btnOkClick);
    connect(btnCancel_, &QPushButton::clicked, this, &TPreferencesForm::btnCancelClick);
    connect(btnReset_, &QPushButton::clicked, this, &TPreferencesForm::btnResetClick);

    // The deck choice is never shown. It can still be checked from the stored values, and readForm
    // reads it back.
    RadioDeck_->hide();
    // Loads the model's values once; FormShow loads them again each time the dialog appears.
    model_.show();
}

QLineEdit* TPreferencesForm::addNumberEdit(bool isSigned) {
    auto* edit = new QLineEdit(this);
    // The form filters each number edit's key presses and focus changes in eventFilter; this
    // property tells it which key filter to apply.
    edit->setProperty(kSignedProperty, isSigned);
    edit->setMaximumWidth(110);
    edit->installEventFilter(this);
    return edit;
}

QLineEdit* TPreferencesForm::addLengthEdit(LengthEdit e, bool isSigned) {
    QLineEdit* edit = addNumberEdit(isSigned);
    edit->setProperty(kLengthProperty, static_cast<int>(e));
    // Registers the edit in the slot of its LengthEdit, so FormShow, readForm and
    // rgDefaultSizeClick can walk all length edits by index.
    lengthEdits_[static_cast<size_t>(e)] = edit;
    return edit;
}

QComboBox* TPreferencesForm::addColorBox(QLabel*& sample) {
    auto* box = new QComboBox(this);
    for (const NamedColor& c : kColors) {
        // Each entry shows a 14 by 14 swatch of its colour beside the name.
        QPixmap swatch(14, 14);
        swatch.fill(ColorFromBgr(c.bgr));
        box->addItem(QIcon(swatch), QLatin1String(c.name), QVariant::fromValue(c.bgr));
    }
    sample = new QLabel(this);
    sample->setFixedSize(60, 6);
    // The sample strip beside each box is repainted whenever the selection changes.
    connect(box, &QComboBox::currentIndexChanged, this, [this, box, sample] { paintSample(box, sample); });
    return box;
}

void TPreferencesForm::paintSample(QComboBox* box, QLabel* sample) {
    sample->setStyleSheet(QStringLiteral("background-color: %1;").arg(ColorFromBgr(ColorOf(box)).name()));
}

QWidget* TPreferencesForm::buildGeneralPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);

    auto* unitBox = new QGroupBox(QStringLiteral("Default Unit Size"), page);
    auto* unitLayout = new QVBoxLayout(unitBox);
    rbInches_ = new QRadioButton(QStringLiteral("Inches"), unitBox);
    rbMillimeters_ = new QRadioButton(QStringLiteral("Millimeters"), unitBox);
    unitLayout->addWidget(rbInches_);
    unitLayout->addWidget(rbMillimeters_);
    // A click goes to rgDefaultSizeClick, which converts the length values between units.
    connect(rbInches_, &QRadioButton::clicked, this, [this] { rgDefaultSizeClick(UsInches); });
    connect(rbMillimeters_, &QRadioButton::clicked, this, [this] { rgDefaultSizeClick(EuMillimeter); });
    grid->addWidget(unitBox, 0, 0);

    auto* lengths = new QGroupBox(QStringLiteral("Distances"), page);
    auto* form = new QFormLayout(lengths);
    form->addRow(QStringLiteral("Safe Height"), addLengthEdit(LengthEdit::SafeHeightUp, false));
    form->addRow(QStringLiteral("Touchplate Thickness"),
                 addLengthEdit(LengthEdit::TouchPlateThickness, false));
    form->addRow(QStringLiteral("Grid Line Spacing"), addLengthEdit(LengthEdit::GridLineSpacing, false));
    form->addRow(QStringLiteral("Border Size"), addLengthEdit(LengthEdit::BorderSize, false));
    grid->addWidget(lengths, 1, 0);

    auto* steps = new QGroupBox(QStringLiteral("Default Jog Step"), page);
    auto* stepForm = new QFormLayout(steps);
    edtDefaultStepValueIN_ = addNumberEdit(false);
    edtDefaultStepValueMM_ = addNumberEdit(false);
    stepForm->addRow(QStringLiteral("Inches"), edtDefaultStepValueIN_);
    stepForm->addRow(QStringLiteral("Millimeters"), edtDefaultStepValueMM_);
    grid->addWidget(steps, 2, 0);

    auto* colors = new QGroupBox(QStringLiteral("Display Colors"), page);
    auto* colorForm = new QGridLayout(colors);
    ColorBoxArc_ = addColorBox(ShapeArc_);
    ColorBoxLine_ = addColorBox(ShapeLine_);
    colorForm->addWidget(new QLabel(QStringLiteral("Arcs"), colors), 0, 0);
    colorForm->addWidget(ColorBoxArc_, 0, 1);
    colorForm->addWidget(ShapeArc_, 0, 2);
    colorForm->addWidget(new QLabel(QStringLiteral("Lines"), colors), 1, 0);
    colorForm->addWidget(ColorBoxLine_, 1, 1);
    colorForm->addWidget(ShapeLine_, 1, 2);
    grid->addWidget(colors, 0, 1);

    auto* options = new QGroupBox(QStringLiteral("Options"), page);
    auto* optionLayout = new QVBoxLayout(options);
    ckMultiformDocking_ = new QCheckBox(QStringLiteral("Multiform Docking"), options);
    ckPauseCanContinue_ = new QCheckBox(QStringLiteral("Pause Can Continue"), options);
    ckStartupLastFilePrompt_ = new QCheckBox(QStringLiteral("Prompt For Last File On Startup"), options);
    ckSecondClickToMaterial_ = new QCheckBox(QStringLiteral("Second Click To Material"), options);
    cbShowVersionCheckPromptOnStart_ = new QCheckBox(QStringLiteral("Check For Updates On Startup"), options);
    for (QCheckBox* c : {ckMultiformDocking_, ckPauseCanContinue_, ckStartupLastFilePrompt_,
                         ckSecondClickToMaterial_, cbShowVersionCheckPromptOnStart_})
        optionLayout->addWidget(c);
    // The options group spans rows 1 and 2 of column 1; the stretch in row 3 keeps the groups at
    // the top.
    grid->addWidget(options, 1, 1, 2, 1);
    grid->setRowStretch(3, 1);
    return page;
}

QWidget* TPreferencesForm::buildHotKeysPage() {
    auto* scroll = new QScrollArea(this);
    auto* page = new QWidget(scroll);
    auto* grid = new QGridLayout(page);
    int row = 0;
    // One row per action. Example: action 3 covers slots 6 and 7, and its edits are named from
    // HotKeyActionName(3) with suffixes 1 and 2.
    for (int action = 0; action < HotKeyCount / 2; ++action) {
        const int first = 2 * action;
        // The skipped slots get no edit, and the loops over hotKeyEdits_ below pass over null
        // entries.
        if (first == RunScan1) continue; // the scan keys have no controls
        grid->addWidget(new QLabel(QLatin1String(ActionCaption(action)), page), row, 0);
        for (int i = 0; i < 2; ++i) {
            auto* edit = new QKeySequenceEdit(page);
            edit->setObjectName(
                QStringLiteral("%1%2").arg(QLatin1String(HotKeyActionName(action))).arg(i + 1));
            // One key per control: a second key press replaces the first.
            connect(edit, &QKeySequenceEdit::keySequenceChanged, edit, [edit](const QKeySequence& s) {
                // QKeySequenceEdit collects several keys in a row. Keeping only the last one means
                // each slot holds a single key combination.
                if (s.count() > 1) edit->setKeySequence(QKeySequence(s[s.count() - 1]));
            });
            hotKeyEdits_[static_cast<size_t>(first + i)] = edit;
            grid->addWidget(edit, row, 1 + i);
        }
        ++row;
    }
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    return scroll;
}

QWidget* TPreferencesForm::buildVirtualPage() {
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Cut Depth Offset"), addLengthEdit(LengthEdit::VirtualCutDepthOffset, true));
    ComboVirtualLimit_ = new QComboBox(page);
    // Eleven entries, indexes 0 to 10; the index is the value the model stores.
    for (int i = 0; i <= 10; ++i)
        ComboVirtualLimit_->addItem(VirtualLimitText(i));
    form->addRow(QStringLiteral("Collect Virtual Points"), ComboVirtualLimit_);
    ckVirtualPrompt_ = new QCheckBox(QStringLiteral("Prompt Before Collecting"), page);
    form->addRow(ckVirtualPrompt_);
    grid->addLayout(form, 0, 0);

    auto* area = new QGroupBox(QStringLiteral("Collection Area"), page);
    auto* areaLayout = new QVBoxLayout(area);
    RadioImage_ = new QRadioButton(QStringLiteral("Image Cutting Area"), area);
    RadioMaterial_ = new QRadioButton(QStringLiteral("Material Edge"), area);
    RadioDeck_ = new QRadioButton(QStringLiteral("DIZ Deck"), area);
    // The three radio buttons share one parent, so Qt makes them exclusive.
    for (QRadioButton* r : {RadioImage_, RadioMaterial_, RadioDeck_})
        areaLayout->addWidget(r);
    grid->addWidget(area, 0, 1);

    ListBoxPosition_ = new QListWidget(page);
    ListBoxPosition_->setMaximumHeight(60);
    grid->addWidget(ListBoxPosition_, 1, 0, 1, 2);
    lbVirtualReadings_ = new QListWidget(page);
    grid->addWidget(lbVirtualReadings_, 2, 0, 1, 2);
    auto* readingButtons = new QHBoxLayout;
    // These two have no action yet: shown, but not pressable.
    for (const char* caption : {"Clear Readings", "Load Readings"}) {
        auto* b = new QPushButton(QLatin1String(caption), page);
        b->setEnabled(false);
        readingButtons->addWidget(b);
    }
    readingButtons->addStretch();
    grid->addLayout(readingButtons, 3, 0, 1, 2);
    return page;
}

QWidget* TPreferencesForm::buildAAxisPage() {
    auto* page = new QWidget(this);
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("A Axis Safe Height"), addLengthEdit(LengthEdit::AAxisSafeHeight, false));
    form->addRow(QStringLiteral("Distance To Cut Point"),
                 addLengthEdit(LengthEdit::LatheDistanceToCutPoint, false));
    form->addRow(QStringLiteral("Chuck Radius (Front/Left)"),
                 addLengthEdit(LengthEdit::LatheChuckRadius, false));
    form->addRow(QStringLiteral("Chuck Radius (Rear/Right)"),
                 addLengthEdit(LengthEdit::LatheChuckRadius2, false));
    form->addRow(QStringLiteral("Cut Depth Offset"), addLengthEdit(LengthEdit::LatheCutDepthOffset, true));
    editDefaultStepAAxis_ = addNumberEdit(false);
    form->addRow(QStringLiteral("Default A Step (degrees)"), editDefaultStepAAxis_);
    // The router mount choice decides, through showLatheControls, whether the side combo or the
    // alignment combo is shown.
    ComboRouterMountPosition_ = new QComboBox(page);
    ComboRouterMountPosition_->addItems(
        {QStringLiteral("Vertical (Top-Down)"), QStringLiteral("Horizontal (Sideways)")});
    form->addRow(QStringLiteral("Router Mount"), ComboRouterMountPosition_);
    cbLatheSide_ = new QComboBox(page);
    cbLatheSide_->addItems({QStringLiteral("Left"), QStringLiteral("Right")});
    lblLatheSide_ = new QLabel(QStringLiteral("Lathe Side"), page);
    form->addRow(lblLatheSide_, cbLatheSide_);
    ComboLatheAlignment_ = new QComboBox(page);
    ComboLatheAlignment_->addItems(
        {QStringLiteral("Front to Back (along Y)"), QStringLiteral("Left to Right (along X)")});
    lblLatheAlignment_ = new QLabel(QStringLiteral("Lathe Alignment"), page);
    form->addRow(lblLatheAlignment_, ComboLatheAlignment_);
    connect(ComboRouterMountPosition_, &QComboBox::currentIndexChanged, this,
            &TPreferencesForm::showLatheControls);
    ckAAxisMirrorImage_ = new QCheckBox(QStringLiteral("Mirror Image"), page);
    form->addRow(ckAAxisMirrorImage_);
    ListBoxLatheEnds_ = new QListWidget(page);
    ListBoxLatheEnds_->setMaximumHeight(60);
    form->addRow(ListBoxLatheEnds_);
    return page;
}

void TPreferencesForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each show reloads the form from the model, so edits left over from a cancelled session do
    // not reappear.
    FormShow();
}

void TPreferencesForm::FormShow() {
    // Opens on the General page with all three buttons enabled.
    pages_->setCurrentIndex(0);
    for (QPushButton* b : {btnOk_, btnCancel_, btnReset_})
        b->setEnabled(true);
    model_.show();
    const PreferencesFormValues& v = model_.values;
    {
        // Signals are blocked while selecting, so paintSample runs exactly once per box below,
        // even when the index does not change and no signal would fire.
        const QSignalBlocker a(ColorBoxArc_), l(ColorBoxLine_);
        SelectColor(ColorBoxArc_, v.colorArc);
        SelectColor(ColorBoxLine_, v.colorLine);
    }
    paintSample(ColorBoxArc_, ShapeArc_);
    paintSample(ColorBoxLine_, ShapeLine_);
    (v.unit == EuMillimeter ? rbMillimeters_ : rbInches_)->setChecked(true);
    showUnitHints();
    for (int i = 0; i < kLengthEditCount; ++i)
        lengthEdits_[static_cast<size_t>(i)]->setText(v.lengths[static_cast<size_t>(i)]);
    edtDefaultStepValueIN_->setText(v.stepInches);
    edtDefaultStepValueMM_->setText(v.stepMillimeters);
    editDefaultStepAAxis_->setText(v.stepAAxis);
    ckMultiformDocking_->setChecked(v.multiformDocking);
    ckPauseCanContinue_->setChecked(v.pauseCanContinue);
    ckStartupLastFilePrompt_->setChecked(v.startupLastFilePrompt);
    ckSecondClickToMaterial_->setChecked(v.secondClickToMaterial);
    cbShowVersionCheckPromptOnStart_->setChecked(v.showUpdatePromptOnStart);
    ckAAxisMirrorImage_->setChecked(v.aAxisMirrorImage);
    ckVirtualPrompt_->setChecked(v.virtualPrompt);
    // findText returns -1 for a stored text that is not in the list, which leaves the combo with
    // no selection.
    ComboRouterMountPosition_->setCurrentIndex(ComboRouterMountPosition_->findText(v.routerMountPosition));
    cbLatheSide_->setCurrentIndex(cbLatheSide_->findText(v.latheSide));
    ComboLatheAlignment_->setCurrentIndex(ComboLatheAlignment_->findText(v.latheAlignment));
    // An out-of-range stored index also leaves the box empty; save later sets it back to the first
    // entry.
    ComboVirtualLimit_->setCurrentIndex(
        v.virtualLimitIndex < ComboVirtualLimit_->count() ? v.virtualLimitIndex : -1);

    ListBoxPosition_->clear();
    // The offset and the lathe ends come straight from the preferences object, not from the model.
    ListBoxPosition_->addItem(QStringLiteral("Current Offset : ") + p_.CurrentOffset);
    ListBoxPosition_->addItem(QStringLiteral("Current Position : ") +
                              (hooks_.currentPositionText ? hooks_.currentPositionText() : QString()));
    ListBoxLatheEnds_->clear();
    ListBoxLatheEnds_->addItem(QStringLiteral("Rear : ") + p_.AAxisRearEnd);
    ListBoxLatheEnds_->addItem(QStringLiteral("Front : ") + p_.AAxisFrontEnd);

    RadioDeck_->setChecked(v.deckChecked);
    RadioMaterial_->setChecked(v.materialChecked);
    RadioImage_->setChecked(v.imageChecked);
    // Shows the lathe controls that match the selected mount.
    showLatheControls();

    // Each stored shortcut code becomes a key combination; a code that maps to Key_unknown shows
    // as an empty edit.
    for (int k = 0; k < HotKeyCount; ++k)
        if (QKeySequenceEdit* edit = hotKeyEdits_[static_cast<size_t>(k)]) {
            const QKeyCombination c = KeyCombinationOfShortcut(v.hotKeys.keys[static_cast<size_t>(k)]);
            edit->setKeySequence(c.key() == Qt::Key_unknown ? QKeySequence() : QKeySequence(c));
        }
    pages_->setTabVisible(2, true);
    // Here the virtual page is always shown and the A-axis page always hidden.
    pages_->setTabVisible(3, false);
}

void TPreferencesForm::showUnitHints() {
    // The placeholders and tooltips follow the chosen unit; the A-axis safe height uses the same
    // texts as the safe height.
    const UnitHints h = UnitHintsFor(model_.values.unit);
    QLineEdit* grid = lengthEdit(LengthEdit::GridLineSpacing);
    QLineEdit* safe = lengthEdit(LengthEdit::SafeHeightUp);
    QLineEdit* touch = lengthEdit(LengthEdit::TouchPlateThickness);
    QLineEdit* aSafe = lengthEdit(LengthEdit::AAxisSafeHeight);
    grid->setPlaceholderText(h.gridText);
    grid->setToolTip(h.gridHint);
    safe->setPlaceholderText(h.safeHeightText);
    safe->setToolTip(h.safeHeightHint);
    touch->setPlaceholderText(h.touchPlateText);
    touch->setToolTip(h.touchPlateHint);
    aSafe->setPlaceholderText(h.safeHeightText);
    aSafe->setToolTip(h.safeHeightHint);
}

void TPreferencesForm::showLatheControls() {
    // Compares the visible text, so this string must match the item added in buildAAxisPage. A
    // sideways mount shows the side choice; any other mount shows the alignment choice.
    const bool sideways = ComboRouterMountPosition_->currentText() == QLatin1String("Horizontal (Sideways)");
    cbLatheSide_->setVisible(sideways);
    lblLatheSide_->setVisible(sideways);
    ComboLatheAlignment_->setVisible(!sideways);
    lblLatheAlignment_->setVisible(!sideways);
}

bool TPreferencesForm::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // Only line edits are handled here; other watched objects go to the base class.
    if (!edit) return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only key presses carrying exactly one character are filtered. Keys with no text, such as
        // arrows, pass unfiltered.
        if (key->text().size() == 1) {
            QChar c = key->text().at(0);
            // The filter may clear c to reject the character. It decides from the edit's text and
            // selection, plus the cursor position for signed numbers.
            if (edit->property(kSignedProperty).toBool())
                FilterSignedNumberKey(edit->text(), edit->selectedText(), edit->cursorPosition(), c);
            else
                FilterUnsignedNumberKey(edit->text(), edit->selectedText(), c);
            // Consumed, so the rejected character never reaches the edit.
            if (c.isNull()) return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const QVariant which = edit->property(kLengthProperty);
        // Only a real leave is checked, not the window losing focus to a dialog.
        if (which.isValid() && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            const auto e = static_cast<LengthEdit>(which.toInt());
            // The text is copied into the model before leaveEdit checks it.
            model_.values.length(e) = edit->text();
            if (const std::optional<QString> warning = model_.leaveEdit(e)) {
                dialogs_.ShowMessageFormPicture(WarningCaption, *warning, TMsgDlgType::mtWarning, QString(),
                                                mbOKOnly);
                // Focus is returned after the current focus change finishes, so the user stays in
                // the edit until the value is corrected.
                QTimer::singleShot(0, edit, [edit] { edit->setFocus(Qt::OtherFocusReason); });
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TPreferencesForm::rgDefaultSizeClick(TUnitSize unit) {
    (unit == EuMillimeter ? rbMillimeters_ : rbInches_)->setChecked(true);
    // Clicking the unit already in force changes nothing. Otherwise the form is read first, so the
    // model converts the values being edited rather than stale ones.
    if (unit == model_.lastUnit()) return;
    readForm();
    const QStringList warnings = model_.chooseUnit(unit);
    showUnitHints();
    // The length edits are refreshed with the converted texts, then each warning from the
    // conversion is shown in turn.
    for (int i = 0; i < kLengthEditCount; ++i)
        lengthEdits_[static_cast<size_t>(i)]->setText(model_.values.lengths[static_cast<size_t>(i)]);
    for (const QString& w : warnings)
        dialogs_.ShowMessageFormPicture(WarningCaption, w, TMsgDlgType::mtWarning, QString(), mbOKOnly);
    // Loaded readings belong to the old unit, so the list is emptied.
    lbVirtualReadings_->clear();
}

void TPreferencesForm::readForm() {
    PreferencesFormValues& v = model_.values;
    v.colorArc = ColorOf(ColorBoxArc_);
    v.colorLine = ColorOf(ColorBoxLine_);
    v.unit = rbMillimeters_->isChecked() ? EuMillimeter : UsInches;
    for (int i = 0; i < kLengthEditCount; ++i)
        v.lengths[static_cast<size_t>(i)] = lengthEdits_[static_cast<size_t>(i)]->text();
    v.stepInches = edtDefaultStepValueIN_->text();
    v.stepMillimeters = edtDefaultStepValueMM_->text();
    v.stepAAxis = editDefaultStepAAxis_->text();
    v.multiformDocking = ckMultiformDocking_->isChecked();
    v.pauseCanContinue = ckPauseCanContinue_->isChecked();
    v.startupLastFilePrompt = ckStartupLastFilePrompt_->isChecked();
    v.secondClickToMaterial = ckSecondClickToMaterial_->isChecked();
    v.showUpdatePromptOnStart = cbShowVersionCheckPromptOnStart_->isChecked();
    v.aAxisMirrorImage = ckAAxisMirrorImage_->isChecked();
    v.virtualPrompt = ckVirtualPrompt_->isChecked();
    v.routerMountPosition = ComboRouterMountPosition_->currentText();
    v.latheSide = cbLatheSide_->currentText();
    v.latheAlignment = ComboLatheAlignment_->currentText();
    v.virtualLimitIndex = ComboVirtualLimit_->currentIndex();
    v.imageChecked = RadioImage_->isChecked();
    // Records whether the image choice is shown, not only whether it is checked.
    v.imageVisible = !RadioImage_->isHidden();
    v.materialChecked = RadioMaterial_->isChecked();
    v.deckChecked = RadioDeck_->isChecked();
    for (int k = 0; k < HotKeyCount; ++k)
        if (QKeySequenceEdit* edit = hotKeyEdits_[static_cast<size_t>(k)]) {
            const QKeySequence s = edit->keySequence();
            // An empty edit stores 0, meaning no key; otherwise only the first key of the sequence
            // counts.
            v.hotKeys.keys[static_cast<size_t>(k)] = s.isEmpty() ? 0 : ShortcutOfKeyCombination(s[0]);
        }
}

void TPreferencesForm::btnOkClick() {
    // The buttons only record their choice; close() leads to done, which acts on it.
    dlgResult_ = kSave;
    close();
}

void TPreferencesForm::btnCancelClick() {
    dlgResult_ = kCancel;
    close();
}

void TPreferencesForm::btnResetClick() {
    dlgResult_ = kResetDisplay;
    close();
}

void TPreferencesForm::done(int r) {
    // kNone means the dialog is closing without any button, for example by Escape or the title-bar
    // close box. The user is then asked whether to save, and the dialog's answer becomes the
    // result.
    if (dlgResult_ == kNone)
        dlgResult_ = dialogs_.ShowMessageFormPicture(QStringLiteral("Warning - Close without save!"),
                                                     QStringLiteral("Would you like to save your changes?"),
                                                     TMsgDlgType::mtWarning, QString(), mbYesNo);
    if (dlgResult_ == kSave)
        save();
    else if (dlgResult_ == kResetDisplay && hooks_.resetDisplayPosition)
        hooks_.resetDisplayPosition();
    const int answer = dlgResult_;
    // Reset so the next closing starts with no choice recorded.
    dlgResult_ = kNone;
    // Saving reports Accepted; every other outcome keeps the result code passed to done.
    QDialog::done(answer == kSave ? QDialog::Accepted : r);
}

void TPreferencesForm::save() {
    // The widgets are read once more, so the last edit is saved even if its field was never left.
    readForm();
    try {
        // Any std::exception from applying or writing is reported as a failed save and is not
        // rethrown.
        model_.apply();
        // An empty collect-limit box is set to its first entry once the values have been applied.
        if (ComboVirtualLimit_->currentIndex() < 0) ComboVirtualLimit_->setCurrentIndex(0);
        p_.SaveHotKeysInfo();
        p_.SavePreferences();
        dialogs_.ShowMessageFormPicture(QStringLiteral("Congrats - Changes Saved!"),
                                        QStringLiteral("Changes were saved successfully"),
                                        TMsgDlgType::mtInformation, QString(), mbOKOnly);
    } catch (const std::exception&) {
        dialogs_.ShowMessageFormPicture(QStringLiteral("Warning - Save Failed!"),
                                        QStringLiteral("Changes Failed to save"), TMsgDlgType::mtWarning,
                                        QString(), mbOKOnly);
    }
}

void TPreferencesForm::LoadVirtualReadings(const QString& name) {
    lbVirtualReadings_->clear();
    // The file name is taken relative to the startup folder; the last argument tells the loader
    // whether the form is in inches.
    const VirtualReadings r = millora::LoadVirtualReadings(startupFolder_ / name.toStdString(), qzv_,
                                                           model_.values.unit == UsInches);
    lbVirtualReadings_->addItems(r.listed);
    // Points are passed on only when some were read and a receiver is set.
    if (!r.points.empty() && hooks_.setVirtualPoints) hooks_.setVirtualPoints(r.points);
}

} // namespace millora
