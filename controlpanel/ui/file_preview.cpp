/*
 * Reads a G-code job in windows of kWindowLines+1 lines to find its extents, header material size
 * and units, and draws its tool path onto a canvas. Parse makes one pass without a canvas and
 * fills the travel and cut extents. Draw keeps those extents and runs again from the start with
 * the canvas; in that later kind of pass each parsed line is also offered to the virtual-surface
 * rewrite. Per-line values live in fixed arrays that each window refills, while fPos carries the
 * modal position across windows. A number or pixel-count error thrown inside a pass ends it, and
 * its text is left in fError.
 */
#include "file_preview.h"

#include "stream_line_rules.h"
#include "virtual_zero.h"

#include "common/core/StringUtilities.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace millora {
namespace {

constexpr double kDegreesPerRadian = 57.295779513082320877;
// More grid lines than pixels draw nothing useful.
constexpr int kMaxGridLines = 4000;

class PreviewError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The number of a word's value. Plain values (sign, digits, one decimal
// separator of any accepted kind) are read directly; anything else goes
// through the full number-text rules.
double fastNumberOf(QStringView text);

// The full path for a word value: normalises the text and reads it by the locale's rules, throwing
// PreviewError, which ends the pass, when that fails.
double numberOf(const QString& text) {
    double value = 0;
    if (!TryStrToFloatLocale(NormalizeNumberText(text, QStringLiteral("0")), value))
        throw PreviewError("'" + text.toStdString() + "' is not a valid number");
    return value;
}

// Copies the sign, the digits and one accepted separator (written as '.') into a char buffer and
// parses it with from_chars. Any other character, a second separator, a long word or a from_chars
// failure falls back to numberOf. An empty word gives 0.
double fastNumberOf(QStringView text) {
    char buffer[64];
    int n = 0;
    bool separator = false;
    for (QChar c : text) {
        // Two bytes are kept spare; a word longer than 62 characters takes the slow path instead
        // of overflowing the buffer.
        if (n >= int(sizeof buffer) - 2) return numberOf(text.toString());
        if (c >= u'0' && c <= u'9') {
            buffer[n++] = char(c.unicode());
        } else if ((c == u'-' || c == u'+') && n == 0) {
            buffer[n++] = char(c.unicode());
        } else if (!separator && AcceptedDecimalSeparators.contains(c)) {
            separator = true;
            buffer[n++] = '.';
        } else {
            return numberOf(text.toString());
        }
    }
    if (n == 0) return 0;
    double value = 0;
    // from_chars does not accept a leading '+', so it is skipped.
    const char* begin = buffer[0] == '+' ? buffer + 1 : buffer;
    const auto [end, ec] = std::from_chars(begin, buffer + n, value);
    // Anything from_chars can't read to the very end, such as a lone sign, goes the slow path.
    if (ec != std::errc() || end != buffer + n) return numberOf(text.toString());
    return value;
}

// The text between the first start key and the next end key after it, matched without case and
// trimmed; with no end key it runs to the end of the line, and with no start key it is empty.
QString between(const QString& line, const QString& start, const QString& end) {
    const int a = line.indexOf(start, 0, Qt::CaseInsensitive);
    if (a < 0) return {};
    const int from = a + start.size();
    const int b = line.indexOf(end, from, Qt::CaseInsensitive);
    return (b < 0 ? line.mid(from) : line.mid(from, b - from)).trimmed();
}

// Up to count characters after the key, with every ')' removed and the result trimmed; empty when
// the key is absent.
QString behind(const QString& line, const QString& key, int count) {
    const int a = line.indexOf(key, 0, Qt::CaseInsensitive);
    if (a < 0) return {};
    QString s = line.mid(a + key.size(), count);
    s.remove(u')');
    return s.trimmed();
}

// The system's number text: shortest form with the user's separator.
QString systemNumber(double value) {
    return QString::number(value, 'g', 12).replace(u'.', LocaleDecimalSeparator());
}

} // namespace

