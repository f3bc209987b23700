#pragma once

// The Extras page (gears and pulleys, image reliefs, plate texts) and the
// Digitize page (the stock block over a scan area) of the print control
// window. The window creates their tabs hidden.

#include <QLineEdit>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace print3d {

class Tfrm3DMain;
class TfrmControl3D;

// A text edit holding one number.
class TRealEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TRealEdit(QWidget* parent = nullptr);
    // The text as a number (any accepted decimal separator); 0 when it
    // holds none.
    double Value() const;
    void setValue(double value);
};

class TExtrasPage : public QWidget {
    Q_OBJECT
public:
    TExtrasPage(Tfrm3DMain& main, TfrmControl3D& control, QWidget* parent = nullptr);

    QComboBox* cmbGearStyle = nullptr;
    QLineEdit* txtPitch = nullptr;
    QLineEdit* txtTeeth = nullptr;
    QLineEdit* txtFace = nullptr;
    QLineEdit* txtHubDia = nullptr;
    QLineEdit* txtHubWidth = nullptr;
    QLineEdit* txtBore = nullptr;
    QLineEdit* txtPinDia = nullptr;
    QLineEdit* txtNumPins = nullptr;
    QPushButton* btnCreate = nullptr;
    QPushButton* btnSaveGear = nullptr;
    QLineEdit* txtWidth = nullptr;
    QLineEdit* txtLithoDepth = nullptr;
    QPushButton* btnCreateRelief = nullptr;
    QLineEdit* txtTopDetail = nullptr;
    QLineEdit* txtBottomDetail = nullptr;
    QRadioButton* rbOneHead = nullptr;
    QPushButton* btnGoSpecial = nullptr;
    QTabWidget* fSubPages = nullptr;

    void BuildGearModel();
    void SaveGearStl();
    void CreateRelief();
    void ChoosePicture();
    void LoadPlateModel(const QString& fileName);
    void PrintSpecial();

private:
    QWidget* buildGears();
    QWidget* buildLithopane();
    QWidget* buildPlates();
    void gearStyleChanged(int index);

    Tfrm3DMain& fMain;
    TfrmControl3D& fControl;
    QLabel* lblPicture = nullptr;
    QLabel* lblPictureName = nullptr;
    QString fPicture;
    QLabel* lblPitch = nullptr;
    QLabel* lblPins = nullptr;
    QLabel* lblNumPins = nullptr;
};

class TDigitizePage : public QWidget {
    Q_OBJECT
public:
    TDigitizePage(Tfrm3DMain& main, TfrmControl3D& control, QWidget* parent = nullptr);
    TRealEdit* txtXMin = nullptr;
    TRealEdit* txtXMax = nullptr;
    TRealEdit* txtYMin = nullptr;
    TRealEdit* txtYMax = nullptr;
    TRealEdit* txtZMin = nullptr;
    TRealEdit* txtZMax = nullptr;

private:
    void scanAreaChanged();
    Tfrm3DMain& fMain;
    TfrmControl3D& fControl;
};

} // namespace print3d
