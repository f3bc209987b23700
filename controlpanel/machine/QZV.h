#pragma once
// The panel's display unit and the axis texts written in it. The main window
// owns the one instance; every part of the panel reads its unit from it.

#include "controlpanel/machine/AxisRecords.h"
#include "controlpanel/machine/Parser.h"
#include "controlpanel/machine/UnitSize.h"
#include "controlpanel/machine/Utils.h"

#include <QString>

#include <array>

class TQZV {
public:
    TQZV() = default;
    virtual ~TQZV() = default;

    // Three decimals for display, seven otherwise; locale separator.
    virtual QString FormatAxis(double value, bool DisplayOnly) const;
    virtual QString FormatAxis(int AxisNumber, const TXyza& pPosition, bool DisplayOnly) const;
    virtual QString FormatGCode(const TXyza& parAxes, bool DisplayOnly) const; // "X.. Y.. Z.."
    virtual QString FormatXyz(const TXyza& parAxes, bool DisplayOnly) const;   // "X=.. Y=.. Z=.."
    virtual QString FormatXyza(const TXyza& parAxes, bool DisplayOnly) const;  // plus " A=.." when A != 0
    // Reads a FormatXyza text back.
    virtual TXyza getGCode(const QString& pXyz) const;

    bool IsMillimeter() const { return UnitSize == EuMillimeter; }

    TParser Parser;
    double UnitConversion = 1.0;
    TUnitSize UnitSize = UsInches;
    TUtils Utils;
    std::array<std::array<double, 6>, 5> VirtualCoordinates{};
    bool FDebugOn = false;
};
