#pragma once
// The connected machine as the manual-move functions use it. One
// implementation per link; each keeps the link's own order of commands.

#include "jog_table.h"

#include "controlpanel/machine/AxisRecords.h"

#include <QString>

namespace millora {

class JogMachineLink {
public:
    virtual ~JogMachineLink() = default;

    virtual LinkKind kind() const = 0;
    virtual bool active() const = 0;
    virtual QString firmware() const = 0;

    // Status before a jog; false when the controller does not answer.
    virtual bool prepareJog() = 0;
    // A jog (relative, or absolute when move.absolute); true when the
    // machine took it and the display should follow it.
    virtual bool jog(const JogMove& move, JogSpeed speed) = 0;
    // Called before following a jog, then once each pass while the operator
    // has released a continuous jog (pass counts from 0).
    virtual void beginFollow(JogSpeed speed) = 0;
    virtual void stopReleasedJog(int pass) = 0;
    // One status read while following (skipped while a job runs).
    virtual void pollStatus() = 0;
    virtual bool moving() = 0;
    // X, Y, Z, A in display units from the last status.
    virtual TXyza position() = 0;
    // The stop sequence after a jog, after zeroing, and after probing.
    virtual void stopAfterJog() = 0;
    virtual void stopAfterZero() = 0;
    virtual void stopAfterProbe() = 0;

    // "X", "Y", "Z", "A" or "All" set to 0 on the machine.
    virtual bool zero(const QString& axisText) = 0;
    // Coordinates of the masked axes set to the values (display units).
    virtual bool setCoordinates(const TXyza& values, int mask) = 0;
    // Lifts Z by upUnits (display units).
    virtual bool liftZ(double upUnits) = 0;
    // Tells the controller the chosen jog feed.
    virtual void speedChosen(JogSpeed speed) = 0;

    // Touch plate.
    virtual bool touchplateCircuitComplete(bool fallback) = 0;
    // Prepares the probe input; false when no plate is plugged in.
    virtual bool plateConnected() = 0;
    // One round of getting ready to move down to the plate.
    virtual bool readyToProbe() = 0;
    // Moves down until the plate is touched; false when it was not.
    virtual bool probeDown() = 0;
};

} // namespace millora
