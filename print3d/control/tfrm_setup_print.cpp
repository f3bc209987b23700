/*
 * Builds and runs the Setup Print Parameters dialog. build() creates the edits and check boxes and
 * registers each one under its parameter key in fTexts and fFlags. showSet() and currentSet() then
 * copy a whole TPrintParameterSet to and from the widgets by walking those maps, and they handle
 * the fill, shell and support-head radio groups by button id. Named sets are read from and written
 * to fStore. The constructor shows the built-in defaults first and then loads the start set if the
 * store names one. Unit switches, saves, deletes and closing all go through currentSet(), and
 * failures are shown only through the optional callbacks in fDialogs.
 */
#include "print3d/control/tfrm_setup_print.h"

#include "common/core/StringUtilities.h"
#include "print3d/control/model_edits.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace print3d {
namespace {

// Stored texts hold "."; the edits show the user's separator.
QString shown(const std::string& stored) {
    // Turns a stored value into display text, e.g. "0.040" becomes "0,040" where the locale
    // separator is a comma. Every '.' is replaced, not only the first.
    return QString::fromStdString(stored).replace(u'.', LocaleDecimalSeparator());
}

// The reverse of shown(): it trims the text and turns the locale separator back into '.', so
// "0,040" is stored as "0.040". When the separator already is '.', the text is only trimmed.
std::string stored(const QString& typed) {
    QString t = typed.trimmed();
    if (LocaleDecimalSeparator() != u'.') t.replace(LocaleDecimalSeparator(), u'.');
    return t.toStdString();
}

// An exclusive QButtonGroup does not let its last checked button be unchecked, so exclusivity is
// switched off while all buttons are cleared and switched back on afterwards.
void checkNone(QButtonGroup* group) {
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

} // namespace

TfrmSetupPrint::TfrmSetupPrint(const std::filesystem::path& configsIni, QWidget* parent)
    : QDialog(parent), fStore(configsIni), fDialogs(TControlDialogs::Standard()) {
    setObjectName("frmSetupPrint");
    setWindowTitle("Setup Print Parameters");
    build();
    // Filling the edits with the built-in defaults first means every edit holds a value even when
    // the store cannot be read or names no start set.
    showSet(TPrintParameterSet::Defaults(""));
    // A file that cannot be read leaves the built-in values; the program
    // shows the reason at start.
    if (auto error = fStore.reload()) fReadError = *error;
    const auto start = fStore.startName();
    // With no start name the combo gets an empty edit text. loadSet only runs when a name exists,
    // and it does nothing for a name the store lacks.
    fillNames(start.value_or(""));
    if (start) loadSet(*start);
    // Connected to activated, which fires only on the user's choice, so the programmatic index
    // changes made by fillNames do not reload a set.
    connect(cmbConfig, &QComboBox::activated, this, &TfrmSetupPrint::cmbConfigChange);
}

void TfrmSetupPrint::build() {
    auto* pages = new QTabWidget(this);
    auto* basic = new QWidget;
    auto* advanced = new QWidget;
    pages->addTab(basic, "Basic");
    pages->addTab(advanced, "Advanced");

    // Each text edit is registered in fTexts under its parameter key, which is what showSet and
    // currentSet iterate. The key and the object name can differ, e.g. key FoundationFeedrate for
    // txtFirstFeedrate.
    auto text = [this](const char* key, const char* name, QWidget* parent) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(name);
        e->setMaximumWidth(90);
        fTexts[key] = e;
        return e;
    };
    // Check boxes are registered the same way in fFlags, so a flag is loaded and saved whether or
    // not its box is visible.
    auto flag = [this](const char* key, QAbstractButton* b, const char* name) {
        b->setObjectName(name);
        fFlags[key] = b;
        return b;
    };
    auto radio = [](const char* caption, const char* name, QWidget* parent) {
        auto* r = new QRadioButton(caption, parent);
        r->setObjectName(name);
        return r;
    };

    auto* grid = new QGridLayout(basic);

