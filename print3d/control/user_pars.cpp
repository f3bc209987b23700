/*
 * Holds the table of parameter-set keys with their stored defaults and builds TPrintParameterSet
 * values from those defaults or from an INI section. It also converts a set into the slicing
 * parameter record. Conversion reads each text through ParseEditNumber, scales lengths by
 * RasterDPI into whole raster units, and derives the extrusion ratios from the nozzle diameter,
 * layer thickness and adhesion.
 */
#include "print3d/control/user_pars.h"

#include "platform/ini/ini_file.h"
#include "print3d/control/model_edits.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace print3d {
namespace {

using K = ParameterKeyKind;

// Keys and defaults of a parameter set; bools hold "1" or "0".
constexpr TParameterKey kKeys[] = {
    {"Inches", "1", K::Bool},
    {"NozzleDia", "0.040", K::Text},
    {"Feedrate", "20.0", K::Text},
    {"Adjust", "0.0", K::Text},
    {"LayerThickness", "0.040", K::Text},
    {"WallThickness", "3", K::Text},
    {"InsideOut", "1", K::Bool},
    {"Protraction", "0.1", K::Text},
    {"Retraction", "0.1", K::Text},
    {"FillInterleave", "3", K::Text},
    {"FillRate", "50.0", K::Text},
    {"Brim", "3", K::Text},
    {"FillStyle", "0", K::Text},
    {"ShellStyle", "0", K::Text},
    {"SingleLayer", "0", K::Bool},
    {"Support", "0", K::Bool},
    {"Bridge", "1", K::Bool},
    {"Foundation", "1", K::Bool},
    {"FoundationTopDensity", "1", K::Text},
    {"FoundationHeight", "0.050", K::Text},
    {"FoundationOozy", "1.0", K::Text},
    {"FoundationFeedrate", "20.0", K::Text},
    {"FoundationSpacing", "20", K::Text},
    {"FirstHeight", "0.010", K::Text},
    {"Support2Head", "0", K::Integer},
    {"XOffset2", "0.000", K::Text},
    {"YOffset2", "0.000", K::Text},
    {"XOffset3", "0.000", K::Text},
    {"YOffset3", "0.000", K::Text},
    {"Head2", "0", K::Bool},
    {"Head3", "0", K::Bool},
    {"Control", "0", K::Bool},
    {"Adhesion", "0.000", K::Text},
};

// std::nearbyint rounds in the current rounding mode. In the default round-to-nearest mode ties go
// to the even integer, e.g. 2.5 becomes 2 and 3.5 becomes 4.
int32_t roundHalfEven(double v) {
    return static_cast<int32_t>(std::nearbyint(v));
}

} // namespace

std::span<const TParameterKey> ParameterSetKeys() {
    return kKeys;
}

TPrintParameterSet TPrintParameterSet::Defaults(const std::string& name) {
    TPrintParameterSet set;
    set.name = name;
    for (const TParameterKey& k : kKeys)
        set.values[k.key] = k.defaultValue;
    return set;
}

TPrintParameterSet TPrintParameterSet::FromIni(const platform::IniFile& ini, const std::string& name) {
    // Starting from Defaults sets the name; each key is then read from the section called name,
    // with the key's default passed as the fallback value.
    TPrintParameterSet set = Defaults(name);
    for (const TParameterKey& k : kKeys)
        set.values[k.key] = ini.readString(name, k.key, k.defaultValue);
    return set;
}

TPrintParameterSet TPrintParameterSet::FromIniText(const std::string& text, const std::string& name) {
    platform::IniFile ini;
    ini.parse(text);
    return FromIni(ini, name);
}

TPrintParameterSet TPrintParameterSet::LoadLast(const std::filesystem::path& configsIni) {
    platform::IniFile ini;
    ini.load(configsIni);
    // The section name is read from key config of section last, with Default when absent.
    return FromIni(ini, ini.readString("last", "config", "Default"));
}

std::string TPrintParameterSet::text(const std::string& key) const {
    const auto it = values.find(key);
    // A missing key reads as an empty string.
    return it == values.end() ? std::string() : it->second;
}

bool TPrintParameterSet::flag(const std::string& key) const {
    // Any nonzero number is true, so "1" and "0.5" count as set. "0", an empty text or a text that
    // is no number is false.
    return ParseEditNumber(text(key)).value_or(0) != 0;
}

