#pragma once
// The virtual surface: five probed points (front left, front right, rear
// right, rear left, centre) and the four triangular planes between them,
// giving the height of an uneven work piece at any X, Y.

#include "controlpanel/machine/AxisRecords.h"
#include "controlpanel/machine/UnitSize.h"

#include <array>
#include <cstdint>

using TXy = std::array<double, 2>;
using TVirtualAxes = std::array<TXyza, 5>;
using TTrianglePoints = std::array<TXyza, 3>;
using TCoefficients = std::array<double, 4>; // a x + b y + c z + d = 0

class TTriangle {
public:
    // Stores the corners and the plane through them.
    void setPoints(std::uint8_t location, const TXyza& pa, const TXyza& pb, const TXyza& pc);
    double getZ(const TXy& p) const;
    const TCoefficients& Coefficients() const { return FCoefs; }
    const TTrianglePoints& TrianglePoints() const { return FTrianglePoints; }
    std::uint8_t Location() const { return FLocation; }

private:
    TCoefficients FCoefs{};
    std::uint8_t FLocation = 255;
    TTrianglePoints FTrianglePoints{};
};

class TTriangles {
public:
    explicit TTriangles(TUnitSize unit = UsInches);

    // Rebuilds the planes from five points (shifted so the centre lies at
    // Z 0); returns ZOffset afterwards.
    double Update(const TVirtualAxes& points, TUnitSize panelUnit);
    // 0 front, 1 right, 2 top, 3 left: the triangle whose edge is nearest.
    int getTriangle(const TXy& p);
    double getVirtualGCode(const TXy& p);
    double getVirtualGCode(const TXyza& p) { return getVirtualGCode(TXy{p.X, p.Y}); }
    // Index of the point nearest the origin; -1 when none lies within 1000.
    static int getZeroPoint(const TVirtualAxes& points);
    bool validVirtualGCode() const;
    bool TriangleZsDoNotMatch() const;
    bool virtualAxesDoNotMatch(const TVirtualAxes& points) const;
    // The highest probed Z in the panel's present unit.
    double HiZ(TUnitSize panelUnit) const;

    const TVirtualAxes& VirtualAxes() const { return FVirtualAxes; }
    double ZOffset() const { return FZOffset; }
    bool SetupComplete() const { return FSetupComplete; }
    TUnitSize UnitSize() const { return fUnitSize; }
    double FrontGap = 0, RightGap = 0, TopGap = 0, LeftGap = 0;

private:
    void setVirtualAxes(const TVirtualAxes& points, TUnitSize panelUnit);
    TTriangle& triangle(int location);
    TTriangle TriangleFront, TriangleRight, TriangleTop, TriangleLeft;
    TUnitSize fUnitSize;
    TVirtualAxes FVirtualAxes{};
    double FZOffset = 0;
    double FHiZ = 0;
    bool FSetupComplete = false;
};
