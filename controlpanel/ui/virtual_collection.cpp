/*
 * Gets the five readings of a virtual surface for a job, either by reusing stored readings or by
 * probing each planned point with the touch plate. Collect plans the points first. It offers
 * stored readings that fit the plan and, once they are accepted, needs only one plate probe.
 * Otherwise setPoint moves to each point, probes it and records it, and the readings are made
 * relative to the centre before the surface takes them. The result always carries what the surface
 * holds, so a failure returns the surface's earlier points.
 */
#include "virtual_collection.h"

namespace millora {

namespace {
const QString kNotSetCaption = QStringLiteral("/!\\ Warning");
const QString kNotSetText =
    QStringLiteral("/!\\ The controller's Z could not be set to the material. Virtual zero is off.");
} // namespace

// Indexes 0 to 4 follow the order of the collection points; any other index gives an empty string.
QString VirtualCollection::CollectionPointText(int index) {
    static const char* const names[] = {"Front Left", "Front Right", "Rear Right", "Rear Left", "Center"};
    if (index < 0 || index > 4) return {};
    return QStringLiteral("Moving to %1 Collection Point").arg(QLatin1String(names[index]));
}

VirtualCollectionResult VirtualCollection::Collect(const VirtualPlanInput& job,
                                                   const std::optional<TVirtualAxes>& stored) {
    VirtualCollectionResult result;
    result.points = fSurface.VirtualAxes();
    const VirtualPlan plan = PlanVirtualPoints(job);
    // The plan fails when the file gives neither a header size nor any extents.
    if (!plan.ok) {
        fPrompts.warning(
            QStringLiteral("/!\\ Unable to do Virtual Collection"),
            QStringLiteral("/!\\ System is unable to read the header and values of this file. Please "
                           "update your postprocessor, kick out a new .tap file and try again."));
        return result;
    }
    if (stored) {
        // Stored points are shown whether or not they fit, before the question is asked.
        for (int i = 0; i < 5; ++i)
            fPrompts.showPoint(i, (*stored)[i]);
        if (StoredReadingsFit(*stored, plan.width, plan.height) &&
            fPrompts.yesNo(
                QStringLiteral("Would you like to use existing File Preferences Virtual settings?"))) {
            fSurface.Update(*stored, fUnit);
            result.points = fSurface.VirtualAxes();
            // The readings are relative to the material's top: without a
            // probe the controller's Z is not on it and the job would cut
            // at a wrong depth.
            if (!fMachine.detectTouchplate(true)) {
                fPrompts.warning(kNotSetCaption, kNotSetText);
                return result;
            }
            result.complete = true;
            fPrompts.warning(QStringLiteral("Remove Touchplate"),
                             QStringLiteral("Please Remove Touchplate!"));
            return result;
        }
    }
    fPrompts.resetPoints();
    // Every point starts at the plan's safe Z, which setPoint only raises.
    TVirtualAxes points{};
    for (TXyza& p : points)
        p.Z = plan.start.Z;
    TXyza base = plan.start;
    bool ok = true;
    // base carries each point's X and Y to the next, so the offsets add up; the first failure
    // stops the walk.
    for (int i = 0; i < 5 && ok; ++i)
        ok = setPoint(i, base, plan.offsets[i], points);
    // Equal X for the first point and the centre means a zero-width plan, because the centre lies
    // w/2 to the right of the first point; such a plan is treated as failed.
    if (ok && points[0].X != points[4].X) {
        // The centre is the surface's zero: every reading relative to it.
        const double centre = points[4].Z;
        for (int i = 0; i < 5; ++i) {
            points[i].Z -= centre;
            fPrompts.showPoint(i, points[i]);
        }
        if (fPrompts.okCancel(QStringLiteral("Please remove the Touch Plate."))) {
            fSurface.Update(points, fUnit);
            result.points = fSurface.VirtualAxes();
            // The controller's current Z is shifted by the centre reading, e.g. Z 1.0 with centre
            // -0.3 becomes 1.3, so the centre's surface reads 0.
            if (fSurface.SetupComplete() && !fMachine.setZCoordinate(fMachine.readPosition().Z - centre)) {
                fPrompts.warning(kNotSetCaption, kNotSetText);
                return result;
            }
            result.complete = true;
            return result;
        }
    }
    // Cancelled or failed: the stored readings stay, the tool goes home.
    fMachine.moveToPosition(TXyza{0, 0, plan.start.Z, 0});
    fPrompts.resetPoints();
    return result;
}

bool VirtualCollection::setPoint(int index, TXyza& base, const TXy& offset, TVirtualAxes& points) {
    TXyza& point = points[index];
    // Offsets are relative to the previous point, not to the plan's start.
    point.X = base.X + offset[0];
    point.Y = base.Y + offset[1];
    base.X = point.X;
    base.Y = point.Y;
    const double z = fMachine.currentZ();
    // Keeps the move from ever going lower than the tool is now.
    if (z > point.Z) point.Z = z;
    // Refusing or failing here returns false and leaves this point only partly filled.
    if (!fPrompts.okCancel(CollectionPointText(index))) return false;
    if (!fMachine.moveToPosition(point)) return false;
    const std::optional<double> probed = fMachine.detectTouchplate(false);
    if (!probed) return false;
    point.Z = *probed;
    fPrompts.showPoint(index, point);
    return true;
}

} // namespace millora