// Each per-line array holds one window of kWindowLines+1 slots; fG starts at -1, meaning no motion
// code.
TFilePreview::TFilePreview()
    : fX(kWindowLines + 1), fY(kWindowLines + 1), fZ(kWindowLines + 1), fI(kWindowLines + 1),
      fJ(kWindowLines + 1), fA(kWindowLines + 1), fF(kWindowLines + 1), fG(kWindowLines + 1, -1),
      fFirstChar(kWindowLines + 1) {}

// Resets what one file sets; fScanSetupComplete is left for Parse to manage. 0.006 is the raster
// resolution used until a header line or a G1 D word gives one.
void TFilePreview::ClearPreview() {
    fMaterialSizeText = QStringLiteral("NA");
    fZeroLocation = -1;
    fMaterialX = fMaterialY = fCylinderDia = 0;
    fOriginText.clear();
    fRasterWidth = fRasterHeight = 0;
    fRasterResolution = 0.006;
    fPos.setDefaults();
    fLaserAtRisk = false;
    fLaserDialog.clear();
    fRasterFile = false;
    fError.clear();
    fMotion = -1;
    for (auto* a : {&fX, &fY, &fZ, &fI, &fJ, &fA, &fF})
        std::fill(a->begin(), a->end(), 0.0);
    std::fill(fG.begin(), fG.end(), -1);
}

// Clearing before the pass and setting fScanSetupComplete only after it make this the scanning
// pass: header lines are read, laser messages are recorded or stop the scan, and no virtual line
// is sent. The size text is built afterwards even when the pass failed.
bool TFilePreview::Parse(const QStringList& lines, TQZV& units, const PreviewEvents& events) {
    fScanSetupComplete = false;
    ClearPreview();
    const bool ok = run(lines, units, events, nullptr, nullptr, 0, 0);
    fScanSetupComplete = true;
    ShowMaterialSize();
    return ok;
}

bool TFilePreview::Draw(const QStringList& lines, TQZV& units, const PreviewSettings& settings,
                        PreviewCanvas& canvas, int width, int height, const PreviewEvents& events) {
    // A Draw with no earlier Parse scans first, so the grid and path are scaled from real extents.
    if (!fScanSetupComplete) Parse(lines, units, events);
    // Every drawing pass reads the file again from its start; the extents
    // of the first pass stay.
    restartPosition();
    return run(lines, units, events, &settings, &canvas, width, height);
}

bool TFilePreview::run(const QStringList& lines, TQZV& units, const PreviewEvents& events,
                       const PreviewSettings* settings, PreviewCanvas* canvas, int width, int height) {
    // A raster file has more than four lines, a third line longer than two characters and a fourth
    // line starting with $B; such a file forces inches.
    fRasterFile = lines.size() > 4 && lines[2].size() > 2 && lines[3].startsWith(QStringLiteral("$B"));
    if (fRasterFile && units.IsMillimeter()) {
        units.UnitSize = UsInches;
        if (events.switchUnits) events.switchUnits(true);
    }
    fImageWidth = width;
    fImageHeight = height;
    fLineCount = static_cast<int>(lines.size());
    fError.clear();
    try {
        fStopWindow = false;
        // setImageLimits runs before the grid so that CalcX and CalcY map with the present image
        // size; the start point it returns isn't used here.
        if (canvas && settings->gridLines) {
            // The grid goes under the path, so cuts along a grid line show.
            int32_t sx = 0, sy = 0;
            fPos.setImageLimits(fImageHeight, fImageWidth, sx, sy);
            DrawGridLines(units, *settings, *canvas, width, height);
        }
        // end is start + kWindowLines, so each window fills exactly the array size, and the last
        // window is cut at the final line. fF and fG are cleared for every window so that values
        // from the window before never carry over.
        for (int start = 0; start < fLineCount && !fStopWindow;) {
            const int end = std::min(start + kWindowLines, fLineCount - 1);
            std::fill(fF.begin(), fF.end(), 0.0);
            std::fill(fG.begin(), fG.end(), -1);
            ProcessFile(lines, start, end, units, events);
            if (canvas) DisplayCutImage(start, end, *settings, *canvas);
            start = end + 1;
        }
    } catch (const std::exception& e) {
        fError = QStringLiteral("Error in ProcessFile. ") + QString::fromStdString(e.what());
        return false;
    }
    return true;
}

