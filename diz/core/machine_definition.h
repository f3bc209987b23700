// The mechanics the library drives: nine axes and the machine-wide limits.
#pragma once

#include <array>
#include <memory>
#include <string>

namespace diz {

class TBaseAxisDef {
public:
    double StepsMM() const { return fStepsMM; }
    void SetStepsMM(double v) { fStepsMM = v; }
    double MaxVelMMSec() const { return fMaxVel; }
    void SetMaxVelMMSec(double v) { fMaxVel = v; }
    double MaxAccel() const { return fMaxAccel; }
    void SetMaxAccel(double v) { fMaxAccel = v; }
    double MaxAccelJog() const { return fMaxAccelJog; }
    void SetMaxAccelJog(double v) { fMaxAccelJog = v; }
    double BacklashMM() const { return fBacklash2; }
    void SetBacklashMM(double v) { fBacklash2 = v; }
    double HomePosition() const { return fHomePosition; }
    void SetHomePosition(double v) { fHomePosition = v; }
    double HomeOffset() const { return fHomeOffset; }
    void SetHomeOffset(double v) { fHomeOffset = v; }
    double SoftLimMinMM() const { return fSoftLimMin; }
    double SoftLimMidMM() const { return fSoftLimMid; }
    double SoftLimMaxMM() const { return fSoftLimMax; }
    // Both setters keep the middle of the range up to date.
    void SetSoftLimMinMM(double x);
    void SetSoftLimMaxMM(double x);
    const std::string& DisplayName() const { return fDisplayName; }
    void SetDisplayName(std::string v) { fDisplayName = std::move(v); }
    int HomeDirection() const { return fHomeDirection; }
    void SetHomeDirection(int v) { fHomeDirection = v; }

    // 1 on success, -1 missing file, -2 missing section.
    int LoadFromIniFileSection(const std::string& fileName, const std::string& section);
    // 1 on success, -1 missing file (a missing file is not created).
    int SaveToIniFileSection(const std::string& fileName, const std::string& section) const;

private:
    double fStepsMM = 100;
    double fMaxVel = 1;
    double fMaxAccel = 1;
    double fMaxAccelJog = 0;
    double fBacklash2 = 0;
    double fHomePosition = 0;
    double fHomeOffset = 0;
    double fSoftLimMin = 0;
    double fSoftLimMid = 50;
    double fSoftLimMax = 100;
    std::string fDisplayName;
    int fHomeDirection = 0;
};

struct TVQFootPrint {
    double XMin = 0, XMax = 0, XMid = 0;
    double YMin = 0, YMax = 0, YMid = 0;
    double ZMin = 0, ZMax = 0, ZMid = 0;
    double XWidth = 0, YLength = 0;
};

class TBaseMechanicalDef {
public:
    TBaseMechanicalDef();
    virtual ~TBaseMechanicalDef() = default;
    TBaseMechanicalDef(const TBaseMechanicalDef&) = delete;
    TBaseMechanicalDef& operator=(const TBaseMechanicalDef&) = delete;

    // Axis by index, X 0 ... W 8.
    TBaseAxisDef& Axis(int i) { return *fAxes.at(static_cast<size_t>(i)); }
    const TBaseAxisDef& Axis(int i) const { return *fAxes.at(static_cast<size_t>(i)); }
    TBaseAxisDef& AxisX() { return Axis(0); }
    TBaseAxisDef& AxisY() { return Axis(1); }
    TBaseAxisDef& AxisZ() { return Axis(2); }
    TBaseAxisDef& AxisA() { return Axis(3); }
    TBaseAxisDef& AxisB() { return Axis(4); }
    TBaseAxisDef& AxisC() { return Axis(5); }
    TBaseAxisDef& AxisU() { return Axis(6); }
    TBaseAxisDef& AxisV() { return Axis(7); }
    TBaseAxisDef& AxisW() { return Axis(8); }

    double MaxAccelMMSec() const { return fAccelMMSecSec; }
    void SetMaxAccelMMSec(double v) { fAccelMMSecSec = v; }
    double JogAccel() const { return fJogAccel; }
    void SetJogAccel(double v) { fJogAccel = v; }
    double PauseAccel() const { return fPauseAccelerationInSecondsToDecelerateOneHundredPercent; }
    void SetPauseAccel(double v) { fPauseAccelerationInSecondsToDecelerateOneHundredPercent = v; }
    double MaxVelocityMMSec() const { return fMaxVelMMSec; }
    void SetMaxVelocityMMSec(double v) { fMaxVelMMSec = v; }
    int MaxSPS() const { return fMaxSPS; }
    void SetMaxSPS(int v) { fMaxSPS = v; }
    int NUMAXIS() const { return fNumAxis; }
    void SetNUMAXIS(int v) { fNumAxis = v; }
    int DivertCtoA() const { return fDivertCtoA; }
    void SetDivertCtoA(int v) { fDivertCtoA = v; }

    // Repairs unusable axis values and limits each axis velocity to what the
    // controller's step rate allows.
    void CheckAllAxis();
    // Hook for observers of the definition; nothing to do yet.
    void Changed() {}
    TVQFootPrint GetFootprint() const;
    TVQFootPrint Footprint() const { return GetFootprint(); }

    // 1 on success; -10 missing file, -20 no section "MACHINE", -1..-6 first axis X..C that failed.
    int LoadFromIniFile(const std::string& fileName);
    // 1 on success; -10 missing file, -1..-6 first axis that failed.
    int SaveToIniFile(const std::string& fileName) const;

private:
    std::array<std::unique_ptr<TBaseAxisDef>, 9> fAxes;
    double fAccelMMSecSec = 100;
    double fJogAccel = 0;
    double fPauseAccelerationInSecondsToDecelerateOneHundredPercent = 0;
    double fMaxVelMMSec = 5;
    int fMaxSPS = 1000000;
    int fNumAxis = 0;
    int fDivertCtoA = 0;
};

} // namespace diz
