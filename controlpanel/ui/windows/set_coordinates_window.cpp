/*
 * A dialog with one row each for X, Y, Z and A: a value edit, a unit label, and Set and Move
 * buttons, plus Set All, Move All and Close. Set sends the typed values and an axis bit mask to
 * the jog controller's setCoordinates. Pressing Move calls jogTo, and releasing it calls buttonUp.
 * Using Set A or Move A also accepts the dialog. SetUnits relabels the linear units and shows or
 * hides the whole A row, which also decides whether the "All" buttons include A.
 */
#include "set_coordinates_window.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace millora {

namespace {

// Trims the text and turns a comma into a point, so "1,5" reads as 1.5. Empty text or a bare "-"
// fails to parse and gives false.
bool ReadEdit(const QLineEdit* edit, double& value) {
    QString t = edit->text().trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    value = t.toDouble(&ok);
    return ok;
}

} // namespace

TSetCoordinatesForm::TSetCoordinatesForm(JogController& jog, QWidget* parent) : QDialog(parent), jog_(jog) {
    setWindowTitle(QStringLiteral("Set Coordinates"));
    auto* grid = new QGridLayout(this);
    static const char* const axes[] = {"X", "Y", "Z", "A"};
    static const char* const starts[] = {"0.0", "0.0", "0.0", "0"};
    // These are pointers to the member fields, so the loop fills Xedit through AEdit in order.
    QLineEdit** edits[] = {&Xedit, &YEdit, &ZEdit, &AEdit};
    // The validator allows an optional minus, digits and one point or comma; it still lets through
    // partial text that ReadEdit rejects.
    auto* signedNumber =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*[.,]?[0-9]*")), this);
    for (int i = 0; i < 4; ++i) {
        const QString axis = QLatin1String(axes[i]);
        grid->addWidget(new QLabel(axis, this), i, 0);
        *edits[i] = new QLineEdit(QLatin1String(starts[i]), this);
        (*edits[i])->setValidator(signedNumber);
        (*edits[i])->setObjectName(i == 0 ? QStringLiteral("Xedit") : axis + QStringLiteral("Edit"));
        grid->addWidget(*edits[i], i, 1);
        units[i] = new QLabel(i == 3 ? QStringLiteral("degrees") : QStringLiteral("inches"), this);
        grid->addWidget(units[i], i, 2);
        auto* set = new QPushButton(QStringLiteral("Set ") + axis, this);
        set->setObjectName(QStringLiteral("Set") + axis);
        auto* move = new QPushButton(QStringLiteral("Move ") + axis, this);
        move->setObjectName(QStringLiteral("Move") + axis);
        grid->addWidget(set, i, 3);
        grid->addWidget(move, i, 4);
        // Only the A row's buttons are kept, so SetUnits can hide them.
        if (i == 3) {
            SetA = set;
            MoveA = move;
        }
        connect(set, &QPushButton::clicked, this, [this, axis] { BtnSetClick(axis); });
        connect(move, &QPushButton::pressed, this, [this, axis] { MoveMouseDown(axis); });
        connect(move, &QPushButton::released, this, [this] { jog_.buttonUp(); });
    }
    auto* setAll = new QPushButton(QStringLiteral("Set All"), this);
    setAll->setObjectName(QStringLiteral("SetAll"));
    auto* moveAll = new QPushButton(QStringLiteral("Move All"), this);
    moveAll->setObjectName(QStringLiteral("MoveAll"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    grid->addWidget(setAll, 4, 3);
    grid->addWidget(moveAll, 4, 4);
    grid->addWidget(close, 5, 4);
    connect(setAll, &QPushButton::clicked, this, [this] { BtnSetClick(QStringLiteral("All")); });
    connect(moveAll, &QPushButton::pressed, this, [this] { MoveMouseDown(QStringLiteral("All")); });
    connect(moveAll, &QPushButton::released, this, [this] { jog_.buttonUp(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TSetCoordinatesForm::SetUnits(bool millimetre, bool aShown) {
    for (int i = 0; i < 3; ++i)
        units[i]->setText(millimetre ? QStringLiteral("mm") : QStringLiteral("inches"));
    for (QWidget* w : {static_cast<QWidget*>(AEdit), static_cast<QWidget*>(units[3]),
                       static_cast<QWidget*>(SetA), static_cast<QWidget*>(MoveA)})
        w->setVisible(aShown);
}

bool TSetCoordinatesForm::valuesOf(const QString& axis, bool includeA, TXyza& values, int& mask) const {
    const QLineEdit* edits[] = {Xedit, YEdit, ZEdit, AEdit};
    values = TXyza{};
    // For "All", bits 0 to 3 follow the X, Y, Z, A order of edits: 15 with A, 7 without.
    mask = axis == QStringLiteral("All") ? (includeA ? 15 : 7) : ZeroMask(axis);
    for (int i = 0; i < 4; ++i)
        if ((mask & (1 << i)) && !ReadEdit(edits[i], values[i])) return false;
    // An axis name that maps to an empty mask is refused.
    return mask != 0;
}

void TSetCoordinatesForm::BtnSetClick(const QString& axis) {
    TXyza values;
    int mask = 0;
    // The serial controller keeps A apart: "Set All" sets X, Y and Z.
    const bool serial = jog_.link() && jog_.link()->kind() == LinkKind::Serial;
    // Set All includes A only off a serial link and while the A edit is shown.
    if (!valuesOf(axis, !serial && !AEdit->isHidden(), values, mask)) return;
    jog_.setCoordinates(values, mask);
    if (axis == QStringLiteral("A")) accept();
}

void TSetCoordinatesForm::MoveMouseDown(const QString& axis) {
    // Ignores a press while this form's own jogTo call is still running.
    if (Jogging) return;
    TXyza values;
    int mask = 0;
    // Unlike Set All, Move All includes A whenever the Move A button is shown, whatever the link
    // kind.
    if (!valuesOf(axis, !MoveA->isHidden(), values, mask)) return;
    Jogging = true;
    jog_.jogTo(values, mask, true);
    Jogging = false;
    if (axis == QStringLiteral("A")) accept();
}

} // namespace millora
