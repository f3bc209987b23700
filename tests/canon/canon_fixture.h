// A canonical layer wired to a recording post-processor, a recording driver and
// a machine definition, as the system object wires the real parts.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "diz/core/hardware.h"
#include "diz/core/machine_definition.h"
#include "diz/core/nml_export_layout.h"
#include "diz/core/nml_interface.h"
#include "diz/core/nml_post_processor.h"

namespace diz::test {

// Runs the base class's processing first and only then records the command, so tests see every
// command that went through the normal path; the return value comes from result, not from the base
// call.
class RecordingPostProcessor : public TNMLPostProcessor {
public:
    int32_t ProcessNMLCommand(const TNMLCommand& NML) override {
        TNMLPostProcessor::ProcessNMLCommand(NML);
        sent.push_back(NML);
        return result;
    }
    // Counts calls instead of running the base setup, so a test can check how often the layer asks
    // for it.
    void SetupFromMachDef(TBaseMechanicalDef&) override { ++setups; }

    std::vector<TNMLCommand> sent;
    // Returned from every ProcessNMLCommand; a nonzero value lets a test check that failure codes
    // travel back through the layer.
    int32_t result = 0;
    int setups = 0;
};

// Keeps every command sent to it, returns 0 for each, and reports whatever position and probed
// values the test has stored in the fields below.
class RecordingDriver : public TCNCHardware {
public:
    int SendCommandToHardware(const TNMLCommand& nml) override {
        sent.push_back(nml);
        return 0;
    }
    TNMLPosInt GetPositionSteps() override { return position; }
    TNMLPosInt GetProbedPositionSteps() override { return probed; }

    std::vector<TNMLCommand> sent;
    TNMLPosInt position;
    TNMLPosInt probed;
};

class CanonTest : public ::testing::Test {
protected:
    // Every axis gets 100 steps per mm, 100 mm/s and 1000 acceleration, and the machine gets 2000,
    // so per-axis and machine limits can be told apart in results; the driver holds a pointer to
    // machine, so changes a test makes later still take effect.
    CanonTest() {
        for (int i = 0; i < AxisCount; ++i) {
            machine.Axis(i).SetStepsMM(100);
            machine.Axis(i).SetMaxVelMMSec(100);
            machine.Axis(i).SetMaxAccel(1000);
        }
        machine.SetMaxAccelMMSec(2000);
        // The chain is wired driver, then planner, then layer, the same path each command takes
        // back out to the driver.
        driver.SetMachineDef(&machine);
        planner.SetHardware(&driver);
        nml.SetPlanner(&planner);
    }

    // An identifier as the exports build it.
    static TNMLid Id(int32_t options = coQueued, int32_t line = -1) { return TNMLid{0, line, 0, options}; }

    // Moves only X, Y and Z; the other six axes are passed as 0, and the layer's result code is
    // returned unchanged.
    int Feed(double x, double y = 0, double z = 0, const TNMLid& id = Id()) {
        return nml.STRAIGHT_FEED(x, y, z, 0, 0, 0, 0, 0, 0, id);
    }

    // The caller must make sure something was sent, since back() on an empty vector is undefined.
    const TNMLCommand& Last() const { return planner.sent.back(); }

    TBaseMechanicalDef machine;
    RecordingDriver driver;
    RecordingPostProcessor planner;
    TNMLInterface nml;
};

} // namespace diz::test
