// Stream entries: 16-byte entries appended to the 16 KB stream buffer, which
// goes to the controller's storage or a job file when it is full.
#include <cmath>
#include <filesystem>

#include "diz/core/machine_definition.h"
#include "diz/core/nml_codes.h"
#include "diz/core/usb/controller_maps.h"
#include "diz/core/usb/zurin_driver.h"

namespace diz {
namespace {

// Turns NML commands into 16-byte stream entries. EncodeStreamCommand picks the entries for each
// command code; six, three and four check the safety-block limit before appending, and six and
// four also check 16-bit ranges, where a 16-bit field accepts -32768 to 65535. Appends are
// followed by bufferFullCheck, which counts them and hands a full buffer to the job file or the
// storage pipe. streamMove converts a move into step distances and per-axis speeds, and
// streamPosition turns an absolute position into 16-bit increments of 1/32768 step. traverseImage
// loads the picture that streamPosition samples for pixel laser power.
bool fits16(int64_t v) {
    return v >= -32768 && v <= 65535;
}

// Keeps a duty or frequency value within 0 to 65535.
int32_t clampU16(int32_t v) {
    return v < 0 ? 0 : v > 65535 ? 65535 : v;
}

// NaN gives 0, and the bounds stay just inside the int64 range so the cast is defined.
int64_t roundSat64(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::nearbyint(v);
    if (r >= 9.2e18) return INT64_C(9200000000000000000);
    if (r <= -9.2e18) return -INT64_C(9200000000000000000);
    return static_cast<int64_t>(r);
}

// True when a mask moves both an XYZABC axis and one of the other axes.
bool mixesAxisGroups(int32_t mask) {
    return (mask & XYZABCMask) != 0 && (mask & ~XYZABCMask & AllAxesMask) != 0;
}

// Longest dwell of one entry, in ms: its field is 16 bits wide.
constexpr int32_t kDwellPerEntryMs = 30000;

} // namespace

bool TzuRIN::appendAllowed() {
    // Only the safety block has a limit.
    if (fDestBuffer != dbSafetyBlock) return true;
    return fSafetyEntries < kSafetyBlockCapacity;
}

// Every value must fit 16 bits and the safety block must have room, or TValueOutOfRange is thrown.
// Only safety-block entries are counted here; the caller calls bufferFullCheck.
void TzuRIN::six(uint8_t op, int32_t sync, int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t c) {
    for (int32_t v : {x, y, z, a, b, c})
        if (!fits16(v)) throw TValueOutOfRange();
    if (!appendAllowed()) throw TValueOutOfRange();
    fUsbStreamBuffer.AddSixParameterCommand(op, sync, x, y, z, a, b, c);
    if (fDestBuffer == dbSafetyBlock) ++fSafetyEntries;
}

// The values get no range check; only the safety-block limit applies.
void TzuRIN::three(uint8_t op, int32_t sync, int32_t x, int32_t y, int32_t z) {
    if (!appendAllowed()) throw TValueOutOfRange();
    fUsbStreamBuffer.AddThreeParameterCommand(op, sync, x, y, z);
    if (fDestBuffer == dbSafetyBlock) ++fSafetyEntries;
}

void TzuRIN::four(uint8_t op, int32_t sync, int32_t x, int32_t y, int32_t b, int32_t c) {
    // Only the last two values are limited to 16 bits.
    if (!fits16(b) || !fits16(c)) throw TValueOutOfRange();
    if (!appendAllowed()) throw TValueOutOfRange();
    fUsbStreamBuffer.AddFourParameterCommand(op, sync, x, y, b, c);
    if (fDestBuffer == dbSafetyBlock) ++fSafetyEntries;
}

// Every entry counts toward fCommandsWritten, which feeds the header count and the run time. A
// full buffer is handed off and then reused from its start.
void TzuRIN::bufferFullCheck() {
    ++fCommandsWritten;
    if (!fUsbStreamBuffer.IsFull()) return;
    handOffStreamBuffer();
    fUsbStreamBuffer.Rewind();
}

void TzuRIN::handOffStreamBuffer() {
    // Job files and kind-6 storage get the whole 16 KB buffer appended to the file.
    if (fDestBuffer == dbJobFile || (fDestBuffer == dbStorage && fID == 6)) {
        appendToJobFile(fUsbStreamBuffer.Data(), kStreamBufferBytes);
        return;
    }
    if (fDestBuffer != dbStorage) return; // the safety block never goes down the stream
    // A short bulk write throws, which CloseBuffer reports as 2.
    const int n = fUSB->bulkWrite(fUsbMotionStreamCommandBufferEndpointNumber, fUsbStreamBuffer.Data(),
                                  kStreamBufferBytes);
    if (n != kStreamBufferBytes) throw TUsbError("USB Error: ");
}

// Converts masked axes to step distances, picks the axis with the largest step delta, and sets
// per-axis speeds in steps per second so the move keeps the feed. The class is 3 if any of U, V or
// W moves, 2 if XYZ and ABC both move, 1 for ABC only, else 0. Each class measures length over its
// first three axes and shares speed across its group. For example, X delta 300, Y delta 400,
// length 500, 100 steps/mm and feed 10 mm/s give Y 800 and X 600.
void TzuRIN::stepsAndSpeeds(TNMLCommand& nml) const {
    TNMLSteps& s = nml.Steps;
    s.Dist.fill(0);
    s.DeltaDist.fill(0);
    TAxes speed{};
    for (int i = 0; i < 9; ++i) {
        if (!(nml.AxisMask & (1 << i))) continue;
        s.Dist[static_cast<size_t>(i)] = toSteps(nml.EndPos[i], i);
        s.DeltaDist[static_cast<size_t>(i)] = toSteps(nml.DeltaPos[i], i);
    }
    const auto delta = [&](int i) { return double(s.DeltaDist[static_cast<size_t>(i)]); };
    int dom = 0;
    for (int i = 1; i < 9; ++i)
        if (std::fabs(delta(i)) > std::fabs(delta(dom))) dom = i;
    s.domAxis = dom;
    const bool uvw = delta(axU) != 0 || delta(axV) != 0 || delta(axW) != 0;
    const bool xyz = delta(axX) != 0 || delta(axY) != 0 || delta(axZ) != 0;
    const bool abc = delta(axA) != 0 || delta(axB) != 0 || delta(axC) != 0;
    const int cls = uvw ? 3 : (xyz && abc) ? 2 : abc ? 1 : 0;
    const auto length = [&](int first) {
        return std::sqrt(delta(first) * delta(first) + delta(first + 1) * delta(first + 1) +
                         delta(first + 2) * delta(first + 2));
    };
    // The dominant axis runs at the feed; the others take their share.
    const auto share = [&](int first, int last, int domAxis, double d) {
        const double domSpeed = std::fabs(stepsMM(domAxis) * nml.FeedMMSec * (delta(domAxis) / d));
        const int32_t dv = RoundSat(domSpeed);
        for (int i = first; i < last; ++i)
            speed[static_cast<size_t>(i)] =
                i == domAxis ? dv : RoundSat(std::fabs(delta(i) / delta(domAxis)) * dv);
        s.maxSPS = dv;
    };
    if (cls == 0) {
        const double d = length(axX);
        if (d < 1) {
            // A move under one step runs at 100.
            s.maxSPS = 100;
        } else {
            int d3 = axX;
            for (int i = axY; i <= axZ; ++i)
                if (std::fabs(delta(i)) > std::fabs(delta(d3))) d3 = i;
            share(axX, axA, d3, d);
        }
    } else if (cls == 1) {
        const double d = length(axA);
        if (d >= 1) {
            int d3 = axA;
            for (int i = axB; i <= axC; ++i)
                if (std::fabs(delta(i)) > std::fabs(delta(d3))) d3 = i;
            share(axA, axU, d3, d);
        }
    } else if (cls == 2) {
        const double d = length(axX);
        if (d >= 1) {
            int d6 = axX;
            for (int i = axY; i <= axC; ++i)
                if (std::fabs(delta(i)) > std::fabs(delta(d6))) d6 = i;
            share(axX, axU, d6, d);
        }
    } else {
        const double d = length(axU);
        // For UVW the overall dominant axis must itself be U, V or W.
        if (d >= 1 && dom >= axU) share(axU, AxisCount, dom, d);
    }
    s.SPS = speed;
    // No move runs slower than 15.
    if (s.maxSPS < 15) s.maxSPS = 15;
}

int TzuRIN::streamMove(const TNMLCommand& in) {
    // Gives 12 for mixed groups and 3 if the loader cannot be left; otherwise -1, leaving the last
    // entry to be counted by EncodeStreamCommand.
    if (mixesAxisGroups(in.AxisMask)) return 12;
    if (checkPreconditions(pcLeaveLoader)) return 3;
    TNMLCommand nml = in;
    stepsAndSpeeds(nml);
    const int32_t sync = nml.ID.GCid;
    fLastAcc = AccelerationCode(nml.FeedMMSec, nml.AccMMSecSec);
    const TAxes& d = nml.Steps.Dist;
    const int32_t mask = SentAxisMask(nml.AxisMask, divertCtoA());
    six(63, sync, fLastAcc, fLastSlowAcc, fLastPauseAcc);
    bufferFullCheck();
    // Masks within the six XYZABC bits use ops 108 to 110; others send UVW with 120 and 121.
    if (nml.AxisMask < 64) {
        three(108, sync, d[axX], d[axY], d[axZ]);
        bufferFullCheck();
        // With C diverted to A, the rotary distances go in order C, B, A.
        if (divertCtoA())
            three(109, sync, d[axC], d[axB], d[axA]);
        else
            three(109, sync, d[axA], d[axB], d[axC]);
        bufferFullCheck();
        four(110, sync, 0, nml.Steps.maxSPS, mask, nml.Relative ? 1 : 0);
    } else {
        three(120, sync, d[axU], d[axV], d[axW]);
        bufferFullCheck();
        four(121, sync, 0, nml.Steps.maxSPS, mask, nml.Relative ? 1 : 0);
    }
    SetCurrentFractionalStepPosition(nml);
    return -1;
}

// Positions are kept in units of 1/32768 step. Each axis sends the difference divided by the
// integration frequency, rounded to 16 bits, and advances the kept position by the sent value
// times the frequency, so remainders carry into the next position. For example, a target of 10
// steps is 327680; from 0 at frequency 1000 it sends 328 and keeps 328000.
int TzuRIN::streamPosition(TNMLCommand nml) {
    // A frequency below 1 is taken as 1.
    const double freq = fIntegrationFrequency >= 1 ? fIntegrationFrequency : 1;
    for (int i = 0; i < 6; ++i) {
        const size_t k = static_cast<size_t>(i);
        const double mm = nml.EndPos[i];
        // Targets under a millionth of a millimetre count as zero.
        const double target = std::fabs(mm) < 0.000001 ? 0 : mm * stepsMM(i);
        const int64_t fixed = roundSat64(target * 32768.0);
        const int64_t diff = fixed - fCurrentPosInFractionalSteps[k];
        const int32_t v = RoundSat16(double(diff) / freq);
        nml.Axes[k] = v;
        fCurrentPosInFractionalSteps[k] += int64_t(v) * static_cast<int64_t>(freq);
    }
    const EmcPose& e = nml.EndPos;
    if (fVectorLaserActive) {
        if (fID == 2) {
            // Kind 2 sends a fixed duty at maximum power, or 0 and 32768 when power is below 0.01.
            if (fMaxLaserPower < 0.01) {
                nml.Axes[4] = 0;
                nml.Axes[5] = 32768;
            } else {
                nml.Axes[4] = fPWMFreqConst;
                nml.Axes[5] = DutyValue(fID, fPWMFreqConst, fMaxLaserPower);
            }
        } else {
            // Other kinds scale between minimum and maximum power by the velocity ratio, and
            // rapids get 0: min 10, max 50 and ratio 0.5 give 30.
            const double p =
                e.IsRapid == 1 ? 0 : fMinLaserPower + (fMaxLaserPower - fMinLaserPower) * e.velocityRatio;
            nml.Axes[4] = DutyValue(fID, fPWMFreqConst, p);
        }
    }
    if (fPixelLaserActive) {
        if (e.IsRapid == 1 || fBitmap.Empty() || !(std::fabs(fImgHeight) > 0) ||
            !(std::fabs(fImgWidth) > 0)) {
            nml.Axes[5] = DutyValue(fID, fPWMFreqConst, 0);
        } else {
            // Pixel position is the distance from the start as a share of the image size, times
            // the bitmap size: 200 pixels over 50 mm at 12.5 mm gives column 50. Outside the
            // picture the power is 0.
            const int32_t row = RoundSat(fBitmap.Height * std::fabs((e.tran.y - fStartY) / fImgHeight));
            const int32_t col = RoundSat(fBitmap.Width * std::fabs((e.tran.x - fStartX) / fImgWidth));
            if (row < 0 || col < 0 || row >= fBitmap.Height || col >= fBitmap.Width) {
                nml.Axes[5] = DutyValue(fID, fPWMFreqConst, 0);
            } else {
                const uint8_t r = fBitmap.At(col, row);
                nml.Axes[4] = fPWMFreqConst;
                // Darker pixels burn harder: black at full velocity ratio gives 100.
                nml.Axes[5] = DutyValue(fID, fPWMFreqConst, (255 - r) * e.velocityRatio * 100 / 255);
            }
        }
    }
    if (fVectorLaserActive || fPixelLaserActive) {
        nml.Axes[4] = clampU16(nml.Axes[4]);
        nml.Axes[5] = clampU16(nml.Axes[5]);
    }
    const int32_t sync = nml.ID.GCid;
    const TAxes& a = nml.Axes;
    if (divertCtoA())
        six(105, sync, a[0], a[1], a[2], a[5], a[4], 0);
    else
        six(105, sync, a[0], a[1], a[2], a[3], a[4], a[5]);
    return -1;
}

// Sets up pixel laser mode: the command's power becomes the maximum, Dwell becomes the minimum,
// and vector laser mode ends. A nonzero power loads the picture named in Msg, flips it vertically,
// and keeps the start and size of the area that streamPosition samples. A zero power or a failed
// load turns pixel mode off and empties the bitmap.
void TzuRIN::traverseImage(const TNMLCommand& nml) {
    const TNMLGenericCommand& g = nml.Generic;
    fMaxLaserPower = g.LaserPower;
    fMinLaserPower = g.Dwell;
    fVectorLaserActive = false;
    if (g.LaserPower != 0) {
        TGreyPicture picture;
        if (!LoadBmp(g.Msg, picture)) {
            fPixelLaserActive = false;
            fBitmap = {};
            return;
        }
        picture.FlipVertically();
        fBitmap = std::move(picture);
        fStartX = nml.LaserStartPos.tran.x;
        fStartY = nml.LaserStartPos.tran.y;
        fImgWidth = nml.EndPos.tran.x - nml.LaserStartPos.tran.x;
        fImgHeight = nml.EndPos.tran.y - nml.LaserStartPos.tran.y;
        fPixelLaserActive = true;
    } else {
        fPixelLaserActive = false;
        fBitmap = {};
    }
}

// Appends the entries for one command and returns 0 once they are counted. Codes with no entry
// here, and codes above 86 or below 0, return their own code. Failures return 3, 6 or 12, and
// moves and rasters pass on their own non-negative result.
int TzuRIN::EncodeStreamCommand(const TNMLCommand& nml) {
    const int kind = fID;
    const bool k2 = kind == 2;
    const TNMLGenericCommand& g = nml.Generic;
    const int32_t sync = nml.ID.GCid;
    const auto pinMap = [&](int32_t v) {
        return static_cast<int32_t>(LogicalToControllerPins(kind, static_cast<uint32_t>(v)));
    };
    const auto pre = [&](int flags) { return checkPreconditions(flags); };
    // The laser setup codes 76 to 79 set this to 0.
    int codeResult = 3; // the result when the status is closed
    switch (nml.ComCode) {
    case 0:
    case 2:
    case 27:
    case 29:
    case 31:
    case 33:
    case 61:
    case 63:
    case 64:
    case 70:
    case 71:
    case 72:
    case 81:
    case 84:
        return nml.ComCode;
    case 1:
        three(1, 0, 0, 0, 0);
        break;
    case 3:
        // The switch is the command's on/off value on every kind, as in its
        // direct form.
        if (k2)
            six(144, sync, g.OnOff);
        else
            three(144, sync, g.OnOff, OutputMaskOfPin(kind, g.PinMask), 0);
        break;
    case 4:
        if (pre(pcLeaveLoader)) return 3;
        if (k2)
            six(142, sync, g.Style, g.OnOff);
        else
            three(142, sync, g.Style, g.OnOff, OutputMaskOfPin(kind, g.PinMask));
        break;
    case 5:
        if (pre(pcLeaveLoader)) return 3;
        six(140, sync, g.Style, g.Branch, g.OnOff);
        break;
    case 6:
        if (pre(pcLeaveLoader)) return 3;
        six(171, sync, pinMap(g.PinMask));
        break;
    case 7:
        if (pre(pcLeaveLoader | pcJobRunning)) return 3;
        six(152, sync);
        break;
    case 11: {
        if (pre(pcLeaveLoader)) return 3;
        int32_t p[6];
        for (int i = 0; i < 6; ++i)
            p[i] = pinMap(nml.Axes[static_cast<size_t>(i)]);
        // Checking here returns 6 instead of throwing from six.
        for (int32_t v : p)
            if (!fits16(v)) return 6;
        six(115, sync, p[0], p[1], p[2], p[3], p[4], p[5]);
        bufferFullCheck();
        six(116, sync, pinMap(g.PinMask));
        break;
    }
    case 13:
        three(4, sync, 0, 0, 0);
        break;
    case 28:
    case 34:
    case 35:
    case 40:
    case 74:
    case 82:
        if (pre(pcLeaveLoader)) return 3;
        break;
    case 30:
        if (pre(pcLeaveLoader)) return 3;
        streamPosition(nml);
        break;
    case 32: {
        const int r = streamMove(nml);
        if (r >= 0) return r;
        break;
    }
    case 41:
        six(143, sync, g.OnOff);
        break;
    case 43:
        // Appends nothing and returns 3 whatever the check gives.
        pre(pcLeaveLoader);
        return 3;
    case 46: {
        if (pre(pcLeaveLoader)) return 3;
        TNMLCommand m = nml;
        // All nine axes are converted, but only the XYZABC position is recorded.
        for (int i = 0; i < 9; ++i)
            m.Steps.Dist[static_cast<size_t>(i)] = toSteps(m.EndPos[i], i);
        const TAxes& d = m.Steps.Dist;
        three(160, sync, d[axX], d[axY], d[axZ]);
        bufferFullCheck();
        three(161, sync, d[axA], d[axB], d[axC]);
        m.AxisMask = XYZABCMask;
        SetCurrentFractionalStepPosition(m);
        break;
    }
    case 53:
        if (pre(pcLeaveLoader)) return 3;
        if (k2)
            six(175, sync, OutputMaskOfPin(kind, g.PinMask), g.OnOff);
        else
            three(175, sync, OutputMaskOfPin(kind, g.PinMask), g.OnOff, 0);
        break;
    case 54:
        if (pre(pcLeaveLoader)) return 3;
        // Kind 6 appends nothing.
        if (kind != 6)
            six(176, sync, fPWMFreqConst, clampU16(DutyValue(kind, fPWMFreqConst, nml.SpindleSpeed)));
        break;
    case 57:
        if (pre(pcLeaveLoader)) return 3;
        six(227, sync);
        break;
    case 58:
        if (pre(pcLeaveLoader)) return 3;
        six(228, sync, nml.Axes[0], nml.Axes[1], nml.Axes[2], nml.Axes[3], nml.Axes[4], nml.Axes[5]);
        break;
    case 60:
        if (pre(pcLeaveLoader)) return 3;
        six(152, sync);
        break;
    case 66: {
        const double ms = std::nearbyint(g.Dwell * 1000);
        // NaN and negative dwells fail the first test.
        if (!(ms >= 0) || ms > 2147483647.0) return 6;
        // A long dwell becomes several entries, each within its field.
        int64_t left = static_cast<int64_t>(ms);
        // For example, 75 s is 75000 ms, sent as 30000, 30000 and 15000; every entry but the last
        // is counted here.
        do {
            const int32_t part = static_cast<int32_t>(std::min<int64_t>(left, kDwellPerEntryMs));
            six(159, sync, part);
            left -= part;
            if (left > 0) bufferFullCheck();
        } while (left > 0);
        break;
    }
    case 67:
        // Kind 2 sends the mapped mask inverted within 16 bits.
        six(181, sync, k2 ? 65535 - pinMap(g.PinMask) : pinMap(g.PinMask));
        break;
    case 68:
    case 85:
        six(182, sync, g.PinMask);
        break;
    case 69:
        // Extents kept for the program end and the storage header at close.
        fExts = {double(nml.StartAxes[0]), double(nml.StartAxes[1]), double(nml.StartAxes[2]),
                 double(nml.Axes[0]),      double(nml.Axes[1]),      double(nml.Axes[2])};
        six(255, sync);
        break;
    case 73:
        // A result of 12 is passed on; any other failure becomes 3.
        if (const int pr = pre(pcLeaveLoader | pcNotKind2)) return pr == 12 ? 12 : 3;
        six(190, sync, g.Tool, g.Branch, g.Style);
        break;
    case 75: {
        if (pre(pcLeaveLoader)) return 3;
        const int r = streamRaster(nml);
        if (r >= 0) return r;
        break;
    }
    case 76: {
        if (const int pr = pre(pcLeaveLoader)) return pr;
        codeResult = 0;
        if (k2) {
            fVectorLaserActive = g.LaserPower != 0;
            fMinLaserPower = 0;
            fMaxLaserPower = g.LaserPower;
            fPWMFreqConst = PwmConstant(kind, std::nearbyint(g.Dwell));
            if (fMaxLaserPower < 0.01)
                three(176, sync, 0, 32768, 0);
            else
                three(176, sync, fPWMFreqConst, DutyValue(kind, fPWMFreqConst, g.LaserPower), 0);
        } else {
            // The PWM constant is recomputed only when bit 0 of PinMask is set; otherwise the last
            // one stands.
            if (g.PinMask & 1) fPWMFreqConst = PwmConstant(kind, std::nearbyint(g.Dwell));
            six(176, sync, fPWMFreqConst, clampU16(DutyValue(kind, fPWMFreqConst, g.LaserPower)), g.PinMask);
        }
        break;
    }
    case 77:
        if (const int pr = pre(pcLeaveLoader | pcNotKind2)) return pr;
        codeResult = 0;
        fMaxLaserPower = g.LaserPower;
        fMinLaserPower = g.Dwell;
        if (g.LaserPower != 0) {
            fVectorLaserActive = true;
            // Here the frequency comes from tol.
            fPWMFreqConst = PwmConstant(kind, std::nearbyint(g.tol));
            six(185, sync, 1, fPWMFreqConst);
        } else {
            fVectorLaserActive = false;
            // Kind 2 appends nothing when power is zero.
            if (!k2) six(185, sync);
        }
        break;
    case 78:
        if (const int pr = pre(pcLeaveLoader)) return pr;
        codeResult = 0;
        traverseImage(nml);
        break;
    case 79:
        if (const int pr = pre(pcLeaveLoader)) return pr;
        codeResult = 0;
        if (!k2) {
            const int32_t pwm = PwmConstant(kind, std::nearbyint(g.Dwell));
            six(177, sync, pwm, clampU16(DutyValue(kind, pwm, g.LaserPower)), g.OnOff);
        }
        break;
    case 80:
        if (pre(pcLeaveLoader)) return 3;
        six(171, sync, ControllerToLogicalOutputs(kind, g.PinMask), 0, 1);
        break;
    case 83:
        if (pre(pcLeaveLoader)) return 3;
        if (k2)
            six(175, sync, OutputMaskOfPin(kind, g.PinMask), g.OnOff);
        else
            three(175, sync, OutputPortMap(kind, g.PinMask), g.OnOff, 0);
        break;
    case 86:
        six(252, sync, g.OnOff);
        break;
    default:
        // Codes in range without a case append nothing, yet still reach the count below.
        if (nml.ComCode > 86 || nml.ComCode < 0) return nml.ComCode;
        break;
    }
    // The last entry is counted only with an open status or a job file, and codes that appended
    // nothing are counted too.
    if (fZStatus.IsOpen() || fDestBuffer == dbJobFile) {
        bufferFullCheck();
        return 0;
    }
    return codeResult;
}

} // namespace diz
