// A canonical layer that writes one text line per canonical call it receives
// (name, then the arguments; lengths in mm with 4 decimals) and then does what
// the real layer does. Used by the diz-canon tool, tests and benchmarks.
#pragma once

#include <string>
#include <vector>

#include "diz/core/nml_interface.h"

namespace diz {

// Each override keeps the base interface's name and argument list exactly, so the interpreter
// drives the recorder as it would drive the real layer. Error(), which diz-canon's main calls
// after a failing line, is not declared here, so it comes from TNMLInterface.
class TCanonRecorder : public TNMLInterface {
public:
    // Recorded lines, in the order the calls arrived. diz-canon prints them one per output line as
    // they stand. TCanonRun clears them right after the interpreter's init, so only calls made by
    // program blocks remain.
    std::vector<std::string> Lines;
    // When false, nothing is written (benchmarks of the layers themselves).
    bool Recording = true;

    // The TNMLid that TCanonRun::Block hands to ReadAndExecute carries the line number in GCid and
    // options 3. Motion, arc, program-end and home calls return an int32_t result in their
    // signatures, while most settings calls below return nothing.
    int32_t STRAIGHT_FEED(double X, double Y, double Z, double A, double B, double C, double U, double V,
                          double W, const TNMLid& ID) override;
    int32_t STRAIGHT_TRAVERSE(double X, double Y, double Z, double A, double B, double C, double U, double V,
                              double W, const TNMLid& ID) override;
    // The first six arguments are named by position in the plane rather than by axis letter, with
    // a rotation between them and the end on the remaining axis. A to W follow, so no X, Y or Z
    // parameter appears in this call.
    int32_t ARC_FEED(double first_end, double second_end, double first_axis, double second_axis,
                     int32_t rotation, double axis_end_point, double A, double B, double C, double U,
                     double V, double W, const TNMLid& ID) override;
    int32_t PROGRAM_END(const TNMLid& ID) override;
    int32_t EXECUTE_G27_HOME(double X, double Y, double Z, double A, double B, double C, double U, double V,
                             double W, int32_t AxisFlags, const TNMLid& ID) override;
    int32_t EXECUTE_G30_HOME(double X, double Y, double Z, double A, double B, double C, double U, double V,
                             double W, int32_t AxisFlags, const TNMLid& ID) override;
    // This call, USE_TOOL_LENGTH_OFFSET, SET_WORKING_DIRECTORY and SET_FILE_NAME take no TNMLid,
    // so nothing ties them to a block's line number.
    void SUSPEND_OFFSETS_G53(bool Suspend) override;
    void SET_ORIGIN_OFFSETS(double X, double Y, double Z, double A, double B, double C, double U, double V,
                            double W, const TNMLid& ID) override;
    // The setting and adjusting offset calls take all nine axis values plus an int32_t flags word.
    // SET_ORIGIN_OFFSETS takes the nine values without any flags.
    void SET_AXIS_OFFSETS(double X, double Y, double Z, double A, double B, double C, double U, double V,
                          double W, int32_t flags, const TNMLid& ID) override;
    void ADJUST_AXIS_OFFSETS(double X, double Y, double Z, double A, double B, double C, double U, double V,
                             double W, int32_t flags, const TNMLid& ID) override;
    void USE_TOOL_LENGTH_OFFSET(double TLO, double TWO) override;
    void SET_FEED_RATE(double rate, const TNMLid& ID) override;
    void SELECT_PLANE(int32_t in_plane, const TNMLid& ID) override;
    void SET_LINEAR_AXES(int32_t Axes, const TNMLid& ID) override;
    void SELECT_SPINDLE(int32_t spindle, int32_t MinPWM, int32_t MaxPWM, int32_t MinRPM, int32_t MaxRPM,
                        int32_t Freq, const TNMLid& ID) override;
    void SET_WORKING_DIRECTORY(const std::string& Dir) override;
    void SET_FILE_NAME(const std::string& fn) override;
    void USE_LENGTH_UNITS(int32_t in_unit, const TNMLid& ID) override;
    void SET_NUM_SPINDLES(int32_t num, const TNMLid& ID) override;
    void SELECT_TOOL(int32_t slot, const TNMLid& ID) override;
    void OPTIONAL_PROGRAM_STOP(const TNMLid& ID) override;
    void PALLET_SHUTTLE(const TNMLid& ID) override;
    void START_SPEED_FEED_SYNCH(const TNMLid& ID) override;
    void STOP_SPEED_FEED_SYNCH(const TNMLid& ID) override;
    void ENABLE_SPEED_OVERRIDE(const TNMLid& ID) override;
    void ENABLE_FEED_OVERRIDE(const TNMLid& ID) override;
    void DISABLE_SPEED_OVERRIDE(const TNMLid& ID) override;
    void DISABLE_FEED_OVERRIDE(const TNMLid& ID) override;
    void ORIENT_SPINDLE(double val, int32_t Dir, const TNMLid& ID) override;
    // Of the per-axis limit setters, only acceleration returns a result. Velocity, backlash, soft
    // limits and steps per unit return void, though all take nine values and an AxisMask.
    int32_t SET_AXIS_ACCEL(double X, double Y, double Z, double A, double B, double C, double U, double V,
                           double W, int32_t AxisMask, const TNMLid& ID) override;
    void SET_AXIS_VEL(double X, double Y, double Z, double A, double B, double C, double U, double V,
                      double W, int32_t AxisMask, const TNMLid& ID) override;
    void SET_AXIS_BACKLASH(double X, double Y, double Z, double A, double B, double C, double U, double V,
                           double W, int32_t AxisMask, const TNMLid& ID) override;
    void SET_SOFTLIM_MIN(double X, double Y, double Z, double A, double B, double C, double U, double V,
                         double W, int32_t AxisMask, const TNMLid& ID) override;
    void SET_SOFTLIM_MAX(double X, double Y, double Z, double A, double B, double C, double U, double V,
                         double W, int32_t AxisMask, const TNMLid& ID) override;
    void SET_STEPS_PER_UNIT(double X, double Y, double Z, double A, double B, double C, double U, double V,
                            double W, int32_t AxisMask, const TNMLid& ID) override;
    int32_t SET_SPINDLE_SPEED(double R, const TNMLid& ID) override;
    int32_t START_SPINDLE_CLOCKWISE(const TNMLid& ID) override;
    int32_t START_SPINDLE_COUNTERCLOCKWISE(const TNMLid& ID) override;
    int32_t STOP_SPINDLE_TURNING(const TNMLid& ID) override;
    int32_t MIST_ON(const TNMLid& ID) override;
    int32_t MIST_OFF(const TNMLid& ID) override;
    int32_t FLOOD_ON(const TNMLid& ID) override;
    int32_t FLOOD_OFF(const TNMLid& ID) override;
    int32_t SET_MOTION_OUTPUT_BIT(int32_t pinID, const TNMLid& ID) override;
    int32_t CLEAR_MOTION_OUTPUT_BIT(int32_t pinID, const TNMLid& ID) override;
    int32_t SET_AUX_OUTPUT_BIT(int32_t pinID, const TNMLid& ID) override;
    int32_t CLEAR_AUX_OUTPUT_BIT(int32_t pinID, const TNMLid& ID) override;
    int32_t SET_PWM_FREQUENCY_DUTY(double frequency, double duty, int32_t mask, const TNMLid& ID) override;
    int32_t SET_VECTOR_LASER(double freq, double minduty, double maxduty, const TNMLid& ID) override;
    int32_t SET_PWM_TICKLE(double frequency, double duty, int32_t OnOff, const TNMLid& ID) override;
    int32_t SET_USER_FLAG(double Flag, const TNMLid& ID) override;
    int32_t DECLARE_TOOL(int32_t slot, int32_t sel, const TNMLid& ID) override;
    int32_t WAIT_FOR_INPUT_BIT(int32_t BitMask, const TNMLid& ID) override;
    int32_t WAIT_FOR_USER_INPUT(int32_t code, const TNMLid& ID) override;
    int32_t PROGRAM_STOP(const TNMLid& ID) override;
    int32_t PROGRAM_MESSAGE_STOP(const std::string& Msg, const TNMLid& ID) override;
    int32_t DWELL(double seconds, const TNMLid& ID) override;
    int32_t COMMENT(const std::string& s, const TNMLid& ID) override;
    int32_t SET_MOTION_CONTROL_MODE(int32_t mode, double tol, double angle, const TNMLid& ID) override;
    int32_t WAIT_FOR_NO_MOTION(const TNMLid& ID) override;
    // AxisFlags is a uint16_t here, unlike the int32_t masks elsewhere, and the override must keep
    // that type to match the base.
    int32_t SET_AXIS_POSITION(double X, double Y, double Z, double A, double B, double C, double U, double V,
                              double W, uint16_t AxisFlags, const TNMLid& ID) override;
    // Stop mode takes one mask per axis and a hard-stop flag instead of nine values and a single
    // mask.
    int32_t SET_STOP_MODE(int32_t XMask, int32_t YMask, int32_t ZMask, int32_t AMask, int32_t BMask,
                          int32_t CMask, int32_t UMask, int32_t VMask, int32_t WMask, int32_t IsHard,
                          const TNMLid& ID) override;
    int32_t TURN_PROBE_ON(int32_t State, const TNMLid& ID) override;
    int32_t ENABLE_ESTOP_PIN(int32_t Enable, int32_t IO, int32_t IOMask, const TNMLid& ID) override;
    int32_t ENABLE_PAUSE_PIN(int32_t Enable, int32_t Style, int32_t IO, const TNMLid& ID) override;
    int32_t ENABLE_CYCLESTART_PIN(int32_t Enable, int32_t RepeatEnabled, int32_t FileStartLocation,
                                  const TNMLid& ID) override;
    int32_t ENABLE_TERRAIN_FOLLOW_PINS(int32_t Enable, double MinZ, double MaxZ, double Vel,
                                       const TNMLid& ID) override;
    int32_t SET_INPUT_POLARITIES(int32_t PolaritiesMask, const TNMLid& ID) override;
    int32_t SET_OUTPUT_POLARITIES(int32_t PolaritiesMask, const TNMLid& ID) override;
    // The spelling AUTONAMOUS has to match the base declaration, or override would not compile.
    int32_t SET_AUTONAMOUS_MODE(const TNMLid& ID) override;
    int32_t TRAVERSE_IMAGE(double X, double Y, double Z, double A, double B, double C, double U, double V,
                           double W, double DPU, double Marg, const TNMLid& ID) override;
    // Only this call puts the TNMLid before the axis values, and it takes fname as a double. The
    // override keeps the base order as it stands.
    int32_t RUN_RASTER_LASER(double fname, double Backlash, double freq, const TNMLid& ID, double X, double Y,
                             double Z, double A, double B, double C, double U, double V, double W) override;

private:
    // Starts a line: the name, then arguments appended by the helpers.
    class TLine;
    // Takes the finished line by value, so a caller can move a built string in without a copy.
    void emit(std::string line);
};

} // namespace diz
