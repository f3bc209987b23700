#pragma once

// The loaded file's header, words and extents, and its tool path drawn as a
// top view. Files of any length are read in windows of 20,001 lines so the
// per-line arrays never grow.

#include "preview_canvas.h"

#include "controlpanel/machine/GValue.h"
#include "controlpanel/machine/QZV.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace millora {

struct PreviewSettings {
    PreviewColour colorLine = 0x0000FF;
    PreviewColour colorArc = 0x008000;
    bool gridLines = true;
    double gridLineSpacing = 1; // in defaultUnitInches' unit
    bool defaultUnitInches = true;
};

// What the preview tells the window while it reads a file.
struct PreviewEvents {
    std::function<void(const QString&)> message;  // information for the operator
    std::function<void(bool inches)> switchUnits; // the file's G20/G21 differs from the display
    // A "FIL:" picture named by the file; its size in pixels, or an
    // invalid size when it cannot be read.
    std::function<QSize(const QString&)> pictureFile;
    // With virtual zero set up: the surface's Z shift at a point, and where
    // each line of the virtual job goes (drawing pass only).
    std::function<double(double x, double y)> virtualZShift;
    std::function<void(const QString&)> virtualLine;
};

class TFilePreview {
public:
    static constexpr int kWindowLines = 20000;

    TFilePreview();

    // Back to nothing loaded.
    void ClearPreview();
    // The first pass: header, laser message, words and extents. Returns
    // false with errorText() set when a line cannot be read.
    bool Parse(const QStringList& lines, TQZV& units, const PreviewEvents& events);
    // The drawing pass into a picture of the given size (parses again).
    bool Draw(const QStringList& lines, TQZV& units, const PreviewSettings& settings, PreviewCanvas& canvas,
              int width, int height, const PreviewEvents& events = {});

    // Header and file facts.
    double materialX() const { return fMaterialX; }
    double materialY() const { return fMaterialY; }
    QString originText() const { return fOriginText; }
    double cylinderDiameter() const { return fCylinderDia; }
    int rasterWidth() const { return fRasterWidth; }
    int rasterHeight() const { return fRasterHeight; }
    double rasterResolution() const { return fRasterResolution; }
    // -1 none, 0 front left, 1 front right, 2 rear right, 3 rear left, 4 centre.
    int zeroLocation() const { return fZeroLocation; }
    QString laserDialog() const { return fLaserDialog; }
    bool laserAtRisk() const { return fLaserAtRisk; }
    bool rasterFile() const { return fRasterFile; }
    // "X=.. Y=.." from the header sizes, else from the extents; "NA" before.
    QString materialSizeText() const { return fMaterialSizeText; }
    QString errorText() const { return fError; }
    const TGValue& position() const { return fPos; }
    TGValue& position() { return fPos; }
    // Pixel of a machine point in the last drawing.
    double pixelX(double x) const { return fPos.CalcX(x); }
    double pixelY(double y) const { return fPos.CalcY(y); }

    // Angle-arc pieces of an arc from start angle s to end angle e (degrees)
    // as (start, sweep) pairs; g is 2 (clockwise) or 3.
    static std::vector<std::pair<double, double>> ArcPieces(int g, double s, double e);

private:
    bool run(const QStringList& lines, TQZV& units, const PreviewEvents& events,
             const PreviewSettings* settings, PreviewCanvas* canvas, int width, int height);
    void ProcessFile(const QStringList& lines, int first, int last, TQZV& units, const PreviewEvents& events);
    void ReadHeaderLine(const QString& line);
    void ParseLineWords(const QString& line, int index, TQZV& units, const PreviewEvents& events);
    void UpdateExtents(int axis, double margin, double value);
    void DisplayCutImage(int first, int last, const PreviewSettings& settings, PreviewCanvas& canvas);
    void DrawArc(int g, int index, double endX, double endY, const PreviewSettings& settings,
                 PreviewCanvas& canvas);
    void DrawGridLines(const TQZV& units, const PreviewSettings& settings, PreviewCanvas& canvas, int width,
                       int height);
    void ShowMaterialSize();
    void restartPosition();

    bool fScanSetupComplete = false;
    bool fStopWindow = false;
    std::vector<double> fX, fY, fZ, fI, fJ, fA, fF;
    std::vector<int> fG;
    std::vector<QChar> fFirstChar;
    int fMotion = -1; // the modal motion code, for lines that give none
    TGValue fPos;
    TUtils fUtils;
    double fMaterialX = 0, fMaterialY = 0, fCylinderDia = 0;
    QString fOriginText;
    int fRasterWidth = 0, fRasterHeight = 0;
    double fRasterResolution = 0.006;
    int fZeroLocation = -1;
    QString fLaserDialog;
    bool fLaserAtRisk = false;
    bool fRasterFile = false;
    QString fMaterialSizeText = "NA";
    QString fError;
    int fLineCount = 0;
    int fWindowCount = 0; // lines of the current window that took an index
    int fImageWidth = 0;
    int fImageHeight = 0;
};

} // namespace millora
