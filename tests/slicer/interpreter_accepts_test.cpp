// Job files from the slicer run through our own interpreter from start to
// end: the control panel runs them the same way.

#include "canon_run.h"
#include "fixtures/gcode_lines.h"
#include "fixtures/quiet_host.h"
#include "fixtures/slicer_fixtures.h"
#include "print3d/pipeline/print_pipeline.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace slicer_fixtures;
namespace fs = std::filesystem;

namespace {

// Copies each char into one char16_t, the form that TCanonRun::Block takes.
std::u16string widen(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// Runs every line through a fresh TCanonRun, numbered from 1, and requires each line to return 0;
// only the last line may return 3. The recorded calls must then include more STRAIGHT_FEED calls
// than half the line count, so a file that is accepted but makes few moves still fails.
void expectInterpreterRuns(const fs::path& file) {
    const auto lines = readLines(file);
    // A file of ten lines or fewer fails here, before any line is run.
    ASSERT_GT(lines.size(), 10u);
    diz::TCanonRun run;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int result = run.Block(widen(lines[i]), static_cast<int>(i) + 1);
        // M2 ends the program with 3, which is no error.
        if (i + 1 == lines.size() && result == 3) break;
        ASSERT_EQ(result, 0) << "line " << i + 1 << ": " << lines[i];
    }
    size_t feeds = 0;
    for (const std::string& call : run.Nml.Lines)
        feeds += call.rfind("STRAIGHT_FEED", 0) == 0;
    EXPECT_GT(feeds, lines.size() / 2);
}

class InterpreterAccepts : public ::testing::TestWithParam<int> {};

TEST_P(InterpreterAccepts, EveryLineOfAPrint) {
    // Per process: two checkouts may test at once.
    const fs::path dir = fs::temp_directory_path() /
                         ("slicer_interp_" + std::to_string(getpid()) + "_" + std::to_string(GetParam()));
    fs::create_directories(dir);
    // Removes the directory when the test returns, including the early return after a failed
    // ASSERT; the error_code overload keeps the destructor from throwing.
    struct Remove {
        fs::path dir;
        ~Remove() {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    } remove{dir};
    lx::TVQPostProcessor post;
    // Instance 2 loads the Tolvane3D post and the others load Kavrel3D; the config file is written
    // into the test's own directory.
    ASSERT_TRUE(loadBuiltinPost(post, GetParam() == 2 ? "Tolvane3D" : "Kavrel3D", dir / "Posts.Cfg"));

    UserValues v;
    // Instance 1 is the inch run, so nozzle, layer and feeds are set in inch-sized values.
    v.inches = GetParam() == 1;
    if (v.inches) {
        v.nozzle = 0.016;
        v.layer = 0.008;
        v.feed = 50;
        v.fillFeed = 50;
    }
    // Inches get 0.04 and millimetres get 1, about a millimetre in each case.
    v.retraction = v.protraction = GetParam() == 1 ? 0.04 : 1;
    v.brim = 2;
    v.foundation = true;
    v.supports = true;
    v.bridging = true;
    print3d::TablePart part;
    part.model.meshes.push_back(boxMesh(14, 14, 0, 16, 16, 2));
    append(part.model.meshes.back(), boxMesh(10, 10, 2, 20, 20, 3));
    part.hint = "/models/t.stl";
    QuietHost host("08:00:00 14/12/2026");
    print3d::TPrintPipeline pipeline(host, post);
    pipeline.DoPrintParts({part}, userPars(v), dir / "job.tap");
    EXPECT_TRUE(host.errors.empty());
    expectInterpreterRuns(dir / "job.tap");

    pipeline.DoPrintAlignPattern(userPars(v), dir / "align.dnc", GetParam() == 0, 1);
    expectInterpreterRuns(dir / "align.dnc");
}

// 0 is millimetres with Kavrel3D, 1 is inches with Kavrel3D, and 2 is millimetres with Tolvane3D.
INSTANTIATE_TEST_SUITE_P(MillimetreInchAndDncPost, InterpreterAccepts, ::testing::Values(0, 1, 2));

} // namespace
