/*
 * A dialog that turns a loaded picture into a raster laser program and saves it as a .tap file.
 * LoadImage reads the file into loaded_ as 24-bit RGB, and prepareLoaded copies it to resized_ and
 * refreshes the size edits, the grey tab and the output tab. Later edits of size or rotation go
 * through rescale, which always scales loaded_ again, never resized_, so repeated resizes do not
 * compound. The output text, histogram and output picture come from btnTextOutputClick, which
 * reads the form through settings and fills job_. safeToResize_ blocks re-entry while edits are
 * rewritten, and loadGrayScale_ and loadOutput_ mark tabs to be rebuilt when they are next shown.
 */
#include "import_image_window.h"

#include "common/core/MessageDialogs.h"
#include "common/core/StringUtilities.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace millora {

using namespace laser;

namespace {

// Builds a narrow line edit with a tooltip; its parent takes ownership.
QLineEdit* Edit(const QString& text, const QString& hint, QWidget* parent) {
    auto* e = new QLineEdit(text, parent);
    e->setToolTip(hint);
    e->setMaximumWidth(110);
    return e;
}

// Returns the scroll area and hands the label inside it back through view. widgetResizable lets
// the label fill the area, so a small picture sits centred.
QScrollArea* PictureArea(QLabel*& view, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    view = new QLabel(area);
    view->setAlignment(Qt::AlignCenter);
    area->setWidget(view);
    area->setWidgetResizable(true);
    area->setAlignment(Qt::AlignCenter);
    return area;
}

} // namespace

TfrmImportImage::TfrmImportImage(TMessageDialogs& dialogs, const QString& dataFolder, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), dataFolder_(dataFolder) {
    setObjectName(QStringLiteral("frmImportImage"));
    setWindowTitle(QStringLiteral("Convert Image to Kavrel Raster Laser File"));
    buildWidgets();
    resize(1100, 760);
}

