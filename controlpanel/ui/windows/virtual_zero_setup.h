#pragma once

// The main window's virtual zero: asks where the job's zero is, collects the
// five points through the points window (or takes stored readings), keeps
// the surface and its readings file, and gives the drawing pass the Z shift
// for the virtual job.

#include "file_preview.h"
#include "virtual_collection.h"
#include "virtual_windows.h"

#include "common/core/MessageDialogs.h"
#include "controlpanel/machine/PreferencesObject.h"

#include <functional>

class QCheckBox;

namespace millora {

class VirtualZeroSetup : private VirtualCollectionPrompts {
public:
    VirtualZeroSetup(TTriangles& surface, TMessageDialogs& dialogs, TPreferencesObject& preferences,
                     TQZV& units, QCheckBox& virtualck, TVirtualDialogForm& dialog, TVirtualGCodeForm& viewer,
                     VirtualCollectionMachine& machine, QString readingsFile);

    // The check box is shown and checked.
    bool VirtualZeroOn() const;
    bool VirtualSetupComplete = false;
    int ZeroLocation = -1;
    TVirtualAxes fiveAxes{};
    TTriangles& Triangles; // the main window's surface

    // Runs send the virtual job.
    bool ready() const { return VirtualZeroOn() && VirtualSetupComplete; }
    // For every load: the file's points are collected again.
    void ResetVirtualSetup(const TFilePreview& preview);
    void setVirtualAxes(const TFilePreview& preview);
    void setTheImage(int area, const TFilePreview& preview);
    void setVirtualCoordinates(const TVirtualAxes& points);
    double UpdateTriangles();
    // Points read by the preferences window.
    void setStoredPoints(const std::vector<TXyza>& points);
    // Surface height plus offsets at a point of the job.
    double zShift(double x, double y);

    // Whether the preferences window offers the deck as collection area.
    std::function<bool()> deckChoiceShown;

private:
    bool okCancel(const QString& question) override;
    bool yesNo(const QString& question) override;
    void warning(const QString& caption, const QString& text) override;
    void showPoint(int index, const TXyza& point) override;
    void resetPoints() override;
    void uncheck();

    TMessageDialogs& fDialogs;
    TPreferencesObject& fPreferences;
    TQZV& fUnits;
    QCheckBox& fCheck;
    TVirtualDialogForm& fDialog;
    TVirtualGCodeForm& fViewer;
    VirtualCollectionMachine& fMachine;
    QString fReadingsFile;
};

} // namespace millora
