/*
 * Maps the jog panel's operations onto the USB machine object m_. These cover jogs whose
 * deceleration depends on the chosen speed, the stops after jogging, zeroing or probing, and axis
 * zeroing and coordinate setting. They also cover touch-plate checks and a bounded downward probe.
 * beginFollow seeds the deceleration that stopReleasedJog then shortens on each pass.
 */
#include "usb_jog_link.h"

#include "controlpanel/machine/QZV.h"
#include "controlpanel/machine/Roviv.h"

namespace millora {
namespace {
// Probing moves down at most this far, in inches.
constexpr double kProbeTravelInches = 2.5;
} // namespace

bool UsbJogLink::active() const {
    return m_.Active();
}

QString UsbJogLink::firmware() const {
    return m_.Firmware();
}

bool UsbJogLink::jog(const JogMove& move, JogSpeed speed) {
    m_.setConfig(JogDecelerationMs(speed));
    m_.Jog(move.feed, move.offset, move.mask, move.absolute, 2);
    return true;
}

void UsbJogLink::beginFollow(JogSpeed speed) {
    deceleration_ = JogDecelerationMs(speed);
}

void UsbJogLink::stopReleasedJog(int pass) {
    // A released jog slows down over shorter and shorter times.
    if (deceleration_ > 50) {
        // Starting at 400 ms, the passes give 200, 100 and then 50, where it stays.
        deceleration_ /= 2;
        m_.setConfig(deceleration_);
    }
    if (!m_.PauseIsOn()) m_.PauseDIZ();
    // The pause is sent once; from the second pass on, the jog is also stopped.
    if (pass > 1) m_.StopJog();
}

void UsbJogLink::pollStatus() {
    m_.updateStatus();
}

bool UsbJogLink::moving() {
    return m_.Moving();
}

TXyza UsbJogLink::position() {
    return m_.getStatusPosition();
}

void UsbJogLink::stopAfterJog() {
    // Each stop is sent a second time only if the first reports failure.
    if (!m_.StopJog()) m_.StopJog();
    if (!m_.stopRouter()) m_.stopRouter();
    m_.ResetCNCEStopPin();
}

void UsbJogLink::stopAfterZero() {
    m_.StopJog();
    m_.EStopDIZ();
    m_.ResetCNCEStopPin();
    m_.ResetProbePolarity();
}

void UsbJogLink::stopAfterProbe() {
    m_.ResetProbePolarity();
    m_.ResetCNCEStopPin();
}

bool UsbJogLink::zero(const QString& axisText) {
    TXyza p = m_.getStatusPosition();
    int mask = 0;
    // "All" ignores case, but single axis names must be upper case. "Z" sets mask 4 and zeroes
    // only Z, and the other axes keep their status values. Unknown text leaves mask 0 and returns
    // false without calling the machine.
    const bool all = axisText.compare(QStringLiteral("All"), Qt::CaseInsensitive) == 0;
    if (all || axisText == QStringLiteral("X")) p.X = 0, mask |= 1;
    if (all || axisText == QStringLiteral("Y")) p.Y = 0, mask |= 2;
    if (all || axisText == QStringLiteral("Z")) p.Z = 0, mask |= 4;
    if (all || axisText == QStringLiteral("A")) p.A = 0, mask |= 8;
    return mask != 0 && m_.setPosition(p, mask);
}

bool UsbJogLink::setCoordinates(const TXyza& values, int mask) {
    return m_.setPosition(values, mask) || m_.setPosition(values, mask);
}

bool UsbJogLink::liftZ(double upUnits) {
    m_.MoveAwayFromMaterial(upUnits);
    return true;
}

bool UsbJogLink::touchplateCircuitComplete(bool fallback) {
    // The fallback is returned when the machine is inactive.
    return m_.Active() ? m_.touchplateCircuitComplete() : fallback;
}

bool UsbJogLink::plateConnected() {
    m_.ResetCNCEStopPin();
    m_.ResetProbePolarity();
    m_.setProbe(1);
    // Readiness is read between two polarity resets, and afterwards the probe is set to a
    // different mode than the one tested.
    const bool ready = m_.ProbeIsReady();
    m_.ResetProbePolarity();
    m_.setProbe(2);
    return ready;
}

bool UsbJogLink::readyToProbe() {
    m_.updateStatus();
    m_.setStopModeProbe();
    m_.setProbe(1);
    m_.updateStatus();
    return m_.ReadyToMoveToTouchplate();
}

bool UsbJogLink::probeDown() {
    TXyza down{};
    // The machine object works in display units.
    down.Z = -kProbeTravelInches * (units_.IsMillimeter() ? 25.4 : 1.0);
    m_.Jog(15, down, 4, false, 0);
    // The move ends at the plate or after its full travel; the status read
    // of each wait is bounded inside the machine object.
    for (int i = 0; i < 6000 && m_.Moving(); ++i)
        m_.updateStatus();
    const bool touched = m_.ProbeIsOn();
    m_.setProbe(0);
    m_.ResetProbePolarity();
    return touched;
}

} // namespace millora
