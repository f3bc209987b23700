#pragma once

// What the virtual points window shows, without widgets: the five point
// rows, which one is the zero, the border text and the display cycle.

#include "controlpanel/machine/QZV.h"
#include "controlpanel/machine/Triangles.h"

#include <QString>

#include <array>

namespace millora {

struct VirtualPointRow {
    QString text;
    bool zero = false;  // marked "*" and drawn black; others maroon
    bool ready = false; // the lamp shows the ready picture
};

class VirtualPointsModel {
public:
    void resetForm();
    // Shows one point; the zero point (nearest the origin) gets a leading "*".
    void UpdateForm(int type, const QString& text, const TVirtualAxes& stored);
    void reloadForm(const TVirtualAxes& points, const TVirtualAxes& stored, const TQZV& units);
    // "Borders = " and the border size when the collection area is the
    // material, else "Borders = 0.0".
    static QString BorderText(int collectionArea, double borderSize);
    // A click on the picture: stored points, then the points without the
    // border (corners moved outward, Z from the surface), then nothing.
    void cycleDisplay(TTriangles& surface, double borderSize, const TQZV& units);

    const std::array<VirtualPointRow, 5>& rows() const { return fRows; }
    bool statusShown() const { return fStatusShown; }
    QString statusText() const { return fStatusText; }

private:
    std::array<VirtualPointRow, 5> fRows{};
    bool fStatusShown = false;
    QString fStatusText;
};

} // namespace millora
