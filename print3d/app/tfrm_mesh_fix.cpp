/*
 * Builds a dialog that asks for a repair quality. It offers three radio buttons in one exclusive
 * group, with Smooth Edges chosen at first. OK ends the dialog with a result code that encodes the
 * chosen button, and Cancel rejects it.
 */
#include "print3d/app/tfrm_mesh_fix.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace print3d {

TfrmMeshFix::TfrmMeshFix(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Resample and Repair Model");
    auto* box = new QGroupBox("Repaired Mesh Quality", this);
    auto* boxLayout = new QVBoxLayout(box);
    fQuality = new QButtonGroup(this);
    const char* names[] = {"Rough", "Smooth Edges", "Sharp Edges"};
    // Button ids 0 to 2 follow the order of names and match the Quality enum values.
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(names[i], box);
        fQuality->addButton(button, i);
        boxLayout->addWidget(button);
    }
    setChosenQuality(SmoothEdges);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("OK", QDialogButtonBox::AcceptRole)->setObjectName("btnOK");
    buttons->addButton("Cancel", QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
    connect(buttons, &QDialogButtonBox::accepted, this,
            [this] { done(kQualityResultBase + chosenQuality()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(buttons);
}

int TfrmMeshFix::chosenQuality() const {
    // Gives -1 when no button is checked.
    return fQuality->checkedId();
}

void TfrmMeshFix::setChosenQuality(int quality) {
    // An id with no button is ignored, and the current choice stays.
    if (auto* button = fQuality->button(quality)) button->setChecked(true);
}

} // namespace print3d
