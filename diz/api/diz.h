/* C interface of the motion library libdiz.so. Usable from C11 and C++.
 *
 * Every export returns a 32-bit result code (0 success, see DIZ_RESULT_*),
 * except DIZLastGCodeErrorString and DIZHardwareIdentification, which return
 * zero-terminated UTF-16 text owned by the library (valid until that text
 * changes; copy it), and DIZConvertFileBuffer, which returns nothing.
 * Texts passed in are zero-terminated UTF-16 of at most DIZ_MAX_TEXT_UNITS
 * code units before the terminator; a longer text (or one whose terminator is
 * not found within that bound) is refused with DIZ_RESULT_OUT_OF_RANGE and
 * nothing happens. G-code blocks are shorter still: a block of 256 units or
 * more fails with the interpreter's "Command too long" (66). Records are caller-owned memory
 * that the library fills or reads; their layouts are fixed byte for byte. */
#ifndef DIZ_H
#define DIZ_H

#include <stddef.h>
#include <stdint.h>

#if defined(DIZ_BUILDING_LIBRARY)
/* Applies only while the library itself is built: each export gets default ELF visibility, so its
   symbol stays in libdiz.so's dynamic table whatever default visibility the build selects. A host
   that includes this header sees an empty macro. */
#define DIZ_EXPORT __attribute__((visibility("default")))
#else
#define DIZ_EXPORT
#endif

#ifdef __cplusplus
/* C++ spells the compile-time check static_assert and C11 spells it _Static_assert, so the macro
   lets the layout checks below compile unchanged in both languages. */
