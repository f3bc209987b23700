/*
 * Records each canonical machining call as one text line, then forwards the call with the same
 * arguments to the TNMLInterface base and hands back its result. A line is the call name followed
 * by space-separated fields built with TFmt: lengths are multiplied by the factor
 * FROM_EXT_LEN(1.0) gives, other reals and integers are printed as given, and strings are quoted.
 * emit stores a line in Lines only while Recording is set. Most overrides also test Recording
 * before formatting, so no string is built when recording is off. PROGRAM_END and the SIMPLE_
 * macros pass a plain name straight to emit. Macros generate the bodies for calls that take no
 * argument, one integer, or nine raw axis values plus a mask.
 */
#include "canon_recorder.h"

#include <cstdio>
#include <cstring>

namespace diz {

namespace {

// Prints with exactly four decimals. A tiny negative such as -0.00001 formats as "-0.0000", so it
// is rewritten to "0.0000" and reads the same as zero in recorded lines.
std::string num(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%.4f", v);
    if (std::strcmp(b, "-0.0000") == 0) return "0.0000";
    return b;
}

// Builds one line in s. Every appender puts a space before its field and returns *this, so calls
// chain left to right in argument order.
struct TFmt {
    std::string s;
    // Fixed when the TFmt is built. Only len applies it, so the choice between len and real
    // decides whether a field is unit-converted.
    double k; // mm per program unit
    TFmt(const char* name, double factor) : s(name), k(factor) {}
    // Scales by k before printing. For example, with k = 25.4 a value of 2 prints as " 50.8000".
    TFmt& len(double v) { return real(v * k); }
    TFmt& real(double v) {
        s += ' ';
        s += num(v);
        return *this;
    }
    TFmt& integer(long long v) {
        s += ' ';
        s += std::to_string(v);
        return *this;
    }
    // Wraps the string in double quotes as it is, without escaping. A quote inside t therefore
    // appears unchanged in the line.
    TFmt& text(const std::string& t) {
        s += " \"";
        s += t;
        s += '"';
        return *this;
    }
    // Scales all nine axis values as lengths. rawAxes, used by NINE_RAW, prints the same nine
    // values without scaling.
    TFmt& axes(double X, double Y, double Z, double A, double B, double C, double U, double V, double W) {
        return len(X).len(Y).len(Z).len(A).len(B).len(C).len(U).len(V).len(W);
    }
    TFmt& rawAxes(double X, double Y, double Z, double A, double B, double C, double U, double V, double W) {
        return real(X).real(Y).real(Z).real(A).real(B).real(C).real(U).real(V).real(W);
    }
};

} // namespace

// Takes the line by value and moves it into Lines. Lines are dropped whenever Recording is false,
// including those from overrides that do not test Recording themselves.
void TCanonRecorder::emit(std::string line) {
    if (Recording) Lines.push_back(std::move(line));
}

// Both the name and the factor are evaluated at each use. The factor comes from FROM_EXT_LEN(1.0)
// at the moment of the call, not when the recorder was built.
#define FMT(name) TFmt(name, FROM_EXT_LEN(1.0))
// Expands to the nine parameter names. It only compiles inside functions whose parameters carry
// exactly these names.
#define AXES X, Y, Z, A, B, C, U, V, W

// The line is recorded before the base call runs, so it is kept even if the base reports an error.
// The base result is returned unchanged.
int32_t TCanonRecorder::STRAIGHT_FEED(double X, double Y, double Z, double A, double B, double C, double U,
                                      double V, double W, const TNMLid& ID) {
    if (Recording) emit(FMT("STRAIGHT_FEED").axes(AXES).s);
    return TNMLInterface::STRAIGHT_FEED(AXES, ID);
}
int32_t TCanonRecorder::STRAIGHT_TRAVERSE(double X, double Y, double Z, double A, double B, double C,
                                          double U, double V, double W, const TNMLid& ID) {
    if (Recording) emit(FMT("STRAIGHT_TRAVERSE").axes(AXES).s);
    return TNMLInterface::STRAIGHT_TRAVERSE(AXES, ID);
}
// rotation is the only integer field. The four arc values, axis_end_point and A through W are all
// scaled as lengths.
int32_t TCanonRecorder::ARC_FEED(double first_end, double second_end, double first_axis, double second_axis,
                                 int32_t rotation, double axis_end_point, double A, double B, double C,
                                 double U, double V, double W, const TNMLid& ID) {
    if (Recording)
        emit(FMT("ARC_FEED")
                 .len(first_end)
                 .len(second_end)
                 .len(first_axis)
                 .len(second_axis)
                 .integer(rotation)
                 .len(axis_end_point)
                 .len(A)
                 .len(B)
                 .len(C)
                 .len(U)
                 .len(V)
                 .len(W)
                 .s);
    return TNMLInterface::ARC_FEED(first_end, second_end, first_axis, second_axis, rotation, axis_end_point,
                                   A, B, C, U, V, W, ID);
}
// Calls emit directly. emit's own Recording check still drops the line when recording is off.
int32_t TCanonRecorder::PROGRAM_END(const TNMLid& ID) {
    emit("PROGRAM_END");
    return TNMLInterface::PROGRAM_END(ID);
}
// The nine axis values are scaled, then AxisFlags is appended as an integer. EXECUTE_G30_HOME
// below uses the same layout.
int32_t TCanonRecorder::EXECUTE_G27_HOME(double X, double Y, double Z, double A, double B, double C, double U,
                                         double V, double W, int32_t AxisFlags, const TNMLid& ID) {
    if (Recording) emit(FMT("EXECUTE_G27_HOME").axes(AXES).integer(AxisFlags).s);
    return TNMLInterface::EXECUTE_G27_HOME(AXES, AxisFlags, ID);
}
int32_t TCanonRecorder::EXECUTE_G30_HOME(double X, double Y, double Z, double A, double B, double C, double U,
                                         double V, double W, int32_t AxisFlags, const TNMLid& ID) {
    if (Recording) emit(FMT("EXECUTE_G30_HOME").axes(AXES).integer(AxisFlags).s);
    return TNMLInterface::EXECUTE_G30_HOME(AXES, AxisFlags, ID);
}
// The bool is written as 1 or 0.
void TCanonRecorder::SUSPEND_OFFSETS_G53(bool Suspend) {
    if (Recording) emit(FMT("SUSPEND_OFFSETS_G53").integer(Suspend ? 1 : 0).s);
    TNMLInterface::SUSPEND_OFFSETS_G53(Suspend);
}
void TCanonRecorder::SET_ORIGIN_OFFSETS(double X, double Y, double Z, double A, double B, double C, double U,
                                        double V, double W, const TNMLid& ID) {
    if (Recording) emit(FMT("SET_ORIGIN_OFFSETS").axes(AXES).s);
    TNMLInterface::SET_ORIGIN_OFFSETS(AXES, ID);
}
void TCanonRecorder::SET_AXIS_OFFSETS(double X, double Y, double Z, double A, double B, double C, double U,
                                      double V, double W, int32_t flags, const TNMLid& ID) {
    if (Recording) emit(FMT("SET_AXIS_OFFSETS").axes(AXES).integer(flags).s);
    TNMLInterface::SET_AXIS_OFFSETS(AXES, flags, ID);
}
void TCanonRecorder::ADJUST_AXIS_OFFSETS(double X, double Y, double Z, double A, double B, double C, double U,
                                         double V, double W, int32_t flags, const TNMLid& ID) {
    if (Recording) emit(FMT("ADJUST_AXIS_OFFSETS").axes(AXES).integer(flags).s);
    TNMLInterface::ADJUST_AXIS_OFFSETS(AXES, flags, ID);
}
// TLO and TWO are printed without scaling, unlike the axis offsets above.
void TCanonRecorder::USE_TOOL_LENGTH_OFFSET(double TLO, double TWO) {
    if (Recording) emit(FMT("USE_TOOL_LENGTH_OFFSET").real(TLO).real(TWO).s);
    TNMLInterface::USE_TOOL_LENGTH_OFFSET(TLO, TWO);
}
void TCanonRecorder::SET_FEED_RATE(double rate, const TNMLid& ID) {
    // The rate is scaled by k like a length.
    if (Recording) emit(FMT("SET_FEED_RATE").len(rate).s);
    TNMLInterface::SET_FEED_RATE(rate, ID);
}
void TCanonRecorder::SELECT_PLANE(int32_t in_plane, const TNMLid& ID) {
    if (Recording) emit(FMT("SELECT_PLANE").integer(in_plane).s);
    TNMLInterface::SELECT_PLANE(in_plane, ID);
}
void TCanonRecorder::SET_LINEAR_AXES(int32_t Axes, const TNMLid& ID) {
    if (Recording) emit(FMT("SET_LINEAR_AXES").integer(Axes).s);
    TNMLInterface::SET_LINEAR_AXES(Axes, ID);
}
// The six integers are written in parameter order: spindle, the PWM range, the RPM range, then
// Freq.
void TCanonRecorder::SELECT_SPINDLE(int32_t spindle, int32_t MinPWM, int32_t MaxPWM, int32_t MinRPM,
                                    int32_t MaxRPM, int32_t Freq, const TNMLid& ID) {
    if (Recording)
        emit(FMT("SELECT_SPINDLE")
                 .integer(spindle)
                 .integer(MinPWM)
                 .integer(MaxPWM)
                 .integer(MinRPM)
                 .integer(MaxRPM)
                 .integer(Freq)
                 .s);
    TNMLInterface::SELECT_SPINDLE(spindle, MinPWM, MaxPWM, MinRPM, MaxRPM, Freq, ID);
}
// The directory is recorded quoted, through text.
void TCanonRecorder::SET_WORKING_DIRECTORY(const std::string& Dir) {
    if (Recording) emit(FMT("SET_WORKING_DIRECTORY").text(Dir).s);
    TNMLInterface::SET_WORKING_DIRECTORY(Dir);
}
void TCanonRecorder::SET_FILE_NAME(const std::string& fn) {
    if (Recording) emit(FMT("SET_FILE_NAME").text(fn).s);
    TNMLInterface::SET_FILE_NAME(fn);
}
void TCanonRecorder::USE_LENGTH_UNITS(int32_t in_unit, const TNMLid& ID) {
    if (Recording) emit(FMT("USE_LENGTH_UNITS").integer(in_unit).s);
    TNMLInterface::USE_LENGTH_UNITS(in_unit, ID);
}
void TCanonRecorder::SET_NUM_SPINDLES(int32_t num, const TNMLid& ID) {
    if (Recording) emit(FMT("SET_NUM_SPINDLES").integer(num).s);
    TNMLInterface::SET_NUM_SPINDLES(num, ID);
}
void TCanonRecorder::SELECT_TOOL(int32_t slot, const TNMLid& ID) {
    if (Recording) emit(FMT("SELECT_TOOL").integer(slot).s);
    TNMLInterface::SELECT_TOOL(slot, ID);
}

// Each of these lines is just the stringized name, for example "MIST_ON". SIMPLE_VOID and
// SIMPLE_INT differ only in whether the base result is returned.
#define SIMPLE_VOID(NAME)                                                                                    \
    void TCanonRecorder::NAME(const TNMLid& ID) {                                                            \
        emit(#NAME);                                                                                         \
        TNMLInterface::NAME(ID);                                                                             \
    }
#define SIMPLE_INT(NAME)                                                                                     \
    int32_t TCanonRecorder::NAME(const TNMLid& ID) {                                                         \
        emit(#NAME);                                                                                         \
        return TNMLInterface::NAME(ID);                                                                      \
    }
// Writes the name and then the value. For example, v = 3 on SET_AUX_OUTPUT_BIT records
// "SET_AUX_OUTPUT_BIT 3".
#define ONE_INT(NAME)                                                                                        \
    int32_t TCanonRecorder::NAME(int32_t v, const TNMLid& ID) {                                              \
        if (Recording) emit(FMT(#NAME).integer(v).s);                                                        \
        return TNMLInterface::NAME(v, ID);                                                                   \
    }
// RET and RETURN let one macro body serve int32_t SET_AXIS_ACCEL, where RETURN is the keyword
// return, and the void setters, where it is empty. Values are printed raw through rawAxes,
// followed by AxisMask.
#define NINE_RAW(NAME, RET, RETURN)                                                                          \
    RET TCanonRecorder::NAME(double X, double Y, double Z, double A, double B, double C, double U, double V, \
                             double W, int32_t AxisMask, const TNMLid& ID) {                                 \
        if (Recording) emit(FMT(#NAME).rawAxes(AXES).integer(AxisMask).s);                                   \
        RETURN TNMLInterface::NAME(AXES, AxisMask, ID);                                                      \
    }

// One definition per name. Each name must match a declaration in TCanonRecorder with the signature
// the macro writes.
SIMPLE_VOID(OPTIONAL_PROGRAM_STOP)
SIMPLE_VOID(PALLET_SHUTTLE)
SIMPLE_VOID(START_SPEED_FEED_SYNCH)
SIMPLE_VOID(STOP_SPEED_FEED_SYNCH)
SIMPLE_VOID(ENABLE_SPEED_OVERRIDE)
SIMPLE_VOID(ENABLE_FEED_OVERRIDE)
SIMPLE_VOID(DISABLE_SPEED_OVERRIDE)
SIMPLE_VOID(DISABLE_FEED_OVERRIDE)
SIMPLE_INT(START_SPINDLE_CLOCKWISE)
SIMPLE_INT(START_SPINDLE_COUNTERCLOCKWISE)
SIMPLE_INT(STOP_SPINDLE_TURNING)
SIMPLE_INT(MIST_ON)
SIMPLE_INT(MIST_OFF)
SIMPLE_INT(FLOOD_ON)
SIMPLE_INT(FLOOD_OFF)
SIMPLE_INT(PROGRAM_STOP)
SIMPLE_INT(WAIT_FOR_NO_MOTION)
SIMPLE_INT(SET_AUTONAMOUS_MODE)
ONE_INT(SET_MOTION_OUTPUT_BIT)
ONE_INT(CLEAR_MOTION_OUTPUT_BIT)
ONE_INT(SET_AUX_OUTPUT_BIT)
ONE_INT(CLEAR_AUX_OUTPUT_BIT)
ONE_INT(WAIT_FOR_INPUT_BIT)
ONE_INT(WAIT_FOR_USER_INPUT)
ONE_INT(TURN_PROBE_ON)
ONE_INT(SET_INPUT_POLARITIES)
ONE_INT(SET_OUTPUT_POLARITIES)
NINE_RAW(SET_AXIS_ACCEL, int32_t, return )
NINE_RAW(SET_AXIS_VEL, void, )
NINE_RAW(SET_AXIS_BACKLASH, void, )
NINE_RAW(SET_SOFTLIM_MIN, void, )
NINE_RAW(SET_SOFTLIM_MAX, void, )
NINE_RAW(SET_STEPS_PER_UNIT, void, )

void TCanonRecorder::ORIENT_SPINDLE(double val, int32_t Dir, const TNMLid& ID) {
    // val is printed raw, then Dir as an integer.
    if (Recording) emit(FMT("ORIENT_SPINDLE").real(val).integer(Dir).s);
    TNMLInterface::ORIENT_SPINDLE(val, Dir, ID);
}
// The speed is printed without length scaling.
int32_t TCanonRecorder::SET_SPINDLE_SPEED(double R, const TNMLid& ID) {
    if (Recording) emit(FMT("SET_SPINDLE_SPEED").real(R).s);
    return TNMLInterface::SET_SPINDLE_SPEED(R, ID);
}
// frequency and duty are printed raw, then mask as an integer.
int32_t TCanonRecorder::SET_PWM_FREQUENCY_DUTY(double frequency, double duty, int32_t mask,
                                               const TNMLid& ID) {
    if (Recording) emit(FMT("SET_PWM_FREQUENCY_DUTY").real(frequency).real(duty).integer(mask).s);
    return TNMLInterface::SET_PWM_FREQUENCY_DUTY(frequency, duty, mask, ID);
}
// All three laser values are printed unscaled, in the order freq, minduty, maxduty.
int32_t TCanonRecorder::SET_VECTOR_LASER(double freq, double minduty, double maxduty, const TNMLid& ID) {
    if (Recording) emit(FMT("SET_VECTOR_LASER").real(freq).real(minduty).real(maxduty).s);
    return TNMLInterface::SET_VECTOR_LASER(freq, minduty, maxduty, ID);
}
int32_t TCanonRecorder::SET_PWM_TICKLE(double frequency, double duty, int32_t OnOff, const TNMLid& ID) {
    if (Recording) emit(FMT("SET_PWM_TICKLE").real(frequency).real(duty).integer(OnOff).s);
    return TNMLInterface::SET_PWM_TICKLE(frequency, duty, OnOff, ID);
}
// The flag is a double here, so it is printed with four decimals.
int32_t TCanonRecorder::SET_USER_FLAG(double Flag, const TNMLid& ID) {
    if (Recording) emit(FMT("SET_USER_FLAG").real(Flag).s);
    return TNMLInterface::SET_USER_FLAG(Flag, ID);
}
int32_t TCanonRecorder::DECLARE_TOOL(int32_t slot, int32_t sel, const TNMLid& ID) {
    if (Recording) emit(FMT("DECLARE_TOOL").integer(slot).integer(sel).s);
    return TNMLInterface::DECLARE_TOOL(slot, sel, ID);
}
// The message is quoted. Any quote inside it is left unescaped.
int32_t TCanonRecorder::PROGRAM_MESSAGE_STOP(const std::string& Msg, const TNMLid& ID) {
    if (Recording) emit(FMT("PROGRAM_MESSAGE_STOP").text(Msg).s);
    return TNMLInterface::PROGRAM_MESSAGE_STOP(Msg, ID);
}
// Seconds are printed without scaling.
int32_t TCanonRecorder::DWELL(double seconds, const TNMLid& ID) {
    if (Recording) emit(FMT("DWELL").real(seconds).s);
    return TNMLInterface::DWELL(seconds, ID);
}
int32_t TCanonRecorder::COMMENT(const std::string& s, const TNMLid& ID) {
    if (Recording) emit(FMT("COMMENT").text(s).s);
    return TNMLInterface::COMMENT(s, ID);
}
// mode is written as an integer. tol and angle are printed raw, not scaled by k.
int32_t TCanonRecorder::SET_MOTION_CONTROL_MODE(int32_t mode, double tol, double angle, const TNMLid& ID) {
    if (Recording) emit(FMT("SET_MOTION_CONTROL_MODE").integer(mode).real(tol).real(angle).s);
    return TNMLInterface::SET_MOTION_CONTROL_MODE(mode, tol, angle, ID);
}
// AxisFlags is uint16_t and is widened for integer().
int32_t TCanonRecorder::SET_AXIS_POSITION(double X, double Y, double Z, double A, double B, double C,
                                          double U, double V, double W, uint16_t AxisFlags,
                                          const TNMLid& ID) {
    if (Recording) emit(FMT("SET_AXIS_POSITION").axes(AXES).integer(AxisFlags).s);
    return TNMLInterface::SET_AXIS_POSITION(AXES, AxisFlags, ID);
}
// Ten integers: the nine axis masks in X…W order, then IsHard.
int32_t TCanonRecorder::SET_STOP_MODE(int32_t XMask, int32_t YMask, int32_t ZMask, int32_t AMask,
                                      int32_t BMask, int32_t CMask, int32_t UMask, int32_t VMask,
                                      int32_t WMask, int32_t IsHard, const TNMLid& ID) {
    if (Recording)
        emit(FMT("SET_STOP_MODE")
                 .integer(XMask)
                 .integer(YMask)
                 .integer(ZMask)
                 .integer(AMask)
                 .integer(BMask)
                 .integer(CMask)
                 .integer(UMask)
                 .integer(VMask)
                 .integer(WMask)
                 .integer(IsHard)
                 .s);
    return TNMLInterface::SET_STOP_MODE(XMask, YMask, ZMask, AMask, BMask, CMask, UMask, VMask, WMask, IsHard,
                                        ID);
}
int32_t TCanonRecorder::ENABLE_ESTOP_PIN(int32_t Enable, int32_t IO, int32_t IOMask, const TNMLid& ID) {
    if (Recording) emit(FMT("ENABLE_ESTOP_PIN").integer(Enable).integer(IO).integer(IOMask).s);
    return TNMLInterface::ENABLE_ESTOP_PIN(Enable, IO, IOMask, ID);
}
int32_t TCanonRecorder::ENABLE_PAUSE_PIN(int32_t Enable, int32_t Style, int32_t IO, const TNMLid& ID) {
    if (Recording) emit(FMT("ENABLE_PAUSE_PIN").integer(Enable).integer(Style).integer(IO).s);
    return TNMLInterface::ENABLE_PAUSE_PIN(Enable, Style, IO, ID);
}
int32_t TCanonRecorder::ENABLE_CYCLESTART_PIN(int32_t Enable, int32_t RepeatEnabled,
                                              int32_t FileStartLocation, const TNMLid& ID) {
    if (Recording)
        emit(
            FMT("ENABLE_CYCLESTART_PIN").integer(Enable).integer(RepeatEnabled).integer(FileStartLocation).s);
    return TNMLInterface::ENABLE_CYCLESTART_PIN(Enable, RepeatEnabled, FileStartLocation, ID);
}
int32_t TCanonRecorder::ENABLE_TERRAIN_FOLLOW_PINS(int32_t Enable, double MinZ, double MaxZ, double Vel,
                                                   const TNMLid& ID) {
    if (Recording) emit(FMT("ENABLE_TERRAIN_FOLLOW_PINS").integer(Enable).real(MinZ).real(MaxZ).real(Vel).s);
    return TNMLInterface::ENABLE_TERRAIN_FOLLOW_PINS(Enable, MinZ, MaxZ, Vel, ID);
}
// The axes are scaled as lengths. DPU and Marg follow unscaled.
int32_t TCanonRecorder::TRAVERSE_IMAGE(double X, double Y, double Z, double A, double B, double C, double U,
                                       double V, double W, double DPU, double Marg, const TNMLid& ID) {
    if (Recording) emit(FMT("TRAVERSE_IMAGE").axes(AXES).real(DPU).real(Marg).s);
    return TNMLInterface::TRAVERSE_IMAGE(AXES, DPU, Marg, ID);
}
// fname arrives as a double and is printed with four decimals like any real. The axes come last,
// after freq, matching the order in which the base call receives them after ID.
int32_t TCanonRecorder::RUN_RASTER_LASER(double fname, double Backlash, double freq, const TNMLid& ID,
                                         double X, double Y, double Z, double A, double B, double C, double U,
                                         double V, double W) {
    if (Recording) emit(FMT("RUN_RASTER_LASER").real(fname).real(Backlash).real(freq).axes(AXES).s);
    return TNMLInterface::RUN_RASTER_LASER(fname, Backlash, freq, ID, AXES);
}

} // namespace diz
