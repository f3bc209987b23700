#pragma once

// The virtual-point collection's machine over the serial controller: moves
// at a safe height, probes with the touch plate and sets the Z coordinate.
// Every wait for a move ends at a deadline.

#include "virtual_collection.h"

#include "controlpanel/machine/Rizodu.h"

#include <functional>

namespace millora {

class SerialVirtualMachine : public VirtualCollectionMachine {
public:
    // thickness: the touch plate's thickness in the panel unit, read when
    // probing; safeHeight: the height to travel at, likewise.
    SerialVirtualMachine(Trizodu& link, const TQZV& units, std::function<double()> thickness,
                         std::function<double()> safeHeight)
        : fLink(link), fUnits(units), fThickness(std::move(thickness)), fSafeHeight(std::move(safeHeight)) {}

    double currentZ() override { return fLink.queryPosition().Z; }
    bool moveToPosition(const TXyza& point) override;
    std::optional<double> detectTouchplate(bool setCoordinate) override;
    bool setZCoordinate(double z) override;
    TXyza readPosition() override { return fLink.queryPosition(); }

    // Longest wait for one move to end.
    std::uint32_t moveTimeoutMs = 120000;

private:
    bool jogAbsolute(const TXyza& target, std::int32_t mask);
    bool waitForStop();

    Trizodu& fLink;
    const TQZV& fUnits;
    std::function<double()> fThickness;
    std::function<double()> fSafeHeight;
};

} // namespace millora
