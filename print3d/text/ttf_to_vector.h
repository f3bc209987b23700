#pragma once

// Turns one character of an installed TrueType font into straight strokes.
// Fonts are found by family name and style through fontconfig and read with
// FreeType.

#include "print3d/text/stroke_collection.h"

#include <memory>
#include <string>

namespace print3d {

struct TFontSpec {
    std::string Name = "Arial";
    int Size = 12;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
};

class TTTFToVectorConverter {
public:
    TTTFToVectorConverter();
    ~TTTFToVectorConverter();
    TTTFToVectorConverter(const TTTFToVectorConverter&) = delete;
    TTTFToVectorConverter& operator=(const TTTFToVectorConverter&) = delete;

    TFontSpec Font;
    int Precision = 8;   // straight steps per spline segment
    bool UNICODE = true; // kept for callers; characters are always Unicode here
    double Offset = 0;   // advance of the last character asked for

    // The strokes of a character; null for one without outline (a space) or
    // when no font can be opened. Offset is set either way.
    std::unique_ptr<TStrokeCollection> GetCharacterGlyphs(char32_t charCode);

    // The font file fontconfig chose for Font; empty when none.
    std::string fontFile() const;

private:
    struct Face;
    bool openFace();
    std::unique_ptr<Face> fFace;
};

} // namespace print3d
