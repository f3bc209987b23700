/*
 * Declares TDizCalls, an abstract set of the libdiz operations that the USB machine object calls,
 * and TDizLibraryCalls, which implements each one with a call of the library export. Every
 * operation except LastGCodeErrorString returns an int32_t status code.
 */
#pragma once

#include "diz.h"

#include <string>

// The motion library's exports the USB machine object uses, behind virtual
// operations so the machine's logic runs against a recording fake as well as
// against the library itself.
class TDizCalls {
public:
    // Virtual so that either implementation can be deleted through a TDizCalls pointer.
    virtual ~TDizCalls() = default;

    // Every operation is pure virtual, so a fake must override all of them with these exact
    // signatures before it can be created.
    virtual int32_t Init() = 0;
    virtual int32_t SetTrajectoryPlanner(int32_t id, int32_t options) = 0;
    virtual int32_t ToolLibrarySetMaxTools(int32_t tools, int32_t spindles) = 0;
    virtual int32_t InitInterpreter() = 0;
    // Status-reading calls take the caller's structure as an out-parameter; the library
    // implementation passes the pointer straight through.
    virtual int32_t GetInterpreterStatus(TInterpStatusStructure* status) = 0;
    // Input only, hence const; GetConfiguration takes a writable structure.
    virtual int32_t ApiInit(const TConfigurationStructure* config) = 0;
    virtual int32_t GetConfiguration(TConfigurationStructure* config) = 0;
    // Paths, file names and blocks are UTF-16 strings, matching the char16_t text the library
    // takes.
    virtual int32_t WorkingDirectory(const std::u16string& path) = 0;
    // The mask is uint8_t here but int32_t in SetAxisCoordinatesUVW and
    // StartLinearMaskedMoveAbsMM; an override must use the same types or it does not override.
    virtual int32_t SetAxisCoordinatesMM(double x, double y, double z, double a, double b, double c,
                                         uint8_t mask, int32_t options) = 0;
    virtual int32_t SetAxisCoordinatesUVW(double u, double v, double w, int32_t mask, int32_t options) = 0;
    virtual int32_t ConnectToHardware(int32_t kind, int32_t options) = 0;
    virtual int32_t DisconnectFromHardware() = 0;
    virtual int32_t SetBaseFrequencies(int32_t period, int32_t pwm, int32_t stepInvert,
                                       int32_t pwmInvert) = 0;
    virtual int32_t SetSpindleSpeed(double speed, int32_t options) = 0;
    // GetHardwareStatus, GetSpecificHardwareStatus and ReadProbedPosition all fill the same
    // THardwareStatusStructure type.
    virtual int32_t GetHardwareStatus(THardwareStatusStructure* status) = 0;
    virtual int32_t GetSpecificHardwareStatus(THardwareStatusStructure* status) = 0;
    virtual int32_t ReadProbedPosition(THardwareStatusStructure* status) = 0;
    virtual int32_t StopMotion() = 0;
    virtual int32_t Pause(int32_t options) = 0;
    virtual int32_t Continue() = 0;
    virtual int32_t ContinueFromWait() = 0;
    virtual int32_t Estop() = 0;
    virtual int32_t ResetEstopPin(int32_t options) = 0;
    virtual int32_t SetAuxOutputBit(int32_t pin, int32_t options) = 0;
    virtual int32_t ClearAuxOutputBit(int32_t pin, int32_t options) = 0;
    virtual int32_t FeedRateOverride(int32_t percent, int32_t options) = 0;
    virtual int32_t SetProbe(int32_t state, int32_t options) = 0;
    virtual int32_t SetStopModeNone(int32_t options) = 0;
    // masks here and target below are bare pointers without lengths; the caller owns the arrays.
    virtual int32_t SetStopMode(const int32_t* masks, int32_t hard, int32_t options) = 0;
    virtual int32_t StartLinearMaskedMoveAbsMM(double feed, const double* target, int32_t mask,
                                               int32_t relative, int32_t options) = 0;
    virtual int32_t ProcessGCodeFile(const std::u16string& file, int32_t dest) = 0;
    // The only operation that returns text; the library implementation gives an empty string when
    // the library returns none.
    virtual std::u16string LastGCodeErrorString() = 0;
    virtual int32_t OpenHardwareBuffer(int32_t dest, int32_t start, const std::u16string& name) = 0;
    virtual int32_t CloseHardwareBuffer() = 0;
    virtual int32_t ProcessBlock(const std::u16string& block, int32_t options, int32_t line) = 0;
    virtual int32_t RunJobFromSDStorage(int32_t index) = 0;
};

// The calls straight into libdiz.
class TDizLibraryCalls : public TDizCalls {
public:
    // Each override is a one-line call of the matching library export; the definitions show how
    // pointers and strings are passed.
    int32_t Init() override;
    int32_t SetTrajectoryPlanner(int32_t id, int32_t options) override;
    int32_t ToolLibrarySetMaxTools(int32_t tools, int32_t spindles) override;
    int32_t InitInterpreter() override;
    int32_t GetInterpreterStatus(TInterpStatusStructure* status) override;
    int32_t ApiInit(const TConfigurationStructure* config) override;
    int32_t GetConfiguration(TConfigurationStructure* config) override;
    int32_t WorkingDirectory(const std::u16string& path) override;
    int32_t SetAxisCoordinatesMM(double x, double y, double z, double a, double b, double c, uint8_t mask,
                                 int32_t options) override;
    int32_t SetAxisCoordinatesUVW(double u, double v, double w, int32_t mask, int32_t options) override;
    int32_t ConnectToHardware(int32_t kind, int32_t options) override;
    int32_t DisconnectFromHardware() override;
    int32_t SetBaseFrequencies(int32_t period, int32_t pwm, int32_t stepInvert, int32_t pwmInvert) override;
    int32_t SetSpindleSpeed(double speed, int32_t options) override;
    int32_t GetHardwareStatus(THardwareStatusStructure* status) override;
    int32_t GetSpecificHardwareStatus(THardwareStatusStructure* status) override;
    int32_t ReadProbedPosition(THardwareStatusStructure* status) override;
    int32_t StopMotion() override;
    int32_t Pause(int32_t options) override;
    int32_t Continue() override;
    int32_t ContinueFromWait() override;
    int32_t Estop() override;
    int32_t ResetEstopPin(int32_t options) override;
    int32_t SetAuxOutputBit(int32_t pin, int32_t options) override;
    int32_t ClearAuxOutputBit(int32_t pin, int32_t options) override;
    int32_t FeedRateOverride(int32_t percent, int32_t options) override;
    int32_t SetProbe(int32_t state, int32_t options) override;
    int32_t SetStopModeNone(int32_t options) override;
    int32_t SetStopMode(const int32_t* masks, int32_t hard, int32_t options) override;
    int32_t StartLinearMaskedMoveAbsMM(double feed, const double* target, int32_t mask, int32_t relative,
                                       int32_t options) override;
    int32_t ProcessGCodeFile(const std::u16string& file, int32_t dest) override;
    std::u16string LastGCodeErrorString() override;
    int32_t OpenHardwareBuffer(int32_t dest, int32_t start, const std::u16string& name) override;
    int32_t CloseHardwareBuffer() override;
    int32_t ProcessBlock(const std::u16string& block, int32_t options, int32_t line) override;
    int32_t RunJobFromSDStorage(int32_t index) override;
};
