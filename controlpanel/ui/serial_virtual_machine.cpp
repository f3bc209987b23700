/*
 * Moves, probes and sets the Z coordinate for the virtual-point collection through the serial
 * link. Each move goes through jogAbsolute, which starts a jog and then blocks in waitForStop.
 * waitForStop gives up when the port closes or is lost, or when moveTimeoutMs passes. Thickness
 * and safe height are read through the getters at the moment they are used.
 */
#include "serial_virtual_machine.h"

#include "common/core/Delay.h"

#include <algorithm>
#include <cmath>

namespace millora {

namespace {
constexpr double kInch = 25.4;
constexpr double kFeed = 30; // the panel's move-to-position feed
} // namespace

// Polls every 20 ms on the port's own clock. The closing check makes a move that ended only
// because the port went away count as failed.
bool SerialVirtualMachine::waitForStop() {
    TDelayClock& clock = fLink.comport().Clock();
    const std::uint32_t start = clock.TickCount();
    while (fLink.Moving()) {
        if (!fLink.PortOpen() || fLink.comport().PortLost) return false;
        if (clock.TickCount() - start >= moveTimeoutMs) return false;
        Delay(20, clock);
    }
    return fLink.PortOpen() && !fLink.comport().PortLost;
}

bool SerialVirtualMachine::jogAbsolute(const TXyza& target, std::int32_t mask) {
    return fLink.jogDIZ(kFeed, target, mask, QStringLiteral("0")) && waitForStop();
}

bool SerialVirtualMachine::moveToPosition(const TXyza& point) {
    if (!fLink.PortOpen()) return false;
    // Up first, across at the safe height, then down to the point's Z.
    const TXyza here = fLink.queryPosition();
    // A missing getter counts as height 0. Example: point Z 1, current Z 4, safe height 2 gives a
    // crossing at Z 4, and then a descent to 1.
    const double safe = std::max({point.Z, here.Z, fSafeHeight ? fSafeHeight() : 0.0});
    TXyza target = point;
    target.Z = safe;
    if (!jogAbsolute(target, 4)) return false;
    if (!jogAbsolute(target, 3)) return false;
    if (point.Z < safe) {
        target.Z = point.Z;
        if (!jogAbsolute(target, 4)) return false;
    }
    return true;
}

std::optional<double> SerialVirtualMachine::detectTouchplate(bool setCoordinate) {
    if (fLink.DetectTouchplate() != TProbeOutcome::Finished) return std::nullopt;
    const TXyza at = fLink.queryPosition();
    if (at.Z == UnknownAxisValue) return std::nullopt;
    const double scale = fUnits.IsMillimeter() ? kInch : 1.0;
    // Newer firmware stops a quarter inch above the plate's top.
    const bool oldFirmware = fLink.Firmware().contains(QStringLiteral("2014")) ||
                             fLink.Firmware().contains(QStringLiteral("2015"));
    // Millimetre example: plate getter 3 gives 3 + 0.25 × 25.4 = 9.35 on newer firmware. Setting Z
    // to that value puts Z 0 that far below the stop.
    const double thickness = (fThickness ? fThickness() : 0) + (oldFirmware ? -0.002 : 0.25) * scale;
    const double offset = at.Z - thickness;
    if (setCoordinate && !setZCoordinate(thickness)) return std::nullopt;
    // Off the plate again before the next move.
    fLink.MoveAwayFromMaterial(std::nearbyint(0.25 * scale * 10000) / 10000);
    waitForStop();
    return offset;
}

bool SerialVirtualMachine::setZCoordinate(double z) {
    return fLink.setCoord(QStringLiteral("Z"), QString::number(z, 'f', 4));
}

} // namespace millora
