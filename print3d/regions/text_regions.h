#pragma once

// A text's characters laid side by side as line entities, chained into
// closed regions, centred and scaled for a plate detail.

#include "lx/records/geometry.h"
#include "lx/records/parameters.h"

#include <string>

namespace print3d {

class TTTFToVectorConverter;
class TSpaceText;

void TextToEntities(const std::u32string& text, lx::TVQEntityArrayInt& entities,
                    TTTFToVectorConverter& converter);
void TextToEntityRegions(const std::u32string& text, lx::TVQRegionArrayInt& regions,
                         TTTFToVectorConverter& converter);
// The regions of a scene text, centred on the origin and 100 mm high at the
// raster resolution, smoothed and filtered; the caller scales them to the
// text's size.
void TextToRegions(const TSpaceText& spaceText, lx::TVQRegionArrayInt& regions,
                   const lx::TVQLXParameters& params, int32_t rasterDPI);

} // namespace print3d