// The grey tab is made here but not added; prepareLoaded inserts it at index 1 after the first
// load. dYEdit_ and stepsEdit_ stay hidden but still carry values: recomputeSizes reads the pixel
// spacing from dYEdit_ and writes both back.
void TfrmImportImage::buildWidgets() {
    auto* root = new QHBoxLayout(this);
    auto* side = new QVBoxLayout;
    root->addLayout(side);

    auto* loadButton = new QPushButton(QStringLiteral("Load image"), this);
    connect(loadButton, &QPushButton::clicked, this, [this] { LoadImage(); });
    side->addWidget(loadButton);

    auto* form = new QFormLayout;
    side->addLayout(form);
    feedRateEdit_ = Edit(QStringLiteral("50"),
                         QStringLiteral("How fast the laser moves in X and Y directions when running"), this);
    feedRateEdit_->setValidator(new QIntValidator(1, 100000, feedRateEdit_));
    form->addRow(QStringLiteral("Laser Feedrate\n(Inches/Minute)"), feedRateEdit_);

    pixelWidthEdit_ = Edit(QString(), QStringLiteral("Pixel Size : Left to Right"), this);
    pixelHeightEdit_ = Edit(QString(), QStringLiteral("Pixel Size : Top to Bottom"), this);
    pixelWidthEdit_->setValidator(new QIntValidator(1, 20000, pixelWidthEdit_));
    pixelHeightEdit_->setValidator(new QIntValidator(1, 20000, pixelHeightEdit_));
    inchWidthEdit_ = Edit(QString(), QStringLiteral("Inch Size : Left to Right"), this);
    inchHeightEdit_ = Edit(QString(), QStringLiteral("Inch Size : Top to Bottom"), this);
    auto* sizeGrid = new QGridLayout;
    sizeGrid->addWidget(new QLabel(QStringLiteral("Size (Width : Height)"), this), 0, 0, 1, 3);
    sizeGrid->addWidget(new QLabel(QStringLiteral("Pixels"), this), 1, 0);
    sizeGrid->addWidget(pixelWidthEdit_, 1, 1);
    sizeGrid->addWidget(pixelHeightEdit_, 1, 2);
    sizeGrid->addWidget(new QLabel(QStringLiteral("inches"), this), 2, 0);
    sizeGrid->addWidget(inchWidthEdit_, 2, 1);
    sizeGrid->addWidget(inchHeightEdit_, 2, 2);
    form->addRow(sizeGrid);

    dotsPerInchEdit_ = Edit(QString(), QStringLiteral("Pixels per Inch"), this);
    form->addRow(QStringLiteral("Pixels (Dots) / Inch"), dotsPerInchEdit_);
    dYEdit_ = Edit(QStringLiteral("0.005"), QStringLiteral("space between pixels"), this);
    stepsEdit_ = Edit(QString(), QString(), this);
    dYEdit_->hide();
    stepsEdit_->hide();

    cboPixelFormat_ = new QComboBox(this);
    cboPixelFormat_->addItems({QStringLiteral("16bit"), QStringLiteral("24bit"), QStringLiteral("32bit")});
    // Index 1 is 24bit, the same depth LoadImage converts to, so a fresh picture and this combo
    // agree.
    cboPixelFormat_->setCurrentIndex(1);
    form->addRow(QStringLiteral("Image Quality"), cboPixelFormat_);
    connect(cboPixelFormat_, &QComboBox::currentIndexChanged, this, &TfrmImportImage::cboPixelFormatChange);

    cbRotateFlip_ = new QComboBox(this);
    cbRotateFlip_->addItems({QStringLiteral("None"), QStringLiteral("Rotate 90 degrees"),
                             QStringLiteral("Rotate 180 degrees"), QStringLiteral("Rotate 270 degrees"),
                             QStringLiteral("Flip X"), QStringLiteral("Rotate 90 degrees Flip X"),
                             QStringLiteral("Rotate 180 degrees Flip X"),
                             QStringLiteral("Rotate 270 degrees Flip X")});
    form->addRow(QStringLiteral("Rotate-Flip Image"), cbRotateFlip_);
    // A rotation change rescales from loaded_ at the current scale; see rescale(true).
    connect(cbRotateFlip_, &QComboBox::currentIndexChanged, this, [this] { resizeImage(); });

    edtMin_ = Edit(QStringLiteral("00"), QString(), this);
    edtMax_ = Edit(QStringLiteral("FF"), QString(), this);
    // Two hex digits each; settings reads them as the power levels for white and black.
    edtMin_->setInputMask(QStringLiteral("HH"));
    edtMax_->setInputMask(QStringLiteral("HH"));
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("White"), this));
    range->addWidget(edtMin_);
    range->addWidget(new QLabel(QStringLiteral("to"), this));
    range->addWidget(edtMax_);
    range->addWidget(new QLabel(QStringLiteral("Black"), this));
    form->addRow(range);

    // Start position: enabled only while its check box is on.
    startGroup_ = new QGroupBox(QStringLiteral("XY Start Position"), this);
    auto* sg = new QGridLayout(startGroup_);
    ckXy_ = new QCheckBox(QStringLiteral("OFF"), startGroup_);
    sg->addWidget(ckXy_, 0, 0, 1, 2);
    corners_ = new QButtonGroup(this);
    const char* cornerTexts[] = {"Top Right", "Top Left", "Bottom Left", "Bottom Right", "Centre"};
    // Button ids 0 to 4 are cast straight to TStartCorner, so this order fixes which corner each
    // id means. Two per row: i=4, Centre, lands in row 3, column 0.
    for (int i = 0; i < 5; ++i) {
        auto* r = new QRadioButton(QString::fromLatin1(cornerTexts[i]), startGroup_);
        r->setObjectName(QStringLiteral("radio%1").arg(i));
        corners_->addButton(r, i);
        sg->addWidget(r, 1 + i / 2, i % 2);
    }
    corners_->button(0)->setChecked(true);
    startXEdit_ = Edit(QStringLiteral("0.0"), QString(), startGroup_);
    startYEdit_ = Edit(QStringLiteral("0.0"), QString(), startGroup_);
    sg->addWidget(new QLabel(QStringLiteral("X"), startGroup_), 4, 0);
    sg->addWidget(startXEdit_, 4, 1);
    sg->addWidget(new QLabel(QStringLiteral("Y"), startGroup_), 5, 0);
    sg->addWidget(startYEdit_, 5, 1);
    auto* moveBox = new QGroupBox(QStringLiteral("Move Type"), startGroup_);
    moveBox->setToolTip(QStringLiteral("See header of saved file for layout and run info."));
    auto* mv = new QVBoxLayout(moveBox);
    moveType_ = new QButtonGroup(this);
    const char* moveTexts[] = {"Absolute", "Relative", "Override"};
    // Ids are cast to TMoveType; id 2, Override, is the one recomputeStart leaves alone.
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(QString::fromLatin1(moveTexts[i]), moveBox);
        moveType_->addButton(r, i);
        mv->addWidget(r);
    }
    moveType_->button(0)->setChecked(true);
    sg->addWidget(moveBox, 6, 0, 1, 2);
    side->addWidget(startGroup_);
    // Relabels the box ON/OFF, enables or disables its contents, and then fills or zeroes the
    // start edits.
    connect(ckXy_, &QCheckBox::toggled, this, [this] {
        updateStartControls();
        recomputeStart();
    });
    connect(corners_, &QButtonGroup::idClicked, this, [this] { recomputeStart(); });
    connect(moveType_, &QButtonGroup::idClicked, this, [this] { recomputeStart(); });
    // Typing an X start selects Override, so recomputeStart stops overwriting the typed value.
    connect(startXEdit_, &QLineEdit::textEdited, this, [this] { moveType_->button(2)->setChecked(true); });

    auto* outputButton = new QPushButton(QStringLiteral("Output grayscale"), this);
    connect(outputButton, &QPushButton::clicked, this, [this] { btnTextOutputClick(); });
    auto* saveButton = new QPushButton(QStringLiteral("Save File"), this);
    connect(saveButton, &QPushButton::clicked, this, &TfrmImportImage::BtnSaveOutputClick);
    auto* greyButton = new QPushButton(QStringLiteral("Get grayscale (24bit)"), this);
    connect(greyButton, &QPushButton::clicked, this, &TfrmImportImage::btnGet24bitGrayscaleClick);
    side->addWidget(outputButton);
    side->addWidget(greyButton);
    side->addWidget(saveButton);
    side->addStretch();

    // editingFinished also fires when focus leaves without a change. The isModified test lets only
    // typed changes rescale, and setText in recomputeSizes clears the flag, so programmatic writes
    // never re-trigger this.
    for (QLineEdit* e :
         {pixelWidthEdit_, pixelHeightEdit_, inchWidthEdit_, inchHeightEdit_, dotsPerInchEdit_})
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            if (e->isModified()) {
                e->setModified(false);
                resizeImage2();
            }
        });

    tabs_ = new QTabWidget(this);
    root->addWidget(tabs_, 1);
    // Each picture tab is the scroll area itself, so the tab pointer and the area pointer hold the
    // same widget.
    tabResized_ = resizedArea_ = PictureArea(resizedView_, this);
    tabGrey_ = greyArea_ = PictureArea(greyView_, this);
    tabOutput_ = new QWidget(this);
    auto* outLayout = new QVBoxLayout(tabOutput_);
    outputArea_ = PictureArea(outputView_, tabOutput_);
    outLayout->addWidget(outputArea_, 1);
    histogramView_ = new QLabel(tabOutput_);
    histogramView_->setFixedHeight(110);
    outLayout->addWidget(histogramView_);
    uniqueColours_ = new QLabel(QStringLiteral("Unique Colors:"), tabOutput_);
    outLayout->addWidget(uniqueColours_);
    memo_ = new QPlainTextEdit(this);
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    tabText_ = memo_;
    tabs_->addTab(tabResized_, QStringLiteral("Resized Image"));
    tabs_->addTab(tabOutput_, QStringLiteral("Output Image"));
    tabs_->addTab(tabText_, QStringLiteral("Kavrel Raster Laser File"));
    // The grey picture is built only when its tab is shown and marked stale, which saves the
    // conversion on every resize.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int) {
        if (tabs_->currentWidget() == tabGrey_ && loadGrayScale_) {
            loadGrayScale_ = false;
            btnGet24bitGrayscaleClick();
        }
    });
    updateStartControls();
}