void TFilePreview::ProcessFile(const QStringList& lines, int first, int last, TQZV& units,
                               const PreviewEvents& events) {
    int index = 0;
    fWindowCount = 0;
    for (int n = first; n <= last; ++n) {
        const QString& s = lines[n];
        // Lines the rewrite leaves alone go to the virtual job as loaded.
        auto passThrough = [&] {
            if (fScanSetupComplete && events.virtualLine && events.virtualZShift && !s.trimmed().isEmpty())
                events.virtualLine(s.trimmed());
        };
        // An exact "M3" line within the first 26 lines marks the start; rapids are drawn as lines
        // only after it.
        if (s == QStringLiteral("M3") && n < 26) fPos.startline = n + 1;
        // Slots are numbered by parsed lines only, so a skipped line's first character is
        // overwritten by the next parsed line.
        fFirstChar[index] = s.isEmpty() ? QChar(u' ') : s.front();
        if (!fScanSetupComplete) {
            // Header values come only from the first nine lines, and only in the scanning pass.
            if (n <= 8) ReadHeaderLine(s);
            const QString message = LaserMessageOf(s);
            if (!message.isEmpty()) {
                // A laser message on the last line is reported and ends the scan; anywhere else
                // only the latest message is kept.
                if (n == fLineCount - 1) {
                    if (events.message) events.message(QStringLiteral("End of file message: ") + message);
                    fStopWindow = true;
                    break;
                }
                fLaserDialog = message;
                continue;
            }
        } else if (!LaserMessageOf(s).isEmpty()) {
            passThrough();
            continue;
        }
        // A comment line with FIL: names a picture. When the host can size it, the raster and
        // material sizes follow; e.g. 500 px wide at 0.006 gives 3.
        if (s.startsWith(u'(')) {
            const int fil = s.indexOf(QStringLiteral("FIL:"), 0, Qt::CaseInsensitive);
            if (fil >= 0 && fScanSetupComplete && events.pictureFile) {
                const int close = s.indexOf(u')', fil);
                const QString name = (close < 0 ? s.mid(fil + 4) : s.mid(fil + 4, close - fil - 4)).trimmed();
                const QSize size = events.pictureFile(name);
                if (size.isValid()) {
                    fRasterWidth = size.width();
                    fRasterHeight = size.height();
                    fMaterialX = fRasterWidth * fRasterResolution;
                    fMaterialY = fRasterHeight * fRasterResolution;
                }
            }
            passThrough();
            continue;
        }
        // $ lines are passed through without being parsed.
        if (s.startsWith(u'$')) {
            passThrough();
            continue;
        }
        ParseLineWords(s, index, units, events);
        // VirtualLine decides what to write; an empty result drops the line from the virtual job.
        if (fScanSetupComplete && events.virtualLine && events.virtualZShift) {
            // Every line that moves under G0..G3 follows the surface, also
            // one that leaves its G word to the line before.
            VirtualLineInput v;
            v.g = fG[index];
            v.x = fPos.X;
            v.y = fPos.Y;
            v.z = fPos.Z;
            v.i = fI[index];
            v.j = fJ[index];
            // Every straight or rapid line carries the full position with
            // the surface's Z, so the depth is right wherever it ends.
            v.hasX = v.hasY = v.hasZ = true;
            v.loadedText = fPos.Text;
            v.zShift = events.virtualZShift(fPos.X, fPos.Y);
            const QString text = VirtualLine(v);
            if (!text.isEmpty()) events.virtualLine(text);
        }
        // Only parsed lines take a slot, so fWindowCount counts the slots DisplayCutImage reads,
        // not the lines in the window.
        ++index;
        ++fWindowCount;
    }
}

