/*
 * Estimates surface height over XY from five probed points: four corners and a centre at index 4,
 * joined into four triangles that share the centre. Update stores the points, builds each
 * triangle's plane and shifts all heights so the centre sits at Z 0. getVirtualGCode then picks
 * the triangle whose side is nearest the query point and evaluates that plane. The remaining
 * checks compare or inspect the stored points, and HiZ converts the highest Z between units.
 */
#include "controlpanel/machine/Triangles.h"

#include <algorithm>
#include <cmath>

void TTriangle::setPoints(std::uint8_t location, const TXyza& pa, const TXyza& pb, const TXyza& pc) {
    FLocation = location;
    FTrianglePoints = {pa, pb, pc};
    // Plane coefficients come from the cross product of the edges pb-pa and pc-pa, giving
    // ax+by+cz+d=0. Three points at Z 0 give a=b=0 and d=0, so getZ returns 0.
    const double a = (pb.Y - pa.Y) * (pc.Z - pa.Z) - (pc.Y - pa.Y) * (pb.Z - pa.Z);
    const double b = (pb.Z - pa.Z) * (pc.X - pa.X) - (pc.Z - pa.Z) * (pb.X - pa.X);
    const double c = (pb.X - pa.X) * (pc.Y - pa.Y) - (pc.X - pa.X) * (pb.Y - pa.Y);
    const double d = -(a * pa.X + b * pa.Y + c * pa.Z);
    FCoefs = {a, b, c, d};
}

double TTriangle::getZ(const TXy& p) const {
    const auto& [a, b, c, d] = FCoefs;
    if (c == 0) return 0; // a vertical plane has no height here
    const double z = (-d - a * p[0] - b * p[1]) / c;
    return z == 0 ? 0.0 : z; // no negative zero
}

TTriangles::TTriangles(TUnitSize unit) : fUnitSize(unit) {}

TTriangle& TTriangles::triangle(int location) {
    switch (location) {
    case 0:
        return TriangleFront;
    case 1:
        return TriangleRight;
    case 2:
        return TriangleTop;
    default:
        // Any location other than 0, 1 or 2 selects the left triangle.
        return TriangleLeft;
    }
}

double TTriangles::Update(const TVirtualAxes& points, TUnitSize panelUnit) {
    FSetupComplete = false;
    fUnitSize = panelUnit;
    FHiZ = 0;
    // FHiZ is the highest Z among the points passed in; after a shift the nested call recomputes
    // it over the shifted points.
    for (const TXyza& p : points)
        FHiZ = std::max(FHiZ, p.Z);
    const auto& P = points;
    // All four triangles share P[4]; front uses 0 and 1, right 2 and 1, top 2 and 3, left 0 and 3.
    TriangleFront.setPoints(0, P[0], P[1], P[4]);
    TriangleRight.setPoints(1, P[2], P[1], P[4]);
    TriangleTop.setPoints(2, P[2], P[3], P[4]);
    TriangleLeft.setPoints(3, P[0], P[3], P[4]);
    setVirtualAxes(points, panelUnit);
    FSetupComplete = true;
    return FZOffset;
}

void TTriangles::setVirtualAxes(const TVirtualAxes& points, TUnitSize panelUnit) {
    FVirtualAxes = points;
    FZOffset = points[4].Z;
    // A centre Z of 2 is stored, shifted by -2 and rebuilt through Update; after that FZOffset
    // ends as 0.
    if (std::fabs(points[4].Z) > 1e-9) {
        // The centre becomes Z 0 and the planes pass through it.
        TVirtualAxes shifted = points;
        for (TXyza& p : shifted)
            p.Z -= points[4].Z;
        Update(shifted, panelUnit);
        FZOffset = 0;
    }
}

int TTriangles::getTriangle(const TXy& p) {
    const TXyza& p1 = FVirtualAxes[1];
    const TXyza& p3 = FVirtualAxes[3];
    FrontGap = std::fabs(p1.Y - p[1]);
    RightGap = std::fabs(p1.X - p[0]);
    TopGap = std::fabs(p3.Y - p[1]);
    LeftGap = std::fabs(p3.X - p[0]);
    // Example with P1=(10,0) and P3=(0,10) at (1,9): gaps 9, 9, 1, 1. Ties favour top and left,
    // and equal Y and X gaps favour the X side, so left (3) is chosen.
    const int ySide = FrontGap < TopGap ? 0 : 2;
    const double yGap = FrontGap < TopGap ? FrontGap : TopGap;
    const int xSide = RightGap < LeftGap ? 1 : 3;
    const double xGap = RightGap < LeftGap ? RightGap : LeftGap;
    return yGap < xGap ? ySide : xSide;
}

double TTriangles::getVirtualGCode(const TXy& p) {
    return triangle(getTriangle(p)).getZ(p);
}

int TTriangles::getZeroPoint(const TVirtualAxes& points) {
    double bestX = 1000, bestY = 1000;
    int best = -1;
    for (int i = 0; i < 5; ++i) {
        // Keeps the point nearest the origin in both X and Y; a later equal point wins, and points
        // beyond 1000 in either coordinate are never picked, leaving -1.
        if (std::fabs(points[i].X) <= bestX && std::fabs(points[i].Y) <= bestY) {
            bestX = std::fabs(points[i].X);
            bestY = std::fabs(points[i].Y);
            best = i;
        }
    }
    return best;
}

bool TTriangles::validVirtualGCode() const {
    const int zero = getZeroPoint(FVirtualAxes);
    // Valid only when that point's Z is exactly 0.
    return zero >= 0 && zero <= 4 && FVirtualAxes[zero].Z == 0;
}

bool TTriangles::TriangleZsDoNotMatch() const {
    for (const TXyza& p : FVirtualAxes)
        if (p.Z != FVirtualAxes[0].Z) return true;
    return false;
}

bool TTriangles::virtualAxesDoNotMatch(const TVirtualAxes& points) const {
    // Exact comparisons of X, Y and Z; A is ignored.
    for (int i = 0; i < 5; ++i)
        if (points[i].X != FVirtualAxes[i].X || points[i].Y != FVirtualAxes[i].Y ||
            points[i].Z != FVirtualAxes[i].Z)
            return true;
    return false;
}

double TTriangles::HiZ(TUnitSize panelUnit) const {
    // FHiZ is held in fUnitSize and converted to the panel's unit with InchFactor.
    if (fUnitSize == UsInches && panelUnit == EuMillimeter) return FHiZ * InchFactor;
    if (fUnitSize == EuMillimeter && panelUnit == UsInches) return FHiZ / InchFactor;
    return FHiZ;
}
