/*
 * Default bodies for the post processor's virtual operations. The position getters return a
 * zero-filled EmcPose, RunBuffer reports 0, and the copy in ProcessNMLCommand is the only state
 * any of them changes.
 */
#include "diz/core/post_processor.h"

namespace diz {

void TNMLPostProcessor::SetCurrentPosition(const EmcPose&) {}
EmcPose TNMLPostProcessor::GetCurrentPosition() {
    return EmcPose{};
}
EmcPose TNMLPostProcessor::GetCurrentDeltaPosition() {
    return EmcPose{};
}
void TNMLPostProcessor::ProcessNMLCommand(const TNMLCommand& nml) {
    fLastNMLCommand = nml;
}
void TNMLPostProcessor::Clear() {}
int TNMLPostProcessor::RunBuffer() {
    return 0;
}
void TNMLPostProcessor::DrainBuffer() {}
void TNMLPostProcessor::SetOptions(int) {}
void TNMLPostProcessor::SetupFromMachDef(TBaseMechanicalDef*) {}
void TNMLPostProcessor::Init() {}

} // namespace diz
