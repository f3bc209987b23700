// A driver connected to the simulated controller, with a machine definition
// and the simulator's clock under the test's control.
#pragma once

#include <memory>

#include "diz/core/machine_definition.h"
#include "diz/core/nml_codes.h"
#include "diz/core/usb/sim_controller.h"
#include "diz/core/usb/zurin_driver.h"

namespace diz::test {

struct TSimDriver {
    TSimController* sim = nullptr;
    std::unique_ptr<TzuRIN> driver;
    TBaseMechanicalDef def;

    TSimDriver() {
        auto s = std::make_unique<TSimController>();
        s->FollowRealTime = false;
        sim = s.get();
        driver = std::make_unique<TzuRIN>(std::move(s));
        driver->SetMachineDef(&def);
    }

    int Connect(int kind, int options = 0) {
        driver->SetID(kind);
        return driver->Connect(kind, options);
    }
};

inline TNMLCommand Direct(int code) {
    TNMLCommand nml;
    nml.ComCode = code;
    nml.ID.ComOptions = coDirect;
    return nml;
}

inline TNMLCommand Queued(int code, int line = 0) {
    TNMLCommand nml;
    nml.ComCode = code;
    nml.ID.ComOptions = coFileJob;
    nml.ID.GCid = line;
    return nml;
}

} // namespace diz::test
