#pragma once

// The print parameters handed to every slicing call. Integer lengths are in
// integer units: user units times RasterDPI.

#include "lx/records/geometry.h"

#include <cstdint>
#include <vector>

namespace lx {

struct TVQLXRatios {
    double LayerHeightRatio = 0;
    double FilamentRatio = 0;
    double VolumeRatio = 0;
    double VolumeRatioRaw = 0;
    bool operator==(const TVQLXRatios&) const = default;
};

// User units per minute, as typed.
struct TVQLXFeedrates {
    double Perimeter = 0;
    double Fill = 0;
    bool operator==(const TVQLXFeedrates&) const = default;
};

struct TVQLXRetraction {
    double Retraction = 0;
    double Protraction = 0;
    double Distance = 0;
    bool operator==(const TVQLXRetraction&) const = default;
};

struct TVQLXLayerHeights {
    int32_t RapidHeight = 0;
    int32_t LayerThickness = 0;
    int32_t FirstHeight = 0;
    double LayerHeight = 0; // filled by LXICalcLayerHeight for the layer in ID
    bool operator==(const TVQLXLayerHeights&) const = default;
};

struct TVQLXFoundation {
    bool MakeFoundation = false;
    double Feedrate = 0;
    int32_t Density = 0;
    int32_t TopDensity = 0;
    double Oozy = 0;
    int32_t Height = 0;
    bool operator==(const TVQLXFoundation&) const = default;
};

struct TVQMultipleHead {
    bool SingleLayer = false; // one layer at a time across several parts
    bool operator==(const TVQMultipleHead&) const = default;
};

// Nozzle and offsets in user units.
struct TVQLXHead {
    bool Ready = false;
    double NozDia = 0;
    double XOffset = 0;
    double YOffset = 0;
    bool operator==(const TVQLXHead&) const = default;
};

inline constexpr int kHeadCount = 100; // entries 0, 1, 2 are heads A, B, C

struct TVQLXParameters {
    int32_t ID = 0; // current layer; the head for alignment patterns
    int32_t LayFillStyle = 0;
    int32_t LayFillDir = 0; // 1 on odd layers, 2 on even layers
    TLXExtentsInt AllExtsI;
    TVQLXRatios Ratios;
    TVQLXFeedrates Feedrates;
    TVQLXRetraction Retract;
    TVQLXLayerHeights Heights;
    TVQLXFoundation Foundation;
    TVQMultipleHead Multiple;
    int32_t RasterDPI = 0; // 1000 for inches, 40 for millimetres
    std::vector<TVQLXHead> Heads = std::vector<TVQLXHead>(kHeadCount);
    int32_t ShellStyle = 0; // 0 contour, 1 straight
    int32_t SmallRegFilterI = 0;
    int32_t DefFillStyle = 0; // 0 none, 1 solid, 2 mesh, 3 HC
    int32_t DefFillDensity = 0;
    int32_t SupportTool = 0; // head printing supports, brim and foundation
    double SupportResolution = 0;
    double LinearUnits = 0; // millimetres per user unit
    bool InsideOut = false;
    int32_t StartL = 0;
    int32_t EndL = 0;
    int32_t MaxLayers = 0;
    double TestSize = 0;
    int32_t WallThickness = 0; // number of walls
    int32_t StepOffsetI = 0;
    int32_t InitOffsetI = 0;
    int32_t OffsetAdjustI = 0;
    int32_t CoastI = 0;
    int32_t BrimThickness = 0; // brim rings; 0 = no brim
    TVQTolerences Tolerences;
    TVQTolerences FineTolerences;
    double Deviation = 0; // percent of the nozzle
    double Shrink = 0;
    bool MakeSupports = false;
    bool AddBridging = false;
    int32_t PrintStyle = 0; // plate texts: 0 one head, two files; 1 two heads, one file
    bool Control = false;
    double Adhesive = 0; // percent of the nozzle
    bool Inited = false;
    bool operator==(const TVQLXParameters&) const = default;
};

} // namespace lx
