#include "print3d/control/user_pars.h"

#include "lx/post/ini_section.h"
#include "print3d/control/model_edits.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

namespace print3d {
namespace {

struct KeyDefault {
    const char* key;
    const char* value;
};

// Keys and defaults of a parameter set; bools hold "1" or "0".
constexpr KeyDefault kKeys[] = {
    {"Inches", "1"},
    {"NozzleDia", "0.040"},
    {"Feedrate", "20.0"},
    {"Adjust", "0.0"},
    {"LayerThickness", "0.040"},
    {"WallThickness", "3"},
    {"InsideOut", "1"},
    {"Protraction", "0.1"},
    {"Retraction", "0.1"},
    {"FillInterleave", "3"},
    {"FillRate", "50.0"},
    {"Brim", "3"},
    {"FillStyle", "0"},
    {"ShellStyle", "0"},
    {"SingleLayer", "0"},
    {"Support", "0"},
    {"Bridge", "1"},
    {"Foundation", "1"},
    {"FoundationTopDensity", "1"},
    {"FoundationHeight", "0.050"},
    {"FoundationOozy", "1.0"},
    {"FoundationFeedrate", "20.0"},
    {"FoundationSpacing", "20"},
    {"FirstHeight", "0.010"},
    {"Support2Head", "0"},
    {"XOffset2", "0.000"},
    {"YOffset2", "0.000"},
    {"XOffset3", "0.000"},
    {"YOffset3", "0.000"},
    {"Head2", "0"},
    {"Head3", "0"},
    {"Control", "0"},
    {"Adhesion", "0.000"},
};

int32_t roundHalfEven(double v) {
    return static_cast<int32_t>(std::nearbyint(v));
}

} // namespace

TPrintParameterSet TPrintParameterSet::FromIniText(const std::string& text, const std::string& name) {
    TPrintParameterSet set;
    set.name = name;
    const auto section = lx::IniSection::parse(text, name);
    for (const KeyDefault& k : kKeys)
        set.values[k.key] = section ? section->value(k.key, k.value) : k.value;
    return set;
}

TPrintParameterSet TPrintParameterSet::LoadLast(const std::filesystem::path& configsIni) {
    std::ifstream in(configsIni, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    std::string name = "Default";
    if (const auto last = lx::IniSection::parse(text, "last")) name = last->value("config", "Default");
    return FromIniText(text, name);
}

std::string TPrintParameterSet::text(const std::string& key) const {
    const auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

bool TPrintParameterSet::flag(const std::string& key) const {
    return ParseEditNumber(text(key)).value_or(0) != 0;
}

void SetUserPars(const TPrintParameterSet& set, lx::TVQLXParameters& pars) {
    auto num = [&](const char* key, double fallback) {
        return ParseEditNumber(set.text(key)).value_or(fallback);
    };
    auto whole = [&](const char* key, int fallback) {
        return static_cast<int32_t>(std::trunc(ParseEditNumber(set.text(key)).value_or(fallback)));
    };
    const bool inches = set.flag("Inches");
    pars.LinearUnits = inches ? 25.4 : 1.0;
    pars.RasterDPI = inches ? 1000 : 40;
    if (pars.Heads.size() < 3) pars.Heads.resize(lx::kHeadCount);
    const double nozzle = num("NozzleDia", 0.015);
    for (size_t h = 0; h < 3; ++h)
        pars.Heads[h].NozDia = nozzle;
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
    pars.SupportTool = std::clamp(whole("Support2Head", 0), 0, 2);

    const double t = double(pars.Heights.LayerThickness) / pars.RasterDPI;
    const double n = pars.Heads[0].NozDia;
    const double f = 1.75 / pars.LinearUnits;
    pars.Adhesive = num("Adhesion", 0);
    const double w = n - n * pars.Adhesive / 100;
    const double nozzleArea = std::numbers::pi * (n / 2) * (n / 2);
    pars.Ratios.FilamentRatio = (n / 2) * (n / 2) / ((f / 2) * (f / 2));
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
    if (shell == 0 || shell == 1) pars.ShellStyle = shell;
    pars.BrimThickness = whole("Brim", 3);
    pars.DefFillDensity = whole("FillInterleave", 1);
    pars.FineTolerences.TanDev = 0.0001 * pars.RasterDPI;
    pars.Tolerences.TanDev = n * pars.Deviation / 100 * pars.RasterDPI;
    pars.InsideOut = set.flag("InsideOut");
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
