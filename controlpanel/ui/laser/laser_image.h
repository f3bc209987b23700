#pragma once
// Pictures to raster-laser jobs, without widgets: sizes in inches, resizing,
// rotation and flip, grey levels, the start move, the "$B" raster text of
// the serial controller, the G1.8 program of the USB controller, and a
// raster text read back into a picture. Every number written into a job
// uses "." whatever the user's number format.

#include <QImage>
#include <QString>
#include <QStringList>

#include <array>

namespace millora::laser {

// Pixels of one "$BH" line.
inline constexpr int kChunkPixels = 20;
// Pictures above this many inches take long to engrave.
inline constexpr double kLargeInches = 10.0;

inline const QString kNoSourceImage = QStringLiteral("No source image currently selected");
inline const QString kLaserWarning =
    QStringLiteral("($DLWarning: Laser file! Wear eye protection when running this file!)");

// The sizes the window shows for a loaded and a resized picture.
struct TLaserSizes {
    int pixelWidth = 0, pixelHeight = 0;       // loaded picture
    int pixelWidthOut = 0, pixelHeightOut = 0; // resized picture
    double dyPixelSpacing = 0.005;             // inches between pixels
    double stepsPerPixel = 0;
    double inchWidth = 0, inchHeight = 0;
    double inchWidthOut = 0, inchHeightOut = 0;
    double dotsPerInch = 0, dotsPerInchOut = 0; // 0 when the inch width is not positive
};
TLaserSizes ComputeSizes(QSize loaded, QSize resized, double dyPixelSpacing);

// "%06.7f" with "."; the text of dY and of the steps per pixel.
QString Fixed7Text(double value);
// Three decimals with "."; inch sizes and dots per inch in a job.
QString InchText(double value);

// Rotation and flip by the combo index: 0 none, 1 to 3 a quarter, half and
// three quarters turn clockwise, 4 a mirror in X, 5 to 7 the turns of 1 to 3
// followed by the mirror.
QImage RotateFlip(const QImage& picture, int rotateFlip);
// The loaded picture stretched by r (sizes rounded), then turned and flipped.
// A null picture, a non-positive r or a size below one pixel gives a null
// picture.
QImage ScalePicture(const QImage& loaded, double r, int rotateFlip);

// grey = round(0.299 red + 0.587 green + 0.114 blue) in all three components.
int GreyOf(QRgb pixel);
QImage ToGrey(const QImage& picture);

enum class TMoveType { Absolute, Relative, Override };

// Where the picture lies against the start point (the five radio buttons).
enum class TStartCorner { TopRight, TopLeft, BottomLeft, BottomRight, Centre };

struct TStartMove {
    bool enabled = false; // the "XY Start Position" check box
    TMoveType moveType = TMoveType::Absolute;
    TStartCorner corner = TStartCorner::TopRight;
    double x = 0, y = 0; // the start, computed or entered
};

// The start for a corner: margin m = round(feed / 40 * 100) / dots per inch
// and the picture's inch size. False (and nothing set) for dots per inch
// that is not positive.
bool ComputeStart(TStartCorner corner, int feedrate, double dotsPerInch, double inchWidth, double inchHeight,
                  double& x, double& y);

struct TRasterSettings {
    int feedrate = 60;             // inches per minute
    double dyPixelSpacing = 0.005; // inches
    int lo = 0x00, hi = 0xFF;      // power range
    TStartMove start;
};

struct TRasterJob {
    QStringList lines;
    QImage output; // what the laser burns, as grey
    std::array<int, 256> histogram{};
    int uniqueGreys = 0;
};

// Reads "00" to "FF"; false for anything else.
bool ReadPowerLevel(const QString& text, int& level);

// The raster text of a resized picture. False with kNoSourceImage for a null
// picture.
bool MakeRasterText(const QImage& resized, const TRasterSettings& settings, TRasterJob& job, QString& error);

// The program for the USB controller: the G1.8 image traverse over the grey
// picture saved at picturePath. False with a message when a dots-per-inch
// value is not positive.
bool MakeUsbProgram(const QString& picturePath, const TLaserSizes& sizes, int feedrate, QStringList& lines,
                    QString& error);

// A raster text read back into a picture: grey 255 - value for each value of
// every "$BH" line. A null picture when the lines are not a raster text;
// errors get one text per line that could not be read.
QImage LaserImageToBitmap(const QStringList& lines, QStringList& errors);

} // namespace millora::laser
