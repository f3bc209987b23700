#pragma once
// Geometry of the preview picture: the travel limits of the loaded file, the
// zoom that fits them into the picture and machine-to-pixel conversion.

#include "controlpanel/machine/AxisRecords.h"

#include <QString>

#include <cstdint>

class TGValue {
public:
    TGValue();
    virtual ~TGValue() = default;

    virtual void setDefaults();
    // Extent of the travel along X (0) or Y (1); sets that axis' zeroOffset.
    virtual double CalcSize(int axis);
    // Fits the travel into a picture; gives the pixel position of the origin.
    virtual void setImageLimits(std::int32_t pImageHeight, std::int32_t pImageWidth, std::int32_t& pSourceX,
                                std::int32_t& pSourceY);
    virtual double CalcX(double px) const;
    virtual double CalcY(double py) const;
    virtual std::int32_t CalcXCrosshairLeft(double px) const;
    virtual std::int32_t CalcYCrosshairTop(double py) const;
    // Recomputes both extents; returns the larger.
    virtual double getMaxSize();

    double G = 0, X = 0, x1 = 0, xImage = 0, MaxZoomX = 0, axOffset = 0;
    double Y = 0, y1 = 0, yImage = 0, MaxZoomY = 0, ayOffset = 0;
    double Z = 0, F = 0, A = 0, I = 0, iImage = 0, J = 0, jImage = 0;
    std::int32_t imageWidth = 0, imageHeight = 0;
    std::int32_t startline = 26;
    TXyz zeroOffset, MinTravel, MaxTravel, MinCut, MaxCut;
    std::int32_t Aflag = 0;
    std::int32_t ZoomPercent = 100;
    QString Text;
    double lessY = 0, moreX = 0;
};
