/*
 * Produces the stroke outline of one character from an installed font. openFace resolves Font to a
 * file through fontconfig and opens it with FreeType at a fixed pixel size. The open face is
 * cached until the name, bold or italic setting changes. GetCharacterGlyphs loads the glyph
 * unhinted and sets Offset from its advance. It then has FreeType decompose the outline into an
 * OutlineSink and passes the collected contours to FlattenOutline with Precision steps per curve.
 */
#include "print3d/text/ttf_to_vector.h"

#include "print3d/text/glyph_outline.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>

namespace print3d {
namespace {

constexpr int kOutlineSize = 1024; // strokes are in font units at this size

std::string matchFontFile(const TFontSpec& spec) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    // Without a fontconfig configuration the file name stays empty, which openFace treats as no
    // font.
    if (!config) return {};
    std::string file;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(spec.Name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, spec.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, spec.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcFontMatch returns the closest installed font, so a family that is not installed can still
    // resolve to another file; fontFile shows which one was chosen.
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* path = nullptr;
        // The path is copied into file before the match pattern that holds it is destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return file;
}

TRealPoint toReal(const FT_Vector* v) {
    // FreeType coordinates are 26.6 fixed point: 640 becomes 10.0.
    return {v->x / 64.0, v->y / 64.0};
}

// Collects FreeType's decomposition as contours of records.
struct OutlineSink {
    std::vector<TOutlineContour> contours;

    TOutlineRecord& record(TOutlineRecord::Kind kind) {
        auto& records = contours.back().records;
        // Consecutive lines share one Line record, but every curve gets a new record, because
        // conicTo and cubicTo overwrite the points of the record they receive.
        if (records.empty() || records.back().kind != kind || kind != TOutlineRecord::Line)
            records.push_back({kind, {}});
        return records.back();
    }

    static int moveTo(const FT_Vector* to, void* user) {
        // Each move starts a new contour; the other callbacks add to contours.back().
        static_cast<OutlineSink*>(user)->contours.push_back({toReal(to), {}});
        return 0;
    }
    static int lineTo(const FT_Vector* to, void* user) {
        static_cast<OutlineSink*>(user)->record(TOutlineRecord::Line).points.push_back(toReal(to));
        return 0;
    }
    static int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
        auto& r = static_cast<OutlineSink*>(user)->record(TOutlineRecord::QSpline);
        // FreeType's decomposition already supplies the implied on-curve points, so this record
        // holds exactly one control point and one end point.
        r.points = {toReal(control), toReal(to)};
        return 0;
    }
    static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        auto& r = static_cast<OutlineSink*>(user)->record(TOutlineRecord::Cubic);
        r.points = {toReal(c1), toReal(c2), toReal(to)};
        return 0;
    }
};

} // namespace

struct TTTFToVectorConverter::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    TFontSpec spec;
    std::string file;
    // The face is released before the library that created it.
    ~Face() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

TTTFToVectorConverter::TTTFToVectorConverter() = default;
TTTFToVectorConverter::~TTTFToVectorConverter() = default;

bool TTTFToVectorConverter::openFace() {
    // Size, Underline and StrikeOut are not compared. A cached failed open keeps returning false
    // until the name or style changes.
    if (fFace && fFace->spec.Name == Font.Name && fFace->spec.Bold == Font.Bold &&
        fFace->spec.Italic == Font.Italic)
        return fFace->face != nullptr;
    fFace = std::make_unique<Face>();
    fFace->spec = Font;
    fFace->file = matchFontFile(Font);
    // If initialisation fails, library stays null and the destructor skips FT_Done_FreeType.
    if (fFace->file.empty() || FT_Init_FreeType(&fFace->library) != 0) return false;
    if (FT_New_Face(fFace->library, fFace->file.c_str(), 0, &fFace->face) != 0) {
        fFace->face = nullptr;
        return false;
    }
    // Width 0 means the same as height, so outline coordinates come at a 1024-pixel em.
    if (FT_Set_Pixel_Sizes(fFace->face, 0, kOutlineSize) != 0) {
        FT_Done_Face(fFace->face);
        fFace->face = nullptr;
        return false;
    }
    return true;
}

std::string TTTFToVectorConverter::fontFile() const {
    return fFace ? fFace->file : std::string();
}

std::unique_ptr<TStrokeCollection> TTTFToVectorConverter::GetCharacterGlyphs(char32_t charCode) {
    if (!openFace()) return nullptr;
    // The converter's font keeps the outline size afterwards.
    Font.Size = kOutlineSize;
    FT_Face face = fFace->face;
    // A character the font lacks gives index 0, the font's missing-glyph shape.
    const FT_UInt index = FT_Get_Char_Index(face, charCode);
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
        Offset = 0;
        return nullptr;
    }
    // The advance is 26.6 fixed point; 38432 / 64 = 600.5, which rounds to 600.
    const double advance = std::nearbyint(face->glyph->advance.x / 64.0);
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        Offset = advance;
        return nullptr;
    }
    FT_Outline& outline = face->glyph->outline;
    if (outline.n_contours == 0 || outline.n_points == 0) {
        // 512 is half of kOutlineSize, used only when an empty glyph also reports no advance.
        Offset = advance != 0 ? advance : 512;
        return nullptr;
    }
    Offset = advance;
    OutlineSink sink;
    FT_Outline_Funcs funcs{};
    funcs.move_to = &OutlineSink::moveTo;
    funcs.line_to = &OutlineSink::lineTo;
    funcs.conic_to = &OutlineSink::conicTo;
    funcs.cubic_to = &OutlineSink::cubicTo;
    // On a decomposition error the result is null, with Offset already set to the advance.
    if (FT_Outline_Decompose(&outline, &funcs, &sink) != 0) return nullptr;
    auto strokes = std::make_unique<TStrokeCollection>();
    FlattenOutline(sink.contours, Precision, *strokes);
    return strokes;
}

} // namespace print3d
