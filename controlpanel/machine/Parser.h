#pragma once
// Splits a G-code line into its words.

#include "controlpanel/machine/GValue.h"

#include <QString>

class TParser {
public:
    TParser() = default;
    virtual ~TParser() = default;
    // Trims the line in place and returns the length of its first word.
    virtual int getEndPoint(QString& pGCode) const;
    // The line without its first idx characters.
    virtual QString MoveToNextGcode(const QString& ps, int idx) const;

    TGValue GValue;
};