    auto* config = new QGroupBox("Configuration", basic);
    auto* configLayout = new QGridLayout(config);
    cmbConfig = new QComboBox(config);
    cmbConfig->setObjectName("cmbConfig");
    cmbConfig->setEditable(true);
    cmbConfig->setInsertPolicy(QComboBox::NoInsert);
    cmbConfig->setMinimumWidth(140);
    rbInch = radio("Inch", "rbInch", config);
    rbMM = radio("MM", "rbMM", config);
    auto* units = new QButtonGroup(this);
    units->addButton(rbInch);
    units->addButton(rbMM);
    auto* btnSave = new QPushButton("Save Config", config);
    btnSave->setObjectName("btnSaveConfig");
    auto* btnDelete = new QPushButton("Delete Config", config);
    btnDelete->setObjectName("btnDeleteConfig");
    configLayout->addWidget(cmbConfig, 0, 0, 1, 2);
    configLayout->addWidget(rbInch, 1, 0);
    configLayout->addWidget(rbMM, 1, 1);
    configLayout->addWidget(btnSave, 2, 0);
    configLayout->addWidget(btnDelete, 2, 1);
    connect(rbInch, &QRadioButton::clicked, this, &TfrmSetupPrint::rbInchClick);
    // Both unit buttons go to the same handler, which reads rbInch to learn which one is now
    // checked.
    connect(rbMM, &QRadioButton::clicked, this, &TfrmSetupPrint::rbInchClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmSetupPrint::btnSaveConfigClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmSetupPrint::btnDeleteConfigClick);
    grid->addWidget(config, 0, 0);

    auto* layer = new QGroupBox("Layer Parameters", basic);
    auto* layerForm = new QFormLayout(layer);
    layerForm->addRow("Nozzle Diameter", text("NozzleDia", "txtNozzleDia", layer));
    layerForm->addRow("Layer Thickness", text("LayerThickness", "txtLayerThickness", layer));
    grid->addWidget(layer, 1, 0);

    auto* first = new QGroupBox("First Layer", basic);
    auto* firstForm = new QFormLayout(first);
    firstForm->addRow("Thickness", text("FirstHeight", "txtFirstHeight", first));
    firstForm->addRow("Feedrate", text("FoundationFeedrate", "txtFirstFeedrate", first));
    grid->addWidget(first, 2, 0);

    auto* retraction = new QGroupBox("Retraction", basic);
    auto* retractionForm = new QFormLayout(retraction);
    retractionForm->addRow("Retraction", text("Retraction", "txtRetraction", retraction));
    retractionForm->addRow("Protraction", text("Protraction", "txtProtraction", retraction));
    grid->addWidget(retraction, 3, 0);

    auto* foundation = new QGroupBox("Foundation", basic);
    auto* foundationForm = new QFormLayout(foundation);
    foundationForm->addRow("Thickness", text("FoundationHeight", "txtFoundationHeight", foundation));
    foundationForm->addRow("Base Density",
                           text("FoundationTopDensity", "txtFoundationHatDensity", foundation));
    foundationForm->addRow("Top Density", text("FoundationSpacing", "txtFoundSpacing", foundation));
    foundationForm->addRow("Volume", text("FoundationOozy", "txtFoundationOozy", foundation));
    foundationForm->addRow(flag("Foundation", new QCheckBox("Make Foundation", foundation), "chkFoundation"));
    grid->addWidget(foundation, 0, 1);

    auto* shell = new QGroupBox("Shell", basic);
    auto* shellForm = new QFormLayout(shell);
    fShell = new QButtonGroup(this);
    auto* shellStyles = new QHBoxLayout;
    auto* rbContour = radio("Contour", "rbContour", shell);
    auto* rbStraight = radio("Straight", "rbStraight", shell);
    // The button ids are the stored ShellStyle values: 0 for Contour and 1 for Straight.
    fShell->addButton(rbContour, 0);
    fShell->addButton(rbStraight, 1);
    shellStyles->addWidget(rbContour);
    shellStyles->addWidget(rbStraight);
    shellForm->addRow(shellStyles);
    shellForm->addRow("Wall Thickness", text("WallThickness", "txtWallLayers", shell));
    shellForm->addRow("Feedrate", text("Feedrate", "txtFeedrate", shell));
    shellForm->addRow("Dimension Adjust", text("Adjust", "txtAdjust", shell));
    shellForm->addRow("Adhesive Overlap (%)", text("Adhesion", "txtAdhesion", shell));
    shellForm->addRow(flag("InsideOut", new QCheckBox("Print Inside/Out", shell), "chkInsideOut"));
    grid->addWidget(shell, 1, 1, 2, 1);

