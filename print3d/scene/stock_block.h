#pragma once

#include <string>

namespace print3d {

class TScene;

// Sizes the stock height field over the scan area (user units) and raises
// it to zMax; dcPart marks its top. Returns an empty text, or why the area
// makes no block (nothing changes then).
std::string CreateBlankModel(TScene& scene, double xMin, double yMin, double zMin, double xMax, double yMax,
                             double zMax);

} // namespace print3d
