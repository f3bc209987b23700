/*
 * Carries out manual moves and the related probing and zeroing calls for the panel's USB machine
 * object, as one implementation of JogMachineLink. It holds references to that machine object and
 * to the units object, not copies, so both must outlive the link. Preparing a jog always succeeds
 * and choosing a speed does nothing on this link.
 */
#pragma once

// Manual moves on the USB controller, through the panel's USB machine object.

#include "jog_machine_link.h"

class TRoviv;
class TQZV;

namespace millora {

class UsbJogLink : public JogMachineLink {
public:
    // Only the references are bound; deceleration_ starts at 0.
    UsbJogLink(TRoviv& machine, const TQZV& units) : m_(machine), units_(units) {}

    LinkKind kind() const override { return LinkKind::Usb; }
    bool active() const override;
    QString firmware() const override;
    // No preparation is needed before a USB jog, so every jog may go ahead.
    bool prepareJog() override { return true; }
    bool jog(const JogMove& move, JogSpeed speed) override;
    void beginFollow(JogSpeed speed) override;
    void stopReleasedJog(int pass) override;
    void pollStatus() override;
    bool moving() override;
    TXyza position() override;
    void stopAfterJog() override;
    void stopAfterZero() override;
    void stopAfterProbe() override;
    bool zero(const QString& axisText) override;
    bool setCoordinates(const TXyza& values, int mask) override;
    bool liftZ(double upUnits) override;
    void speedChosen(JogSpeed) override {}
    bool touchplateCircuitComplete(bool fallback) override;
    bool plateConnected() override;
    bool readyToProbe() override;
    bool probeDown() override;

private:
    TRoviv& m_;
    const TQZV& units_;
    double deceleration_ = 0;
};

} // namespace millora
