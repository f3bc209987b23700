/*
 * Forwards each TDizCalls operation to the libdiz export of the matching name. The arguments pass
 * unchanged, and the library's status code comes back as it is; nothing here checks, converts or
 * retries. Strings go in as null-terminated UTF-16 pointers from c_str(), valid only for the
 * length of the call.
 */
#include "DizCalls.h"

int32_t TDizLibraryCalls::Init() {
    return DIZInit();
}

int32_t TDizLibraryCalls::SetTrajectoryPlanner(int32_t id, int32_t options) {
    return DIZSetTrajectoryPlanner(id, options);
}

int32_t TDizLibraryCalls::ToolLibrarySetMaxTools(int32_t tools, int32_t spindles) {
    return DIZToolLibrarySetMaxTools(tools, spindles);
}

int32_t TDizLibraryCalls::InitInterpreter() {
    return DIZInitInterpreter();
}

// The library fills the caller's structure; the pointer is passed on unchecked, so it must point
// to a live TInterpStatusStructure.
int32_t TDizLibraryCalls::GetInterpreterStatus(TInterpStatusStructure* status) {
    return DIZGetInterpreterStatus(status);
}

// The configuration goes in read-only; GetConfiguration below takes a writable structure instead.
int32_t TDizLibraryCalls::ApiInit(const TConfigurationStructure* config) {
    return CNCAPIInit(config);
}

int32_t TDizLibraryCalls::GetConfiguration(TConfigurationStructure* config) {
    return CNCAPIGetConfiguration(config);
}

// The pointer from c_str() is valid only while the caller's path lives, which covers this call.
int32_t TDizLibraryCalls::WorkingDirectory(const std::u16string& path) {
    return CNCAPIWorkingDirectory(path.c_str());
}

// mask is a byte here but an int32_t in the UVW call; both go to the library as given.
int32_t TDizLibraryCalls::SetAxisCoordinatesMM(double x, double y, double z, double a, double b, double c,
                                               uint8_t mask, int32_t options) {
    return DIZSetAxisCoordinatesMM(x, y, z, a, b, c, mask, options);
}

int32_t TDizLibraryCalls::SetAxisCoordinatesUVW(double u, double v, double w, int32_t mask, int32_t options) {
    return DIZSetAxisCoordinatesUVW(u, v, w, mask, options);
}

int32_t TDizLibraryCalls::ConnectToHardware(int32_t kind, int32_t options) {
    return DIZConnectToHardware(kind, options);
}

int32_t TDizLibraryCalls::DisconnectFromHardware() {
    return DIZDisconnectFromHardware();
}

int32_t TDizLibraryCalls::SetBaseFrequencies(int32_t period, int32_t pwm, int32_t stepInvert,
                                             int32_t pwmInvert) {
    return DIZSetBaseFrequencies(period, pwm, stepInvert, pwmInvert);
}

int32_t TDizLibraryCalls::SetSpindleSpeed(double speed, int32_t options) {
    return DIZSetSpindleSpeed(speed, options);
}

int32_t TDizLibraryCalls::GetHardwareStatus(THardwareStatusStructure* status) {
    return DIZGetHardwareStatus(status);
}

int32_t TDizLibraryCalls::GetSpecificHardwareStatus(THardwareStatusStructure* status) {
    return DIZGetSpecificHardwareStatus(status);
}

int32_t TDizLibraryCalls::ReadProbedPosition(THardwareStatusStructure* status) {
    return DIZReadProbedPosition(status);
}

int32_t TDizLibraryCalls::StopMotion() {
    return DIZStopMotion();
}

int32_t TDizLibraryCalls::Pause(int32_t options) {
    return DIZPause(options);
}

int32_t TDizLibraryCalls::Continue() {
    return DIZContinue();
}

int32_t TDizLibraryCalls::ContinueFromWait() {
    return DIZContinueFromWait();
}

int32_t TDizLibraryCalls::Estop() {
    return DIZEstop();
}

int32_t TDizLibraryCalls::ResetEstopPin(int32_t options) {
    return DIZResetEstopPin(options);
}

int32_t TDizLibraryCalls::SetAuxOutputBit(int32_t pin, int32_t options) {
    return DIZSetAuxOutputBit(pin, options);
}

int32_t TDizLibraryCalls::ClearAuxOutputBit(int32_t pin, int32_t options) {
    return DIZClearAuxOutputBit(pin, options);
}

int32_t TDizLibraryCalls::FeedRateOverride(int32_t percent, int32_t options) {
    return DIZFeedRateOverride(percent, options);
}

int32_t TDizLibraryCalls::SetProbe(int32_t state, int32_t options) {
    return DIZSetProbe(state, options);
}

int32_t TDizLibraryCalls::SetStopModeNone(int32_t options) {
    return DIZSetStopModeNone(options);
}

// masks is passed as a bare pointer with no length, so the array belongs to the caller and must
// hold as many entries as the library reads.
int32_t TDizLibraryCalls::SetStopMode(const int32_t* masks, int32_t hard, int32_t options) {
    return DIZSetStopMode(masks, hard, options);
}

// target, like masks above, is the caller's array handed on as a bare pointer.
int32_t TDizLibraryCalls::StartLinearMaskedMoveAbsMM(double feed, const double* target, int32_t mask,
                                                     int32_t relative, int32_t options) {
    return DIZStartLinearMaskedMoveAbsMM(feed, target, mask, relative, options);
}

int32_t TDizLibraryCalls::ProcessGCodeFile(const std::u16string& file, int32_t dest) {
    return DIZProcessGCodeFile(file.c_str(), dest);
}

// A null pointer from the library becomes an empty string. Otherwise the text, up to its
// terminating null, is copied into a new std::u16string.
std::u16string TDizLibraryCalls::LastGCodeErrorString() {
    const char16_t* text = DIZLastGCodeErrorString();
    return text ? std::u16string(text) : std::u16string();
}

int32_t TDizLibraryCalls::OpenHardwareBuffer(int32_t dest, int32_t start, const std::u16string& name) {
    return DIZOpenHardwareBuffer(dest, start, name.c_str());
}

int32_t TDizLibraryCalls::CloseHardwareBuffer() {
    return DIZCloseHardwareBuffer();
}

int32_t TDizLibraryCalls::ProcessBlock(const std::u16string& block, int32_t options, int32_t line) {
    return DIZProcessBlock(block.c_str(), options, line);
}

int32_t TDizLibraryCalls::RunJobFromSDStorage(int32_t index) {
    return DIZRunJobFromSDStorage(index);
}
