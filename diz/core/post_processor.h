// Where the canonical layer hands every command record. This base executes
// nothing and only remembers the last command; the segment planner derives
// from it and overrides every operation (calling the base ProcessNMLCommand
// first, so the last command stays up to date).
#pragma once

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
    virtual void ProcessNMLCommand(const TNMLCommand& nml);
    virtual void Clear();
    virtual int RunBuffer();
    virtual void DrainBuffer();
    virtual void SetOptions(int options);
    virtual void SetupFromMachDef(TBaseMechanicalDef* machDef);
    virtual void Init();

    TCNCHardware* Hardware() const { return fHardware; }
    void SetHardware(TCNCHardware* hw) { fHardware = hw; }
    bool FlushBuffer() const { return fDrain; }
    void SetFlushBuffer(bool v) { fDrain = v; }
    const TNMLCommand& LastNMLCommand() const { return fLastNMLCommand; }

protected:
    TCNCHardware* fHardware = nullptr; // not owned
    bool fDrain = false;
    TNMLCommand fLastNMLCommand;
};

} // namespace diz
