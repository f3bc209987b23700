// The interface between the canonical layer and whatever turns command records
// into controller traffic. The base class executes nothing: it only keeps the
// last command, so the library runs without output until a planner is installed.
#pragma once

#include <cstdint>

#include "diz/core/nml_types.h"

namespace diz {

class TCNCHardware;
class TBaseMechanicalDef;

class TNMLPostProcessor {
public:
    TNMLPostProcessor() = default;
    virtual ~TNMLPostProcessor() = default;
    TNMLPostProcessor(const TNMLPostProcessor&) = delete;
    TNMLPostProcessor& operator=(const TNMLPostProcessor&) = delete;

    virtual void SetCurrentPosition(const EmcPose& pos);
    virtual EmcPose GetCurrentPosition();
    virtual EmcPose GetCurrentDeltaPosition();
    // Takes its own copy of the command. The result is 0 when the command was
    // taken, or an interface result code (refused, driver failure) that the
    // canonical layer hands back to the exports, which return it to the host.
    // Overrides call the base first.
    virtual int32_t ProcessNMLCommand(const TNMLCommand& NML);
    virtual void Clear();
    virtual int32_t RunBuffer();
    virtual void DrainBuffer();
    virtual void SetOptions(int32_t Options);
    virtual void SetupFromMachDef(TBaseMechanicalDef& MachDef);
    virtual void Init();

    // The driver that output goes to; not owned.
    TCNCHardware* Hardware() const { return fHardware; }
    void SetHardware(TCNCHardware* hardware) { fHardware = hardware; }

    // When set, queued work is run out completely at every opportunity.
    bool FlushBuffer() const { return fDrain; }
    void SetFlushBuffer(bool drain) { fDrain = drain; }

    const TNMLCommand& LastNMLCommand() const { return fLastNMLCommand; }

protected:
    TCNCHardware* fHardware = nullptr;
    bool fDrain = false;
    TNMLCommand fLastNMLCommand;
};

} // namespace diz
