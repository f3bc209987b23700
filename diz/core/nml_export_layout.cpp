/*
 * Serialises a command record into the fixed 720-byte host layout. A local writer copies each
 * field with memcpy at its nml_offset position, so no field depends on struct padding, and it
 * groups axis arrays, Cartesian triples and poses. The buffer is zeroed first, so every byte not
 * written, including both reference slots and padding gaps, reads as 0.
 */
#include "diz/core/nml_export_layout.h"

#include <bit>
#include <cstring>

namespace diz {

// memcpy copies native byte order, so the layout is little-endian only when the target is.
static_assert(std::endian::native == std::endian::little, "the exported layout is little-endian");

namespace {

class Writer {
public:
    explicit Writer(uint8_t* out) : fOut(out) {}

    void Int(std::size_t at, int32_t v) { std::memcpy(fOut + at, &v, sizeof v); }
    void Real(std::size_t at, double v) { std::memcpy(fOut + at, &v, sizeof v); }
    void Byte(std::size_t at, uint8_t v) { fOut[at] = v; }

    // Writes AxisCount 4-byte integers from at. The layout leaves 36 bytes for each axis array, as
    // the gap from StartAxes 32 to Axes 68 shows.
    void Axes(std::size_t at, const TAxes& a) {
        for (int i = 0; i < AxisCount; ++i)
            Int(at + 4 * i, a[i]);
    }
    void Cartesian(std::size_t at, const PmCartesian& p) {
        Real(at, p.x);
        Real(at + 8, p.y);
        Real(at + 16, p.z);
    }
    // A pose is AxisCount doubles, then from byte 72 the velocity, acceleration, ratio and power
    // doubles, then IsRapid and mask as 4-byte ints. That makes 112 bytes, the distance from
    // DeltaPos 104 to EndPos 216.
    void Pose(std::size_t at, const EmcPose& p) {
        for (int i = 0; i < AxisCount; ++i)
            Real(at + 8 * i, p[i]);
        Real(at + 72, p.vel);
        Real(at + 80, p.acc);
        Real(at + 88, p.velocityRatio);
        Real(at + 96, p.power);
        Int(at + 104, p.IsRapid);
        Int(at + 108, p.mask);
    }

private:
    uint8_t* fOut;
};

} // namespace

// out must hold at least ExportedNMLCommandSize bytes, and it is cleared in full before any field
// is written.
void PackNMLCommand(const TNMLCommand& cmd, uint8_t* out) {
    namespace o = nml_offset;
    std::memset(out, 0, ExportedNMLCommandSize);
    Writer w(out);
    w.Int(o::ComCode, cmd.ComCode);
    w.Int(o::CommandType, cmd.CommandType);
    w.Int(o::ID, cmd.ID.NMLid);
    w.Int(o::ID + 4, cmd.ID.GCid);
    w.Int(o::ID + 8, cmd.ID.SubGCid);
    w.Int(o::ID + 12, cmd.ID.ComOptions);
    w.Int(o::Index, cmd.Index);
    w.Int(o::AxisMask, cmd.AxisMask);
    w.Axes(o::StartAxes, cmd.StartAxes);
    w.Axes(o::Axes, cmd.Axes);
    w.Pose(o::DeltaPos, cmd.DeltaPos);
    w.Pose(o::EndPos, cmd.EndPos);
    w.Pose(o::LaserStartPos, cmd.LaserStartPos);
    w.Cartesian(o::Center, cmd.Center);
    w.Cartesian(o::Normal, cmd.Normal);
    w.Int(o::Turn, cmd.Turn);
    w.Real(o::FeedMMSec, cmd.FeedMMSec);
    w.Real(o::AccMMSecSec, cmd.AccMMSecSec);
    w.Int(o::SpindleSpeed, cmd.SpindleSpeed);
    w.Byte(o::Relative, cmd.Relative ? 1 : 0);
    // o::Data stays 0 (reference slot).

    w.Axes(o::Steps, cmd.Steps.Dist);
    w.Axes(o::Steps + 36, cmd.Steps.DeltaDist);
    w.Axes(o::Steps + 72, cmd.Steps.SPS);
    w.Int(o::Steps + 108, cmd.Steps.maxSPS);
    w.Int(o::Steps + 112, cmd.Steps.domAxis);

    const TNMLGenericCommand& g = cmd.Generic;
    w.Real(o::Generic, g.LaserPower);
    w.Int(o::Generic + 8, g.PinMask);
    w.Int(o::Generic + 12, g.OnOff);
    w.Int(o::Generic + 16, g.Tool);
    w.Int(o::Generic + 20, g.Style);
    w.Real(o::Generic + 24, g.Dwell);
    w.Int(o::Generic + 32, g.Branch);
    w.Int(o::Generic + 36, g.MotionMode);
    w.Real(o::Generic + 40, g.tol);
    // o::Generic + 48 (text reference) stays 0.

    w.Int(o::Planner, cmd.Planner.MotionMode);
    w.Real(o::Planner + 8, cmd.Planner.tol);
    w.Real(o::Planner + 16, cmd.Planner.angle);
}

// Same packing, returned as a value array.
ExportedNMLCommand PackNMLCommand(const TNMLCommand& cmd) {
    ExportedNMLCommand out{};
    PackNMLCommand(cmd, out.data());
    return out;
}

} // namespace diz
