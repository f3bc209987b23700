/*
 * Two plane-geometry helpers for the tool-path preview: the direction angle of a point about a
 * centre, and the straight distance between two points.
 */
#include "controlpanel/machine/Utils.h"

#include <cmath>
#include <numbers>

double TUtils::CANON_ANGLE(double CX, double CY, double PX, double PY) const {
    const double dx = PX - CX;
    const double dy = PY - CY;
    if (std::fabs(dx) <= 1e-16) return dy < 0 ? 3 * std::numbers::pi / 2 : std::numbers::pi / 2;
    if (dy == 0) return dx < 0 ? std::numbers::pi : 0.0;
    double a = std::atan(dy / dx);
    // atan alone covers only -pi/2..pi/2, so a point to the left adds pi; e.g. (-1,-1) about the
    // origin gives pi/4 + pi = 5pi/4.
    if (dx < 0) a += std::numbers::pi;
    if (a < 0) a += 2 * std::numbers::pi;
    return a;
}

double TUtils::Distance2d(double x1, double y1, double x2, double y2) const {
    const double sum = (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
    return sum <= 0 ? 0.0 : std::sqrt(sum);
}
