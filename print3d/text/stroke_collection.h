#pragma once

// The straight strokes of one character's outline, contour after contour,
// in integer font units at size 1024.

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace print3d {

struct TIntPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const TIntPoint&) const = default;
};

struct TFontStroke {
    int32_t GlyphNumber = 0; // index of the contour within the character
    TIntPoint Pt1;
    TIntPoint Pt2;
    bool operator==(const TFontStroke&) const = default;
};

// Thrown for an index outside the collection, with the list's text "Error".
class TStrokeListError : public std::out_of_range {
public:
    TStrokeListError() : std::out_of_range("Error") {}
};

class TStrokeCollection {
public:
    void Add(const TFontStroke& stroke) { fStrokes.push_back(stroke); }
    int Count() const { return static_cast<int>(fStrokes.size()); }

    // GlyphNumber of the last stroke plus 1; 0 when empty.
    int NumGlyphs() const;
    // First stroke of a contour; -1 outside 0..NumGlyphs()-1.
    int StartOfGlyph(int glyphNumber) const;
    // Strokes of a contour; -1 for an invalid number.
    int GlyphNumStrokes(int glyphNumber) const;
    TFontStroke GetFontStroke(int idx) const;
    // Halves every contour: single-line fonts trace each line there and back.
    void DeleteDuplicateStrokes();

    const std::vector<TFontStroke>& strokes() const { return fStrokes; }

private:
    std::vector<TFontStroke> fStrokes;
};

} // namespace print3d