    auto* fill = new QGroupBox("Fill", basic);
    auto* fillForm = new QFormLayout(fill);
    fFill = new QButtonGroup(this);
    auto* fillStyles = new QHBoxLayout;
    const char* fillCaptions[] = {"None", "Solid", "Mesh", "HC"};
    const char* fillNames[] = {"rbNone", "rbSolid", "rbMesh", "rbHC"};
    for (int i = 0; i < 4; ++i) {
        auto* r = radio(fillCaptions[i], fillNames[i], fill);
        // Ids 0 to 3 are the FillStyle values, in caption order None, Solid, Mesh, HC.
        fFill->addButton(r, i);
        fillStyles->addWidget(r);
    }
    fillForm->addRow(fillStyles);
    fillForm->addRow("Density", text("FillInterleave", "txtFillInterleave", fill));
    fillForm->addRow("Feedrate", text("FillRate", "txtfillFeedrate", fill));
    grid->addWidget(fill, 3, 1);

    // Advanced page.
    auto* adv = new QVBoxLayout(advanced);
    adv->addWidget(flag("Support", new QCheckBox("Add Support", advanced), "chkAddSupport"));
    QAbstractButton* bridge = flag("Bridge", new QCheckBox("Add Bridging", advanced), "chkAddBridge");
    // Hidden but registered in fFlags, so the Bridge value still goes through load and save.
    bridge->setVisible(false);
    adv->addWidget(bridge);
    auto* supportHeads = new QGroupBox("Support Head", advanced);
    auto* supportLayout = new QHBoxLayout(supportHeads);
    fSupportHead = new QButtonGroup(this);
    const char* headCaptions[] = {"A", "B", "C"};
    const char* headNames[] = {"rbSupportHead1", "rbSupportHead2", "rbSupportHead3"};
    for (int i = 0; i < 3; ++i) {
        auto* r = radio(headCaptions[i], headNames[i], supportHeads);
        fSupportHead->addButton(r, i);
        supportLayout->addWidget(r);
        // Only head A is shown. The hidden B and C buttons keep ids 1 and 2, so a stored
        // Support2Head of 1 or 2 still checks a button.
        r->setVisible(i == 0);
    }
    adv->addWidget(supportHeads);

    // Second and third heads: kept hidden, their values still load and save.
    for (int h = 0; h < 2; ++h) {
        const std::string n = std::to_string(h + 2);
        auto* group = new QGroupBox(h == 0 ? "Head B" : "Head C", advanced);
        group->setObjectName(QString::fromStdString("grpHead" + n));
        auto* form = new QFormLayout(group);
        QAbstractButton* enabled = flag(h == 0 ? "Head2" : "Head3", new QCheckBox("Enabled", group),
                                        h == 0 ? "chkEnableHead2" : "chkEnableHead3");
        form->addRow(enabled);
        static const char* xKeys[] = {"XOffset2", "XOffset3"};
        static const char* yKeys[] = {"YOffset2", "YOffset3"};
        static const char* xNames[] = {"txtXOffset2", "txtXOffset3"};
        static const char* yNames[] = {"txtYOffset2", "txtYOffset3"};
        QLineEdit* x = text(xKeys[h], xNames[h], group);
        QLineEdit* y = text(yKeys[h], yNames[h], group);
        form->addRow("X Offset", x);
        form->addRow("Y Offset", y);
        auto* horiz = new QPushButton("Horizontal Align Test", group);
        horiz->setObjectName(QString::fromStdString("btnAlignHoriz" + n));
        auto* vert = new QPushButton("Vertical Align Test", group);
        vert->setObjectName(QString::fromStdString("btnAlignVert" + n));
        form->addRow(horiz);
        form->addRow(vert);
        const int headNo = h + 1;
        connect(horiz, &QPushButton::clicked, this, [this, headNo] {
            // The callback is optional; without one the button does nothing.
            if (onAlignPattern) onAlignPattern(headNo, false);
        });
        connect(vert, &QPushButton::clicked, this, [this, headNo] {
            if (onAlignPattern) onAlignPattern(headNo, true);
        });
        // Toggling Enabled enables or disables both offsets and both align buttons of that head
        // through enableHead.
        connect(enabled, &QAbstractButton::toggled, this, [this, h](bool on) { enableHead(h, on); });
        fHeadControls[h] = {x, y, horiz, vert};
        fHeadGroups[h] = group;
        group->setVisible(false);
        adv->addWidget(group);
    }
    auto* direct = new QGroupBox("Direct Machine Control", advanced);
    auto* directLayout = new QVBoxLayout(direct);
    directLayout->addWidget(flag("Control", new QCheckBox("Enable Control", direct), "chkEnableControl"));
    // The Control box is hidden with its group but, like the others, still loads and saves.
    direct->setVisible(false);
    adv->addWidget(direct);
    adv->addWidget(flag("SingleLayer",
                        new QCheckBox("Print 1 Layer at a time during Multiple Parts", advanced),
                        "chkMultipleSingleLayer"));
    auto* brim = new QGroupBox("Brim", advanced);
    auto* brimForm = new QFormLayout(brim);
    brimForm->addRow("Thickness", text("Brim", "txtBrim", brim));
    adv->addWidget(brim);
    adv->addStretch();

