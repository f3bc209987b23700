#pragma once
// "Set Coordinates": sets the machine coordinates to typed values, or moves
// the machine to them.

#include "jog_controller.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace millora {

class TSetCoordinatesForm : public QDialog {
    Q_OBJECT
public:
    TSetCoordinatesForm(JogController& jog, QWidget* parent = nullptr);

    void SetUnits(bool millimetre, bool aShown);

    // Values and mask of a Set or Move button's axis text ("X" ... "All").
    bool valuesOf(const QString& axis, bool includeA, TXyza& values, int& mask) const;
    void BtnSetClick(const QString& axis);
    void MoveMouseDown(const QString& axis);

    QLineEdit* Xedit = nullptr;
    QLineEdit* YEdit = nullptr;
    QLineEdit* ZEdit = nullptr;
    QLineEdit* AEdit = nullptr;
    QLabel* units[4] = {};
    QPushButton* SetA = nullptr;
    QPushButton* MoveA = nullptr;

private:
    JogController& jog_;
    bool Jogging = false;
};

} // namespace millora
