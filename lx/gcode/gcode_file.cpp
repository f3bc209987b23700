// Writing a job file: open with the header, post the regions, close with
// the footer. The file is built under a temporary name and only gets its
// own name when complete, so an interrupted run never leaves a job behind.

#include "lx/gcode/block_writer.h"
#include "lx/gcode/job_writer.h"
#include "lx/lx.h"
#include "lx/ordering/post_process.h"
#include "lx/ordering/travel_route.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace lx {
namespace {

std::filesystem::path partialName(const std::filesystem::path& fileName) {
    std::filesystem::path p = fileName;
    p += ".partial";
    return p;
}

std::ofstream openForAppend(const std::filesystem::path& fileName) {
    std::ofstream out(partialName(fileName), std::ios::binary | std::ios::app);
    if (!out) throw std::runtime_error("cannot write " + partialName(fileName).string());
    return out;
}

void writeLines(std::ofstream& out, const TStringList& lines) {
    for (const std::string& line : lines)
        out << line << "\n";
}

int32_t axisValue(int32_t tool) {
    switch (tool) {
    case 1:
        return gcode::kValueB;
    case 2:
        return gcode::kValueC;
    default:
        return gcode::kValueA;
    }
}

// Head position and extrusion state while posting.
class Poster {
public:
    Poster(const TVQPostProcessor& post, const TVQLXParameters& pars, std::ofstream& out)
        : fWriter(post), fPars(pars), fOut(out) {}

    void region(const TVQRegion& r) {
        if (r.Entities.empty()) return;
        if (r.Approach == travel::kRouteApproach) {
            // A travel kept inside the part: moved along, not printed.
            if (!fStarted || r.Depth != fZ) return;
            for (const TVQEntity& e : r.Entities)
                rapid(e.X2, e.Y2, fZ);
            return;
        }
        const int32_t axis = axisValue(r.Tool);
        const double x0 = r.Entities.front().X, y0 = r.Entities.front().Y;
        const double travel = std::hypot(x0 - fX, y0 - fY);
        const bool acrossAir = r.Approach == travel::kAcrossAirApproach && travel > 0;
        const bool retract =
            fStarted && (travel > fPars.Retract.Distance || acrossAir) && fPars.Retract.Retraction > 0;
        // Drawn back where printing stopped, before the head rises.
        if (retract) extrude(axis, fX, fY, -fPars.Retract.Retraction, r.Feed);
        if (!fStarted || r.Depth != fZ) {
            if (fStarted) rapid(fX, fY, r.Depth); // rise before moving across
            fZ = r.Depth;
        }
        if (!fStarted || travel > 0) rapid(x0, y0, fZ);
        if (retract) extrude(axis, x0, y0, fPars.Retract.Protraction, r.Feed);
        fStarted = true;
        fAxis = axis;
        fFeed = r.Feed;
        for (const TVQEntity& e : r.Entities) {
            const double length = std::hypot(e.X2 - e.X, e.Y2 - e.Y);
            extrude(axis, e.X2, e.Y2, length * r.VolumeRatio, r.Feed);
        }
    }

    // At the end the filament is drawn back and the head lifted clear of
    // the print (5 mm, as the rapid height), so whatever moves follow do not
    // drag the nozzle across the finished top.
    void finish() {
        if (!fStarted) return;
        if (fPars.Retract.Retraction > 0) extrude(fAxis, fX, fY, -fPars.Retract.Retraction, fFeed);
        const double rapidHeight =
            fPars.RasterDPI > 0 ? double(fPars.Heights.RapidHeight) / fPars.RasterDPI : 0;
        const double lift = fPars.LinearUnits > 0 ? 5.0 / fPars.LinearUnits : 0;
        fZ = std::max(rapidHeight, fZ + lift);
        rapid(fX, fY, fZ);
    }

private:
    void emit(size_t script, const gcode::BlockValues& values) {
        const std::string line = fWriter.block(script, values);
        if (!line.empty()) fOut << line << "\n";
    }

    void rapid(double x, double y, double z) {
        emit(gcode::kScriptRapid, {{gcode::kValueX, x}, {gcode::kValueY, y}, {gcode::kValueZ, z}});
        fX = x;
        fY = y;
    }

    void extrude(int32_t axis, double x, double y, double amount, double feed) {
        double& e = fE[axis];
        e += amount;
        emit(gcode::kScriptFeed, {{gcode::kValueX, x},
                                  {gcode::kValueY, y},
                                  {gcode::kValueZ, fZ},
                                  {axis, e},
                                  {gcode::kValueFeed, feed}});
        fX = x;
        fY = y;
    }

    gcode::BlockWriter fWriter;
    const TVQLXParameters& fPars;
    std::ofstream& fOut;
    bool fStarted = false;
    double fX = 0, fY = 0, fZ = 0;
    std::map<int32_t, double> fE;
    int32_t fAxis = gcode::kValueA; // of the last region
    double fFeed = 0;
};

} // namespace

void LXOpenGCodeFile(const std::filesystem::path& fileName, TVQPostProcessor post,
                     const TStringList& headerLines) {
    std::ofstream out(partialName(fileName), std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + partialName(fileName).string());
    writeLines(out, headerLines);
    writeLines(out, post.Header);
}

void LXPostAndSaveGCode(const TVQRegionArray& regions, const std::filesystem::path& fileName,
                        TVQPostProcessor post, TVQLXParameters pars) {
    std::ofstream out = openForAppend(fileName);
    // Extrusion counts from 0 on every axis of the job.
    out << " G92 A0 B0 C0\n";
    Poster poster(post, pars, out);
    for (const TVQRegion& r : regions)
        poster.region(r);
    poster.finish();
    if (!out) throw std::runtime_error("cannot write " + partialName(fileName).string());
}

struct TLXJobWriter::State {
    State(const std::filesystem::path& fileName, const TVQPostProcessor& post, const TVQLXParameters& p)
        : fileName(fileName), pars(p), out(openForAppend(fileName)), poster(post, pars, out) {
        // Extrusion counts from 0 on every axis of the job.
        out << " G92 A0 B0 C0\n";
    }
    std::filesystem::path fileName;
    TVQLXParameters pars;
    std::ofstream out;
    Poster poster;
    TVQRegion region; // reused: its entity list keeps its room
};

TLXJobWriter::TLXJobWriter(const std::filesystem::path& fileName, const TVQPostProcessor& post,
                           const TVQLXParameters& pars)
    : f(std::make_unique<State>(fileName, post, pars)) {}

TLXJobWriter::~TLXJobWriter() = default;

void TLXJobWriter::post(const TVQRegionInt& region) {
    if (region.Entities.empty()) return;
    LXIToolRegionToOutRegion(region, f->region, f->pars);
    f->poster.region(f->region);
}

void TLXJobWriter::finish() {
    f->poster.finish();
    f->out.flush();
    if (!f->out) throw std::runtime_error("cannot write " + partialName(f->fileName).string());
}

void LXCloseGCodeFile(const std::filesystem::path& fileName, TVQPostProcessor post) {
    {
        std::ofstream out = openForAppend(fileName);
        writeLines(out, post.Footer);
        out.flush();
        if (!out) throw std::runtime_error("cannot write " + partialName(fileName).string());
    }
    std::filesystem::rename(partialName(fileName), fileName);
}

} // namespace lx