void SetUserPars(const TPrintParameterSet& set, lx::TVQLXParameters& pars) {
    auto num = [&](const char* key, double fallback) {
        return ParseEditNumber(set.text(key)).value_or(fallback);
    };
    auto whole = [&](const char* key, int fallback) {
        // Fractions are cut toward zero, so "3.7" gives 3 and "-1.5" gives -1.
        return static_cast<int32_t>(std::trunc(ParseEditNumber(set.text(key)).value_or(fallback)));
    };
    const bool inches = set.flag("Inches");
    pars.LinearUnits = inches ? 25.4 : 1.0;
    // In inches LinearUnits is 25.4, the millimetres per inch. The lengths below are multiplied by
    // RasterDPI, which is 1000 in inches and 40 in millimetres.
    pars.RasterDPI = inches ? 1000 : 40;
    if (pars.Heads.size() < 3) pars.Heads.resize(lx::kHeadCount);
    const double nozzle = num("NozzleDia", 0.015);
    for (size_t h = 0; h < 3; ++h)
        pars.Heads[h].NozDia = nozzle;
    // E.g. inches with 0.040 gives 40 raster units, and millimetres with 0.2 gives 8.
    pars.Heights.LayerThickness = roundHalfEven(pars.RasterDPI * num("LayerThickness", 0.015));
    pars.Feedrates.Perimeter = num("Feedrate", 50);
    pars.Feedrates.Fill = num("FillRate", 50);
    pars.Retract.Protraction = num("Protraction", 1);
    pars.Retract.Retraction = num("Retraction", 1);
    pars.WallThickness = whole("WallThickness", 3);
    pars.Heads[0].XOffset = pars.Heads[0].YOffset = 0;
    pars.Heads[1].XOffset = num("XOffset2", 0);
    pars.Heads[1].YOffset = num("YOffset2", 0);
    pars.Heads[2].XOffset = num("XOffset3", 0);
    pars.Heads[2].YOffset = num("YOffset3", 0);
    // Clamped to the three head indices 0 to 2.
    pars.SupportTool = std::clamp(whole("Support2Head", 0), 0, 2);

    // t is the layer thickness back in set units after rounding, e.g. 40 / 1000 = 0.04.
    const double t = double(pars.Heights.LayerThickness) / pars.RasterDPI;
    const double n = pars.Heads[0].NozDia;
    const double f = 1.75 / pars.LinearUnits;
    pars.Adhesive = num("Adhesion", 0);
    // Adhesion is a percentage taken off the nozzle width, e.g. 10 with n = 0.04 gives w = 0.036.
    const double w = n - n * pars.Adhesive / 100;
    const double nozzleArea = std::numbers::pi * (n / 2) * (n / 2);
    // With n = 0.04 in inches, f = 1.75 / 25.4 ≈ 0.0689, so FilamentRatio = 0.02² / 0.0345² ≈
    // 0.337.
    pars.Ratios.FilamentRatio = (n / 2) * (n / 2) / ((f / 2) * (f / 2));
    // A zero nozzle diameter gives zero area and both ratios 0 instead of a division by zero. With
    // t = w = n = 0.04, VolumeRatio = 0.0016 / 0.001257 × 0.337 ≈ 0.429. VolumeRatioRaw uses n and
    // differs only when Adhesion is nonzero.
    pars.Ratios.VolumeRatio = nozzleArea > 0 ? t * w / nozzleArea * pars.Ratios.FilamentRatio : 0;
    pars.Ratios.VolumeRatioRaw = nozzleArea > 0 ? t * n / nozzleArea * pars.Ratios.FilamentRatio : 0;

    pars.MakeSupports = set.flag("Support");
    pars.AddBridging = set.flag("Bridge");
    pars.Foundation.MakeFoundation = set.flag("Foundation");
    pars.Heights.FirstHeight = roundHalfEven(pars.RasterDPI * num("FirstHeight", 0.01));
    pars.Foundation.Height =
        pars.Foundation.MakeFoundation ? roundHalfEven(pars.RasterDPI * num("FoundationHeight", 0.05)) : 0;
    pars.Foundation.TopDensity = whole("FoundationTopDensity", 1);
    pars.Foundation.Oozy = num("FoundationOozy", 1) * pars.Ratios.FilamentRatio;
    pars.Foundation.Feedrate = num("FoundationFeedrate", 20);
    pars.Foundation.Density = whole("FoundationSpacing", 20);

    pars.Deviation = 10.0;
    pars.Retract.Distance = w * 10;
    pars.ID = 0;
    pars.SmallRegFilterI = roundHalfEven(n * pars.RasterDPI);
    pars.DefFillStyle = std::clamp(whole("FillStyle", 0), 0, 3);
    const int shell = whole("ShellStyle", 0);
    // Any other value leaves pars.ShellStyle as it was.
    if (shell == 0 || shell == 1) pars.ShellStyle = shell;
    pars.BrimThickness = whole("Brim", 3);
    pars.DefFillDensity = whole("FillInterleave", 1);
    pars.FineTolerences.TanDev = 0.0001 * pars.RasterDPI;
    // E.g. n = 0.04 and Deviation 10 give 0.004 in set units, which is 4 raster units at 1000.
    pars.Tolerences.TanDev = n * pars.Deviation / 100 * pars.RasterDPI;
    pars.InsideOut = set.flag("InsideOut");
    // E.g. w = 0.04 inch gives StepOffsetI 40, CoastI 30 and InitOffsetI 20.
    pars.StepOffsetI = roundHalfEven(pars.RasterDPI * w);
    pars.CoastI = roundHalfEven(pars.StepOffsetI * 0.75);
    pars.InitOffsetI = roundHalfEven(n / 2 * pars.RasterDPI);
    pars.OffsetAdjustI = roundHalfEven(pars.RasterDPI * num("Adjust", 0));
    pars.SupportResolution = 10.0;
    pars.Heads[0].Ready = true;
    pars.Heads[1].Ready = set.flag("Head2");
    pars.Heads[2].Ready = set.flag("Head3");
    pars.Control = set.flag("Control");
    pars.Multiple.SingleLayer = set.flag("SingleLayer");
    pars.Inited = true;
}

} // namespace print3d
