// Unit and pin conversions between the system's logical numbering and each
// controller kind's own, shared by the status decoder and the encoders.
#pragma once

#include <cstdint>

namespace diz {

// Rounds half to even and saturates to the 32-bit range (NaN gives 0).
int32_t RoundSat(double v);
// Saturates to -32767..32767 after rounding.
int32_t RoundSat16(double v);

// PWM period constant from a frequency in Hz.
int32_t PwmConstant(int kind, double frequencyHz);
// Duty value from a power in percent for a PWM constant.
int32_t DutyValue(int kind, int32_t pwmConstant, double powerPercent);

// Logical input pins (bits 1..2048) to controller pins, and back.
uint32_t LogicalToControllerPins(int kind, uint32_t logical);
uint32_t ControllerToLogicalPins(int kind, uint32_t controller);

// Output mask of a single 1-based output pin.
int32_t OutputMaskOfPin(int kind, int32_t pin);
// Output port mask (bits 0..4 on kind 2).
int32_t OutputPortMap(int kind, int32_t mask);
// Controller output byte to logical outputs.
int32_t ControllerToLogicalOutputs(int kind, int32_t value);
// Axis mask as sent, with C diverted to A when asked.
int32_t SentAxisMask(int32_t mask, bool divertCtoA);

// Acceleration code of a feed and an acceleration: 1..32767.
int32_t AccelerationCode(double feed, double acc);

} // namespace diz
