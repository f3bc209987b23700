/*
 * Default TNMLPostProcessor bodies: each hook does nothing and returns zero or a default pose,
 * except ProcessNMLCommand, which copies the command into fLastNMLCommand and reports success.
 */
#include "diz/core/nml_post_processor.h"

namespace diz {

void TNMLPostProcessor::SetCurrentPosition(const EmcPose&) {}

EmcPose TNMLPostProcessor::GetCurrentPosition() {
    return EmcPose{};
}

EmcPose TNMLPostProcessor::GetCurrentDeltaPosition() {
    return EmcPose{};
}

int32_t TNMLPostProcessor::ProcessNMLCommand(const TNMLCommand& NML) {
    fLastNMLCommand = NML;
    return 0;
}

void TNMLPostProcessor::Clear() {}

int32_t TNMLPostProcessor::RunBuffer() {
    return 0;
}

void TNMLPostProcessor::DrainBuffer() {}

void TNMLPostProcessor::SetOptions(int32_t) {}

void TNMLPostProcessor::SetupFromMachDef(TBaseMechanicalDef&) {}

void TNMLPostProcessor::Init() {}

} // namespace diz
