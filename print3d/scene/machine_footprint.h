#pragma once

// The machine's working box and where the table's grid, axes, labels,
// extents cube and splash go for it.

#include "print3d/mesh/mesh.h"

namespace print3d {

struct TVQMachineFootPrint {
    double XMin = 0;
    double XMax = 0;
    double XMid = 0;
    double YMin = 0;
    double YMax = 0;
    double YMid = 0;
    double ZMin = 0;
    double ZMax = 0;
    double ZMid = 0;
    bool operator==(const TVQMachineFootPrint&) const = default;
};

// The six limits with each mid halfway between them.
TVQMachineFootPrint MakeMachineFootprint(double xMin, double xMax, double yMin, double yMax, double zMin,
                                         double zMax);

// Grid spacing: a whole inch for inch parameters, else 25 mm.
double TableGridStep(double linearUnits);

struct TAxisArrowPlace {
    Vec3d centre;
    double length = 0;
    Vec3d direction;
    Vec3d labelPosition;
};

struct TTableLayout {
    double gridStep = 25;
    Vec3d gridMin; // the grid spans min..max on each axis
    Vec3d gridMax;
    Vec3d gridPosition;
    TAxisArrowPlace xArrow, yArrow, zArrow;
    Vec3d extentsScale;
    Vec3d extentsPosition;
    Vec3d splashPosition;
    Vec3d versionPosition;
};

TTableLayout LayoutTable(const TVQMachineFootPrint& fp, double linearUnits, double versionTextHeight);

} // namespace print3d
