/*
 * Builds a machine footprint from its six limits and derives where the table's grid, axis arrows,
 * extents cube, splash and version label go.
 */
#include "print3d/scene/machine_footprint.h"

namespace print3d {

TVQMachineFootPrint MakeMachineFootprint(double xMin, double xMax, double yMin, double yMax, double zMin,
                                         double zMax) {
    TVQMachineFootPrint fp;
    fp.XMin = xMin;
    fp.XMax = xMax;
    // E.g. xMin -100, xMax 100 gives XMid 0.
    fp.XMid = xMin + (xMax - xMin) / 2;
    fp.YMin = yMin;
    fp.YMax = yMax;
    fp.YMid = yMin + (yMax - yMin) / 2;
    fp.ZMin = zMin;
    fp.ZMax = zMax;
    fp.ZMid = zMin + (zMax - zMin) / 2;
    return fp;
}

double TableGridStep(double linearUnits) {
    // Only an exact 25.4 counts as inches; any other value gets 25.
    return linearUnits == 25.4 ? 25.4 : 25.0;
}

TTableLayout LayoutTable(const TVQMachineFootPrint& fp, double linearUnits, double versionTextHeight) {
    TTableLayout t;
    t.gridStep = TableGridStep(linearUnits);
    t.gridMin = {fp.XMin, fp.YMin, fp.ZMin};
    t.gridMax = {fp.XMax, fp.YMax, fp.ZMax};
    t.gridPosition = {0, 0, fp.ZMin};

    const double lx = fp.XMax - fp.XMin, ly = fp.YMax - fp.YMin, lz = fp.ZMax - fp.ZMin;
    // Each arrow is centred on its edge with the full side as length; the label sits 0.25 past the
    // far end.
    t.xArrow = {{fp.XMin + lx / 2, fp.YMin, fp.ZMin}, lx, {1, 0, 0}, {fp.XMin + lx + 0.25, fp.YMin, fp.ZMin}};
    t.yArrow = {{fp.XMin, fp.YMin + ly / 2, fp.ZMin}, ly, {0, 1, 0}, {fp.XMin, fp.YMin + ly + 0.25, fp.ZMin}};
    t.zArrow = {{fp.XMin, fp.YMin, fp.ZMin + lz / 2}, lz, {0, 0, 1}, {fp.XMin, fp.YMin, fp.ZMax + 0.25}};

    t.extentsScale = {lx, ly, lz};
    t.extentsPosition = {fp.XMin + lx / 2, fp.YMin + ly / 2, fp.ZMin + lz / 2};
    // Splash height is half of ZMax, not the Z midpoint.
    t.splashPosition = {t.extentsPosition.x, t.extentsPosition.y, fp.ZMax * 0.5};
    t.versionPosition = {fp.XMin, fp.YMin + 1, fp.ZMin + versionTextHeight / 2};
    return t;
}

} // namespace print3d
