/*
 * Default bodies of the abstract driver's operations. Each one does nothing: every int result is 0
 * and both position queries return a value-initialised TNMLPosInt, so a derived driver overrides
 * only what it supports.
 */
#include "diz/core/hardware.h"

namespace diz {

int TCNCHardware::Connect(int, int) {
    return 0;
}
void TCNCHardware::Disconnect() {}
void TCNCHardware::DisconnectNoLoader() {}
int TCNCHardware::SetupHardware() {
    return 0;
}
int TCNCHardware::CloseBuffer() {
    return 0;
}
int TCNCHardware::SendCommandToHardware(const TNMLCommand&) {
    return 0;
}
int TCNCHardware::ChangeDestBuffer(int, int, const std::string&) {
    return 0;
}
int TCNCHardware::RunStorageBufferFrom(int) {
    return 0;
}
int TCNCHardware::GetStatus(bool) {
    return 0;
}
TNMLPosInt TCNCHardware::GetPositionSteps() {
    return {};
}
TNMLPosInt TCNCHardware::GetProbedPositionSteps() {
    return {};
}

} // namespace diz