// Returns false without a message when the path is not a file. Auto-transform applies the file's
// stored orientation before the picture is converted to RGB888.
bool TfrmImportImage::LoadImage(const QString& fileName) {
    if (!QFileInfo(fileName).isFile()) return false;
    QImageReader reader(fileName);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        dialogs_.ShowMessage(QStringLiteral("The picture ") + fileName +
                             QStringLiteral(" could not be read: ") + reader.errorString());
        return false;
    }
    tabs_->setCurrentWidget(tabResized_);
    loaded_ = picture.convertToFormat(QImage::Format_RGB888);
    ffileName = fileName;
    imgName_ = QFileInfo(fileName).completeBaseName();
    prepareLoaded();
    return true;
}

// An empty name means the file dialog was cancelled, so nothing changes.
bool TfrmImportImage::LoadImage() {
    const QString name = QFileDialog::getOpenFileName(
        this, QStringLiteral("Load image"), dataFolder_,
        QStringLiteral("Pictures (*.bmp *.png *.jpg *.jpeg *.gif *.tif *.tiff);;All Files (*)"));
    if (name.isEmpty()) return false;
    return LoadImage(name);
}

// safeToResize_ stays false until the end, and both combos are reset under signal blockers so that
// rescale and cboPixelFormatChange cannot run on a half-prepared state. Both stale flags are set
// so that the grey and output views rebuild.
void TfrmImportImage::prepareLoaded() {
    safeToResize_ = false;
    resized_ = loaded_;
    lastRotateFlip_ = 0;
    {
        const QSignalBlocker blockTurn(cbRotateFlip_);
        const QSignalBlocker blockFormat(cboPixelFormat_);
        cbRotateFlip_->setCurrentIndex(0);
        cboPixelFormat_->setCurrentIndex(1);
    }
    loadGrayScale_ = loadOutput_ = true;
    showPicture(resizedView_, resizedArea_, resized_);
    recomputeSizes();
    if (tabs_->indexOf(tabGrey_) < 0)
        tabs_->insertTab(1, tabGrey_, QStringLiteral("Grayscale (black and white) Image"));
    showOutputTab();
    safeToResize_ = true;
}

