#pragma once
// Position records of the control panel, in the display unit.

struct TXyz {
    double X = 0.0, Y = 0.0, Z = 0.0;
    double& operator[](int axis) { return axis == 0 ? X : axis == 1 ? Y : Z; }
    double operator[](int axis) const { return axis == 0 ? X : axis == 1 ? Y : Z; }
};

struct TXyza {
    double X = 0.0, Y = 0.0, Z = 0.0, A = 0.0;
    double& operator[](int axis) { return axis == 0 ? X : axis == 1 ? Y : axis == 2 ? Z : A; }
    double operator[](int axis) const { return axis == 0 ? X : axis == 1 ? Y : axis == 2 ? Z : A; }
};

// Millimetres per inch, as every inch/mm conversion of the panel uses it.
inline constexpr double InchFactor = 25.39999999997257;
// Travel and cut limits that no move has set.
inline constexpr double NoValue = 999.0;
// Axis value the machine object cannot supply.
inline constexpr double UnknownAxisValue = -999.0;
