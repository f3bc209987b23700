#pragma once

#include <cstdint>

namespace print3d {

struct TGearParameters {
    int32_t Style = 0; // 0 involute, 1 epicycloid
    double Pitch = 24; // diametral pitch, or the module in mm when LinearUnits is 1
    int32_t Teeth = 20;
    double Face = 0; // gear thickness
    double HubDia = 0;
    double HubWidth = 0;
    double Bore = 0;
    double PressureAngle = 20; // degrees
    double LinearUnits = 1;    // 25.4 in inches, 1 in millimetres
    int32_t NumPins = 8;       // epicycloid: pins of the mating pin wheel
    double PinRadius = 0;      // epicycloid
};

enum TBeltType : int32_t { MXL, XL, HTD3, HTD5, HTD8, GT2_2, GT2_3, GT2_5, BeltTypeCount };

struct TPulleyParameters {
    int32_t Style = 0; // low byte: belt type
    int32_t Teeth = 20;
    double Face = 0;
    double HubDia = 0;
    double HubWidth = 0;
    double Bore = 0;
    double LinearUnits = 1;
};

} // namespace print3d
