#pragma once

#include <QDialog>

class QButtonGroup;

namespace print3d {

// Asks how a model is to be resampled and repaired. Accepting ends the
// dialog with kQualityResultBase + the chosen quality index.
class TfrmMeshFix : public QDialog {
    Q_OBJECT
public:
    static constexpr int kQualityResultBase = 20;
    enum Quality { Rough = 0, SmoothEdges = 1, SharpEdges = 2 };

    explicit TfrmMeshFix(QWidget* parent = nullptr);

    int chosenQuality() const;
    void setChosenQuality(int quality);

private:
    QButtonGroup* fQuality = nullptr;
};

} // namespace print3d
