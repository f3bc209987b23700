/*
 * Answers queries about a flat list of strokes in which each contour's strokes sit together, in
 * ascending contour order. The counting and lookup methods find contour boundaries by scanning
 * GlyphNumber values. DeleteDuplicateStrokes rebuilds the list one run of equal contour numbers at
 * a time.
 */
#include "print3d/text/stroke_collection.h"

namespace print3d {

int TStrokeCollection::NumGlyphs() const {
    // Trusts the last stroke to carry the highest contour number; gaps in the numbering are not
    // checked.
    return fStrokes.empty() ? 0 : fStrokes.back().GlyphNumber + 1;
}

int TStrokeCollection::StartOfGlyph(int glyphNumber) const {
    if (glyphNumber < 0 || glyphNumber >= NumGlyphs()) return -1;
    // Linear scan for the first match, so a number in range that no stroke carries still gives -1.
    for (size_t i = 0; i < fStrokes.size(); ++i)
        if (fStrokes[i].GlyphNumber == glyphNumber) return static_cast<int>(i);
    return -1;
}

int TStrokeCollection::GlyphNumStrokes(int glyphNumber) const {
    const int start = StartOfGlyph(glyphNumber);
    if (start < 0) return -1;
    int end = start;
    // Counts only the contiguous run that starts at the first match.
    while (end < Count() && fStrokes[end].GlyphNumber == glyphNumber)
        ++end;
    return end - start;
}

TFontStroke TStrokeCollection::GetFontStroke(int idx) const {
    if (idx < 0 || idx >= Count()) throw TStrokeListError();
    return fStrokes[idx];
}

void TStrokeCollection::DeleteDuplicateStrokes() {
    std::vector<TFontStroke> kept;
    kept.reserve(fStrokes.size());
    size_t begin = 0;
    while (begin < fStrokes.size()) {
        size_t end = begin;
        while (end < fStrokes.size() && fStrokes[end].GlyphNumber == fStrokes[begin].GlyphNumber)
            ++end;
        const size_t n = end - begin;
        // For a run of 7 strokes h is 3, so strokes 0 to 2 and 6 are kept and 3 to 5 are dropped.
        // An odd last stroke always stays.
        const size_t h = n / 2;
        // Strokes h .. 2h-1 trace the first half back.
        for (size_t i = 0; i < n; ++i)
            if (i < h || i >= 2 * h) kept.push_back(fStrokes[begin + i]);
        begin = end;
    }
    fStrokes = std::move(kept);
}

} // namespace print3d