#define DIZ_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
extern "C" {
#else
#include <uchar.h>
/* In C, char16_t comes from <uchar.h>, while C++ has it built in; it is the UTF-16 code unit type
   of every text parameter and buffer. */
#define DIZ_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* ---- Result codes ---------------------------------------------------- */
enum {
    /* The canonical exports return these codes either from the guard and the Run helpers, or as
       passed through from the canonical layer for a refused command. */
    DIZ_RESULT_OK = 0,
    /* Also the result of the guard's system test (mask bit 0x02) when no system object exists. */
    DIZ_RESULT_API_NOT_INITED = 1,
    DIZ_RESULT_HARDWARE_NOT_CONNECTED = 2,
    /* Given by the guard when its mask has bit 0x08 and the system has no controller, or its
       status view reports it closed. Masks 14, 74 and 78 carry that bit. */
    DIZ_RESULT_NOT_SUPPORTED_BY_HARDWARE = 3,
    /* Returned by the exports that move the machine or set its position (rapid, masked moves, jog,
       coordinate setting, G27/G30, restore position, scan) while a threaded block or tool change
       holds the interpreter. Nothing is issued. */
    DIZ_RESULT_NOT_IN_POSITION = 4,
    DIZ_RESULT_MISSING_SD_CARD = 5,
    /* Given for a non-finite number, a null Position or Masks pointer, a negative dwell, or a text
       that the bounded UTF-16 conversion rejects. The call then issues nothing. */
    DIZ_RESULT_OUT_OF_RANGE = 6,
    DIZ_RESULT_FILE_NOT_FOUND = 7,
    /* Given when the mask has bit 0x20, a system exists, and the hardware's destination buffer is
       not 0. This test runs before the e-stop and controller tests. */
    DIZ_RESULT_BUFFER_ALREADY_OPEN = 8,
    DIZ_RESULT_INVALID_FILE = 9,
    /* Given by exports whose mask has bit 0x40 (66, 70, 74, 78) while the system reports a latched
       e-stop. Stopping motion, pausing and stopping the spindle use masks without that bit, so
       they still go through. */
    DIZ_RESULT_ESTOP_LATCHED = 10,
    DIZ_RESULT_HARDWARE_NOT_MOVING = 11,
    DIZ_RESULT_UNSUPPORTED_COMMAND = 12,
    DIZ_RESULT_ERROR_PROCESSING_GCODE = 13,
    /* Returned whenever an export body throws, including when the system has no canonical layer or
       interpreter. The integer helper also stores it as the system's last error when a system
       exists. */
    DIZ_RESULT_UNDEFINED_ERROR = 999
};

/* The longest text an export takes, in UTF-16 code units (terminator not counted). */
#define DIZ_MAX_TEXT_UNITS 4096

/* ---- Array types ----------------------------------------------------- */
typedef int32_t TAxes[9]; /* X Y Z A B C U V W */
/* Nine doubles in the same X Y Z A B C U V W order as TAxes, 72 bytes, used by the configuration,
   hardware status and interpreter status records. */
typedef double TAxesDouble[9];
/* 256 two-byte units make 512 bytes, the size that each embedded text (StatMessage,
   CurrentToolComment, Msg, Comment) adds to its record. */
typedef char16_t TCharBuffer[256]; /* zero-terminated, at most 255 units */
/* 12 and 7 int32 values, 48 and 28 bytes, which together put IsBusy at offset 76 of
   TInterpStatusStructure. */
typedef int32_t TActiveGCodeArray[12];
typedef int32_t TActiveMCodeArray[7];
typedef double TActiveSettingsArray[4];
typedef uint8_t TPackedByteCommandBlock[64];
typedef int32_t TPackedByteStatusBlock[16];
/* These byte counts match the 512, 2048 and 8192 byte buffers of the memory-block and SD-card
   exports below. */
typedef uint8_t TPackedByteMemoryBlock[512];
typedef uint8_t TPackedByteMemoryBlockII[2048];
typedef uint8_t TPackedByteMemoryBlockIII[8192];

/* ---- Records --------------------------------------------------------- */
typedef struct TCNCPosition {
    /* Six axes only, without U, V and W: 6 × 8 = 48 bytes, as checked below. It serves as the
       interpreter's Position, while the origin arrays there carry all nine axes. */
    double X, Y, Z, A, B, C;
} TCNCPosition;

/* Needs no packing: four doubles (32 bytes), seven nine-double arrays (7 × 72 = 504, ending at
   536) and eight int32 values (32 bytes) give 568. That puts StepsPerMM at 32 and NumberOfAxes at
   536, as the asserts check. */
typedef struct TConfigurationStructure {
    double Max3DVelocityMMSec;
    double Max3DAccelerationMMSecSec;
    double JogAcceleration;
    double PauseAccelerationInSecondsToDecelerateOneHundredPercent;
    TAxesDouble StepsPerMM;
    TAxesDouble MaxVelocityMM;
    TAxesDouble MaxAccelerationMM;
    TAxesDouble MaxAccelerationMMJog;
    TAxesDouble SoftLimMinMM;
    TAxesDouble SoftLimMaxMM;
    TAxesDouble MotionBacklashMM;
    int32_t NumberOfAxes;
    int32_t SdBlockNumber;
    int32_t MinSpindleSpeedInRpm;
    int32_t MaxSpindleSpeedInRpm;
    int32_t MinPwmInPercent;
    int32_t MaxPwmInPercent;
    int32_t IgnoreM6;
    int32_t DivertCtoA;
} TConfigurationStructure, *PConfigurationStructure;

/* Not packed, yet without padding: three position arrays (216 bytes), nine step counts (36 bytes,
   ending at 252), 37 int32 fields (148 bytes, ending at 400) and a 512-byte text give 912 bytes, a
   multiple of 8. */
typedef struct THardwareStatusStructure {
    TAxesDouble Position;
    TAxesDouble PositionMM;
    TAxesDouble ProbePositionMM;
    TAxes RawPositionInSteps;
    int32_t ErrorNumber;
    int32_t IsConnected;
    int32_t ModelNumber;
    int32_t HardwareSerialNumber;
    int32_t FirmwareIsUpdateRequired;
    int32_t FirmwareVersionMinimumRequired;
    int32_t FirmwareVersionInstalled;
    int32_t TimeInMilliseconds;
    int32_t Spindle;
    int32_t MachineTool;
    int32_t MotionStreamLineNumber;
    int32_t MotionStreamLoadTime;
    int32_t MotionStreamJobDuration;
    int32_t MotionStreamIsNotBusy;
    int32_t IsWaitingFor;
    int32_t MotionStreamIsLoaded;
    int32_t MotionStreamIsLoadInProgress;
    int32_t MotionStreamIsRunInProgress;
    int32_t MotionStreamIsSdCardPresent;
    int32_t MotionStreamLoadProgress;
    int32_t MotionStreamExecutionPointer;
    int32_t IsMotionInProgress;
    int32_t IsDirectMotionInProgress;
    int32_t OutputPins;
    int32_t InputPins;
    int32_t IsEstopPinActivated;
    int32_t IsInEStop;
    int32_t IsProbeActivated;
    int32_t IsScanInProgress;
    int32_t IsPaused;
    int32_t IsCycleStartActive;
    int32_t IsTerrainFollowActive;
    int32_t IsTickleActive;
    int32_t IsCoordsSet;
    int32_t Ack;
    int32_t Perf;
    int32_t UserFlag;
    TCharBuffer StatMessage;
} THardwareStatusStructure, *PHardwareStatusStructure;

#pragma pack(push, 1)
/* Packed to one-byte alignment because FeedRate must sit at 84: the natural layout would pad it to
   88 after ActivePlane, shifting every later field and failing the asserts. Trace: 48 + 28 + two
   int32 reach 84, three doubles reach Position at 108, two origin arrays reach 300, and two
   512-byte texts close the record at 1376. */
typedef struct TInterpStatusStructure {
    TActiveGCodeArray ActiveGCodes;
    TActiveMCodeArray ActiveMCodes;
    int32_t IsBusy;
    int32_t ActivePlane;
    /* At offset 84 this double is not 8-aligned, so read it by value from the record rather than
       through a double pointer to the member. */
    double FeedRate;
    double LinearUnits;
    double SpindleSpeed;
    TCNCPosition Position;
    TAxesDouble ProgramOrigin;
    TAxesDouble AxisOrigin;
    int32_t FeedRateOverride;
    int32_t FirstToolNum;
    int32_t CurrentSpindle;
    int32_t CurrentTool;
    double CurrentToolLengthOffset;
    double CurrentToolWidthOffset;
    int32_t CurrentToolType;
    double CurrentToolDia;
    double CurrentToolTipDiameter;
    TCharBuffer CurrentToolComment;
    TCharBuffer Msg;
} TInterpStatusStructure, *PInterpStatusStructure;

/* Also packed: ToolType at 32 puts XOffset at 36. Seven doubles up to DefFeedrate (56 bytes, to
   92) and three int32 values bring Comment to 104, for 104 + 512 = 616 bytes. */
typedef struct TCNCTool {
    int32_t ID;
    int32_t Used;
    double Length;
    double Diameter;
    double TipGeometry;
    int32_t ToolType;
    double XOffset;
    double YOffset;
    double ZOffset;
    double LocationX;
    double LocationY;
    double LocationZ;
    double DefFeedrate;
    int32_t DefSpindle;
    int32_t DefRPM;
    int32_t Additional;
    TCharBuffer Comment;
} TCNCTool;
#pragma pack(pop)

/* The command record as DIZGetLastNMLCommand copies it out (720 bytes). The
 * two 4-byte reference slots (Data and Generic.Msg) are always written as 0. */
typedef struct TNMLidRecord {
    int32_t NMLid;
    int32_t GCid;
    int32_t SubGCid;
    int32_t ComOptions;
} TNMLidRecord;

typedef struct TPmCartesianRecord {
    double x, y, z;
} TPmCartesianRecord;

/* Naturally 112 bytes with no padding: a 24-byte Cartesian point, ten more doubles (80 bytes) and
   two int32 values (8 bytes). It therefore keeps the same layout inside the packed command record. */
typedef struct TEmcPoseRecord {
    TPmCartesianRecord tran;
    double a, b, c, u, v, w;
    double vel;
    double acc;
    double velocityRatio;
    double power;
    int32_t IsRapid;
    int32_t mask;
} TEmcPoseRecord;

/* Three nine-int32 arrays (108 bytes) and two int32 values make 116 bytes, which is 4-aligned
   only; the packed command record places it at 524 without gaps. */
typedef struct TNMLStepsRecord {
    TAxes Dist;
    TAxes DeltaDist;
    TAxes SPS;
    int32_t maxSPS;
    int32_t domAxis;
} TNMLStepsRecord;

/* The explicit Padding after MsgRef (at 48) rounds the record to 56, a multiple of 8, so its
   natural size and its packed placement agree. */
typedef struct TNMLGenericRecord {
    double LaserPower;
    int32_t PinMask;
    int32_t OnOff;
    int32_t Tool;
    int32_t Style;
    double Dwell;
    int32_t Branch;
    int32_t MotionMode;
    double tol;
    uint32_t MsgRef;
    uint8_t Padding[4];
} TNMLGenericRecord;

/* Padding places tol at 8 explicitly, so the record is 24 bytes with or without compiler padding. */
typedef struct TNMLTrajPlannerRecord {
    int32_t MotionMode;
    uint8_t Padding[4];
    double tol;
    double angle;
} TNMLTrajPlannerRecord;

#pragma pack(push, 1)
/* Packed so that it matches the 720-byte copy exactly. Trace: two int32 and the 16-byte ID put
   Index at 24; two nine-int32 arrays (72 bytes) reach DeltaPos at 104; three 112-byte poses reach
   Center at 440; two 24-byte points reach Turn at 488; Padding1 brings FeedMMSec to 496; two
   doubles reach SpindleSpeed at 512, and Relative follows at 516. */
typedef struct TNMLCommandRecord {
    int32_t ComCode;
    int32_t CommandType;
    TNMLidRecord ID;
    int32_t Index;
    int32_t AxisMask;
    TAxes StartAxes;
    TAxes Axes;
    TEmcPoseRecord DeltaPos;
    TEmcPoseRecord EndPos;
    TEmcPoseRecord LaserStartPos;
    TPmCartesianRecord Center;
    TPmCartesianRecord Normal;
    int32_t Turn;
    uint8_t Padding1[4];
    double FeedMMSec;
    double AccMMSecSec;
    int32_t SpindleSpeed;
    uint8_t Relative;
    /* Follows the one-byte Relative, so it sits at 517 and is unaligned. Copy its bytes out rather
       than reading through a uint32_t pointer. Padding2's three bytes then bring Steps to 524. */
    uint32_t DataRef;
    uint8_t Padding2[3];
    /* Steps (116 bytes) ends at 640, Generic (56) at 696 and Planner (24) at 720, the size
       asserted below. */
    TNMLStepsRecord Steps;
    TNMLGenericRecord Generic;
    TNMLTrajPlannerRecord Planner;
} TNMLCommandRecord;
#pragma pack(pop)

/* Each check stops the build, in C or C++, if a compiler lays out a record differently from the
   byte layout the library reads and writes. */
DIZ_STATIC_ASSERT(sizeof(TCNCPosition) == 48, "TCNCPosition layout");
DIZ_STATIC_ASSERT(sizeof(TConfigurationStructure) == 568, "TConfigurationStructure layout");
DIZ_STATIC_ASSERT(offsetof(TConfigurationStructure, StepsPerMM) == 32, "TConfigurationStructure layout");
DIZ_STATIC_ASSERT(offsetof(TConfigurationStructure, MotionBacklashMM) == 464,
                  "TConfigurationStructure layout");
DIZ_STATIC_ASSERT(offsetof(TConfigurationStructure, NumberOfAxes) == 536, "TConfigurationStructure layout");
DIZ_STATIC_ASSERT(offsetof(TConfigurationStructure, DivertCtoA) == 564, "TConfigurationStructure layout");
DIZ_STATIC_ASSERT(sizeof(THardwareStatusStructure) == 912, "THardwareStatusStructure layout");
DIZ_STATIC_ASSERT(offsetof(THardwareStatusStructure, RawPositionInSteps) == 216,
                  "THardwareStatusStructure layout");
DIZ_STATIC_ASSERT(offsetof(THardwareStatusStructure, ErrorNumber) == 252, "THardwareStatusStructure layout");
DIZ_STATIC_ASSERT(offsetof(THardwareStatusStructure, IsWaitingFor) == 308, "THardwareStatusStructure layout");
DIZ_STATIC_ASSERT(offsetof(THardwareStatusStructure, UserFlag) == 396, "THardwareStatusStructure layout");
DIZ_STATIC_ASSERT(offsetof(THardwareStatusStructure, StatMessage) == 400, "THardwareStatusStructure layout");
DIZ_STATIC_ASSERT(sizeof(TInterpStatusStructure) == 1376, "TInterpStatusStructure layout");
DIZ_STATIC_ASSERT(offsetof(TInterpStatusStructure, FeedRate) == 84, "TInterpStatusStructure layout");
DIZ_STATIC_ASSERT(offsetof(TInterpStatusStructure, Position) == 108, "TInterpStatusStructure layout");
DIZ_STATIC_ASSERT(offsetof(TInterpStatusStructure, FeedRateOverride) == 300, "TInterpStatusStructure layout");
DIZ_STATIC_ASSERT(offsetof(TInterpStatusStructure, CurrentToolDia) == 336, "TInterpStatusStructure layout");
DIZ_STATIC_ASSERT(offsetof(TInterpStatusStructure, Msg) == 864, "TInterpStatusStructure layout");
DIZ_STATIC_ASSERT(sizeof(TCNCTool) == 616, "TCNCTool layout");
DIZ_STATIC_ASSERT(offsetof(TCNCTool, XOffset) == 36, "TCNCTool layout");
DIZ_STATIC_ASSERT(offsetof(TCNCTool, DefSpindle) == 92, "TCNCTool layout");
DIZ_STATIC_ASSERT(offsetof(TCNCTool, Comment) == 104, "TCNCTool layout");
DIZ_STATIC_ASSERT(sizeof(TEmcPoseRecord) == 112, "EmcPose layout");
DIZ_STATIC_ASSERT(sizeof(TNMLStepsRecord) == 116, "TNMLSteps layout");
DIZ_STATIC_ASSERT(sizeof(TNMLGenericRecord) == 56, "TNMLGenericCommand layout");
DIZ_STATIC_ASSERT(offsetof(TNMLGenericRecord, MsgRef) == 48, "TNMLGenericCommand layout");
DIZ_STATIC_ASSERT(sizeof(TNMLTrajPlannerRecord) == 24, "TNMLTrajPlannerCommand layout");
DIZ_STATIC_ASSERT(sizeof(TNMLCommandRecord) == 720, "TNMLCommand layout");
DIZ_STATIC_ASSERT(offsetof(TNMLCommandRecord, Index) == 24, "TNMLCommand layout");
DIZ_STATIC_ASSERT(offsetof(TNMLCommandRecord, DeltaPos) == 104, "TNMLCommand layout");
DIZ_STATIC_ASSERT(offsetof(TNMLCommandRecord, EndPos) == 216, "TNMLCommand layout");
DIZ_STATIC_ASSERT(offsetof(TNMLCommandRecord, LaserStartPos) == 328, "TNMLCommand layout");
DIZ_STATIC_ASSERT(offsetof(TNMLCommandRecord, Center) == 440, "TNMLCommand layout");
DIZ_STATIC_ASSERT(offsetof(TNMLCommandRecord, Turn) == 488, "TNMLCommand layout");
DIZ_STATIC_ASSERT(offsetof(TNMLCommandRecord, FeedMMSec) == 496, "TNMLCommand layout");
DIZ_STATIC_ASSERT(offsetof(TNMLCommandRecord, SpindleSpeed) == 512, "TNMLCommand layout");
DIZ_STATIC_ASSERT(offsetof(TNMLCommandRecord, Relative) == 516, "TNMLCommand layout");
DIZ_STATIC_ASSERT(offsetof(TNMLCommandRecord, DataRef) == 517, "TNMLCommand layout");
DIZ_STATIC_ASSERT(offsetof(TNMLCommandRecord, Steps) == 524, "TNMLCommand layout");
DIZ_STATIC_ASSERT(offsetof(TNMLCommandRecord, Generic) == 640, "TNMLCommand layout");
DIZ_STATIC_ASSERT(offsetof(TNMLCommandRecord, Planner) == 696, "TNMLCommand layout");

/* ---- Initialisation, configuration, connection and status ------------ */
DIZ_EXPORT int32_t DIZInit(void);
DIZ_EXPORT int32_t CNCAPIInit(const TConfigurationStructure* Config);
DIZ_EXPORT int32_t CNCAPIGetConfiguration(TConfigurationStructure* Config);
DIZ_EXPORT int32_t CNCAPIWorkingDirectory(const char16_t* Path);
DIZ_EXPORT int32_t DIZLoadConfigFromINI(const char16_t* INIFileName);
DIZ_EXPORT int32_t DIZLoadLMConfigFromINI(const char16_t* INIFileName);
DIZ_EXPORT int32_t DIZLoadParameterFile(const char16_t* FileName);
DIZ_EXPORT int32_t DIZSetTrajectoryPlanner(int32_t PlannerID, int32_t PlannerOptions);
DIZ_EXPORT int32_t DIZSetBaseFrequencies(int32_t InterpolationPeriod, int32_t BasePWMFrequency,
                                         int32_t StepInverted, int32_t PWMInverted);
DIZ_EXPORT int32_t DIZEnableSoftLimits(int32_t Style);
DIZ_EXPORT int32_t DIZConnectToHardware(int32_t HardwareID, int32_t ConnectOptions);
DIZ_EXPORT int32_t DIZDisconnectFromHardware(void);
DIZ_EXPORT const char16_t* DIZHardwareIdentification(void);
DIZ_EXPORT int32_t DIZGetHardwareStatus(THardwareStatusStructure* Stat);
DIZ_EXPORT int32_t DIZGetSpecificHardwareStatus(THardwareStatusStructure* Stat);
DIZ_EXPORT int32_t DIZReadProbedPosition(THardwareStatusStructure* Stat);
DIZ_EXPORT int32_t DIZGetInterpreterStatus(TInterpStatusStructure* Stat);
DIZ_EXPORT const char16_t* DIZLastGCodeErrorString(void);
DIZ_EXPORT int32_t DIZGetLastNMLCommand(TNMLCommandRecord* Cmd);
DIZ_EXPORT int32_t DIZGetExtentsMM(double* Ext); /* 12 doubles: min X..C, then max X..C */
DIZ_EXPORT int32_t DIZZeroExtents(void);
DIZ_EXPORT int32_t DIZOpenHardwareBuffer(int32_t Dest, int32_t StartIndex, const char16_t* FName);
DIZ_EXPORT int32_t DIZCloseHardwareBuffer(void);

/* ---- Interpreter and files ------------------------------------------- */
DIZ_EXPORT int32_t DIZInitInterpreter(void);
DIZ_EXPORT int32_t DIZResetInterpreter(void);
DIZ_EXPORT int32_t DIZProcessBlock(const char16_t* Block, int32_t ComOptions, int32_t LineNumber);
DIZ_EXPORT int32_t DIZProcessBlockThreaded(const char16_t* Block, int32_t ComOptions, int32_t LineNumber);
DIZ_EXPORT int32_t DIZProcessGCodeFile(const char16_t* FileName, int32_t Dest);
DIZ_EXPORT int32_t DIZGetParameter(int32_t ParNum, double* ParValue);
DIZ_EXPORT int32_t DIZGetUserParameter(const char16_t* Name, double* ParValue);
DIZ_EXPORT int32_t DIZSelectTool(int32_t slot, int32_t ComOptions);
DIZ_EXPORT int32_t DIZChangeTool(int32_t slot, int32_t ComOptions);
DIZ_EXPORT int32_t DIZChangeSpindle(int32_t Spindle, int32_t ComOptions);
DIZ_EXPORT int32_t DIZUseToolLengthOffset(int32_t ToolNum);

/* ---- Motion and machine state ---------------------------------------- */
DIZ_EXPORT int32_t DIZRapidMove(double X, double Y, double Z, double A, double B, double C,
                                int32_t ComOptions);
/* Position must point to nine finite doubles and FeedRate must be finite, else 6. The feed rate is
   set first, with the same command options as the move. */
DIZ_EXPORT int32_t DIZStartLinearMaskedMove(double FeedRate, const double* Position, int32_t Mask,
                                            int32_t IsRelative, int32_t ComOptions);
/* Same checks and mask rule as DIZStartLinearMaskedMove, but the feed rate and the move go through
   the layer's direct millimetre operations. */
DIZ_EXPORT int32_t DIZStartLinearMaskedMoveAbsMM(double FeedRate, const double* Position, int32_t Mask,
                                                 int32_t IsRelative, int32_t ComOptions);
/* Position must point to nine int32 step counts. Mask goes out unchanged, without the mask rule of
   the double variants, and the speeds are not checked. */
DIZ_EXPORT int32_t DIZStartLinearMaskedMoveSteps(int32_t SpeedSPS, int32_t AccelSPSS, const int32_t* Position,
                                                 int32_t Mask, int32_t IsRelative, int32_t ComOptions);
/* Directions carries two bits per axis index n: bit 2n drives that axis toward its soft maximum
   and bit 2n+1 toward its soft minimum. Example: Directions 6 sets bits 1 and 2, sending axis 0
   toward its minimum and axis 1 toward its maximum. */
DIZ_EXPORT int32_t DIZJog(double FeedRate, int32_t Directions, int32_t ComOptions);
/* Goes out under a latched e-stop and while a job holds the interpreter. */
DIZ_EXPORT int32_t DIZStopMotion(void);
DIZ_EXPORT int32_t DIZPause(int32_t ComOptions);
DIZ_EXPORT int32_t DIZContinue(void);
DIZ_EXPORT int32_t DIZContinueFromWait(void);
DIZ_EXPORT int32_t DIZEstop(void);
DIZ_EXPORT int32_t DIZResetEstopPin(int32_t ComOptions);
DIZ_EXPORT int32_t DIZSavePosition(int32_t ComOptions);
/* Refused with 10 under a latched e-stop, 3 without an open controller, and 4 while a job runs.
   FeedRate must be finite. */
DIZ_EXPORT int32_t DIZRestorePosition(double FeedRate, int32_t Mask, int32_t ComOptions);
/* AxisFlags keeps only the bits of XYZABCMask, and U, V and W go out as 0. Allowed under a latched
   e-stop. */
DIZ_EXPORT int32_t DIZSetAxisCoordinates(double X, double Y, double Z, double A, double B, double C,
                                         uint8_t AxisFlags, int32_t ComOptions);
DIZ_EXPORT int32_t DIZSetAxisCoordinatesMM(double X, double Y, double Z, double A, double B, double C,
                                           uint8_t AxisFlags, int32_t ComOptions);
/* Only the U, V and W bits of AxisFlags count, and X to C are sent as 0. */
DIZ_EXPORT int32_t DIZSetAxisCoordinatesUVW(double U, double V, double W, int32_t AxisFlags,
                                            int32_t ComOptions);
DIZ_EXPORT int32_t DIZSetAxisCoordinatesSteps(int32_t X, int32_t Y, int32_t Z, int32_t A, int32_t B,
                                              int32_t C, uint8_t AxisFlags, int32_t ComOptions);
DIZ_EXPORT int32_t DIZExecuteG27Home(double X, double Y, double Z, double A, double B, double C,
                                     uint8_t AxisFlags, int32_t ComOptions);
DIZ_EXPORT int32_t DIZExecuteG30Home(double X, double Y, double Z, double A, double B, double C,
                                     uint8_t AxisFlags, int32_t ComOptions);
/* Applies all six offsets at once with queued options. It returns 0 once the values are finite,
   without passing on the layer's answer. */
DIZ_EXPORT int32_t DIZSetAxisOffsets(double X, double Y, double Z, double A, double B, double C);
DIZ_EXPORT int32_t DIZSetAxisOffsetsMM(double X, double Y, double Z, double A, double B, double C);
DIZ_EXPORT int32_t DIZSetOriginOffsets(double X, double Y, double Z, double A, double B, double C);
DIZ_EXPORT int32_t DIZSetOriginOffsetsMM(double X, double Y, double Z, double A, double B, double C);
DIZ_EXPORT int32_t DIZSetFeedrate(double rate);
DIZ_EXPORT int32_t DIZSelectPlane(int32_t in_plane);
DIZ_EXPORT int32_t DIZUseLengthUnits(int32_t in_unit);
DIZ_EXPORT int32_t DIZSetMotionControlMode(int32_t mode, double tol, double angle);
DIZ_EXPORT int32_t DIZDwell(double Seconds, int32_t ComOptions);
/* Masks must point to nine int32 values, passed on in array order; null gives 6. */
DIZ_EXPORT int32_t DIZSetStopMode(const int32_t* Masks, int32_t IsHard, int32_t ComOptions);
DIZ_EXPORT int32_t DIZSetStopModeHomeSwitches(int32_t IsHard, int32_t ComOptions);
DIZ_EXPORT int32_t DIZSetStopModeEstopPin(int32_t IsHard, int32_t ComOptions);
DIZ_EXPORT int32_t DIZSetStopModeNone(int32_t ComOptions);
DIZ_EXPORT int32_t DIZEnterAutonomousMode(int32_t ComOptions);
DIZ_EXPORT int32_t DIZOptionalProgramStop(void);
DIZ_EXPORT int32_t DIZProgramStop(void);
DIZ_EXPORT int32_t DIZProgramMessageStop(const char16_t* Msg);
/* The same message stop as DIZProgramMessageStop, but sent with the caller's options instead of
   queued ones. */
DIZ_EXPORT int32_t DIZMsg(const char16_t* Msg, int32_t ComOptions);
DIZ_EXPORT int32_t DIZComment(const char16_t* Text, int32_t ComOptions);
DIZ_EXPORT int32_t DIZPalletteShuttle(int32_t ComOptions);
DIZ_EXPORT int32_t DIZFeedRateOverride(int32_t Percent, int32_t ComOptions);
DIZ_EXPORT int32_t DIZEnableSpeedOverride(int32_t ComOptions);
DIZ_EXPORT int32_t DIZEnableFeedOverride(int32_t ComOptions);
DIZ_EXPORT int32_t DIZDisableSpeedOverride(int32_t ComOptions);
DIZ_EXPORT int32_t DIZDisableFeedOverride(int32_t ComOptions);

/* ---- Inputs and outputs ---------------------------------------------- */
DIZ_EXPORT int32_t DIZSetInputPolarities(int32_t PolaritiesMask, int32_t ComOptions);
DIZ_EXPORT int32_t DIZSetOutputPolarities(int32_t PolaritiesMask, int32_t ComOptions);
DIZ_EXPORT int32_t DIZEnableEstopPin(int32_t Enable, int32_t IO, int32_t IOMask, int32_t ComOptions);
DIZ_EXPORT int32_t DIZEnablePausePin(int32_t Enable, int32_t Style, int32_t IO, int32_t ComOptions);
DIZ_EXPORT int32_t DIZEnableCycleStartPin(int32_t Enable, int32_t RepeatEnabled, int32_t FileStartLocation,
                                          int32_t ComOptions);
DIZ_EXPORT int32_t DIZEnableTerrainFollowPins(int32_t Enable, int32_t ComOptions, double MinZ, double MaxZ,
                                              double Vel);
/* State 0 turns the probe off and 1 or 2 turns it on with that state; any other value issues
   nothing and returns 0. */
DIZ_EXPORT int32_t DIZSetProbe(int32_t State, int32_t ComOptions);
DIZ_EXPORT int32_t DIZMistOn(int32_t ComOptions);
DIZ_EXPORT int32_t DIZMistOff(int32_t ComOptions);
DIZ_EXPORT int32_t DIZFloodOn(int32_t ComOptions);
DIZ_EXPORT int32_t DIZFloodOff(int32_t ComOptions);
DIZ_EXPORT int32_t DIZOutputIO(int32_t Output, int32_t Mask, int32_t ComOptions);
DIZ_EXPORT int32_t DIZSetMotionOutputPin(int32_t pinID, int32_t ComOptions);
DIZ_EXPORT int32_t DIZClearMotionOutputPin(int32_t pinID, int32_t ComOptions);
DIZ_EXPORT int32_t DIZSetAuxOutputBit(int32_t pinID, int32_t ComOptions);
DIZ_EXPORT int32_t DIZClearAuxOutputBit(int32_t pinID, int32_t ComOptions);
DIZ_EXPORT int32_t DIZSetUserFlag(int32_t Flag, int32_t ComOptions);

/* ---- Spindle --------------------------------------------------------- */
DIZ_EXPORT int32_t DIZSetSpindleSpeed(double Speed, int32_t ComOptions);
DIZ_EXPORT int32_t DIZStopSpindleTurning(int32_t ComOptions);
DIZ_EXPORT int32_t DIZStartSpindleClockwise(int32_t ComOptions);
DIZ_EXPORT int32_t DIZStartSpindleCounterClockwise(int32_t ComOptions);
DIZ_EXPORT int32_t DIZOrientSpindle(double Orientation, int32_t Dir, int32_t ComOptions);
DIZ_EXPORT int32_t DIZStopSpeedFeedSynch(int32_t ComOptions);
DIZ_EXPORT int32_t DIZStartSpeedFeedSynch(int32_t ComOptions);

/* ---- Tool library ---------------------------------------------------- */
DIZ_EXPORT int32_t DIZToolLibraryLoad(const char16_t* FileName);
DIZ_EXPORT int32_t DIZToolLibrarySave(const char16_t* FileName);
DIZ_EXPORT int32_t DIZToolLibrarySetMaxTools(int32_t NumTools, int32_t NumSpindles);
DIZ_EXPORT int32_t DIZToolLibraryGetToolMM(int32_t Num, TCNCTool* Tool);
/* *Tools is an array allocated with malloc (or NULL). The library frees it and
 * stores a new malloc'ed array of *NumTools records; the caller frees it. */
DIZ_EXPORT int32_t DIZToolLibraryGetToolLibrary(TCNCTool** Tools, int32_t* NumTools, int32_t* UsedCount);

/* ---- Storage, memory blocks and raw access --------------------------- */
DIZ_EXPORT int32_t DIZRunJobFromSDStorage(int32_t index);
DIZ_EXPORT int32_t CNCSDCardBlockWrite(int32_t BlockNo, const uint8_t* Buffer);               /* 512 bytes */
DIZ_EXPORT int32_t CNCSDCardBlockRead(int32_t BlockNo, uint8_t* Buffer);                      /* 512 bytes */
DIZ_EXPORT int32_t DIZMemoryBlockRead(int32_t BlockNo, uint8_t* Buffer);                      /* 512 bytes */
DIZ_EXPORT int32_t DIZMemoryBlockReadII(int32_t BlockNo, uint8_t* Buffer);                    /* 2048 bytes */
DIZ_EXPORT int32_t DIZMemoryBlockReadIII(int32_t BlockNo, int32_t NumPages, uint8_t* Buffer); /* 8192 bytes */
DIZ_EXPORT int32_t DIZMemoryBlockWrite(int32_t BlockNo, const uint8_t* Buffer);               /* 512 bytes */
DIZ_EXPORT int32_t DIZMemoryBlockWriteII(int32_t BlockNo, const uint8_t* Buffer);             /* 2048 bytes */
DIZ_EXPORT int32_t DIZMemoryBlockWriteIII(int32_t BlockNo, int32_t NumPages,
                                          const uint8_t* Buffer); /* 8192 bytes */
DIZ_EXPORT void DIZConvertFileBuffer(const char16_t* Src, const char16_t* Dst);
DIZ_EXPORT int32_t DIZRawHardwareCommand(const uint8_t* Com); /* 64 bytes */
DIZ_EXPORT int32_t DIZTest(int32_t com, int32_t data);
DIZ_EXPORT int32_t DIZBoundingBox(int32_t X, int32_t Y, int32_t Num, int32_t XAccel, int32_t YAccel,
                                  int32_t Vel);

/* ---- Surface scan ---------------------------------------------------- */
DIZ_EXPORT int32_t DIZScanXY(double MinX, double MaxX, double MinY, double MaxY, double MinZ, double MaxZ,
                             double XRes, double YRes, double Vel);
/* FileName is bounded like every text and TipDia must be finite; needs an open controller. */
DIZ_EXPORT int32_t DIZSaveScanToSTL(const char16_t* FileName, double TipDia);

#ifdef __cplusplus
}
#endif

#endif