// Zeroes the modal position and the drawing start but keeps the travel and cut extents, which the
// drawing pass scales by.
void TFilePreview::restartPosition() {
    fPos.G = fPos.X = fPos.Y = fPos.Z = fPos.A = fPos.F = fPos.I = fPos.J = 0;
    fPos.x1 = fPos.y1 = fPos.xImage = fPos.yImage = 0;
    fMotion = -1;
}

void TFilePreview::ReadHeaderLine(const QString& line) {
    // Keys are found without regard to case; e.g. "( X=12.5, Y= 8, Z= 1)" gives X 12.5 and Y 8.
    if (line.contains(QStringLiteral("( X="), Qt::CaseInsensitive))
        fMaterialX = numberOf(between(line, QStringLiteral("( X="), QStringLiteral(", Y= ")));
    if (line.contains(QStringLiteral(", Y="), Qt::CaseInsensitive) &&
        line.contains(QStringLiteral(", Z= "), Qt::CaseInsensitive))
        fMaterialY = numberOf(between(line, QStringLiteral(", Y="), QStringLiteral(", Z= ")));
    if (line.contains(QStringLiteral("( XY Origin for Material = "), Qt::CaseInsensitive))
        fOriginText = behind(line, QStringLiteral("( XY Origin for Material = "), 20);
    if (line.contains(QStringLiteral("Cylinder Dia = "), Qt::CaseInsensitive))
        fCylinderDia = numberOf(behind(line, QStringLiteral("Cylinder Dia = "), 10));
    // rest takes the text six characters past the key, the length of each $BVV key used, so
    // "$BVV1=640" gives 640.
    auto rest = [&](const char* key) { return line.mid(line.indexOf(QLatin1String(key)) + 6).trimmed(); };
    auto whole = [](const QString& text) {
        bool ok = false;
        const int v = text.toInt(&ok);
        // Pixel counts must be whole and not negative; anything else throws and ends the pass.
        if (!ok || v < 0) throw PreviewError("'" + text.toStdString() + "' is not a valid pixel count");
        return v;
    };
    if (line.contains(QStringLiteral("$BVV1="))) {
        fRasterWidth = whole(rest("$BVV1="));
        fMaterialX = fRasterWidth * fRasterResolution;
    }
    if (line.contains(QStringLiteral("$BVV2="))) {
        fRasterHeight = whole(rest("$BVV2="));
        fMaterialY = fRasterHeight * fRasterResolution;
    }
    // A new resolution rescales both material sizes from the pixel counts already read; e.g. 640
    // px at 0.01 gives 6.4.
    if (line.contains(QStringLiteral("$BVV6="))) {
        fRasterResolution = numberOf(rest("$BVV6="));
        fMaterialX = fRasterWidth * fRasterResolution;
        fMaterialY = fRasterHeight * fRasterResolution;
    }
}

