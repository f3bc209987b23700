// The canonical machining command layer. The interpreter and the exports call
// its upper-case operations; each one changes the program state kept here or
// builds one numbered command record and hands it to the installed
// post-processor.
//
// Lengths given to the operations are in program units unless the name says
// MM or STEPS; the layer converts them with one unit factor (25.4 in inch
// mode, applied to A, B and C as well). Texts are UTF-8.
//
// Operations that build records return 0, or a non-zero code when the layer
// refuses the request (ResultRefused) or the post-processor reports a failure.
// The operations are virtual so that a recorder can stand in for the layer.
//
// Each operation holds the layer's operation lock while it runs, so that the
// interpreter's worker thread and the exports that must not wait for it (e-stop,
// stop, status) never overlap inside the layer, its post-processor or the
// driver behind it; they wait at most for one operation.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "diz/core/nml_codes.h"
#include "diz/core/nml_types.h"

namespace diz {

class TNMLPostProcessor;
class TBaseMechanicalDef;

// Result of a request the layer will not turn into motion (it would divide by
// zero or flood the queue); the interface code "Out of Range".
constexpr int32_t ResultRefused = 6;

// The largest number of scan lines one picture traverse may produce.
constexpr int32_t MaxImageTraverseLines = 100000;

struct TActiveGCodes {
    std::array<int32_t, 12> ActiveGcodes{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

struct TActiveMCodes {
    std::array<int32_t, 7> ActiveMcodes{};
};

struct TActiveSettings {
    std::array<double, 4> ActiveSettings{};
};

// Program state reported back as the interpreter status.
struct TInterpStatus {
    int32_t fActivePlane = 1;             // 1 XY, 2 YZ, 3 XZ
    double fProgrammedFeedrate = 1.0;     // program units per minute
    double fCurrentLinearFeedRate = 60.0; // mm/s
    double fCurrentAngularFeedRate = 0;   // mm/s
    double fFeedrateOverride = 100;
    double fSpindleSpeed = 100;
    double fLinearUnits = 1.0; // mm per program unit
    int32_t fUnits = 2;        // 1 inch, 2 mm
    bool fLinearA = false;
    bool fLinearB = false;
    bool fLinearC = false;
    TCANON_POSITION fProgramOrigin;
    TCANON_POSITION fAxisOrigin;
    int32_t fCurrentSpindle = 1;
    double fCurrentToolLengthOffset = 0;
    double fCurrentToolWidthOffset = 0;
    int32_t fFirstToolNum = 0;
    bool fProbing = false;
    TActiveGCodes fActiveGs;
    TActiveMCodes fActiveMs;
    TActiveSettings fActiveSettings;
};

class TNMLInterface {
public:
    TNMLInterface();
    virtual ~TNMLInterface();
    TNMLInterface(const TNMLInterface&) = delete;
    TNMLInterface& operator=(const TNMLInterface&) = delete;

    // Held by every operation; callers that reach the post-processor or the
    // driver around the layer take it for as long as they use them.
    using TOperationLock = std::unique_lock<std::recursive_mutex>;
    TOperationLock LockOperation() const { return TOperationLock(fOperationLock); }

    // ---- life cycle and shared state ----

    // Clears extents, messages and the end point between programs; the command
    // counter and the backlash offsets survive.
    virtual void Reset();
    void ClearExtents();

    TNMLPostProcessor* Planner() const { return fPlanner; }
    void SetPlanner(TNMLPostProcessor* planner) { fPlanner = planner; }

    int32_t SoftLimitStyle() const { return fSoftLimitStyle; }
    void SetSoftLimitStyle(int32_t style) {
        const TOperationLock lock = LockOperation();
        fSoftLimitStyle = style;
    }

    TInterpStatus& Status() { return fInterpStatus; }
    const TInterpStatus& Status() const { return fInterpStatus; }
    const TMachineExtents& CutExtents() const { return fCuttingExts; }
    const TMachineExtents& MotionExtents() const { return fMotionExts; }
    bool IsInEstop() const { return fESTOP; }
    bool OffsetsSuspended() const { return fSuspendOffsets; }
    int32_t LastNMLid() const { return fNMLidNo; }
    const std::array<double, 6>& Backlash() const { return fBacklash; }
    const std::string& WorkingDirectory() const { return fWorkingDirectory; }
    const std::string& FileName() const { return fFileName; }

    // Commands the post-processor refused (a result other than 0) so far, and
    // the result of the last one; callers compare counts around their work.
    uint64_t RefusalCount() const { return fRefusals.load(); }
    int32_t LastRefusal() const { return fLastRefusal.load(); }

    // The last G-code error text.
    const std::string& Error() const { return fErr; }
    virtual void DeclareGCodeError(const std::string& err);

    // Program messages in order; message n has number 30000 + n.
    const std::vector<std::string>& Msgs() const { return fMsgs; }

    // Numbers a record: next counter value, caller's identifier, code and type.
    void SetID(TNMLCommand& NML, int32_t NMLCom, const TNMLid& ID, int32_t ComType);

    // ---- unit conversion ----
    double FROM_EXT_LEN(double v) const;
    double FROM_EXT_ANG(double v) const;
    double TO_EXT_LEN(double v) const;
    double TO_EXT_ANG(double v) const;
    virtual void USE_LENGTH_UNITS(int32_t in_unit, const TNMLid& ID);
    virtual int32_t GET_EXTERNAL_LENGTH_UNIT_TYPE();

    // ---- end point and positions ----
    // What the moves change besides the output: the end point, the backlash
    // directions and the cutting extents. Taken before work whose moves must
    // leave no trace (a refused move, a script only checked) and put back after.
    struct TMotionMark {
        TCANON_POSITION EndPoint;
        std::array<double, 6> Backlash{};
        TMachineExtents CutExtents;
    };
    TMotionMark MarkMotion() const;
    void RestoreMotion(const TMotionMark& mark);
    void GetEndpointWithOffsets(TNMLPos& Pos) const;
    // The end point in program coordinates: both origins and both tool offsets removed.
    void GetEndpointWithoutOffsets(TNMLPos& Pos) const;
    // Sets the end point from the controller's nine step positions.
    void SyncWithHardware(const int32_t* rawPositionInSteps);
    virtual void GET_EXTERNAL_POSITION_MM(TNMLPos& Pos, const TNMLid& ID);
    virtual void GET_EXTERNAL_PROBED_POSITION_MM(TNMLPos& Pos, const TNMLid& ID);

    // Backlash correction in steps for the status export; always 0.
    int32_t GetCurrentAxisBacklash(int32_t gcID, int32_t Axis) const;
    int32_t GetRunningAxisBacklash(int32_t gcID, int32_t Axis) const;

    // ---- motion ----
    virtual int32_t STRAIGHT_FEED(double X, double Y, double Z, double A, double B, double C, double U,
                                  double V, double W, const TNMLid& ID);
    virtual int32_t STRAIGHT_TRAVERSE(double X, double Y, double Z, double A, double B, double C, double U,
                                      double V, double W, const TNMLid& ID);
    virtual int32_t STRAIGHT_MASKED_FEED(int32_t mask, double X, double Y, double Z, double A, double B,
                                         double C, double U, double V, double W, const TNMLid& ID,
                                         bool IsRelative);
    virtual int32_t STRAIGHT_MASKED_FEED_ABS_MM(int32_t mask, double X, double Y, double Z, double A,
                                                double B, double C, double U, double V, double W,
                                                const TNMLid& ID, bool IsRelative);
    virtual int32_t STRAIGHT_MASKED_FEED_STEPS(int32_t SpeedSPS, int32_t AccelSPSS, int32_t mask,
                                               const TAxes& Position, const TNMLid& ID, bool IsRelative);
    virtual int32_t ARC_FEED(double first_end, double second_end, double first_axis, double second_axis,
                             int32_t rotation, double axis_end_point, double A, double B, double C, double U,
                             double V, double W, const TNMLid& ID);
    virtual int32_t PROGRAM_END(const TNMLid& ID);
    virtual int32_t EXECUTE_G27_HOME(double X, double Y, double Z, double A, double B, double C, double U,
                                     double V, double W, int32_t AxisFlags, const TNMLid& ID);
    virtual int32_t EXECUTE_G30_HOME(double X, double Y, double Z, double A, double B, double C, double U,
                                     double V, double W, int32_t AxisFlags, const TNMLid& ID);
    virtual void SUSPEND_OFFSETS_G53(bool Suspend);

    // ---- state only ----
    virtual void SET_ORIGIN_OFFSETS(double X, double Y, double Z, double A, double B, double C, double U,
                                    double V, double W, const TNMLid& ID);
    virtual void SET_ORIGIN_OFFSETS_MM(double X, double Y, double Z, double A, double B, double C, double U,
                                       double V, double W, const TNMLid& ID);
    virtual void SET_AXIS_OFFSETS(double X, double Y, double Z, double A, double B, double C, double U,
                                  double V, double W, int32_t flags, const TNMLid& ID);
    virtual void SET_AXIS_OFFSETS_MM(double X, double Y, double Z, double A, double B, double C, double U,
                                     double V, double W, int32_t flags, const TNMLid& ID);
    virtual void ADJUST_AXIS_OFFSETS(double X, double Y, double Z, double A, double B, double C, double U,
                                     double V, double W, int32_t flags, const TNMLid& ID);
    virtual void USE_TOOL_LENGTH_OFFSET(double TLO, double TWO);
    virtual void SET_FEED_RATE(double rate, const TNMLid& ID);
    virtual void SET_FEED_RATE_DIRECT_MM(double rate, const TNMLid& ID);
    virtual void SET_FEED_RATE_STEPS_PER_SECOND(double rate, const TNMLid& ID);
    virtual void SELECT_PLANE(int32_t in_plane, const TNMLid& ID);
    virtual void SET_LINEAR_AXES(int32_t Axes, const TNMLid& ID);
    virtual void SELECT_SPINDLE(int32_t spindle, int32_t MinPWM, int32_t MaxPWM, int32_t MinRPM,
                                int32_t MaxRPM, int32_t Freq, const TNMLid& ID);
    virtual void SET_WORKING_DIRECTORY(const std::string& Dir);
    virtual void SET_FILE_NAME(const std::string& fn);
    virtual void SET_NUM_SPINDLES(int32_t num, const TNMLid& ID);
    virtual void SELECT_TOOL(int32_t slot, const TNMLid& ID);
    virtual void OPTIONAL_PROGRAM_STOP(const TNMLid& ID);
    virtual void PALLET_SHUTTLE(const TNMLid& ID);
    virtual void START_SPEED_FEED_SYNCH(const TNMLid& ID);
    virtual void STOP_SPEED_FEED_SYNCH(const TNMLid& ID);
    virtual void ENABLE_SPEED_OVERRIDE(const TNMLid& ID);
    virtual void ENABLE_FEED_OVERRIDE(const TNMLid& ID);
    virtual void DISABLE_SPEED_OVERRIDE(const TNMLid& ID);
    virtual void DISABLE_FEED_OVERRIDE(const TNMLid& ID);
    virtual void ORIENT_SPINDLE(double val, int32_t Dir, const TNMLid& ID);

    // ---- machine definition ----
    // Each sets the axes of AxisMask (X 1 ... W 256) from its value; the other
    // axes keep their present setting.
    virtual int32_t SET_AXIS_ACCEL(double X, double Y, double Z, double A, double B, double C, double U,
                                   double V, double W, int32_t AxisMask, const TNMLid& ID);
    virtual void SET_AXIS_VEL(double X, double Y, double Z, double A, double B, double C, double U, double V,
                              double W, int32_t AxisMask, const TNMLid& ID);
    virtual void SET_AXIS_BACKLASH(double X, double Y, double Z, double A, double B, double C, double U,
                                   double V, double W, int32_t AxisMask, const TNMLid& ID);
    virtual void SET_SOFTLIM_MIN(double X, double Y, double Z, double A, double B, double C, double U,
                                 double V, double W, int32_t AxisMask, const TNMLid& ID);
    virtual void SET_SOFTLIM_MAX(double X, double Y, double Z, double A, double B, double C, double U,
                                 double V, double W, int32_t AxisMask, const TNMLid& ID);
    virtual void SET_STEPS_PER_UNIT(double X, double Y, double Z, double A, double B, double C, double U,
                                    double V, double W, int32_t AxisMask, const TNMLid& ID);

    // ---- spindle and outputs ----
    virtual int32_t SET_SPINDLE_SPEED(double R, const TNMLid& ID);
    virtual int32_t START_SPINDLE_CLOCKWISE(const TNMLid& ID);
    virtual int32_t START_SPINDLE_COUNTERCLOCKWISE(const TNMLid& ID);
    virtual int32_t STOP_SPINDLE_TURNING(const TNMLid& ID);
    virtual int32_t MIST_ON(const TNMLid& ID);
    virtual int32_t MIST_OFF(const TNMLid& ID);
    virtual int32_t FLOOD_ON(const TNMLid& ID);
    virtual int32_t FLOOD_OFF(const TNMLid& ID);
    virtual int32_t SET_MOTION_OUTPUT_BIT(int32_t pinID, const TNMLid& ID);
    virtual int32_t CLEAR_MOTION_OUTPUT_BIT(int32_t pinID, const TNMLid& ID);
    virtual int32_t SET_AUX_OUTPUT_BIT(int32_t pinID, const TNMLid& ID);
    virtual int32_t CLEAR_AUX_OUTPUT_BIT(int32_t pinID, const TNMLid& ID);
    virtual int32_t SET_AUX_OUTPUT_PORT(int32_t Output, int32_t mask, const TNMLid& ID);
    virtual int32_t SET_PWM_FREQUENCY_DUTY(double frequency, double duty, int32_t mask, const TNMLid& ID);
    virtual int32_t SET_VECTOR_LASER(double freq, double minduty, double maxduty, const TNMLid& ID);
    virtual int32_t SET_PWM_TICKLE(double frequency, double duty, int32_t OnOff, const TNMLid& ID);
    virtual int32_t SET_USER_FLAG(double Flag, const TNMLid& ID);
    virtual int32_t DECLARE_TOOL(int32_t slot, int32_t sel, const TNMLid& ID);

    // ---- program flow ----
    virtual int32_t WAIT_FOR_INPUT_BIT(int32_t BitMask, const TNMLid& ID);
    virtual int32_t WAIT_FOR_USER_INPUT(int32_t code, const TNMLid& ID);
    virtual int32_t PROGRAM_STOP(const TNMLid& ID);
    virtual int32_t PROGRAM_MESSAGE_STOP(const std::string& Msg, const TNMLid& ID);
    virtual int32_t DWELL(double seconds, const TNMLid& ID);
    virtual int32_t COMMENT(const std::string& s, const TNMLid& ID);
    virtual int32_t SET_MOTION_CONTROL_MODE(int32_t mode, double tol, double angle, const TNMLid& ID);
    virtual int32_t WAIT_FOR_NO_MOTION(const TNMLid& ID);

    // ---- axis positions, probing, stops ----
    virtual int32_t SET_AXIS_POSITION(double X, double Y, double Z, double A, double B, double C, double U,
                                      double V, double W, uint16_t AxisFlags, const TNMLid& ID);
    virtual int32_t SET_AXIS_POSITION_MM(double X, double Y, double Z, double A, double B, double C, double U,
                                         double V, double W, uint16_t AxisFlags, const TNMLid& ID);
    virtual int32_t SET_AXIS_POSITION_RAW(int32_t X, int32_t Y, int32_t Z, int32_t A, int32_t B, int32_t C,
                                          int32_t U, int32_t V, int32_t W, uint8_t AxisFlags,
                                          const TNMLid& ID);
    virtual int32_t SET_STOP_MODE(int32_t XMask, int32_t YMask, int32_t ZMask, int32_t AMask, int32_t BMask,
                                  int32_t CMask, int32_t UMask, int32_t VMask, int32_t WMask, int32_t IsHard,
                                  const TNMLid& ID);
    virtual int32_t TURN_PROBE_ON(int32_t State, const TNMLid& ID);
    virtual int32_t TURN_PROBE_OFF(const TNMLid& ID);
    virtual int32_t ENABLE_ESTOP_PIN(int32_t Enable, int32_t IO, int32_t IOMask, const TNMLid& ID);
    virtual int32_t ENABLE_PAUSE_PIN(int32_t Enable, int32_t Style, int32_t IO, const TNMLid& ID);
    virtual int32_t ENABLE_CYCLESTART_PIN(int32_t Enable, int32_t RepeatEnabled, int32_t FileStartLocation,
                                          const TNMLid& ID);
    virtual int32_t ENABLE_TERRAIN_FOLLOW_PINS(int32_t Enable, double MinZ, double MaxZ, double Vel,
                                               const TNMLid& ID);
    virtual int32_t SET_INPUT_POLARITIES(int32_t PolaritiesMask, const TNMLid& ID);
    virtual int32_t SET_OUTPUT_POLARITIES(int32_t PolaritiesMask, const TNMLid& ID);
    virtual int32_t SET_AUTONAMOUS_MODE(const TNMLid& ID);
    virtual int32_t FEEDHOLD(const TNMLid& ID);
    virtual int32_t FEEDHOLD_RELEASE(const TNMLid& ID);
    virtual int32_t USER_FEEDHOLD_RELEASE(const TNMLid& ID);
    virtual int32_t ESTOP(const TNMLid& ID);
    virtual int32_t RESET_ESTOP_PIN(const TNMLid& ID);
    virtual int32_t SAVE_POSITION(const TNMLid& ID);
    virtual int32_t STOP_MOTION(const TNMLid& ID);
    virtual int32_t RESTORE_POSITION(double FeedRate, int32_t mask, const TNMLid& ID);
    virtual int32_t SET_BASE_FREQUENCIES(int32_t InterpolationPeriod, int32_t BasePWMFrequency,
                                         int32_t StepInverted, int32_t PWMInverted, const TNMLid& ID);
    virtual int32_t FEEDRATE_OVERRIDE(int32_t Percent, const TNMLid& ID);

    // ---- surface scan (direct, not numbered) ----
    virtual int32_t PERFORM_SCAN_XY(double MinX, double MaxX, double MinY, double MaxY, double MinZ,
                                    double MaxZ, double XRes, double YRes, double Vel);
    virtual int32_t SAVE_SCAN(const std::string& fname, double TipDia);

    // ---- picture laser jobs ----
    virtual int32_t TRAVERSE_IMAGE(double X, double Y, double Z, double A, double B, double C, double U,
                                   double V, double W, double DPU, double Marg, const TNMLid& ID);
    virtual int32_t RUN_RASTER_LASER(double fname, double Backlash, double freq, const TNMLid& ID, double X,
                                     double Y, double Z, double A, double B, double C, double U, double V,
                                     double W);

protected:
    // Shared routines of the motion operations.
    enum class MoveGroup { None, Linear, Rotary, Mixed, UVW };
    struct MovePlan {
        int32_t mask = 0;
        MoveGroup group = MoveGroup::None;
        double vel = 0;
        double acc = 0;
    };

    TBaseMechanicalDef* MachineDef() const;
    void Convert_Straight(TNMLPos& target) const;
    void Convert_Delta_Dist(TNMLCommand& NML) const;
    MovePlan PlanStraightMove(const TNMLPos& target, bool IsRapid) const;
    double ArcAcceleration(const PmCartesian& normal) const;
    int32_t EmitLinearMove(int32_t mask, bool IsRapid, const TNMLPos& target, double vel, double acc,
                           const TNMLid& ID);
    int32_t EmitArcMove(const TNMLPos& end, const PmCartesian& centre, const PmCartesian& normal,
                        int32_t turn, double vel, double acc, const TNMLid& ID);
    void UpdateBacklash(const TNMLPos& target);
    void WidenCuttingExtents(int axis, double value);
    int32_t MaskedFeed(int32_t mask, TNMLPos values, const TNMLid& ID, bool IsRelative, bool convert);

    static bool DirectOrCheckOnly(const TNMLid& ID) {
        return ID.ComOptions == coDirect || ID.ComOptions == coCheckOnly;
    }
    // Hands a record to the post-processor; 0 when none is installed.
    int32_t Send(const TNMLCommand& NML);
    // Builds, numbers and sends a record with no fields beyond its code.
    int32_t SendSimple(int32_t code, const TNMLid& ID, int32_t ComType = ctNonMotion);
    int32_t SendOutputBit(int32_t pin, bool on, const TNMLid& ID);
    int32_t SetAxisPositionMM(const std::array<double, AxisCount>& v, uint16_t AxisFlags, const TNMLid& ID);
    // Sets one length per axis of the machine definition, given in program units.
    void SetAxisLengths(void (*set)(TBaseMechanicalDef&, int, double), const std::array<double, AxisCount>& v,
                        int32_t AxisMask);
    void PlanLaserAxes(const TNMLPos& target, double& vX, double& aX, double& vY, double& aY) const;

private:
    mutable std::recursive_mutex fOperationLock;
    int32_t fSoftLimitStyle = 0;
    int32_t fNMLidNo = 0;
    TInterpStatus fInterpStatus;
    TCANON_POSITION fEndPointWithOffsets;
    int32_t fMinRPM = 0;
    int32_t fMinPWM = 0;
    int32_t fMaxRPM = 0;
    int32_t fMaxPWM = 0;
    int32_t fSpindleFreq = 0;
    TNMLPostProcessor* fPlanner = nullptr;
    TMachineExtents fCuttingExts;
    TMachineExtents fMotionExts;
    bool fESTOP = false;
    bool fSuspendOffsets = false;
    std::array<double, 6> fBacklash{};
    std::string fErr;
    std::string fWorkingDirectory;
    std::string fFileName;
    std::atomic<uint64_t> fRefusals{0};
    std::atomic<int32_t> fLastRefusal{0};
    int32_t fMsgCode = FirstProgramMessage;
    std::vector<std::string> fMsgs;
};

} // namespace diz
