/*
 * Adapts the jog panel's machine-link interface to a serial controller object held by reference.
 * Each override forwards to one or two calls on that object and passes its success back as a bool.
 */
#include "serial_jog_link.h"

#include "controlpanel/machine/Rizodu.h"

namespace millora {

bool SerialJogLink::active() const {
    return link_.Active() && link_.PortOpen();
}

QString SerialJogLink::firmware() const {
    return link_.Firmware();
}

bool SerialJogLink::prepareJog() {
    return link_.updateStatus();
}

// The speed argument is ignored and the feed comes from the move itself. The last argument is "0"
// for an absolute move and "1" for a relative one.
bool SerialJogLink::jog(const JogMove& move, JogSpeed) {
    // The axis words carry "." and cover A as well.
    return link_.jogDIZ(move.feed, move.words, move.absolute ? QStringLiteral("0") : QStringLiteral("1"));
}

void SerialJogLink::stopReleasedJog(int) {
    // A pause is sent only while the controller reports motion, and a failed pause is tried a
    // second time.
    if (link_.Moving() && !link_.pauseDIZ()) link_.pauseDIZ();
}

void SerialJogLink::pollStatus() {
    link_.updateStatus();
}

bool SerialJogLink::moving() {
    return link_.Moving();
}

TXyza SerialJogLink::position() {
    return link_.Position();
}

void SerialJogLink::stop() {
    // Reset comes before soft stop, and each of the two is tried once more if its first call
    // fails.
    if (!link_.softReset()) link_.softReset();
    if (!link_.softStop()) link_.softStop();
}

bool SerialJogLink::zero(const QString& axisText) {
    return link_.setCoordtoZero(axisText);
}

bool SerialJogLink::setCoordinates(const TXyza& values, int mask) {
    // Bit i of mask selects letters[i], so mask 5 (bits 0 and 2) sets X and Z. setCoord is called
    // before "&& all", so a failed axis does not skip later ones, and the result is false if any
    // set failed.
    static const char* const letters[] = {"X", "Y", "Z", "W"};
    bool all = true;
    for (int i = 0; i < 4; ++i)
        if (mask & (1 << i))
            all = link_.setCoord(QLatin1String(letters[i]), QString::number(values[i], 'f', 4)) && all;
    return all;
}

bool SerialJogLink::liftZ(double upUnits) {
    return link_.MoveAwayFromMaterial(upUnits);
}

void SerialJogLink::speedChosen(JogSpeed speed) {
    QString query = JogSpeedQuery(speed);
    link_.Query(query, 0);
}

bool SerialJogLink::touchplateCircuitComplete(bool fallback) {
    // Without an active link whose port is open, the caller's fallback is returned unchanged.
    return active() ? link_.TouchplateCircuitComplete() : fallback;
}

bool SerialJogLink::probeDown() {
    return link_.DetectTouchplate() == TProbeOutcome::Finished;
}

} // namespace millora
