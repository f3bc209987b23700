/*
 * Reads, writes and repairs the axis and machine-wide settings. Each axis reads or writes its own
 * named section of an INI file. The machine loader checks the MACHINE section and then passes the
 * same file name to axes 0 to 5, each of which loads the file again; axes 6 to 8 are not touched.
 * CheckAllAxis repairs values already set and caps each velocity by the step rate, and
 * GetFootprint reports the X, Y and Z soft-limit ranges.
 */
#include "diz/core/machine_definition.h"

#include <cmath>
#include <filesystem>

#include "ini/ini_file.h"

namespace diz {

void TBaseAxisDef::SetSoftLimMinMM(double x) {
    fSoftLimMin = x;
    // The middle is recomputed from both ends each time, so setting min 10 with max 100 gives a
    // middle of 55.
    fSoftLimMid = fSoftLimMin + (fSoftLimMax - fSoftLimMin) / 2;
}

void TBaseAxisDef::SetSoftLimMaxMM(double x) {
    fSoftLimMax = x;
    fSoftLimMid = fSoftLimMin + (fSoftLimMax - fSoftLimMin) / 2;
}

int TBaseAxisDef::LoadFromIniFileSection(const std::string& fileName, const std::string& section) {
    platform::IniFile ini;
    if (!ini.load(fileName)) return -1;
    if (!ini.hasSection(section)) return -2;
    fDisplayName = ini.readString(section, "DisplayName", "");
    fStepsMM = ini.readDouble(section, "StepsMM", 100);
    fMaxVel = ini.readDouble(section, "MaxVel", 100);
    fMaxAccel = ini.readDouble(section, "MaxAccel", 100);
    // Minimum is set before maximum, and each setter recomputes the middle, so the final middle
    // uses both values that were read.
    SetSoftLimMinMM(ini.readDouble(section, "SoftLimMin", 0));
    SetSoftLimMaxMM(ini.readDouble(section, "SoftLimMax", 100));
    fHomePosition = ini.readDouble(section, "HomePosition", 0);
    fHomeOffset = ini.readDouble(section, "HomeOffset", 0);
    fHomeDirection = static_cast<int>(ini.readInteger(section, "HomeDirection", 1));
    fBacklash2 = ini.readDouble(section, "Backlash", 0);
    return 1;
}

int TBaseAxisDef::SaveToIniFileSection(const std::string& fileName, const std::string& section) const {
    platform::IniFile ini;
    // A missing file is refused before loading, so saving never creates one.
    if (!std::filesystem::exists(fileName) || !ini.load(fileName)) return -1;
    ini.writeString(section, "DisplayName", fDisplayName);
    ini.writeDouble(section, "StepsMM", fStepsMM);
    ini.writeDouble(section, "MaxVel", fMaxVel);
    ini.writeDouble(section, "MaxAccel", fMaxAccel);
    ini.writeDouble(section, "SoftLimMin", fSoftLimMin);
    ini.writeDouble(section, "SoftLimMax", fSoftLimMax);
    ini.writeDouble(section, "HomePosition", fHomePosition);
    ini.writeDouble(section, "HomeOffset", fHomeOffset);
    ini.writeInteger(section, "HomeDirection", fHomeDirection);
    ini.writeDouble(section, "Backlash", fBacklash2);
    return ini.save(fileName) ? 1 : -1;
}

TBaseMechanicalDef::TBaseMechanicalDef() {
    for (auto& a : fAxes)
        a = std::make_unique<TBaseAxisDef>();
}

void TBaseMechanicalDef::CheckAllAxis() {
    for (auto& a : fAxes) {
        // A StepsMM of zero would divide by zero in the velocity cap below.
        if (a->StepsMM() == 0) a->SetStepsMM(100);
        if (a->MaxVelMMSec() < 0.1) a->SetMaxVelMMSec(10);
        if (a->MaxAccel() < 0.1) a->SetMaxAccel(10);
        if (a->MaxAccelJog() < 0.1) a->SetMaxAccelJog(a->MaxAccel());
        // The cap is step rate over steps per mm: 1000000 steps/s at 100 steps/mm gives 10000
        // mm/s. fabs keeps a negative StepsMM from giving a negative cap.
        a->SetMaxVelMMSec(std::min(a->MaxVelMMSec(), std::fabs(fMaxSPS / a->StepsMM())));
    }
}

TVQFootPrint TBaseMechanicalDef::GetFootprint() const {
    TVQFootPrint f;
    auto range = [](const TBaseAxisDef& a, double& mn, double& mx, double& mid) {
        mn = a.SoftLimMinMM();
        mx = a.SoftLimMaxMM();
        mid = mn + (mx - mn) / 2;
    };
    range(Axis(0), f.XMin, f.XMax, f.XMid);
    range(Axis(1), f.YMin, f.YMax, f.YMid);
    range(Axis(2), f.ZMin, f.ZMax, f.ZMid);
    return f;
}

namespace {
const char* const kAxisSections[6] = {"AXIS0", "AXIS1", "AXIS2", "AXIS3", "AXIS4", "AXIS5"};
}

int TBaseMechanicalDef::LoadFromIniFile(const std::string& fileName) {
    platform::IniFile ini;
    if (!ini.load(fileName)) return -10;
    if (!ini.hasSection("MACHINE")) return -20;
    fMaxVelMMSec = ini.readDouble("MACHINE", "MaxVelocity", 100);
    fNumAxis = static_cast<int>(ini.readInteger("MACHINE", "NumAxis", 4));
    for (int i = 0; i < 6; ++i)
        if (Axis(i).LoadFromIniFileSection(fileName, kAxisSections[i]) != 1) return -(i + 1);
    Changed();
    return 1;
}

int TBaseMechanicalDef::SaveToIniFile(const std::string& fileName) const {
    platform::IniFile ini;
    if (!std::filesystem::exists(fileName) || !ini.load(fileName)) return -10;
    ini.writeDouble("MACHINE", "MaxVelocity", fMaxVelMMSec);
    // MACHINE is saved before the axes, and each axis save reloads and rewrites the file, so an
    // axis that fails later leaves the earlier writes on disk.
    if (!ini.save(fileName)) return -10;
    for (int i = 0; i < 6; ++i)
        if (Axis(i).SaveToIniFileSection(fileName, kAxisSections[i]) != 1) return -(i + 1);
    return 1;
}

} // namespace diz
