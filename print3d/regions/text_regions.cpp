/*
 * Turns a text into outline regions. Each character's glyph strokes become line entities shifted
 * by the running advance. The entities are ordered, boxed, sorted and chained exactly, then open
 * regions are joined twice with a growing tolerance. The result is centred on the origin, scaled
 * to the target height, smoothed and filtered.
 */
#include "print3d/regions/text_regions.h"

#include "print3d/regions/entity_regions.h"
#include "print3d/scene/scene_object.h"
#include "print3d/text/ttf_to_vector.h"

#include <QString>

#include <cmath>

namespace print3d {

namespace {
// A single-line font whose outlines trace every line there and back.
constexpr const char* kSingleLineFont = "Stick40";
} // namespace

void TextToEntities(const std::u32string& text, lx::TVQEntityArrayInt& entities,
                    TTTFToVectorConverter& converter) {
    // Offset is added after every character as its advance. It is zeroed first so that a value
    // left from earlier use does not carry in.
    converter.Offset = 0;
    entities.clear();
    double x = 0;
    for (char32_t c : text) {
        if (auto strokes = converter.GetCharacterGlyphs(c)) {
            if (converter.Font.Name == kSingleLineFont) strokes->DeleteDuplicateStrokes();
            // x stays a double so fractional advances add up without drift. It is rounded once per
            // character.
            const auto dx = static_cast<int32_t>(std::nearbyint(x));
            for (const TFontStroke& s : strokes->strokes())
                entities.push_back(MakeLineEntity(s.Pt1.x + dx, s.Pt1.y, s.Pt2.x + dx, s.Pt2.y));
        }
        // Characters without outline advance too.
        x += converter.Offset;
    }
}

void TextToEntityRegions(const std::u32string& text, lx::TVQRegionArrayInt& regions,
                         TTTFToVectorConverter& converter) {
    regions.clear();
    lx::TVQEntityArrayInt entities;
    TextToEntities(text, entities, converter);
    // No entity or a single entity gives no regions.
    if (entities.size() <= 1) return;
    OrderLineEnds(entities);
    for (auto& e : entities)
        CalcEntityBox(e);
    // ChainEntitiesToRegions needs this sort by Box.xmin, and the boxes it sorts on are computed
    // just above.
    SortEntitiesByBoxXMin(entities, 0, static_cast<int>(entities.size()) - 1);
    lx::TVQRegionArrayInt chained;
    ChainEntitiesToRegions(entities, chained, 0);
    // Closed regions pass through both joins unchanged. Open ones are joined at tolerance 1, and
    // whatever is still open is joined again at 5. regions was cleared above, so after the append
    // it holds exactly the first join's result.
    lx::TVQRegionArrayInt joined = chained;
    for (auto& r : joined)
        r.Selected = true;
    JoinOpenRegions(joined, 1);
    AppendRegions(joined, regions);
    for (auto& r : regions)
        r.Selected = true;
    JoinOpenRegions(regions, 5);
}

void TextToRegions(const TSpaceText& spaceText, lx::TVQRegionArrayInt& regions,
                   const lx::TVQLXParameters& params, int32_t rasterDPI) {
    TTTFToVectorConverter converter;
    converter.Font.Name = spaceText.fontFamily;
    converter.Font.Bold = spaceText.bold;
    TextToEntityRegions(QString::fromStdString(spaceText.text).toStdU32String(), regions, converter);
    if (regions.empty()) return;
    lx::TLXExtentsInt bounds;
    GetRegionsBounds(regions, bounds);
    MoveRegions(regions, -bounds.xmid, -bounds.ymid);
    if (bounds.Height > 0) {
        // Example: rasterDPI 254 and a height of 500 give s = 10 * 100 / 500 = 2, so the text
        // becomes 1000 units high.
        const double s = rasterDPI / 25.4 * 100.0 / bounds.Height;
        ScaleRegionsBy(regions, s, s, 0, 0);
    }
    SmoothRegions(regions, params);
    // After smoothing, regions shorter than 50 units are also removed.
    RemoveSmallRegions(regions, 50);
}

} // namespace print3d
