#pragma once

// Virtual zero without widgets: planning the five collection points over the
// job's area, judging whether stored readings fit the plan, the readings
// file, and the rewrite of a job line for the probed surface.

#include "controlpanel/machine/QZV.h"
#include "controlpanel/machine/Triangles.h"

#include <QString>

#include <array>
#include <optional>

namespace millora {

enum class CollectionArea { Deck = 0, Material = 1, CutArea = 2 };

struct VirtualPlanInput {
    double headerWidth = 0; // material size from the file's header
    double headerHeight = 0;
    TXyz minTravel{NoValue, NoValue, NoValue}, maxTravel{-NoValue, -NoValue, -NoValue};
    TXyz minCut{NoValue, NoValue, NoValue}, maxCut{-NoValue, -NoValue, -NoValue};
    int area = 1;
    double border = 0;
    int zeroLocation = 0; // 0 front left, 1 front right, 2 rear right, 3 rear left, 4 centre
    double unitConversion = 1;
    double startZ = 0; // safe height above the highest stored reading
};

struct VirtualPlan {
    bool ok = false;
    double width = 0, height = 0, border = 0;
    TXyza start;
    std::array<TXy, 5> offsets{}; // each point from the one before (the first from start)
    std::array<TXyza, 5> points() const;
};

// Empty when the file gives no header size and no extents to collect over.
VirtualPlan PlanVirtualPoints(const VirtualPlanInput& in);
// Stored readings can be reused when their spans are within 1.2 times the
// planned width and height.
bool StoredReadingsFit(const TVirtualAxes& stored, double width, double height);

// The readings file: one point per line as the panel's point formatter
// writes it. Only the first five lines are read; fewer is no readings.
std::optional<TVirtualAxes> ReadVirtualReadings(const QString& path, const TQZV& units);
bool WriteVirtualReadings(const QString& path, const TVirtualAxes& points, const TQZV& units);

struct VirtualLineInput {
    int g = -1; // the line's motion code, -1 when it has none
    double x = 0, y = 0, z = 0, i = 0, j = 0;
    bool hasX = false, hasY = false, hasZ = false;
    QString loadedText; // the line as loaded, trimmed
    double zShift = 0;  // surface height + offsets at the line's X, Y
};

// The line as the virtual job sends it: motion lines with the surface's Z
// added (arcs keep their I and J and get no Z), other lines as loaded.
QString VirtualLine(const VirtualLineInput& in);

} // namespace millora
