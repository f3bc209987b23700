#pragma once
// Plane geometry for the tool-path preview.

class TUtils {
public:
    virtual ~TUtils() = default;
    // Angle in [0, 2pi) of (PX, PY) about the centre (CX, CY).
    virtual double CANON_ANGLE(double CX, double CY, double PX, double PY) const;
    virtual double Distance2d(double x1, double y1, double x2, double y2) const;
};