void TFilePreview::ParseLineWords(const QString& line, int index, TQZV& units, const PreviewEvents& events) {
    fPos.Text = line.trimmed();
    fG[index] = -1;
    fI[index] = fJ[index] = 0;
    bool moves = false;
    const QStringView text(line);
    const qsizetype size = text.size();
    // A word is its first character, then the next one unless that is a blank or '(', then
    // everything up to a letter, bracket or blank; e.g. "G1X2.5 Y3" splits into G1, X2.5 and Y3.
    auto endsWord = [](QChar c) { return c.isLetter() || c == u'(' || c == u')' || c == u' ' || c == u'\t'; };
    for (qsizetype i = 0; i < size;) {
        if (text[i] == u' ' || text[i] == u'\t') {
            ++i;
            continue;
        }
        // Everything after an opening bracket is a comment and ends the line's words.
        if (text[i] == u'(') break;
        qsizetype j = i + 1;
        if (j < size && text[j] != u' ' && text[j] != u'\t' && text[j] != u'(') ++j;
        while (j < size && !endsWord(text[j]))
            ++j;
        const QStringView word = text.mid(i, j - i);
        i = j;
        const QChar letter = word.front().toUpper();
        // Only these letters are read; words with any other letter are skipped whole.
        if (QStringLiteral("AFGIJQXYZ").indexOf(letter) < 0) continue;
        // A Q word only sets the laser-risk flag; its value is not read.
        if (letter == u'Q') {
            fLaserAtRisk = true;
            continue;
        }
        const double value = fastNumberOf(word.mid(1));
        switch (letter.unicode()) {
        case 'A':
            fPos.A = value;
            break;
        case 'F':
            fF[index] = value;
            fPos.F = value;
            break;
        case 'G': {
            const int g = static_cast<int>(value);
            fG[index] = g;
            fPos.G = g;
            // Only G0 to G3 change the modal motion; e.g. G90 sets fG but leaves fMotion as it
            // was.
            if (g >= 0 && g <= 3) fMotion = g;
            // Resolution and unit words count only in the first 25 slots of each window.
            if (index < 25) {
                // A G1 line that isn't G1.8 and contains 'D' takes the text from after the first
                // 'D' to the next blank as the raster resolution; e.g. "G1 X0 D0.01" gives 0.01.
                if (g == 1 && word.compare(u"G1.8", Qt::CaseInsensitive) != 0 && line.contains(u'D')) {
                    const int d = line.indexOf(u'D');
                    const int blank = line.indexOf(u' ', d);
                    fRasterResolution =
                        numberOf(blank < 0 ? line.mid(d + 1) : line.mid(d + 1, blank - d - 1));
                }
                // G20 and G21 switch the panel's units to match the file, and only a real change
                // is announced.
                if (g == 20 && units.IsMillimeter()) {
                    if (events.message)
                        events.message(QStringLiteral(
                            "Your Unit Size has been changed to Inches to match the tap file being loaded."));
                    if (events.switchUnits) events.switchUnits(true);
                    units.UnitSize = UsInches;
                } else if (g == 21 && !units.IsMillimeter()) {
                    if (events.message)
                        events.message(QStringLiteral("Your Unit Size has been changed to Millimeters to "
                                                      "match the tap file being loaded."));
                    if (events.switchUnits) events.switchUnits(false);
                    units.UnitSize = EuMillimeter;
                }
            }
            break;
        }
        case 'I':
            fI[index] = value;
            fPos.I = value;
            moves = true;
            break;
        case 'J':
            fJ[index] = value;
            fPos.J = value;
            moves = true;
            break;
        case 'X':
            fPos.X = value;
            UpdateExtents(0, 0, value);
            moves = true;
            break;
        case 'Y': {
            // The previous slot's point, or fPos.x1/y1 for a window's first slot.
            const double prevX = index > 0 ? fX[index - 1] : fPos.x1;
            const double prevY = index > 0 ? fY[index - 1] : fPos.y1;
            fPos.Y = value;
            UpdateExtents(1, 0, value);
            // When this line's J and the previous slot's J are both positive, half the chord
            // widens the extents around the previous point; e.g. a move from (0,0) to (4,0)
            // reaches X -2..2 and Y -2..2.
            if (fPos.J > 0 && index > 0 && fJ[index - 1] > 0) {
                const double d = fUtils.Distance2d(prevX, prevY, fPos.X, fPos.Y) / 2;
                UpdateExtents(0, d, prevX);
                UpdateExtents(1, d, prevY);
            }
            moves = true;
            break;
        }
        case 'Z':
            fPos.Z = value;
            // Z widens the extents but doesn't mark the line as moving, so a Z-only line keeps fG
            // -1 unless it names a G, and is not drawn.
            UpdateExtents(2, 0, value);
            break;
        }
    }
    // A line that moves without repeating its G word moves as the modal
    // motion code says; its array entries hold where the tool then is.
    if ((fG[index] < 0 || fG[index] > 3) && moves) fG[index] = fMotion;
    fX[index] = fPos.X;
    fY[index] = fPos.Y;
    fZ[index] = fPos.Z;
    fA[index] = fPos.A;
}

