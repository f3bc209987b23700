/*
 * Serves the virtual collection's machine through the jog controller: moves, probing and setting Z
 * go through JogController. Position reads poll the link directly and give UnknownAxisValue on all
 * four axes when no link is active.
 */
#pragma once
// The virtual-point collection's machine over the manual-move functions.

#include "jog_controller.h"
#include "virtual_collection.h"

namespace millora {

class JogCollectionMachine : public VirtualCollectionMachine {
public:
    explicit JogCollectionMachine(JogController& jog) : jog_(jog) {}

    double currentZ() override { return readPosition().Z; }
    bool moveToPosition(const TXyza& point) override { return jog_.moveToPosition(point, false); }
    std::optional<double> detectTouchplate(bool setCoordinate) override {
        return jog_.detectTouchplate(setCoordinate, true);
    }
    // Mask 4 sets only Z.
    bool setZCoordinate(double z) override { return jog_.setCoordinates(TXyza{0, 0, z, 0}, 4); }
    TXyza readPosition() override {
        JogMachineLink* link = jog_.link();
        if (!link || !link->active())
            return TXyza{UnknownAxisValue, UnknownAxisValue, UnknownAxisValue, UnknownAxisValue};
        link->pollStatus();
        return link->position();
    }

private:
    JogController& jog_;
};

} // namespace millora
