#pragma once

// What the Extras and Digitize pages do, without widgets: the gear type
// list, building the chosen gear or pulley, the relief file name and the
// plate-detail print.

#include "lx/records/parameters.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>

namespace print3d {

class TSceneObject;
class TScene;
class TPrintPipeline;

// The entries of the gear type list, in order.
const QStringList& GearStyleEntries();

struct TGearTypeView {
    bool pitchVisible = false;
    bool pinsVisible = false;
    std::optional<QString> pitchText; // put into the pitch edit when set
    QString saveText;
};
// How the page looks for the chosen entry (-1: none chosen).
TGearTypeView GearTypeView(int index);

struct TGearEditTexts {
    QString pitch = "24";
    QString teeth = "20";
    QString face = "0.375";
    QString hubDia = "0.5";
    QString hubWidth = "0.375";
    QString bore = "0.25";
    QString pinDia = "0.125";
    QString numPins = "8";
};

// Builds the chosen gear or pulley under temp after removing what was
// there. Returns the message to show, or an empty text when built.
QString BuildGearModel(int index, const TGearEditTexts& texts, double linearUnits, TSceneObject& temp);

// Keys the pitch and face edits take (digits, ".", ",", backspace) and the
// teeth edit takes (digits, backspace).
bool DecimalKeyAccepted(QChar key, bool backspace);
bool TeethKeyAccepted(QChar key, bool backspace);

// Where the relief of a picture is written: the Startup folder, the
// picture's file name with ".stl" added.
std::filesystem::path ReliefStlPath(const std::filesystem::path& dataFolder,
                                    const std::filesystem::path& picture);

// The plate-detail print: the texts of "topdetail" and "botdetail" as one
// detail model printed with the plate. Returns the message to show, or an
// empty text (also when the detail cubes are missing and nothing happens).
QString PrintDetails(TScene& scene, TPrintPipeline& pipeline, lx::TVQLXParameters pars, bool oneHead,
                     const std::filesystem::path& fileName);

} // namespace print3d