// Widens the travel extents to value ± margin. The cut extents widen only under G1..G3 with the
// tool below zero. fPos.Z is the Z known so far, so an X written before the line's own Z word is
// judged by the earlier Z.
void TFilePreview::UpdateExtents(int axis, double margin, double value) {
    if (value + margin > fPos.MaxTravel[axis]) fPos.MaxTravel[axis] = value + margin;
    if (value - margin < fPos.MinTravel[axis]) fPos.MinTravel[axis] = value - margin;
    if (fMotion >= 1 && fMotion <= 3 && fPos.Z < 0) {
        if (value + margin > fPos.MaxCut[axis]) fPos.MaxCut[axis] = value + margin;
        if (value - margin < fPos.MinCut[axis]) fPos.MinCut[axis] = value - margin;
    }
}

// Header sizes win: if either header value is above zero, both header values are used; otherwise
// the sizes computed from the extents are used.
void TFilePreview::ShowMaterialSize() {
    const double x = fPos.CalcSize(0);
    const double y = fPos.CalcSize(1);
    fPos.getMaxSize();
    const QString origin = fOriginText.trimmed();
    // Corners map to codes with the top pair crossed: top right 2, top left 3; any other text
    // gives 4.
    if (origin == QStringLiteral("Bottom Left Corner"))
        fZeroLocation = 0;
    else if (origin == QStringLiteral("Bottom Right Corner"))
        fZeroLocation = 1;
    else if (origin == QStringLiteral("Top Left Corner"))
        fZeroLocation = 3;
    else if (origin == QStringLiteral("Top Right Corner"))
        fZeroLocation = 2;
    else
        fZeroLocation = 4;
    const bool header = fMaterialX > 0 || fMaterialY > 0;
    fMaterialSizeText = QStringLiteral("X=") + systemNumber(header ? fMaterialX : x) + QStringLiteral(" Y=") +
                        systemNumber(header ? fMaterialY : y);
}

// Draws one window's slots. The first window moves the pen to the start point and takes slot 0 as
// the previous point; later windows continue from the point the last window left in fPos.
void TFilePreview::DisplayCutImage(int first, int last, const PreviewSettings& settings,
                                   PreviewCanvas& canvas) {
    (void)last;
    if (first == 0) {
        int32_t sx = 0, sy = 0;
        fPos.setImageLimits(fImageHeight, fImageWidth, sx, sy);
        canvas.setPen(kPreviewRed);
        canvas.moveTo(sx, sy);
        fPos.x1 = fX[0];
        fPos.y1 = fY[0];
        fPos.xImage = fPos.CalcX(fPos.x1);
        fPos.yImage = fPos.CalcY(fPos.y1);
    }
    for (int i = 0; i < fWindowCount; ++i) {
        const int g = fG[i];
        // Slots with no motion code draw nothing and leave the previous point as it is.
        if (g < 0 || g > 3) continue;
        const double px = fPos.CalcX(fX[i]);
        const double py = fPos.CalcY(fY[i]);
        switch (g) {
        case 0:
            canvas.setPen(kPreviewRed);
            // A rapid draws a red line only when it is off Z 0 and past the start line; otherwise
            // the pen just moves.
            if (fZ[i] != 0 && first + i > fPos.startline)
                canvas.lineTo(px, py);
            else
                canvas.moveTo(px, py);
            break;
        case 1:
            canvas.setPen(settings.colorLine);
            canvas.lineTo(px, py);
            break;
        default:
            canvas.setPen(kPreviewGreen);
            DrawArc(g, i, px, py, settings, canvas);
            // After an arc the pen is set back to red and placed at the end point.
            canvas.setPen(kPreviewRed);
            canvas.moveTo(px, py);
            break;
        }
        fPos.x1 = fX[i];
        fPos.y1 = fY[i];
        fPos.xImage = px;
        fPos.yImage = py;
    }
}

