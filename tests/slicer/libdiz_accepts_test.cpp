// A sliced job fed to the motion library through its C interface, line by
// line, as a host program would.

#include "../support/printer_config.h"
#include "diz.h"
#include "fixtures/gcode_lines.h"
#include "fixtures/quiet_host.h"
#include "fixtures/slicer_fixtures.h"
#include "print3d/pipeline/print_pipeline.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace slicer_fixtures;
namespace fs = std::filesystem;

namespace {

// Any error the pipeline shows fails the test there and then.
struct NoWindow : QuietHost {
    NoWindow() : QuietHost("07:00:00 14/12/2026") {}
    // ADD_FAILURE records the message as a non-fatal failure, and the pipeline keeps running.
    void showError(const std::string& m) override { ADD_FAILURE() << m; }
};

TEST(LibDizAccepts, EveryLineOfASlicedJob) {
    // The directory is keyed by process id only, and it is removed only at the end of the test: an
    // ASSERT that fails returns before the removal.
    const fs::path dir = fs::temp_directory_path() / ("slicer_libdiz_" + std::to_string(getpid()));
    fs::create_directories(dir);
    lx::TVQPostProcessor post;
    ASSERT_TRUE(loadBuiltinPost(post, "Kavrel3D", dir / "Posts.Cfg"));

    UserValues v;
    v.retraction = v.protraction = 1;
    v.brim = 2;
    v.foundation = true;
    v.supports = true;
    print3d::TablePart part;
    part.model.meshes.push_back(boxMesh(14, 14, 0, 16, 16, 2));
    append(part.model.meshes.back(), boxMesh(10, 10, 2, 20, 20, 3));
    part.hint = "/models/t.stl";
    NoWindow host;
    print3d::TPrintPipeline pipeline(host, post);
    pipeline.DoPrintParts({part}, userPars(v), dir / "job.tap");
    const auto lines = readLines(dir / "job.tap");
    // A job of 100 lines or fewer is taken as a failed slice before the library is touched.
    ASSERT_GT(lines.size(), 100u);

    // Library setup runs in this order, and each step must return 0: library, printer
    // configuration, trajectory planner, interpreter. Only after that are blocks fed.
    ASSERT_EQ(DIZInit(), 0);
    const TConfigurationStructure config = printerConfig();
    ASSERT_EQ(CNCAPIInit(&config), 0);
    ASSERT_EQ(DIZSetTrajectoryPlanner(1, 0), 0);
    ASSERT_EQ(DIZInitInterpreter(), 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Widened one char at a time, in the same way as in the interpreter test.
        const std::u16string block(lines[i].begin(), lines[i].end());
        // Each block gets its line number counted from 1, and every block must return 0; unlike
        // the interpreter test, no end code is allowed.
        ASSERT_EQ(DIZProcessBlock(block.c_str(), 3, static_cast<int32_t>(i) + 1), 0)
            << "line " << i + 1 << ": " << lines[i];
    }
    fs::remove_all(dir);
}

} // namespace
