/*
 * Runs virtual zero for a loaded job. ResetVirtualSetup clears the counter, the viewer and the
 * points window. setVirtualAxes then settles the zero location, taken from the preview or asked of
 * the operator, and the collection area. setTheImage loads any stored readings, builds the plan
 * input and runs a VirtualCollection, which calls back through the VirtualCollectionPrompts
 * overrides for questions and point display. A complete collection marks setup complete and saves
 * the readings. A failed collection after a successful plan turns virtual zero off. zShift later
 * gives the drawing pass the surface height plus offsets at each point.
 */
#include "virtual_zero_setup.h"

#include <QCheckBox>

namespace millora {

VirtualZeroSetup::VirtualZeroSetup(TTriangles& surface, TMessageDialogs& dialogs,
                                   TPreferencesObject& preferences, TQZV& units, QCheckBox& virtualck,
                                   TVirtualDialogForm& dialog, TVirtualGCodeForm& viewer,
                                   VirtualCollectionMachine& machine, QString readingsFile)
    : Triangles(surface), fDialogs(dialogs), fPreferences(preferences), fUnits(units), fCheck(virtualck),
      fDialog(dialog), fViewer(viewer), fMachine(machine), fReadingsFile(std::move(readingsFile)) {}

bool VirtualZeroSetup::VirtualZeroOn() const {
    // A hidden check box counts as off even when it is checked.
    return !fCheck.isHidden() && fCheck.isChecked();
}

void VirtualZeroSetup::uncheck() {
    fCheck.setChecked(false);
}

void VirtualZeroSetup::ResetVirtualSetup(const TFilePreview& preview) {
    // Does nothing while virtual zero is off. ready() stays false then anyway.
    if (!VirtualZeroOn()) return;
    VirtualSetupComplete = false;
    fPreferences.VirtualCounter = 0;
    fViewer.ClearText();
    fDialog.resetForm();
    setVirtualAxes(preview);
}

void VirtualZeroSetup::setVirtualAxes(const TFilePreview& preview) {
    ZeroLocation = preview.zeroLocation();
    // -1 means the preview gave no zero location. The questions are asked in this order, and the
    // first Yes wins. The location numbers follow the points window's row order: 0 front left, 1
    // front right, 2 rear right, 3 rear left, 4 centre.
    if (ZeroLocation == -1) {
        const struct {
            const char* question;
            int location;
        } asks[] = {{"Is the Zero point in the front left corner?", 0},
                    {"Is the Zero point in the center?", 4},
                    {"Is the Zero point in the front right corner?", 1},
                    {"Is the Zero point in the rear left corner?", 3},
                    {"Is the Zero point in the rear right corner?", 2}};
        for (const auto& ask : asks) {
            if (fDialogs.ShowMessageFormPicture(QStringLiteral("Confirmation"), QLatin1String(ask.question),
                                                TMsgDlgType::mtConfirmation, QString(), mbYesNo) == mrYes) {
                ZeroLocation = ask.location;
                break;
            }
        }
    }
    if (ZeroLocation == -1) {
        fDialogs.ShowMessageFormPicture(WarningCaption,
                                        QStringLiteral("Your Zero point is not compatible with this code. No "
                                                       "virtual points can be autoconfigured at this time."),
                                        TMsgDlgType::mtWarning, QString(), mbAbort);
        // Unchecking turns virtual zero off, so ready() stays false for this job.
        uncheck();
        return;
    }
    // Areas 1 and 2 are used as they are. Area 0 is used only when deckChoiceShown exists and
    // returns true; otherwise the preference itself is rewritten to 1. Any other value collects
    // nothing, and setup stays incomplete.
    switch (fPreferences.CollectionArea) {
    case 1:
    case 2:
        setTheImage(fPreferences.CollectionArea, preview);
        break;
    case 0:
        if (deckChoiceShown && deckChoiceShown()) {
            setTheImage(0, preview);
        } else {
            fPreferences.CollectionArea = 1;
            setTheImage(1, preview);
        }
        break;
    default:
        break;
    }
}

void VirtualZeroSetup::setTheImage(int area, const TFilePreview& preview) {
    // Stored readings are first fed to the surface through UpdateTriangles, then also handed to
    // Collect.
    std::optional<TVirtualAxes> stored = ReadVirtualReadings(fReadingsFile, fUnits);
    if (stored) {
        fiveAxes = *stored;
        UpdateTriangles();
    }
    const TGValue& pos = preview.position();
    VirtualPlanInput in;
    in.headerWidth = preview.materialX();
    in.headerHeight = preview.materialY();
    in.minTravel = pos.MinTravel;
    in.maxTravel = pos.MaxTravel;
    in.minCut = pos.MinCut;
    in.maxCut = pos.MaxCut;
    in.area = area;
    in.border = fPreferences.BorderSize();
    in.zeroLocation = ZeroLocation;
    in.unitConversion = fUnits.UnitConversion;
    // The start height is the safe height plus the surface's HiZ in the current unit size.
    in.startZ = fPreferences.SafeHeightUp() + Triangles.HiZ(fUnits.UnitSize);
    // The plan result only decides, below, whether a failed collection turns virtual zero off.
    const bool planned = PlanVirtualPoints(in).ok;

    // *this is the prompts object. The collection's questions come back through okCancel and
    // yesNo, and its points through showPoint and resetPoints.
    VirtualCollection collection(fMachine, *this, Triangles, fUnits.UnitSize);
    const VirtualCollectionResult result = collection.Collect(in, stored);
    if (result.complete) {
        VirtualSetupComplete = true;
        // The points are taken back from the surface after collection, then shown and saved.
        fiveAxes = Triangles.VirtualAxes();
        setVirtualCoordinates(fiveAxes);
        if (fPreferences.SafeHeightUp() < 0) {
            // Only the question: whether a move should follow is left open.
            const TXyza at = fMachine.readPosition();
            // A zero conversion is treated as 1 so the division cannot fail. For example, with
            // UnitConversion 25.4 a position of 50.8 shows as 2.
            const double c = fUnits.UnitConversion != 0 ? fUnits.UnitConversion : 1;
            fDialogs.ShowMessageFormPicture(
                QStringLiteral("(?) Information"),
                QStringLiteral(
                    "Moving to new height: @x=[%1] y=[%2] z=[%3].\r\nDo you want the height set for "
                    "you now?")
                    .arg(at.X / c)
                    .arg(at.Y / c)
                    .arg(fPreferences.SafeHeightUp() / c),
                TMsgDlgType::mtInformation, QString(), mbYesNo);
        }
        return;
    }
    // When planning failed, the check box and the points window are left as they are.
    if (!planned) return;
    // Refused or cancelled: the stored readings stay, virtual zero goes off.
    fiveAxes = Triangles.VirtualAxes();
    uncheck();
    fDialog.resetForm();
}

void VirtualZeroSetup::setVirtualCoordinates(const TVirtualAxes& points) {
    // Each point is shown before all five are written, and a failed write only warns.
    for (int i = 0; i < 5; ++i)
        fDialog.UpdateForm(i, fUnits.FormatXyz(points[i], true));
    if (!WriteVirtualReadings(fReadingsFile, points, fUnits))
        fDialogs.ShowMessageFormPicture(
            WarningCaption, QStringLiteral("/!\\ Virtual points could not be saved to ") + fReadingsFile,
            TMsgDlgType::mtWarning, QString(), mbOKOnly);
}

double VirtualZeroSetup::UpdateTriangles() {
    // Returns 0 without touching anything when fiveAxes already matches the surface. Otherwise it
    // returns Update's result, and the points are shown and the readings file is rewritten.
    if (!Triangles.virtualAxesDoNotMatch(fiveAxes)) return 0;
    const double result = Triangles.Update(fiveAxes, fUnits.UnitSize);
    fiveAxes = Triangles.VirtualAxes();
    setVirtualCoordinates(fiveAxes);
    return result;
}

void VirtualZeroSetup::setStoredPoints(const std::vector<TXyza>& points) {
    // Copies only as many points as both sides hold. Extra points are ignored, and missing ones
    // keep their old values.
    for (size_t i = 0; i < points.size() && i < fiveAxes.size(); ++i)
        fiveAxes[i] = points[i];
    UpdateTriangles();
}

double VirtualZeroSetup::zShift(double x, double y) {
    // Adds the surface height at (x, y), the surface's own Z offset and the cut-depth offset from
    // the preferences.
    return Triangles.getVirtualGCode(TXy{x, y}) + Triangles.ZOffset() + fPreferences.VirtualCutDepthOffset();
}

bool VirtualZeroSetup::okCancel(const QString& question) {
    fDialog.setOkCancel(question);
    // True only for Ok. Cancel or closing the window gives false.
    return fDialog.askModal() == mrOk;
}

bool VirtualZeroSetup::yesNo(const QString& question) {
    fDialog.setYesNo(question);
    // True only for Yes. No or closing the window gives false.
    return fDialog.askModal() == mrYes;
}

void VirtualZeroSetup::warning(const QString& caption, const QString& text) {
    // Warnings go through the message dialogs, not the points window, so they never touch an open
    // question.
    fDialogs.ShowMessageFormPicture(caption, text, TMsgDlgType::mtWarning, QString(), mbOKOnly);
}

void VirtualZeroSetup::showPoint(int index, const TXyza& point) {
    fDialog.UpdateForm(index, fUnits.FormatXyz(point, true));
}

void VirtualZeroSetup::resetPoints() {
    fDialog.resetForm();
}

} // namespace millora
