/*
 * Flattens glyph outline contours into straight integer strokes. FlattenOutline walks each
 * contour's records and hands every segment to a ContourWalker. The walker keeps the current
 * real-valued pen point and appends one rounded stroke per straight step, tagged with the
 * contour's index. Quadratic chains are split into single segments at their implied midpoints, and
 * cubic records are read three points at a time. Each curve is sampled in precision steps, and
 * every contour is closed by a line back to its start point.
 */
#include "print3d/text/glyph_outline.h"

#include <cmath>

namespace print3d {
namespace {

TIntPoint rounded(const TRealPoint& p) {
    // Under the default rounding mode nearbyint rounds halves to even: 2.5 becomes 2 and 3.5
    // becomes 4.
    return {static_cast<int32_t>(std::nearbyint(p.x)), static_cast<int32_t>(std::nearbyint(p.y))};
}

class ContourWalker {
public:
    ContourWalker(int glyph, TRealPoint start, TStrokeCollection& out)
        : fGlyph(glyph), fCurrent(start), fOut(out) {}

    void lineTo(const TRealPoint& p) {
        // Equal points before rounding make no stroke.
        if (!(p == fCurrent)) fOut.Add({fGlyph, rounded(fCurrent), rounded(p)});
        // The pen keeps the unrounded point even when no stroke was added, so rounding never
        // accumulates along a curve.
        fCurrent = p;
    }

    void quadTo(const TRealPoint& b, const TRealPoint& c, int precision) {
        const TRealPoint a = fCurrent;
        for (int k = 1; k <= precision; ++k) {
            const double t = k == precision ? 1.0 : double(k) / precision;
            // Expanded form of (1-t)²a + 2t(1-t)b + t²c. With a = (0,0), b = (1,1), c = (2,0) and
            // t = 0.5 it gives (1, 0.5).
            lineTo({a.x + t * t * (a.x - 2 * b.x + c.x) + t * (2 * b.x - 2 * a.x),
                    a.y + t * t * (a.y - 2 * b.y + c.y) + t * (2 * b.y - 2 * a.y)});
        }
    }

    void cubicTo(const TRealPoint& b1, const TRealPoint& b2, const TRealPoint& c, int precision) {
        const TRealPoint a = fCurrent;
        for (int k = 1; k <= precision; ++k) {
            const double t = k == precision ? 1.0 : double(k) / precision;
            const double u = 1 - t;
            // Bernstein weights of the cubic; they sum to 1 for every t.
            const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
            lineTo(
                {w0 * a.x + w1 * b1.x + w2 * b2.x + w3 * c.x, w0 * a.y + w1 * b1.y + w2 * b2.y + w3 * c.y});
        }
    }

private:
    int fGlyph;
    TRealPoint fCurrent;
    TStrokeCollection& fOut;
};

TRealPoint midpoint(const TRealPoint& p, const TRealPoint& q) {
    return {(p.x + q.x) / 2, (p.y + q.y) / 2};
}

} // namespace

void FlattenOutline(const std::vector<TOutlineContour>& contours, int precision, TStrokeCollection& strokes) {
    // With precision 0 the curve loops would run no steps and emit nothing; clamping gives each
    // curve at least one stroke.
    if (precision < 1) precision = 1;
    for (size_t g = 0; g < contours.size(); ++g) {
        const TOutlineContour& contour = contours[g];
        ContourWalker walker(static_cast<int>(g), contour.start, strokes);
        for (const TOutlineRecord& record : contour.records) {
            const auto& pts = record.points;
            switch (record.kind) {
            case TOutlineRecord::Line:
                for (const TRealPoint& p : pts)
                    walker.lineTo(p);
                break;
            case TOutlineRecord::QSpline:
                for (size_t i = 0; i + 1 < pts.size(); ++i) {
                    // For points P0, P1, P2 the segments are (control P0, end at the midpoint of
                    // P0 and P1) and (control P1, end P2). A record with a single point yields no
                    // segment.
                    const TRealPoint c = i + 2 == pts.size() ? pts[i + 1] : midpoint(pts[i], pts[i + 1]);
                    walker.quadTo(pts[i], c, precision);
                }
                break;
            case TOutlineRecord::Cubic:
                // Points left over beyond a multiple of three are not drawn.
                for (size_t i = 0; i + 2 < pts.size(); i += 3)
                    walker.cubicTo(pts[i], pts[i + 1], pts[i + 2], precision);
                break;
            }
        }
        // Closes the contour; if the pen is already exactly at the start, no stroke is added.
        walker.lineTo(contour.start);
    }
}

} // namespace print3d