// Gives start and sweep pairs in degrees: G2 sweeps negative, G3 positive, and a sweep that would
// pass 0° is split there. E.g. G2 from 30° to 300° gives (30,-30) and (0,-60).
std::vector<std::pair<double, double>> TFilePreview::ArcPieces(int g, double s, double e) {
    // An arc that ends where it starts is a full circle.
    if (s == e) return {{s, g == 2 ? -360.0 : 360.0}};
    if (g == 2) {
        if (s > e) return {{s, -(s - e)}};
        return {{s, -s}, {0, -(360 - e)}};
    }
    // E.g. G3 from 300° to 30° gives (300,60) and (0,30).
    if (s > e) return {{s, 360 - s}, {0, e}};
    return {{s, e - s}};
}

void TFilePreview::DrawArc(int g, int index, double endX, double endY, const PreviewSettings& settings,
                           PreviewCanvas& canvas) {
    const double cx = fPos.x1 + fI[index];
    const double cy = fPos.y1 + fJ[index];
    const double pcx = fPos.CalcX(cx);
    const double pcy = fPos.CalcY(cy);
    const double radius = fUtils.Distance2d(endX, endY, pcx, pcy);
    // CANON_ANGLE gives radians in [0, 2pi), turned into degrees for ArcPieces.
    const double s = fUtils.CANON_ANGLE(cx, cy, fPos.x1, fPos.y1) * kDegreesPerRadian;
    const double e = fUtils.CANON_ANGLE(cx, cy, fX[index], fY[index]) * kDegreesPerRadian;
    canvas.setPen(kPreviewRed);
    canvas.moveTo(fPos.xImage, fPos.yImage);
    canvas.setPen(settings.colorArc);
    for (const auto& [start, sweep] : ArcPieces(g, s, e))
        canvas.angleArc(pcx, pcy, radius, start, sweep);
    canvas.moveTo(endX, endY);
}

void TFilePreview::DrawGridLines(const TQZV& units, const PreviewSettings& settings, PreviewCanvas& canvas,
                                 int width, int height) {
    // The spacing is stored in the settings' default unit and converted to the file's unit; e.g. 1
    // inch becomes 25.4 in a millimetre file.
    double spacing = settings.gridLineSpacing;
    if (units.IsMillimeter() && settings.defaultUnitInches) spacing *= 25.4;
    if (!units.IsMillimeter() && !settings.defaultUnitInches) spacing /= 25.4;
    // Zero, negative, NaN or infinite spacing draws no grid, which also keeps the loop below from
    // never ending.
    if (!(spacing > 0) || !std::isfinite(spacing)) return;
    canvas.setPen(kPreviewGrey);
    auto lines = [&](int axis, auto draw) {
        // Lines run from the lower extent (rounded, at most 0) to the upper extent (rounded up, at
        // least 0), with at most kMaxGridLines per axis; e.g. X extents -1.3..4.2 at spacing 1
        // draw lines at -1 through 5.
        const double from = std::round(std::min(fPos.MinTravel[axis], 0.0));
        const double to = std::ceil(std::max(fPos.MaxTravel[axis], 0.0));
        int count = 0;
        for (double v = from; v <= to && count < kMaxGridLines; v += spacing, ++count)
            draw(v);
    };
    lines(0, [&](double x) { canvas.line(fPos.CalcX(x), 0, fPos.CalcX(x), height); });
    lines(1, [&](double y) { canvas.line(0, fPos.CalcY(y), width, fPos.CalcY(y)); });
}

} // namespace millora
