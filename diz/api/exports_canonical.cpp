// Exports that issue canonical operations directly: moves, machine state,
// inputs and outputs, spindle and surface scan. Each returns the guard's code,
// or what the canonical layer reports: 0, or the code of a refused command.
#include <cmath>
#include <initializer_list>
#include <stdexcept>

#include "diz/api/export_frame.h"
#include "diz/core/nml_interface.h"
#include "diz/interp/gcode_interpreter.h"

using namespace diz;

namespace {

// Every canonical export reaches the layer through this. A missing layer throws, and RunExport
// turns that into 999.
TNMLInterface& Canon(TCNCSystem& s) {
    TNMLInterface* layer = s.NML().Layer();
    if (!layer) throw std::logic_error("no canonical layer");
    return *layer;
}

// NaN and infinity from the host would poison the position and the extents
// for the rest of the session: such calls are refused and change nothing.
bool Finite(std::initializer_list<double> values) {
    for (const double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// Reads AxisCount doubles from p, so the host's array must hold at least that many.
bool FiniteAxes(const double* p) {
    for (int i = 0; i < AxisCount; ++i)
        if (!std::isfinite(p[i])) return false;
    return true;
}

// The same code as a null pointer or an over-long text, so a host sees one code for any rejected
// argument.
constexpr int32_t kRefused = DIZ_RESULT_OUT_OF_RANGE;

// Exports without an options argument only change state, or issue a command
// that belongs in the motion stream.
constexpr int32_t kStateOptions = coQueued;

// A mask below 64 is used as given; any other mask keeps only its U, V and W
// bits, so that such a move goes out as a command of its own.
int32_t MaskedMoveMask(int32_t mask) {
    // A negative mask is cut to its nine axis bits first, so it is never taken for a small one.
    if (mask < 0) mask &= 0x1FF;
    // Example: Mask 7 is below 64 and goes through as 7. Mask -1 is cut to 511, which is not below
    // 64, so only its U, V and W bits remain.
    return mask < 64 ? mask : (mask & (AxisBit(axU) | AxisBit(axV) | AxisBit(axW)));
}

// Plain exports run the guard and then the layer with no running-job test, so they still go out
// while a threaded block or tool change runs.
template <class Op> int32_t Run(int mask, Op&& op) {
    return RunExport(mask, [&](TCNCSystem& s) { return op(s, Canon(s)); });
}

// Exports that move the machine, or set its position, for the host. While a
// threaded block or tool change runs they are refused: the machine is busy with
// that job, and they would re-read positions into the interpreter it is using.
template <class Op> int32_t RunMotion(int mask, Op&& op) {
    return RunExport(mask, [&](TCNCSystem& s) {
        // use lives until the lambda returns, so it stays held across the layer call in op.
        const TInterpreterWorker::TUse use = s.UseInterpreterUnlessJobRuns();
        // Both returns are cast to int32_t so the lambda deduces a single return type.
        if (!use) return int32_t(DIZ_RESULT_NOT_IN_POSITION);
        return int32_t(op(s, Canon(s)));
    });
}

} // namespace

extern "C" {

// ---- motion and machine state ----

DIZ_EXPORT int32_t DIZRapidMove(double X, double Y, double Z, double A, double B, double C,
                                int32_t ComOptions) {
    // kGuardDriverNoEstop is 70, bits 0x40, 0x04 and 0x02, so a latched e-stop refuses the move
    // with 10 before RunMotion's job test.
    return RunMotion(kGuardDriverNoEstop, [&](TCNCSystem&, TNMLInterface& nml) {
        if (!Finite({X, Y, Z, A, B, C})) return kRefused;
        // U, V and W are sent as 0; this export moves X to C only.
        return nml.STRAIGHT_TRAVERSE(X, Y, Z, A, B, C, 0, 0, 0, ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZStartLinearMaskedMove(double FeedRate, const double* Position, int32_t Mask,
                                            int32_t IsRelative, int32_t ComOptions) {
    return RunMotion(kGuardDriverNoEstop, [&](TCNCSystem& s, TNMLInterface& nml) {
        // All checks come before Sync and the feed-rate change, so a refused call leaves the feed
        // rate as it was.
        if (!Position || !Finite({FeedRate}) || !FiniteAxes(Position)) return kRefused;
        const TNMLid id = ExportCommandId(ComOptions);
        s.Sync();
        // The feed rate and the move share one identifier, so both carry the caller's options.
        nml.SET_FEED_RATE(FeedRate, id);
        const double* p = Position;
        return nml.STRAIGHT_MASKED_FEED(MaskedMoveMask(Mask), p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7],
                                        p[8], id, IsRelative != 0);
    });
}

DIZ_EXPORT int32_t DIZStartLinearMaskedMoveAbsMM(double FeedRate, const double* Position, int32_t Mask,
                                                 int32_t IsRelative, int32_t ComOptions) {
    return RunMotion(kGuardDriverNoEstop, [&](TCNCSystem& s, TNMLInterface& nml) {
        if (!Position || !Finite({FeedRate}) || !FiniteAxes(Position)) return kRefused;
        const TNMLid id = ExportCommandId(ComOptions);
        s.Sync();
        // The direct millimetre feed setter pairs with the ABS_MM move below; the plain variant
        // pairs SET_FEED_RATE with STRAIGHT_MASKED_FEED.
        nml.SET_FEED_RATE_DIRECT_MM(FeedRate, id);
        const double* p = Position;
        return nml.STRAIGHT_MASKED_FEED_ABS_MM(MaskedMoveMask(Mask), p[0], p[1], p[2], p[3], p[4], p[5], p[6],
                                               p[7], p[8], id, IsRelative != 0);
    });
}

DIZ_EXPORT int32_t DIZStartLinearMaskedMoveSteps(int32_t SpeedSPS, int32_t AccelSPSS, const int32_t* Position,
                                                 int32_t Mask, int32_t IsRelative, int32_t ComOptions) {
    return RunMotion(kGuardDriverNoEstop, [&](TCNCSystem& s, TNMLInterface& nml) {
        // Step counts are integers, so only the null pointer is checked; the cast gives both
        // returns one type.
        if (!Position) return int32_t(DIZ_RESULT_OUT_OF_RANGE);
        diz::TAxes steps;
        // Copied into the library's axis array. Mask goes to the layer as given, not through
        // MaskedMoveMask.
        for (int i = 0; i < AxisCount; ++i)
            steps[i] = Position[i];
        s.Sync();
        return nml.STRAIGHT_MASKED_FEED_STEPS(SpeedSPS, AccelSPSS, Mask, steps, ExportCommandId(ComOptions),
                                              IsRelative != 0);
    });
}

DIZ_EXPORT int32_t DIZJog(double FeedRate, int32_t Directions, int32_t ComOptions) {
    return RunMotion(kGuardDriverNoEstop, [&](TCNCSystem& s, TNMLInterface& nml) {
        if (!Finite({FeedRate})) return kRefused;
        const TNMLid id = ExportCommandId(ComOptions);
        s.Sync();
        nml.SET_FEED_RATE(FeedRate, id);
        // Only the low 24 bits are kept, and the loop reads bits 2n and 2n+1 for each axis n.
        const uint32_t bits = uint32_t(Directions) & 0xFFFFFFu;
        // Axes without a direction bit keep 0 here, but their mask bit stays clear.
        double target[AxisCount] = {};
        int32_t mask = 0;
        for (int n = 0; n < AxisCount; ++n) {
            const TBaseAxisDef& axis = s.MachineDef().Axis(n);
            // Tested first, so an axis with both bits set moves toward its maximum. Example:
            // Directions 3 sets bits 0 and 1 of axis 0, and this branch wins.
            if (bits & (1u << (2 * n))) {
                target[n] = axis.SoftLimMaxMM();
                mask |= AxisBit(n);
            } else if (bits & (1u << (2 * n + 1))) {
                target[n] = axis.SoftLimMinMM();
                mask |= AxisBit(n);
            }
        }
        const double* t = target;
        // The move is absolute (false): each masked axis heads for the soft limit from the machine
        // definition, so that limit is the move's end point.
        return nml.STRAIGHT_MASKED_FEED_ABS_MM(mask, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], id,
                                               false);
    });
}

DIZ_EXPORT int32_t DIZStopMotion(void) {
    return Run(kGuardDriver, [&](TCNCSystem& s, TNMLInterface& nml) {
        // A block still repeating its cycle or body ends at its next step.
        if (TGCodeInterpreterNew* interp = s.GCode().Interpreter()) interp->RequestStop();
        // Issued with coDirect, since this export takes no options. It uses Run rather than
        // RunMotion, so it still goes out while a threaded job holds the interpreter.
        const int32_t r = nml.STOP_MOTION(ExportCommandId(coDirect));
        // Sync follows the stop, and the layer's answer is returned only afterwards.
        s.Sync();
        return r;
    });
}

DIZ_EXPORT int32_t DIZPause(int32_t ComOptions) {
    // Guard 6 has no e-stop bit, so pausing is allowed while the e-stop is latched.
    return Run(kGuardDriver,
               [&](TCNCSystem&, TNMLInterface& nml) { return nml.FEEDHOLD(ExportCommandId(ComOptions)); });
}

DIZ_EXPORT int32_t DIZContinue(void) {
    return Run(kGuardDriverNoEstop, [&](TCNCSystem&, TNMLInterface& nml) {
        // Resuming is refused with 10 under a latched e-stop, and its options are fixed to
        // coDirect.
        return nml.FEEDHOLD_RELEASE(ExportCommandId(coDirect));
    });
}

DIZ_EXPORT int32_t DIZContinueFromWait(void) {
    return Run(kGuardDriverNoEstop, [&](TCNCSystem&, TNMLInterface& nml) {
        // Same guard and options as DIZContinue, but this releases the user feed hold.
        return nml.USER_FEEDHOLD_RELEASE(ExportCommandId(coDirect));
    });
}

DIZ_EXPORT int32_t DIZSavePosition(int32_t ComOptions) {
    // Guard 14 includes bit 0x08, so without an open controller this returns 3.
    return Run(kGuardController, [&](TCNCSystem&, TNMLInterface& nml) {
        return nml.SAVE_POSITION(ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZRestorePosition(double FeedRate, int32_t Mask, int32_t ComOptions) {
    // kGuardAll is 78, bits 0x40, 0x08, 0x04 and 0x02. The e-stop and controller tests run in the
    // guard, and RunMotion adds the running-job test.
    return RunMotion(kGuardAll, [&](TCNCSystem&, TNMLInterface& nml) {
        if (!Finite({FeedRate})) return kRefused;
        return nml.RESTORE_POSITION(FeedRate, Mask, ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZSetAxisCoordinates(double X, double Y, double Z, double A, double B, double C,
                                         uint8_t AxisFlags, int32_t ComOptions) {
    return RunMotion(kGuardDriver, [&](TCNCSystem& s, TNMLInterface& nml) {
        if (!Finite({X, Y, Z, A, B, C})) return kRefused;
        // AxisFlags is cut to the X to C bits, so a U, V or W flag passed here is dropped.
        const int32_t r = nml.SET_AXIS_POSITION(X, Y, Z, A, B, C, 0, 0, 0, uint16_t(AxisFlags & XYZABCMask),
                                                ExportCommandId(ComOptions));
        // Sync runs after the layer call even when the layer reports a failure, and r is returned
        // afterwards.
        s.Sync();
        return r;
    });
}

DIZ_EXPORT int32_t DIZSetAxisCoordinatesMM(double X, double Y, double Z, double A, double B, double C,
                                           uint8_t AxisFlags, int32_t ComOptions) {
    return RunMotion(kGuardDriver, [&](TCNCSystem& s, TNMLInterface& nml) {
        if (!Finite({X, Y, Z, A, B, C})) return kRefused;
        const int32_t r = nml.SET_AXIS_POSITION_MM(
            X, Y, Z, A, B, C, 0, 0, 0, uint16_t(AxisFlags & XYZABCMask), ExportCommandId(ComOptions));
        s.Sync();
        return r;
    });
}

DIZ_EXPORT int32_t DIZSetAxisCoordinatesUVW(double U, double V, double W, int32_t AxisFlags,
                                            int32_t ComOptions) {
    return RunMotion(kGuardDriver, [&](TCNCSystem& s, TNMLInterface& nml) {
        if (!Finite({U, V, W})) return kRefused;
        // Only the U, V and W bits survive; X to C go out as 0 with their flags cleared.
        const uint16_t flags = uint16_t(AxisFlags & (AxisBit(axU) | AxisBit(axV) | AxisBit(axW)));
        const int32_t r =
            nml.SET_AXIS_POSITION(0, 0, 0, 0, 0, 0, U, V, W, flags, ExportCommandId(ComOptions));
        s.Sync();
        return r;
    });
}

DIZ_EXPORT int32_t DIZSetAxisCoordinatesSteps(int32_t X, int32_t Y, int32_t Z, int32_t A, int32_t B,
                                              int32_t C, uint8_t AxisFlags, int32_t ComOptions) {
    return RunMotion(kGuardDriver, [&](TCNCSystem& s, TNMLInterface& nml) {
        // Integers need no finiteness test, and AxisFlags goes in uncut.
        const int32_t r =
            nml.SET_AXIS_POSITION_RAW(X, Y, Z, A, B, C, 0, 0, 0, AxisFlags, ExportCommandId(ComOptions));
        s.Sync();
        return r;
    });
}

DIZ_EXPORT int32_t DIZExecuteG27Home(double X, double Y, double Z, double A, double B, double C,
                                     uint8_t AxisFlags, int32_t ComOptions) {
    return RunMotion(kGuardDriverNoEstop, [&](TCNCSystem&, TNMLInterface& nml) {
        if (!Finite({X, Y, Z, A, B, C})) return kRefused;
        // AxisFlags & 255 keeps all eight bits of a uint8_t, so the flags pass unchanged.
        return nml.EXECUTE_G27_HOME(X, Y, Z, A, B, C, 0, 0, 0, AxisFlags & 255, ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZExecuteG30Home(double X, double Y, double Z, double A, double B, double C,
                                     uint8_t AxisFlags, int32_t ComOptions) {
    return RunMotion(kGuardDriverNoEstop, [&](TCNCSystem&, TNMLInterface& nml) {
        if (!Finite({X, Y, Z, A, B, C})) return kRefused;
        return nml.EXECUTE_G30_HOME(X, Y, Z, A, B, C, 0, 0, 0, AxisFlags & 255, ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZSetAxisOffsets(double X, double Y, double Z, double A, double B, double C) {
    // kGuardSystem (2) needs only the system: there is no e-stop, controller or job test.
    return Run(kGuardSystem, [&](TCNCSystem&, TNMLInterface& nml) {
        if (!Finite({X, Y, Z, A, B, C})) return kRefused;
        // Sent with queued options. The layer's return value is dropped, and the export returns 0.
        nml.SET_AXIS_OFFSETS(X, Y, Z, A, B, C, 0, 0, 0, XYZABCMask, ExportCommandId(kStateOptions));
        return 0;
    });
}

// Issues the same operation as DIZSetAxisOffsets; hosts rely on that.
DIZ_EXPORT int32_t DIZSetAxisOffsetsMM(double X, double Y, double Z, double A, double B, double C) {
    // Calls the export itself, so the guard, the finiteness check and the exception handling are
    // those of DIZSetAxisOffsets.
    return DIZSetAxisOffsets(X, Y, Z, A, B, C);
}

DIZ_EXPORT int32_t DIZSetOriginOffsets(double X, double Y, double Z, double A, double B, double C) {
    return Run(kGuardSystem, [&](TCNCSystem&, TNMLInterface& nml) {
        if (!Finite({X, Y, Z, A, B, C})) return kRefused;
        nml.SET_ORIGIN_OFFSETS(X, Y, Z, A, B, C, 0, 0, 0, ExportCommandId(kStateOptions));
        return 0;
    });
}

// Issues the same operation as DIZSetOriginOffsets; hosts rely on that.
DIZ_EXPORT int32_t DIZSetOriginOffsetsMM(double X, double Y, double Z, double A, double B, double C) {
    // Same delegation as DIZSetAxisOffsetsMM, with DIZSetOriginOffsets's guard and checks.
    return DIZSetOriginOffsets(X, Y, Z, A, B, C);
}

DIZ_EXPORT int32_t DIZSetFeedrate(double rate) {
    return Run(kGuardSystem, [&](TCNCSystem&, TNMLInterface& nml) {
        if (!Finite({rate})) return kRefused;
        // Queued like the other state setters, and the layer's result is not returned.
        nml.SET_FEED_RATE(rate, ExportCommandId(kStateOptions));
        return 0;
    });
}

DIZ_EXPORT int32_t DIZSelectPlane(int32_t in_plane) {
    return Run(kGuardSystem, [&](TCNCSystem&, TNMLInterface& nml) {
        // in_plane is passed on unchecked, and the call returns 0.
        nml.SELECT_PLANE(in_plane, ExportCommandId(kStateOptions));
        return 0;
    });
}

DIZ_EXPORT int32_t DIZUseLengthUnits(int32_t in_unit) {
    return Run(kGuardSystem, [&](TCNCSystem&, TNMLInterface& nml) {
        nml.USE_LENGTH_UNITS(in_unit, ExportCommandId(kStateOptions));
        return 0;
    });
}

DIZ_EXPORT int32_t DIZSetMotionControlMode(int32_t mode, double tol, double angle) {
    return Run(kGuardSystem, [&](TCNCSystem&, TNMLInterface& nml) {
        if (!Finite({tol, angle})) return kRefused;
        // Unlike the neighbouring state setters, this one returns the layer's code.
        return nml.SET_MOTION_CONTROL_MODE(mode, tol, angle, ExportCommandId(kStateOptions));
    });
}

DIZ_EXPORT int32_t DIZDwell(double Seconds, int32_t ComOptions) {
    return Run(kGuardDriver, [&](TCNCSystem&, TNMLInterface& nml) {
        // A negative duration is refused with 6 along with a non-finite one.
        if (!(Finite({Seconds}) && Seconds >= 0)) return kRefused;
        return nml.DWELL(Seconds, ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZSetStopMode(const int32_t* Masks, int32_t IsHard, int32_t ComOptions) {
    return Run(kGuardController, [&](TCNCSystem&, TNMLInterface& nml) {
        // The null check comes first; then nine masks are read from the array in order.
        if (!Masks) return int32_t(DIZ_RESULT_OUT_OF_RANGE);
        const int32_t* m = Masks;
        return nml.SET_STOP_MODE(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], IsHard,
                                 ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZSetStopModeHomeSwitches(int32_t IsHard, int32_t ComOptions) {
    return Run(kGuardController, [&](TCNCSystem&, TNMLInterface& nml) {
        return nml.SET_STOP_MODE(1, 2, 4, 8, 16, 32, 4096, 8192, 16384, IsHard, ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZSetStopModeEstopPin(int32_t IsHard, int32_t ComOptions) {
    return Run(kGuardController, [&](TCNCSystem&, TNMLInterface& nml) {
        return nml.SET_STOP_MODE(128, 128, 128, 128, 128, 128, 128, 128, 128, IsHard,
                                 ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZSetStopModeNone(int32_t ComOptions) {
    return Run(kGuardController, [&](TCNCSystem&, TNMLInterface& nml) {
        // All nine masks are 0 and IsHard is fixed at 0, since this export takes no IsHard
        // argument.
        return nml.SET_STOP_MODE(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZEnterAutonomousMode(int32_t ComOptions) {
    return Run(kGuardController, [&](TCNCSystem&, TNMLInterface& nml) {
        return nml.SET_AUTONAMOUS_MODE(ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZOptionalProgramStop(void) {
    return Run(kGuardSystem, [&](TCNCSystem&, TNMLInterface& nml) {
        // The layer's answer is dropped, and the export returns 0.
        nml.OPTIONAL_PROGRAM_STOP(ExportCommandId(kStateOptions));
        return 0;
    });
}

DIZ_EXPORT int32_t DIZProgramStop(void) {
    return Run(kGuardSystem, [&](TCNCSystem&, TNMLInterface& nml) {
        return nml.PROGRAM_STOP(ExportCommandId(kStateOptions));
    });
}

DIZ_EXPORT int32_t DIZProgramMessageStop(const char16_t* Msg) {
    return Run(kGuardSystem, [&](TCNCSystem&, TNMLInterface& nml) {
        std::string text;
        // False for a text longer than DIZ_MAX_TEXT_UNITS or unterminated within that bound, which
        // gives 6 before anything is issued.
        if (!BoundedUtf16ToUtf8(Msg, text)) return kRefused;
        return nml.PROGRAM_MESSAGE_STOP(text, ExportCommandId(kStateOptions));
    });
}

DIZ_EXPORT int32_t DIZMsg(const char16_t* Msg, int32_t ComOptions) {
    return Run(kGuardDriver, [&](TCNCSystem&, TNMLInterface& nml) {
        std::string text;
        if (!BoundedUtf16ToUtf8(Msg, text)) return kRefused;
        // Same operation as DIZProgramMessageStop, but with the caller's options and mask 6.
        return nml.PROGRAM_MESSAGE_STOP(text, ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZComment(const char16_t* Text, int32_t ComOptions) {
    return Run(kGuardDriver, [&](TCNCSystem&, TNMLInterface& nml) {
        std::string text;
        if (!BoundedUtf16ToUtf8(Text, text)) return kRefused;
        return nml.COMMENT(text, ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZPalletteShuttle(int32_t ComOptions) {
    return Run(kGuardSystem, [&](TCNCSystem&, TNMLInterface& nml) {
        // Uses the caller's options, but drops the layer's result.
        nml.PALLET_SHUTTLE(ExportCommandId(ComOptions));
        return 0;
    });
}

DIZ_EXPORT int32_t DIZFeedRateOverride(int32_t Percent, int32_t ComOptions) {
    return Run(kGuardDriver, [&](TCNCSystem&, TNMLInterface& nml) {
        // Percent goes to the layer without a range check here.
        return nml.FEEDRATE_OVERRIDE(Percent, ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZEnableSpeedOverride(int32_t ComOptions) {
    return Run(kGuardDriver, [&](TCNCSystem&, TNMLInterface& nml) {
        nml.ENABLE_SPEED_OVERRIDE(ExportCommandId(ComOptions));
        return 0;
    });
}

DIZ_EXPORT int32_t DIZEnableFeedOverride(int32_t ComOptions) {
    return Run(kGuardDriver, [&](TCNCSystem&, TNMLInterface& nml) {
        nml.ENABLE_FEED_OVERRIDE(ExportCommandId(ComOptions));
        return 0;
    });
}

DIZ_EXPORT int32_t DIZDisableSpeedOverride(int32_t ComOptions) {
    return Run(kGuardDriver, [&](TCNCSystem&, TNMLInterface& nml) {
        nml.DISABLE_SPEED_OVERRIDE(ExportCommandId(ComOptions));
        return 0;
    });
}

DIZ_EXPORT int32_t DIZDisableFeedOverride(int32_t ComOptions) {
    return Run(kGuardDriver, [&](TCNCSystem&, TNMLInterface& nml) {
        nml.DISABLE_FEED_OVERRIDE(ExportCommandId(ComOptions));
        return 0;
    });
}

DIZ_EXPORT int32_t DIZUseToolLengthOffset(int32_t ToolNum) {
    return Run(kGuardSystem, [&](TCNCSystem& s, TNMLInterface& nml) {
        // The tool record is fetched by value. Its Z offset and then its X offset are passed to
        // the layer without a command identifier, and 0 is returned.
        const TCNCTool tool = s.GetTool(ToolNum);
        nml.USE_TOOL_LENGTH_OFFSET(tool.ZOffset, tool.XOffset);
        return 0;
    });
}

// ---- inputs and outputs ----

DIZ_EXPORT int32_t DIZSetInputPolarities(int32_t PolaritiesMask, int32_t ComOptions) {
    return Run(kGuardController, [&](TCNCSystem&, TNMLInterface& nml) {
        // The polarity and pin-enable exports use guard 14 and return 3 without an open
        // controller.
        return nml.SET_INPUT_POLARITIES(PolaritiesMask, ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZSetOutputPolarities(int32_t PolaritiesMask, int32_t ComOptions) {
    return Run(kGuardController, [&](TCNCSystem&, TNMLInterface& nml) {
        return nml.SET_OUTPUT_POLARITIES(PolaritiesMask, ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZEnableEstopPin(int32_t Enable, int32_t IO, int32_t IOMask, int32_t ComOptions) {
    return Run(kGuardController, [&](TCNCSystem&, TNMLInterface& nml) {
        return nml.ENABLE_ESTOP_PIN(Enable, IO, IOMask, ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZEnablePausePin(int32_t Enable, int32_t Style, int32_t IO, int32_t ComOptions) {
    return Run(kGuardController, [&](TCNCSystem&, TNMLInterface& nml) {
        return nml.ENABLE_PAUSE_PIN(Enable, Style, IO, ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZEnableCycleStartPin(int32_t Enable, int32_t RepeatEnabled, int32_t FileStartLocation,
                                          int32_t ComOptions) {
    return Run(kGuardController, [&](TCNCSystem&, TNMLInterface& nml) {
        return nml.ENABLE_CYCLESTART_PIN(Enable, RepeatEnabled, FileStartLocation,
                                         ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZEnableTerrainFollowPins(int32_t Enable, int32_t ComOptions, double MinZ, double MaxZ,
                                              double Vel) {
    return Run(kGuardDriver, [&](TCNCSystem&, TNMLInterface& nml) {
        // MinZ, MaxZ and Vel must be finite; their relative order is not checked here.
        if (!Finite({MinZ, MaxZ, Vel})) return kRefused;
        return nml.ENABLE_TERRAIN_FOLLOW_PINS(Enable, MinZ, MaxZ, Vel, ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZSetProbe(int32_t State, int32_t ComOptions) {
    return Run(kGuardDriver, [&](TCNCSystem&, TNMLInterface& nml) {
        if (State == 0) return nml.TURN_PROBE_OFF(ExportCommandId(ComOptions));
        if (State == 1 || State == 2) return nml.TURN_PROBE_ON(State, ExportCommandId(ComOptions));
        // Any other State issues nothing and reports success.
        return int32_t(0);
    });
}

DIZ_EXPORT int32_t DIZMistOn(int32_t ComOptions) {
    return Run(kGuardDriver,
               [&](TCNCSystem&, TNMLInterface& nml) { return nml.MIST_ON(ExportCommandId(ComOptions)); });
}

DIZ_EXPORT int32_t DIZMistOff(int32_t ComOptions) {
    return Run(kGuardDriver,
               [&](TCNCSystem&, TNMLInterface& nml) { return nml.MIST_OFF(ExportCommandId(ComOptions)); });
}

DIZ_EXPORT int32_t DIZFloodOn(int32_t ComOptions) {
    return Run(kGuardDriver,
               [&](TCNCSystem&, TNMLInterface& nml) { return nml.FLOOD_ON(ExportCommandId(ComOptions)); });
}

DIZ_EXPORT int32_t DIZFloodOff(int32_t ComOptions) {
    return Run(kGuardDriver,
               [&](TCNCSystem&, TNMLInterface& nml) { return nml.FLOOD_OFF(ExportCommandId(ComOptions)); });
}

DIZ_EXPORT int32_t DIZOutputIO(int32_t Output, int32_t Mask, int32_t ComOptions) {
    return Run(kGuardDriverNoEstop, [&](TCNCSystem&, TNMLInterface& nml) {
        // The output exports use guard 70, so each is refused with 10 under a latched e-stop.
        return nml.SET_AUX_OUTPUT_PORT(Output, Mask, ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZSetMotionOutputPin(int32_t pinID, int32_t ComOptions) {
    return Run(kGuardDriverNoEstop, [&](TCNCSystem&, TNMLInterface& nml) {
        return nml.SET_MOTION_OUTPUT_BIT(pinID, ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZClearMotionOutputPin(int32_t pinID, int32_t ComOptions) {
    return Run(kGuardDriverNoEstop, [&](TCNCSystem&, TNMLInterface& nml) {
        return nml.CLEAR_MOTION_OUTPUT_BIT(pinID, ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZSetAuxOutputBit(int32_t pinID, int32_t ComOptions) {
    return Run(kGuardDriverNoEstop, [&](TCNCSystem&, TNMLInterface& nml) {
        return nml.SET_AUX_OUTPUT_BIT(pinID, ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZClearAuxOutputBit(int32_t pinID, int32_t ComOptions) {
    return Run(kGuardDriverNoEstop, [&](TCNCSystem&, TNMLInterface& nml) {
        return nml.CLEAR_AUX_OUTPUT_BIT(pinID, ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZSetUserFlag(int32_t Flag, int32_t ComOptions) {
    return Run(kGuardDriver, [&](TCNCSystem&, TNMLInterface& nml) {
        // Every int32 value is exactly representable as a double, so the conversion loses nothing.
        return nml.SET_USER_FLAG(double(Flag), ExportCommandId(ComOptions));
    });
}

// ---- spindle ----

DIZ_EXPORT int32_t DIZSetSpindleSpeed(double Speed, int32_t ComOptions) {
    return Run(kGuardDriver, [&](TCNCSystem&, TNMLInterface& nml) {
        if (!Finite({Speed})) return kRefused;
        return nml.SET_SPINDLE_SPEED(Speed, ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZStopSpindleTurning(int32_t ComOptions) {
    // Guard 6 has no e-stop bit, so the spindle can be stopped under a latched e-stop. The start
    // exports below use 70 and are refused.
    return Run(kGuardDriver, [&](TCNCSystem&, TNMLInterface& nml) {
        return nml.STOP_SPINDLE_TURNING(ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZStartSpindleClockwise(int32_t ComOptions) {
    return Run(kGuardDriverNoEstop, [&](TCNCSystem&, TNMLInterface& nml) {
        return nml.START_SPINDLE_CLOCKWISE(ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZStartSpindleCounterClockwise(int32_t ComOptions) {
    return Run(kGuardDriverNoEstop, [&](TCNCSystem&, TNMLInterface& nml) {
        return nml.START_SPINDLE_COUNTERCLOCKWISE(ExportCommandId(ComOptions));
    });
}

DIZ_EXPORT int32_t DIZOrientSpindle(double Orientation, int32_t Dir, int32_t ComOptions) {
    return Run(kGuardDriverNoEstop, [&](TCNCSystem&, TNMLInterface& nml) {
        if (!Finite({Orientation})) return kRefused;
        // Returns 0 once Orientation is finite; the layer's answer is not passed on.
        nml.ORIENT_SPINDLE(Orientation, Dir, ExportCommandId(ComOptions));
        return 0;
    });
}

DIZ_EXPORT int32_t DIZStopSpeedFeedSynch(int32_t ComOptions) {
    return Run(kGuardDriver, [&](TCNCSystem&, TNMLInterface& nml) {
        // Stopping speed-feed synch is allowed under a latched e-stop, while starting it (guard
        // 70) is not.
        nml.STOP_SPEED_FEED_SYNCH(ExportCommandId(ComOptions));
        return 0;
    });
}

DIZ_EXPORT int32_t DIZStartSpeedFeedSynch(int32_t ComOptions) {
    return Run(kGuardDriverNoEstop, [&](TCNCSystem&, TNMLInterface& nml) {
        nml.START_SPEED_FEED_SYNCH(ExportCommandId(ComOptions));
        return 0;
    });
}

// ---- surface scan ----

DIZ_EXPORT int32_t DIZScanXY(double MinX, double MaxX, double MinY, double MaxY, double MinZ, double MaxZ,
                             double XRes, double YRes, double Vel) {
    return RunMotion(kGuardAll, [&](TCNCSystem&, TNMLInterface& nml) {
        // All nine numbers must be finite; their order and signs go to the layer as given.
        if (!Finite({MinX, MaxX, MinY, MaxY, MinZ, MaxZ, XRes, YRes, Vel})) return kRefused;
        // The scan call takes no command identifier, so the layer gets no host options.
        return nml.PERFORM_SCAN_XY(MinX, MaxX, MinY, MaxY, MinZ, MaxZ, XRes, YRes, Vel);
    });
}

DIZ_EXPORT int32_t DIZSaveScanToSTL(const char16_t* FileName, double TipDia) {
    return Run(kGuardController, [&](TCNCSystem&, TNMLInterface& nml) {
        std::string name;
        // The name is converted first. A failed conversion or a non-finite tip diameter both give
        // 6.
        if (!BoundedUtf16ToUtf8(FileName, name) || !Finite({TipDia})) return kRefused;
        return nml.SAVE_SCAN(name, TipDia);
    });
}

} // extern "C"
