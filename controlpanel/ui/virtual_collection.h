#pragma once

// Collecting the five points of a virtual surface with the touch plate:
// reuse of stored readings that fit the plan, or a move, probe and record at
// each planned point, the centre becoming Z 0.

#include "virtual_zero.h"

#include <QString>

#include <optional>

namespace millora {

// What the collection needs of the connected machine, in display units.
class VirtualCollectionMachine {
public:
    virtual ~VirtualCollectionMachine() = default;
    virtual double currentZ() = 0;
    virtual bool moveToPosition(const TXyza& point) = 0;
    // The probed top of the material (current Z less the plate's thickness);
    // empty when the plate was not detected.
    virtual std::optional<double> detectTouchplate(bool setCoordinate) = 0;
    virtual bool setZCoordinate(double z) = 0;
    virtual TXyza readPosition() = 0;
};

// The questions and the points dialog.
class VirtualCollectionPrompts {
public:
    virtual ~VirtualCollectionPrompts() = default;
    virtual bool okCancel(const QString& question) = 0;
    virtual bool yesNo(const QString& question) = 0;
    virtual void warning(const QString& caption, const QString& text) = 0;
    virtual void showPoint(int index, const TXyza& point) = 0;
    virtual void resetPoints() = 0;
};

struct VirtualCollectionResult {
    bool complete = false; // five points are known for the job
    TVirtualAxes points{}; // what the surface now holds
};

class VirtualCollection {
public:
    VirtualCollection(VirtualCollectionMachine& machine, VirtualCollectionPrompts& prompts,
                      TTriangles& surface, TUnitSize unit)
        : fMachine(machine), fPrompts(prompts), fSurface(surface), fUnit(unit) {}

    // Plans the points for the job and collects them, or takes the stored
    // readings when they fit and the operator agrees. stored: the readings
    // file's points, when there is one.
    VirtualCollectionResult Collect(const VirtualPlanInput& job, const std::optional<TVirtualAxes>& stored);

    static QString CollectionPointText(int index);

private:
    bool setPoint(int index, TXyza& base, const TXy& offset, TVirtualAxes& points);
    VirtualCollectionMachine& fMachine;
    VirtualCollectionPrompts& fPrompts;
    TTriangles& fSurface;
    TUnitSize fUnit;
};

} // namespace millora
