#pragma once

// Geometry exchanged between the print program and the slicing library.
// Integer records are in raster units (print length unit times the raster
// resolution of the parameters); angles are radians.

#include <cstdint>
#include <vector>

namespace lx {

struct TVQBoundBoxInt {
    int32_t xmin = 0;
    int32_t ymin = 0;
    int32_t ymax = 0;
    int32_t xmax = 0;
    bool operator==(const TVQBoundBoxInt&) const = default;
};

struct TVQBoundBox {
    double xmin = 0;
    double ymin = 0;
    double ymax = 0;
    double xmax = 0;
    bool operator==(const TVQBoundBox&) const = default;
};

// One line or arc. Both kinds run from (X, Y) to (X2, Y2); an arc turns
// about (CentX, CentY), counter-clockwise when Rad > 0, from StartAngle to
// EndAngle. A line has Rad exactly 0.
struct TVQEntityInt {
    int32_t X = 0;
    int32_t Y = 0;
    double Rad = 0;
    int32_t X2 = 0;
    int32_t Y2 = 0;
    int32_t CentX = 0;
    int32_t CentY = 0;
    double StartAngle = 0;
    double EndAngle = 0;
    double ARot = 0;
    double BRot = 0;
    double CRot = 0;
    bool Sel = false;
    TVQBoundBoxInt Box;
    int32_t Island = 0;
    int32_t StartInt = 0;
    int32_t EndInt = 0;

    bool isLine() const { return Rad == 0; }
    bool operator==(const TVQEntityInt&) const = default;
};

struct TVQEntity {
    double X = 0;
    double Y = 0;
    double Rad = 0;
    double X2 = 0;
    double Y2 = 0;
    double ARot = 0;
    double BRot = 0;
    double CRot = 0;
    bool Sel = false;
    TVQBoundBox Box;
    int32_t Island = 0;
    bool operator==(const TVQEntity&) const = default;
};

using TVQEntityArrayInt = std::vector<TVQEntityInt>;
using TVQEntityArray = std::vector<TVQEntity>;

// A chain of entities in path order; copying a region copies its chain.
struct TVQRegionInt {
    int32_t Parent = 0;
    bool Direction = false; // true: counter-clockwise
    TVQBoundBoxInt Box;
    double Feed = 0;
    double VolumeRatio = 0;
    int32_t Tool = 0;
    double Depth = 0;
    bool Open = false;
    int32_t Island = 0;
    bool Selected = false;
    double Up = 0;
    int32_t Approach = 0;
    int32_t Pass = 0;
    int32_t StartInt = 0;
    int32_t EndInt = 0;
    TVQEntityArrayInt Entities;
    bool operator==(const TVQRegionInt&) const = default;
};

struct TVQRegion {
    double Offset = 0;
    int32_t Text = 0;
    int32_t Parent = 0;
    int32_t Nesting = 0;
    int32_t Profile = 0;
    float DeltaX = 0;
    bool ToppedOff = false;
    bool Direction = false;
    TVQBoundBox Box;
    int32_t Color = 0;
    double Feed = 0;
    double Plunge = 0;
    double Speed = 0;
    double VolumeRatio = 0;
    int32_t Tool = 0;
    int32_t Spindle = 0;
    TVQEntity EntryEnt;
    TVQEntity ExitEnt;
    double Depth = 0;
    bool AddLeads = false;
    bool Open = false;
    int32_t Island = 0;
    bool Selected = false;
    double Up = 0;
    int32_t Approach = 0;
    int32_t Pass = 0;
    TVQEntityArray Entities;
    bool operator==(const TVQRegion&) const = default;
};

using TVQRegionArrayInt = std::vector<TVQRegionInt>;
using TVQRegionArray = std::vector<TVQRegion>;
// One region array per layer.
using TVQSuperRegionArrayInt = std::vector<TVQRegionArrayInt>;

struct TVQVertex {
    float x = 0;
    float Y = 0;
    float z = 0;
    bool operator==(const TVQVertex&) const = default;
};

// Vertices are kept in ascending Z; ZMin and ZMax are the smallest and
// largest vertex Z.
struct TVQTriangle {
    TVQVertex Vert1;
    TVQVertex Vert2;
    TVQVertex Vert3;
    float Angle = 0;
    float ZMin = 0;
    float ZMax = 0;
    bool operator==(const TVQTriangle&) const = default;
};

using TVQTriangleArray = std::vector<TVQTriangle>;

struct TVQExtents {
    double xmin = 0;
    double xmid = 0;
    double xmax = 0;
    double ymin = 0;
    double ymid = 0;
    double ymax = 0;
    double zmin = 0;
    double zmax = 0;
    double zmid = 0;
    double Height = 0;
    double Width = 0;
    bool operator==(const TVQExtents&) const = default;
};

// Height is the Y span, Width the X span.
struct TLXExtentsInt {
    int32_t xmin = 0;
    int32_t xmid = 0;
    int32_t xmax = 0;
    int32_t ymin = 0;
    int32_t ymid = 0;
    int32_t ymax = 0;
    int32_t zmin = 0;
    int32_t zmax = 0;
    int32_t zmid = 0;
    int32_t Height = 0;
    int32_t Width = 0;
    bool operator==(const TLXExtentsInt&) const = default;
};

struct TVQTolerences {
    double MinArcLength = 0;
    double TanDev = 0;
    double MinArcRad = 0;
    double ArcToLineTol = 0;
    double RollAngle = 0;
    bool operator==(const TVQTolerences&) const = default;
};

// Height grids: rows (Y) of heights (X).
using TVQRowArray = std::vector<float>;
using TVQRowSuperArray = std::vector<TVQRowArray>;
using TVQXYGridBuffer = std::vector<TVQRowArray>;
using TVQToolMask = std::vector<std::vector<double>>;

struct TVQZGrid {
    double XStep = 0;
    double AYStep = 0;
    double XStart = 0;
    double AYStart = 0;
    double XEnd = 0;
    double AYEnd = 0;
    double ZMid = 0;
    double ZMin = 0;
    double ZMax = 0;
    int32_t Dir = 0;
    TVQRowSuperArray Grid;
    bool operator==(const TVQZGrid&) const = default;
};

} // namespace lx
