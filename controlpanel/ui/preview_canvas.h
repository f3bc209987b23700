#pragma once

// Where the tool-path preview draws: pixel coordinates with y downwards;
// angles in degrees, counter-clockwise as seen.

#include <cstdint>

namespace millora {

// 0xRRGGBB.
using PreviewColour = std::uint32_t;
inline constexpr PreviewColour kPreviewRed = 0xFF0000;
inline constexpr PreviewColour kPreviewGreen = 0x00FF00;
inline constexpr PreviewColour kPreviewGrey = 0x808080;

class PreviewCanvas {
public:
    virtual ~PreviewCanvas() = default;
    virtual void setPen(PreviewColour colour) = 0;
    virtual void moveTo(double x, double y) = 0;
    virtual void lineTo(double x, double y) = 0;
    // The arc from startDegrees over sweepDegrees (negative: clockwise); the
    // pen ends at the arc's end.
    virtual void angleArc(double cx, double cy, double radius, double startDegrees, double sweepDegrees) = 0;
    virtual void line(double x1, double y1, double x2, double y2) = 0;
};

} // namespace millora
