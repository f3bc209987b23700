/*
 * Declares the serial jog link, a thin wrapper around a controller reference that implements the
 * base interface's jog, zero, coordinate, probe and status calls.
 */
#pragma once
// Manual moves on the serial controller.

#include "jog_machine_link.h"

class Trizodu;

namespace millora {

class SerialJogLink : public JogMachineLink {
public:
    // Only a reference is stored, so the controller object must outlive this link.
    explicit SerialJogLink(Trizodu& link) : link_(link) {}

    LinkKind kind() const override { return LinkKind::Serial; }
    bool active() const override;
    QString firmware() const override;
    bool prepareJog() override;
    bool jog(const JogMove& move, JogSpeed speed) override;
    // Follow mode needs no setup on this link, so the call does nothing.
    void beginFollow(JogSpeed) override {}
    void stopReleasedJog(int pass) override;
    void pollStatus() override;
    bool moving() override;
    TXyza position() override;
    // All three stop routes share the private stop: a soft reset followed by a soft stop.
    void stopAfterJog() override { stop(); }
    void stopAfterZero() override { stop(); }
    void stopAfterProbe() override { stop(); }
    bool zero(const QString& axisText) override;
    bool setCoordinates(const TXyza& values, int mask) override;
    bool liftZ(double upUnits) override;
    void speedChosen(JogSpeed speed) override;
    bool touchplateCircuitComplete(bool fallback) override;
    // These two always report true. Only the circuit test and probeDown actually ask the
    // controller.
    bool plateConnected() override { return true; }
    bool readyToProbe() override { return true; }
    bool probeDown() override;

private:
    void stop();
    Trizodu& link_;
};

} // namespace millora