// The text is parsed through StrToFloatNormalized with "0" passed as the default. The callers
// catch EConvertError around it.
double TfrmImportImage::readNumber(QLineEdit* edit) {
    return StrToFloatNormalized(edit->text(), QStringLiteral("0"));
}

void TfrmImportImage::reportInput(const std::exception& e) {
    dialogs_.ShowMessage(QString::fromLocal8Bit(e.what()));
}

// The feed rate is taken only when it parses to a positive integer; otherwise the previous
// feedrate_ stays. If dY fails to parse, the previous spacing is kept and written back, so the
// hidden edit never keeps bad text.
void TfrmImportImage::recomputeSizes() {
    bool ok = false;
    const int feed = feedRateEdit_->text().toInt(&ok);
    if (ok && feed > 0) feedrate_ = feed;
    double dY = sizes_.dyPixelSpacing;
    try {
        dY = readNumber(dYEdit_);
    } catch (const EConvertError& e) {
        reportInput(e);
    }
    sizes_ = ComputeSizes(loaded_.size(), resized_.size(), dY);
    dYEdit_->setText(Fixed7Text(dY));
    stepsEdit_->setText(Fixed7Text(sizes_.stepsPerPixel));
    pixelWidthEdit_->setText(QString::number(sizes_.pixelWidthOut));
    pixelHeightEdit_->setText(QString::number(sizes_.pixelHeightOut));
    inchWidthEdit_->setText(FloatToLocaleText(sizes_.inchWidthOut, 3));
    inchHeightEdit_->setText(FloatToLocaleText(sizes_.inchHeightOut, 3));
    dotsPerInchEdit_->setText(FloatToLocaleText(sizes_.dotsPerInchOut, 3));
    if (loadGrayScale_ && tabs_->currentWidget() == tabGrey_) {
        loadGrayScale_ = false;
        btnGet24bitGrayscaleClick();
    }
}

