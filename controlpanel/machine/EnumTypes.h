#pragma once
// Small enumerations of the panel settings (one byte each in the files).

#include "controlpanel/machine/UnitSize.h"

enum TMountPosition {
    UnMounted = 0,
    MountedSidewaysLatheOnLeft = 1,
    MountedSidewaysLatheOnRight = 2,
    MountedUprightLatheOnDeckAlongX = 3,
    MountedUprightLatheOnDeckAlongY = 4,
};

enum TRouterPosition { NoRouter = 0, MountedSideways = 1, MountedUpright = 2 };
