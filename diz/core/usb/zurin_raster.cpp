// The raster-laser job: a grey picture burnt row by row, back and forth, its
// pixels carried in the stream twelve to an entry.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "diz/core/usb/controller_maps.h"
#include "diz/core/usb/zurin_driver.h"

namespace diz {

// Streams a raster job from a grey BMP named by the command's message and index; for example,
// message "img" with index 3 opens "img3.bmp". A copy is made with each row shifted sideways,
// alternately right and left, and saved next to the picture; that copy is what gets burnt. Each
// row becomes a marker entry, then pixel entries holding twelve inverted grey bytes each, then an
// X move whose direction alternates from row to row. Y steps join the rows, and a final move
// brings the head to the end position, which is then recorded. Returns 3 if the picture does not
// load, 6 if a travel exceeds the 32-bit range, otherwise -1.
int TzuRIN::streamRaster(const TNMLCommand& nml) {
    namespace fs = std::filesystem;
    const std::string pictureName = nml.Generic.Msg + std::to_string(nml.Index) + ".bmp";
    TGreyPicture picture;
    if (!LoadBmp(pictureName, picture)) return 3;
    const int32_t sync = nml.ID.GCid;
    const TNMLSteps& sps = nml.Steps;
    const int32_t startX = toSteps(nml.LaserStartPos.tran.x, 0),
                  startY = toSteps(nml.LaserStartPos.tran.y, 1);
    const int32_t endX = toSteps(nml.EndPos.tran.x, 0), endY = toSteps(nml.EndPos.tran.y, 1);
    const int32_t accX = AccelerationCode(sps.SPS[0], sps.SPS[3]);
    const int32_t accY = AccelerationCode(sps.SPS[1], sps.SPS[4]);
    const auto speedOf = [](double v) { return RoundSat(std::fabs(v)); };
    const int32_t rowSpeed = speedOf(sps.SPS[0] * stepsMM(0));
    const int32_t stepSpeed = speedOf(sps.SPS[1] * stepsMM(1));
    const int64_t travelX = int64_t(endX) - startX;
    const int64_t travelY = int64_t(endY) - startY;
    // The bound is symmetric (-INT32_MAX rather than INT32_MIN), so negating travelX for a
    // backward row still fits an int32.
    if (travelX > INT32_MAX || travelX < -INT32_MAX || travelY > INT32_MAX || travelY < -INT32_MAX) return 6;
    const int rows = picture.Height, width = picture.Width;
    // One row has no step between rows; no X travel has no backlash shift.
    const double rowStep = rows > 1 ? double(travelY) / (rows - 1) : 0;
    const double travelMM = std::fabs(double(travelX) / stepsMM(0));
    // The shift is pixels per millimetre times the tolerance, kept within one width either way:
    // width 400, travel 100 mm and tol 0.5 give 2 pixels.
    const int shift =
        travelMM > 0 ? std::clamp(RoundSat(width / travelMM * nml.Generic.tol), -width, width) : 0;
    TGreyPicture shifted = picture;
    for (int r = 0; r < rows; ++r) {
        const int by = r % 2 == 0 ? shift : -shift;
        for (int c = 0; c < width; ++c) {
            const int from = c - by;
            // Pixels moved in from outside the row are white (255), which the inversion below
            // sends as 0.
            shifted.At(c, r) = from >= 0 && from < width ? picture.At(from, r) : 255;
        }
    }
    // The shifted copy is kept beside the picture, never anywhere else.
    const fs::path source(pictureName);
    // For "dir/img3.bmp" the copy is "dir/img3-backlash.bmp".
    const fs::path backlash = source.parent_path() / (source.stem().string() + "-backlash.bmp");
    SaveGreyBmp(backlash.string(), shifted);

    // Time is |steps| / speed * 1150, rounded, and a zero speed adds nothing: 2000 steps at 1000
    // add 2300.
    const auto rowTime = [](int64_t steps, int32_t speed) {
        return speed > 0 ? static_cast<int64_t>(std::nearbyint(double(std::llabs(steps)) / speed * 1150)) : 0;
    };
    // Y steps issued so far. Each step is the rounded target minus this, so rounding never
    // accumulates over rows.
    int64_t reachedY = 0;
    for (int r = 0; r < rows; ++r) {
        six(55, sync);
        bufferFullCheck();
        const bool forward = r % 2 == 0;
        // Each entry carries twelve columns, and the last entry fills only the columns that
        // remain: width 30 gives entries of 12, 12 and 6.
        for (int c0 = 0; c0 < width; c0 += 12) {
            TSdCommand8 e;
            e.Id = 56;
            e.Sync = sync;
            for (int k = 0; k < 12 && c0 + k < width; ++k) {
                // Backward rows read columns from the right, so the bytes follow the head: width
                // 30, c0 24 and k 0 read column 5.
                const int c = forward ? c0 + k : width - 1 - (c0 + k);
                e.Bytes[static_cast<size_t>(k)] = static_cast<uint8_t>(255 - shifted.At(c, r));
            }
            // Pixel entries bypass six, three and four, so the safety-block limit is checked here.
            if (!appendAllowed()) throw TValueOutOfRange();
            fUsbStreamBuffer.AddSdCommand(e);
            bufferFullCheck();
        }
        six(63, sync, accX, fLastSlowAcc, fLastPauseAcc, 0);
        bufferFullCheck();
        // The X move runs the full travel forward on even rows and back on odd rows.
        three(108, sync, static_cast<int32_t>(forward ? travelX : -travelX), 0, 0);
        bufferFullCheck();
        three(109, sync);
        bufferFullCheck();
        four(110, sync, width, rowSpeed, 1, 1);
        bufferFullCheck();
        fRasterTime += rowTime(travelX, rowSpeed);
        if (r + 1 < rows) {
            // With rowStep 333.33 the targets are 333 and 667, so the second step is 334.
            const int64_t target = static_cast<int64_t>(std::nearbyint((r + 1) * rowStep));
            const int64_t dy = target - reachedY;
            reachedY += dy;
            six(63, sync, accY, fLastSlowAcc, fLastSlowAcc, 0);
            bufferFullCheck();
            three(108, sync, 0, static_cast<int32_t>(dy), 0);
            bufferFullCheck();
            three(109, sync);
            bufferFullCheck();
            four(110, sync, 0, stepSpeed, 2, 1);
            bufferFullCheck();
            fRasterTime += rowTime(dy, stepSpeed);
        }
    }
    // After an odd number of rows the last row ran forward and the head is at travelX; otherwise
    // it is back at the start. The closing move covers what remains of both travels.
    const int64_t reachedX = rows % 2 == 1 ? travelX : 0;
    six(63, sync, std::min(accX, accY), fLastSlowAcc, fLastSlowAcc, 0);
    bufferFullCheck();
    three(108, sync, static_cast<int32_t>(travelX - reachedX), static_cast<int32_t>(travelY - reachedY), 0);
    bufferFullCheck();
    three(109, sync);
    bufferFullCheck();
    four(110, sync, 0, nml.Steps.maxSPS, 3, 1);
    bufferFullCheck();
    // Dist is cleared first, so only the six XYZABC axes carry end-position steps when the
    // position is recorded.
    TNMLCommand m = nml;
    m.AxisMask = XYZABCMask;
    m.Steps.Dist = {};
    m.Steps.Dist[0] = endX;
    m.Steps.Dist[1] = endY;
    m.Steps.Dist[2] = toSteps(nml.EndPos.tran.z, 2);
    m.Steps.Dist[3] = toSteps(nml.EndPos.a, 3);
    m.Steps.Dist[4] = toSteps(nml.EndPos.b, 4);
    m.Steps.Dist[5] = toSteps(nml.EndPos.c, 5);
    SetCurrentFractionalStepPosition(m);
    return -1;
}

} // namespace diz