void TfrmImportImage::resizeImage() {
    rescale(true);
}

void TfrmImportImage::resizeImage2() {
    rescale(false);
}

// In the non-rotation case, the first edit whose value differs from the current picture sets the
// ratio r, checked in this order: pixel width, pixel height, inch width, inch height. Inches are
// compared at three decimals, so display rounding alone does not count as a change. Example:
// loaded 2000x1000, unturned. Typing width 500 gives r = 500/2000 = 0.25. Typing 5 inches wide
// with dY 0.005 gives r = 5/(2000*0.005) = 0.5.
void TfrmImportImage::rescale(bool fromRotation) {
    if (!safeToResize_ || loaded_.isNull()) return;
    safeToResize_ = false;
    try {
        // The edits show the resized picture, already turned; the scale is
        // taken against the loaded picture in the same orientation.
        const bool turned = lastRotateFlip_ % 2 == 1;
        const double loadedW = turned ? loaded_.height() : loaded_.width();
        const double loadedH = turned ? loaded_.width() : loaded_.height();
        double r = 0;
        if (fromRotation) {
            r = resized_.width() / loadedW; // the current scale, in the new orientation
        } else {
            const int width = pixelWidthEdit_->text().toInt();
            const int height = pixelHeightEdit_->text().toInt();
            const double inchW = readNumber(inchWidthEdit_);
            const double inchH = readNumber(inchHeightEdit_);
            const double dY = sizes_.dyPixelSpacing;
            if (width > 0 && width != resized_.width())
                r = width / loadedW;
            else if (height > 0 && height != resized_.height())
                r = height / loadedH;
            else if (inchW > 0 && dY > 0 &&
                     FloatToLocaleText(inchW, 3) != FloatToLocaleText(sizes_.inchWidthOut, 3))
                r = inchW / (loadedW * dY);
            else if (inchH > 0 && dY > 0 &&
                     FloatToLocaleText(inchH, 3) != FloatToLocaleText(sizes_.inchHeightOut, 3))
                r = inchH / (loadedH * dY);
            // An edited dots-per-inch value scales nothing: the sizes below write it back.
        }
        // r stays 0 when nothing changed; then the picture is kept and only the edits are
        // rewritten. The combo is set back to 24bit without firing cboPixelFormatChange. A null
        // result from ScalePicture keeps the old resized_.
        if (r > 0) {
            const QSignalBlocker block(cboPixelFormat_);
            cboPixelFormat_->setCurrentIndex(1);
            lastRotateFlip_ = cbRotateFlip_->currentIndex();
            const QImage scaled = ScalePicture(loaded_, r, lastRotateFlip_);
            if (!scaled.isNull()) resized_ = scaled;
            showPicture(resizedView_, resizedArea_, resized_);
        }
        loadGrayScale_ = loadOutput_ = true;
        recomputeSizes();
        showOutputTab();
        recomputeStart();
    } catch (const EConvertError& e) {
        reportInput(e);
    }
    // Reached after a caught EConvertError as well, so a bad entry cannot leave resizing locked.
    safeToResize_ = true;
}

// The clamp maps an index of -1, an empty selection, to 16bit. The pixel size does not change, so
// the size edits are not recomputed.
void TfrmImportImage::cboPixelFormatChange() {
    if (resized_.isNull()) return;
    // The resized picture takes the chosen colour depth; the grey levels are
    // read from its colours whatever the depth.
    static const QImage::Format formats[] = {QImage::Format_RGB16, QImage::Format_RGB888,
                                             QImage::Format_RGB32};
    const int index = std::clamp(cboPixelFormat_->currentIndex(), 0, 2);
    resized_ = resized_.convertToFormat(formats[index]);
    showPicture(resizedView_, resizedArea_, resized_);
    loadGrayScale_ = loadOutput_ = true;
    showOutputTab();
}

