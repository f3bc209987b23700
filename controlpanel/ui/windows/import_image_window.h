#pragma once

#include "laser_image.h"

#include <QDialog>
#include <QImage>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class TMessageDialogs;

namespace millora {

// "Convert Image to Kavrel Raster Laser File": resizes, turns and greys a
// picture and saves it as a raster-laser job (".tap"). The conversions are
// the widget-free ones of laser_image.h; this window binds them to edits.
class TfrmImportImage : public QDialog {
    Q_OBJECT
public:
    TfrmImportImage(TMessageDialogs& dialogs, const QString& dataFolder, QWidget* parent = nullptr);

    // False when the file does not exist or is no picture.
    bool LoadImage(const QString& fileName);
    // Asks for a picture in the data folder; false when cancelled.
    bool LoadImage();

    bool fzuRinConnected = false;
    QString fsafeHeight = QStringLiteral("0.700");
    QString ffileName;              // picture on entry, saved job on exit
    QString fGCodeFileNameWithPath; // the saved job for the USB controller

    // Operations of the buttons, reachable for tests.
    bool btnTextOutputClick();
    void BtnSaveOutputClick();
    void btnGet24bitGrayscaleClick();
    void resizeImage();  // rotation changed
    void resizeImage2(); // a size edit was left
    void cboPixelFormatChange();

    const QStringList& rasterLines() const { return job_.lines; }
    QImage resizedPicture() const { return resized_; }

private:
    void buildWidgets();
    void prepareLoaded();
    void recomputeSizes();
    void rescale(bool fromRotation);
    void recomputeStart();
    void updateStartControls();
    void showPicture(QLabel* view, QScrollArea* area, const QImage& picture);
    void showOutputTab();
    void drawHistogram();
    bool settings(laser::TRasterSettings& s);
    double readNumber(QLineEdit* edit);
    void reportInput(const std::exception& e);

    TMessageDialogs& dialogs_;
    QString dataFolder_;
    QImage loaded_, resized_;
    laser::TLaserSizes sizes_;
    laser::TRasterJob job_;
    int feedrate_ = 60;
    int lastRotateFlip_ = 0;
    bool safeToResize_ = false;
    bool loadGrayScale_ = false, loadOutput_ = false;
    QString imgName_;

    QLineEdit *feedRateEdit_, *pixelWidthEdit_, *pixelHeightEdit_, *inchWidthEdit_, *inchHeightEdit_;
    QLineEdit *dotsPerInchEdit_, *dYEdit_, *stepsEdit_, *edtMin_, *edtMax_, *startXEdit_, *startYEdit_;
    QComboBox *cbRotateFlip_, *cboPixelFormat_;
    QCheckBox* ckXy_;
    QGroupBox* startGroup_;
    QButtonGroup *corners_, *moveType_;
    QTabWidget* tabs_;
    QWidget *tabResized_, *tabGrey_, *tabOutput_, *tabText_;
    QScrollArea *resizedArea_, *greyArea_, *outputArea_;
    QLabel *resizedView_, *greyView_, *outputView_, *histogramView_, *uniqueColours_;
    QPlainTextEdit* memo_;
};

} // namespace millora
