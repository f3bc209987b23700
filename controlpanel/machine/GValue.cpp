/*
 * Keeps the travel and cut limits of a drawn job and maps machine coordinates to picture pixels.
 * setImageLimits must run before CalcX, CalcY and the crosshair calls, since it sets the image
 * size, the shared zoom, the axis offsets and the centring shifts they use.
 */
#include "controlpanel/machine/GValue.h"

#include <algorithm>
#include <cmath>

namespace {

// Span of a travel range as the drawing centres it.
double Span(double lo, double hi) {
    // For example, -10 to 30 gives 40, 5 to 30 gives 30, and -10 to -2 gives 10.
    if (lo >= 0) return hi;
    if (hi <= 0) return std::fabs(lo);
    return hi - lo;
}

// Half the size above 16 pixels, counted with the fraction (33 qualifies).
int Margin(int size) {
    // For example, 40 gives 24, while 32 stays 32.
    return size / 2.0 > 16 ? size - 16 : size;
}

} // namespace

TGValue::TGValue() {
    setDefaults();
}

void TGValue::setDefaults() {
    G = X = x1 = xImage = MaxZoomX = axOffset = 0;
    Y = y1 = yImage = MaxZoomY = ayOffset = 0;
    Z = F = A = I = iImage = J = jImage = 0;
    startline = 26;
    // The minimum starts at +NoValue and the maximum at -NoValue, the pair CalcSize treats as an
    // axis with no range.
    MinTravel = MinCut = TXyz{NoValue, NoValue, NoValue};
    MaxTravel = MaxCut = TXyz{-NoValue, -NoValue, -NoValue};
    Aflag = 0;
    Text.clear();
}

// For example, X from -5 to 15 gives 20, and X from -10 to -2 gives 10 and sets zeroOffset to -10.
// Each call writes zeroOffset, so getMaxSize changes it too.
double TGValue::CalcSize(int axis) {
    zeroOffset[axis] = 0;
    const double mn = MinTravel[axis];
    const double mx = MaxTravel[axis];
    if (mn != NoValue && mx != -NoValue && mn != mx) {
        if (mn > 0) return mx;
        if (mx >= 0) return mx - mn;
        zeroOffset[axis] = mn;
        return std::fabs(mn);
    }
    if (axis == 1) return 0;
    // No X travel: size the picture by the Z travel instead.
    const double zMin = MinTravel.Z;
    if (zMin >= NoValue || zMin <= -NoValue) return 0;
    const double r = std::max(std::fabs(zMin), MaxTravel.Z);
    // For example, Z from -3 to 5 with X unset gives r 5, lo -5, hi 5 and a size of 10.
    const double base = mn != mx ? 0 : mn;
    const double lo = base - r, hi = base + r;
    if (lo > 0) return hi;
    if (hi >= 0) return hi - lo;
    zeroOffset[0] = lo;
    return std::fabs(lo);
}

void TGValue::setImageLimits(std::int32_t pImageHeight, std::int32_t pImageWidth, std::int32_t& pSourceX,
                             std::int32_t& pSourceY) {
    imageWidth = Margin(pImageWidth);
    imageHeight = Margin(pImageHeight);

    double extentX = CalcSize(0);
    // A zero extent is replaced by a size derived from the image, so the zoom divisions below get
    // a non-zero divisor whenever the image has a size.
    if (extentX == 0) extentX = imageWidth * 166.667;
    double extentY = CalcSize(1);
    if (extentY == 0) extentY = imageHeight * 166.667;

    // Margin is applied again here, so a 100-pixel width gives imageWidth 84 and a numerator of
    // 68. An axis whose travel is exactly 0 to 0 keeps its previous zoom.
    if (!(MinTravel.X == 0 && MaxTravel.X == 0)) MaxZoomX = Margin(imageWidth) / extentX;
    if (!(MinTravel.Y == 0 && MaxTravel.Y == 0)) MaxZoomY = Margin(imageHeight) / extentY;
    const double zoom = std::min(MaxZoomX, MaxZoomY) * ZoomPercent / 100.0;
    // Both axes take the smaller zoom, scaled by ZoomPercent, so the picture keeps its
    // proportions.
    MaxZoomX = MaxZoomY = zoom;

    axOffset = MinTravel.X < 0 ? std::fabs(MinTravel.X) : 0;
    ayOffset = MinTravel.Y < 0 ? std::fabs(MinTravel.Y) : 0;

    auto source = [&](double lo, double hi, double offset) -> std::int32_t {
        if (lo < 0 && 0 < hi) return std::int32_t(std::nearbyint(offset * zoom));
        return std::int32_t(std::abs(std::nearbyint((lo + offset) * zoom)));
    };
    pSourceX = source(MinTravel.X, MaxTravel.X, axOffset);
    // Pixel rows grow downward, so the Y source is counted from the bottom of the image.
    pSourceY = imageHeight - source(MinTravel.Y, MaxTravel.Y, ayOffset);

    moreX = Span(MinTravel.X, MaxTravel.X) * zoom / 2;
    lessY = -(Span(MinTravel.Y, MaxTravel.Y) * zoom / 2);
}

double TGValue::CalcX(double px) const {
    return imageWidth / 2.0 + (px + axOffset) * MaxZoomX - moreX + 7;
}

double TGValue::CalcY(double py) const {
    // For example, Y from 0 to 100 with zoom 1 and imageHeight 200 gives lessY -50, so CalcY(0) is
    // 160 and CalcY(100) is 60.
    return imageHeight / 2.0 - (py + ayOffset) * MaxZoomY - lessY + 10;
}

std::int32_t TGValue::CalcXCrosshairLeft(double px) const {
    return std::int32_t(std::nearbyint(CalcX(px)));
}

std::int32_t TGValue::CalcYCrosshairTop(double py) const {
    return std::int32_t(std::nearbyint(CalcY(py)));
}

double TGValue::getMaxSize() {
    return std::max(CalcSize(0), CalcSize(1));
}