// Every child of the start box except the check box follows it, including the move-type box and
// its radios.
void TfrmImportImage::updateStartControls() {
    ckXy_->setText(ckXy_->isChecked() ? QStringLiteral("ON") : QStringLiteral("OFF"));
    for (QWidget* w : startGroup_->findChildren<QWidget*>())
        if (w != ckXy_) w->setEnabled(ckXy_->isChecked());
}

// With the box off, the start is zero. With Override, the typed values are kept. When ComputeStart
// returns false, the edits keep their old text.
void TfrmImportImage::recomputeStart() {
    if (!ckXy_->isChecked()) {
        startXEdit_->setText(QStringLiteral("0"));
        startYEdit_->setText(QStringLiteral("0"));
        return;
    }
    if (moveType_->checkedId() == 2) return;
    try {
        double x = 0, y = 0;
        if (ComputeStart(static_cast<TStartCorner>(corners_->checkedId()), feedrate_,
                         readNumber(dotsPerInchEdit_), readNumber(inchWidthEdit_),
                         readNumber(inchHeightEdit_), x, y)) {
            startXEdit_->setText(FloatToLocaleText(x, 3));
            startYEdit_->setText(FloatToLocaleText(y, 3));
        }
    } catch (const EConvertError& e) {
        reportInput(e);
    }
}

// Sets each scroll bar to half its range, e.g. 0..400 gives 200, so the view opens on the middle
// of a large picture.
void TfrmImportImage::showPicture(QLabel* view, QScrollArea* area, const QImage& picture) {
    view->setPixmap(QPixmap::fromImage(picture));
    for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
        bar->setValue((bar->maximum() - bar->minimum()) / 2);
}

// When either inch size exceeds kLargeInches, the output tab is removed and no text is generated.
// loadOutput_ then stays set, so the text is built once the picture is small enough again. The tab
// always goes back just before the text tab.
void TfrmImportImage::showOutputTab() {
    const bool large = sizes_.inchWidth > kLargeInches || sizes_.inchHeight > kLargeInches;
    const int at = tabs_->indexOf(tabOutput_);
    if (large) {
        if (at >= 0) tabs_->removeTab(at);
        return;
    }
    if (at < 0) tabs_->insertTab(tabs_->indexOf(tabText_), tabOutput_, QStringLiteral("Output Image"));
    if (loadOutput_) {
        loadOutput_ = false;
        btnTextOutputClick();
    }
}

// Returns false, after a message, unless both power levels read and white (lo) is not above black
// (hi). The start X and Y are read even when the start box is off; recomputeStart has then set
// them to 0.
bool TfrmImportImage::settings(TRasterSettings& s) {
    s.feedrate = feedrate_;
    s.dyPixelSpacing = sizes_.dyPixelSpacing;
    if (!ReadPowerLevel(edtMin_->text(), s.lo) || !ReadPowerLevel(edtMax_->text(), s.hi) || s.lo > s.hi) {
        dialogs_.ShowMessage(
            QStringLiteral("The power range must run from 00 to FF, white not above black."));
        return false;
    }
    s.start.enabled = ckXy_->isChecked();
    s.start.moveType = static_cast<TMoveType>(moveType_->checkedId());
    s.start.corner = static_cast<TStartCorner>(corners_->checkedId());
    try {
        s.start.x = readNumber(startXEdit_);
        s.start.y = readNumber(startYEdit_);
    } catch (const EConvertError& e) {
        reportInput(e);
        return false;
    }
    return true;
}

// MakeRasterText refills job_. The text, output picture, histogram and colour count shown here all
// come from that one job.
bool TfrmImportImage::btnTextOutputClick() {
    TRasterSettings s;
    if (!settings(s)) return false;
    QString error;
    if (!MakeRasterText(resized_, s, job_, error)) {
        dialogs_.ShowMessage(error);
        return false;
    }
    memo_->setPlainText(job_.lines.join(QLatin1Char('\n')));
    showPicture(outputView_, outputArea_, job_.output);
    drawHistogram();
    uniqueColours_->setText(QStringLiteral("Unique Colors: ") + QString::number(job_.uniqueGreys));
    return true;
}