    auto* buttons = new QHBoxLayout;
    auto* btnDone = new QPushButton("Done", this);
    btnDone->setObjectName("btnParsDone");
    btnDone->setDefault(true);
    auto* btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCAncelSetup");
    buttons->addStretch();
    buttons->addWidget(btnDone);
    buttons->addWidget(btnCancel);
    // Both buttons end in done(), which records the current set name before closing.
    connect(btnDone, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(buttons);
}

// head is 0 for head B and 1 for head C and indexes fHeadControls.
void TfrmSetupPrint::enableHead(int head, bool on) {
    for (QWidget* w : fHeadControls[head])
        w->setEnabled(on);
}

void TfrmSetupPrint::showSet(const TPrintParameterSet& set) {
    // InchUnits records the units the edits now show; rbInchClick compares the new radio state
    // against it.
    InchUnits = set.flag("Inches");
    (InchUnits ? rbInch : rbMM)->setChecked(true);
    for (const auto& [key, edit] : fTexts)
        edit->setText(shown(set.text(key)));
    for (const auto& [key, box] : fFlags)
        box->setChecked(set.flag(key));
    // Checks the button whose id is the stored number. A text that is no number, or an id with no
    // button such as FillStyle "7", leaves the group with nothing checked.
    auto choose = [&](QButtonGroup* group, const std::string& key) {
        const auto v = ParseEditNumber(set.text(key));
        QAbstractButton* b = v ? group->button(static_cast<int>(*v)) : nullptr;
        if (b)
            b->setChecked(true);
        else
            checkNone(group);
    };
    choose(fFill, "FillStyle");
    choose(fShell, "ShellStyle");
    choose(fSupportHead, "Support2Head");
    // The support head never stays empty: with no matching button, head A is checked.
    if (!fSupportHead->checkedButton()) fSupportHead->button(0)->setChecked(true);
    // Called directly because setChecked with an unchanged state emits no toggled signal, so the
    // head controls would otherwise keep the previous set's enabled state.
    enableHead(0, set.flag("Head2"));
    enableHead(1, set.flag("Head3"));
}

TPrintParameterSet TfrmSetupPrint::currentSet() const {
    // The set is named after the combo text, stored with '.' as separator, and every key is then
    // taken from the widgets.
    TPrintParameterSet set = TPrintParameterSet::Defaults(stored(cmbConfig->currentText()));
    set.values["Inches"] = rbInch->isChecked() ? "1" : "0";
    for (const auto& [key, edit] : fTexts)
        set.values[key] = stored(edit->text());
    for (const auto& [key, box] : fFlags)
        set.values[key] = box->isChecked() ? "1" : "0";
    // checkedId() is -1 when no button is checked, so an unchecked fill group is stored as 0
    // (None).
    const int fill = std::max(0, fFill->checkedId());
    set.values["FillStyle"] = std::to_string(fill);
    const int shell = fShell->checkedId();
    set.values["ShellStyle"] = std::to_string(shell >= 0 ? shell : fill);
    set.values["Support2Head"] = std::to_string(std::max(0, fSupportHead->checkedId()));
    return set;
}

void TfrmSetupPrint::SetUserPars(lx::TVQLXParameters& pars) const {
    print3d::SetUserPars(currentSet(), pars);
}

void TfrmSetupPrint::fillNames(const std::string& name) {
    cmbConfig->clear();
    for (const std::string& n : fStore.names())
        cmbConfig->addItem(QString::fromStdString(n));
    // Qt::MatchFixedString matches case-insensitively, so "default" selects an item "Default". A
    // name not in the list is put into the editable combo's text instead.
    const int index = cmbConfig->findText(QString::fromStdString(name), Qt::MatchFixedString);
    if (index >= 0)
        cmbConfig->setCurrentIndex(index);
    else
        cmbConfig->setEditText(QString::fromStdString(name));
}

void TfrmSetupPrint::loadSet(const std::string& name) {
    // Unknown names, including text the user typed but never saved, leave the edits as they are.
    if (!fStore.has(name)) return;
    showSet(fStore.load(name));
}

void TfrmSetupPrint::cmbConfigChange() {
    loadSet(cmbConfig->currentText().toStdString());
}

void TfrmSetupPrint::rbInchClick() {
    const bool inches = rbInch->isChecked();
    // Clicking the unit that is already active does nothing.
    if (inches == InchUnits) return;
    TPrintParameterSet set = currentSet();
    // currentSet() already reads the new radio state, so Inches is set back to the old units
    // before SwitchParameterUnits converts, e.g. from inches to millimetres when MM was just
    // clicked.
    set.values["Inches"] = InchUnits ? "1" : "0";
    SwitchParameterUnits(set, inches);
    showSet(set);
}

void TfrmSetupPrint::btnSaveConfigClick() {
    const std::string name = cmbConfig->currentText().toStdString();
    // The name is checked before anything is written. A rejected name or a failed save is
    // reported, and the combo is left unchanged.
    if (auto error = ParameterSetNameError(name)) return report(*error);
    TPrintParameterSet set = currentSet();
    set.name = name;
    if (auto error = fStore.save(set)) return report(*error);
    // Refilling the list shows a newly saved name and selects it.
    fillNames(name);
    if (fDialogs.inform) fDialogs.inform(this, QString::fromStdString("Config " + name + " has been Saved."));
}

void TfrmSetupPrint::btnDeleteConfigClick() {
    const std::string name = cmbConfig->currentText().toStdString();
    if (!fStore.has(name)) return report("There is no configuration named \"" + name + "\" to delete.");
    // Without a confirm callback nothing is deleted.
    if (!fDialogs.confirm ||
        !fDialogs.confirm(this, QString::fromStdString("Delete the configuration \"" + name + "\"?")))
        return;
    if (auto error = fStore.erase(name)) return report(*error);
    // The list stays usable: the first remaining set takes over.
    const auto names = fStore.names();
    // When the last set was deleted the list is empty, the combo text is cleared and the edits
    // keep their values.
    fillNames(names.empty() ? std::string() : names.front());
    if (!names.empty()) loadSet(names.front());
}

void TfrmSetupPrint::done(int result) {
    const std::string name = cmbConfig->currentText().toStdString();
    // Only a name the store holds becomes the last one. A failed write is reported, but the dialog
    // still closes with the given result, for Done and Cancel alike.
    if (fStore.has(name))
        if (auto error = fStore.setLastName(name)) report(*error);
    QDialog::done(result);
}

void TfrmSetupPrint::report(const std::string& message) {
    // Messages are dropped when no showMessage callback is set.
    if (fDialogs.showMessage) fDialogs.showMessage(this, QString::fromStdString(message));
}

} // namespace print3d
