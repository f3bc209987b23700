/*
 * Keeps the five point rows and the state of the points window's display cycle without any
 * widgets. Successive cycleDisplay calls show the stored points, then the corners moved out by the
 * border, then clear the rows and start over. The zero mark always comes from the stored points.
 */
#include "virtual_windows_model.h"

namespace millora {

// fStatusText is kept, but with fStatusShown cleared the next cycle starts from the first view.
void VirtualPointsModel::resetForm() {
    fStatusShown = false;
    for (auto& row : fRows)
        row = {};
}

void VirtualPointsModel::UpdateForm(int type, const QString& text, const TVirtualAxes& stored) {
    // Types outside 0 to 4 are ignored.
    if (type < 0 || type > 4) return;
    // The zero row is taken from the stored points, so the moved view marks the same row.
    const bool zero = TTriangles::getZeroPoint(stored) == type;
    fRows[type] = {zero ? QStringLiteral("*") + text : text, zero, true};
}

void VirtualPointsModel::reloadForm(const TVirtualAxes& points, const TVirtualAxes& stored,
                                    const TQZV& units) {
    for (int i = 0; i < 5; ++i)
        UpdateForm(i, units.FormatXyz(points[i], true), stored);
}

QString VirtualPointsModel::BorderText(int collectionArea, double borderSize) {
    // Only collection area 1, the material, has a border.
    if (collectionArea != 1) return QStringLiteral("Borders = 0.0");
    return QStringLiteral("Borders = ") + QString::number(borderSize, 'g', 15);
}

void VirtualPointsModel::cycleDisplay(TTriangles& surface, double b, const TQZV& units) {
    const TVirtualAxes stored = surface.VirtualAxes();
    if (!fStatusShown) {
        fStatusShown = true;
        fStatusText = QStringLiteral("Collected Points with Adjustment");
        reloadForm(stored, stored, units);
        return;
    }
    if (fStatusText == QStringLiteral("Collected Points with Adjustment")) {
        fStatusText = QStringLiteral("Points without Border");
        TVirtualAxes moved = stored;
        // The signs push each corner outward, e.g. with b 0.5 front right X 10 becomes 10.5; the
        // centre stays where it is.
        const double sx[4] = {-b, b, b, -b}, sy[4] = {-b, -b, b, b};
        for (int i = 0; i < 4; ++i) {
            moved[i].X += sx[i];
            moved[i].Y += sy[i];
            moved[i].Z = surface.getVirtualGCode(TXy{moved[i].X, moved[i].Y});
        }
        reloadForm(moved, stored, units);
        return;
    }
    // The third call clears the rows.
    resetForm();
}

} // namespace millora