// One column per grey level, scaled so the most common level reaches full height. With the fixed
// height of 110, height is 106; most = 500 and a count of 250 gives h = 53. If every count is
// zero, the loop is skipped and the chart stays white.
void TfrmImportImage::drawHistogram() {
    const int height = histogramView_->height() > 10 ? histogramView_->height() - 4 : 100;
    QImage chart(256, height, QImage::Format_RGB888);
    chart.fill(Qt::white);
    const int most = *std::max_element(job_.histogram.begin(), job_.histogram.end());
    QPainter p(&chart);
    p.setPen(Qt::black);
    for (int g = 0; g < 256 && most > 0; ++g) {
        const int h = int(std::lround(double(job_.histogram[size_t(g)]) * height / most));
        if (h > 0) p.drawLine(g, height - 1, g, height - h);
    }
    p.end();
    histogramView_->setPixmap(QPixmap::fromImage(chart));
}

// Built fresh from resized_ each time, so it follows the current size and colour depth.
void TfrmImportImage::btnGet24bitGrayscaleClick() {
    showPicture(greyView_, greyArea_, ToGrey(resized_));
}

// Over the size limit, answering Yes returns without saving so the user can resize first.
// Cancelling the file dialog closes the whole window with reject.
void TfrmImportImage::BtnSaveOutputClick() {
    if (sizes_.inchWidth > kLargeInches || sizes_.inchHeight > kLargeInches) {
        if (dialogs_.ShowMessageFormPicture(
                QStringLiteral("Warning /!\\"),
                QStringLiteral("This image is over 10 inches and will take some time to "
                               "process.\r\rWould you like to resize the image before you "
                               "save the file?"),
                TMsgDlgType::mtWarning, QString(), mbYesNo) == mrYes)
            return;
    }
    if (!btnTextOutputClick()) return;
    QFileDialog dialog(this, QStringLiteral("Save your Kavrel Laser File"), dataFolder_,
                       QStringLiteral("Tap file (*.tap)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("tap"));
    dialog.selectFile(imgName_);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        dialogs_.ShowMessage(QStringLiteral("Save file was cancelled"));
        reject();
        return;
    }
    const QString target = dialog.selectedFiles().first();

    // When fzuRinConnected, MakeUsbProgram rewrites the lines, and the grey picture is saved as
    // "new" plus the picture name plus ".bmp" in the data folder. The memo then shows these lines
    // instead of the plain raster text.
    QStringList lines = job_.lines;
    if (fzuRinConnected) {
        const QString picturePath =
            QDir(dataFolder_).filePath(QStringLiteral("new") + imgName_ + QStringLiteral(".bmp"));
        QString error;
        if (!MakeUsbProgram(picturePath, sizes_, feedrate_, lines, error)) {
            dialogs_.ShowMessage(error);
            return;
        }
        if (!ToGrey(resized_).save(picturePath, "BMP")) {
            dialogs_.ShowMessage(QStringLiteral("The picture ") + picturePath +
                                 QStringLiteral(" could not be saved."));
            return;
        }
        memo_->setPlainText(lines.join(QLatin1Char('\n')));
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any old file in place. A failed open also lands in the error branch, because
    // isOpen is false.
    QSaveFile out(target);
    if (out.open(QIODevice::WriteOnly | QIODevice::Text)) {
        QTextStream text(&out);
        for (const QString& l : lines)
            text << l << '\n';
        text.flush();
    }
    if (!out.isOpen() || !out.commit()) {
        dialogs_.ShowMessage(QStringLiteral("The file ") + target + QStringLiteral(" could not be saved: ") +
                             out.errorString());
        return;
    }
    // The saved path is recorded only after a successful commit; the dialog then closes with
    // accept.
    ffileName = target;
    if (fzuRinConnected) fGCodeFileNameWithPath = target;
    dialogs_.ShowMessage(QStringLiteral("File was saved as \"") + target + QStringLiteral("\""));
    accept();
}

} // namespace millora
