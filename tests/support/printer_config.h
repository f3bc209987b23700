#pragma once

#include <cstring>

#include "diz.h"

// A printer-sized machine for running sliced jobs through libdiz: six axes,
// the last three the extruders.
inline TConfigurationStructure printerConfig() {
    TConfigurationStructure c;
    std::memset(&c, 0, sizeof c);
    c.Max3DVelocityMMSec = 100;
    c.Max3DAccelerationMMSecSec = 500;
    c.JogAcceleration = 500;
    c.PauseAccelerationInSecondsToDecelerateOneHundredPercent = 0.5;
    c.NumberOfAxes = 6;
    for (int i = 0; i < 6; ++i) {
        c.StepsPerMM[i] = 200;
        c.MaxVelocityMM[i] = 100;
        c.MaxAccelerationMM[i] = 500;
        c.MaxAccelerationMMJog[i] = 500;
        c.SoftLimMinMM[i] = -1000;
        c.SoftLimMaxMM[i] = 100000;
    }
    return c;
}
