#include "fixtures/gcode_lines.h"
#include "fixtures/slice_run.h"
#include "fixtures/slicer_fixtures.h"
#include "lx/gcode/block_writer.h"
#include "print3d/config/builtin_config_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace slicer_fixtures;
namespace fs = std::filesystem;

namespace {

lx::TVQPostProcessor loadedPost() {
    const fs::path file = fs::temp_directory_path() / "slicer_gcode_test_posts.cfg";
    std::ofstream(file, std::ios::binary) << *print3d::builtinConfigResource("postCfg");
    lx::TVQPostProcessor post;
    lx::CreatePost(post);
    lx::InitDefaultPost(post);
    EXPECT_TRUE(lx::LoadPost(post, "Kavrel3D", file));
    return post;
}

struct Written {
    std::vector<std::string> lines;
    lx::TVQRegionArray posted;
};

Written writeJob(const SliceRun& run, lx::TVQPostProcessor post, const std::string& name) {
    lx::TVQPrintOutput outputs{run.output};
    lx::TVQPrintFoundation f;
    lx::TVQRegionArrayInt tool;
    lx::LXIPostProcessPrint(outputs, f, tool, run.pars);
    Written w;
    lx::LXICopyRegionsToOutRegionsOffset(tool, w.posted, run.pars);
    const fs::path file = fs::temp_directory_path() / name;
    lx::LXOpenGCodeFile(file, post, {"(Created test)", " G21"});
    lx::LXPostAndSaveGCode(w.posted, file, post, run.pars);
    EXPECT_FALSE(fs::exists(file)) << "only the complete file gets the job's name";
    lx::LXCloseGCodeFile(file, post);
    EXPECT_FALSE(fs::exists(fs::path(file.string() + ".partial")));
    w.lines = readLines(file);
    fs::remove(file);
    return w;
}

SliceRun boxRun(UserValues v = {}) {
    return sliceMesh(boxMesh(10, 10, 0, 20, 20, 3), userPars(v));
}

TEST(GCode, EveryLineKeepsToTheDialectAndStartsAndEndsAsThePostSays) {
    UserValues v;
    v.retraction = v.protraction = 1;
    for (const lx::TVQPostProcessor& post : {loadedPost(), [] {
                                                 lx::TVQPostProcessor p;
                                                 lx::InitDefaultPost(p);
                                                 return p;
                                             }()}) {
        const Written w = writeJob(boxRun(v), post, "slicer_dialect.tap");
        ASSERT_GT(w.lines.size(), 100u);
        EXPECT_EQ(w.lines[0], "(Created test)");
        EXPECT_EQ(w.lines[1], " G21");
        for (const std::string& line : w.lines)
            EXPECT_EQ(dialectProblem(line), "") << line;
        EXPECT_EQ(w.lines.back(), post.Footer.empty() ? w.lines.back() : post.Footer.back());
    }
}

TEST(GCode, ZNeverDecreasesAndMovesCarryTheirFeed) {
    const Written w = writeJob(boxRun(), loadedPost(), "slicer_z.tap");
    double z = -1;
    bool sawFeed = false;
    for (const std::string& line : w.lines) {
        const Block b = parseBlock(line);
        if (b.words.count('Z')) {
            EXPECT_GE(b.words.at('Z'), z) << line;
            z = b.words.at('Z');
        }
        if (b.words.count('F')) sawFeed = true;
    }
    EXPECT_TRUE(sawFeed);
    EXPECT_NEAR(z, 3.0, 0.2);
}

// Absolute extrusion on axis A: its last value is the sum over all moves of
// length times the region's volume ratio.
TEST(GCode, TotalExtrusionIsLengthTimesVolumeRatio) {
    const Written w = writeJob(boxRun(), loadedPost(), "slicer_extrusion.tap");
    double expected = 0;
    for (const auto& r : w.posted)
        for (const auto& e : r.Entities)
            expected += std::hypot(e.X2 - e.X, e.Y2 - e.Y) * r.VolumeRatio;
    double last = 0;
    for (const std::string& line : w.lines) {
        const Block b = parseBlock(line);
        if (b.words.count('A')) last = b.words.at('A');
    }
    EXPECT_GT(expected, 10);
    EXPECT_NEAR(last, expected, 1e-4 * w.lines.size());
}

TEST(GCode, LongTravelsRetractAndProtract) {
    UserValues v;
    v.retraction = 0.5;
    v.protraction = 0.5;
    const Written w = writeJob(boxRun(v), loadedPost(), "slicer_retract.tap");
    const double distance = userPars(v).Retract.Distance;
    double x = 0, y = 0, a = 0;
    int retracts = 0;
    bool started = false;
    for (size_t i = 0; i < w.lines.size(); ++i) {
        const Block b = parseBlock(w.lines[i]);
        if (!b.words.count('X')) continue;
        const double nx = b.words.at('X'), ny = b.words.at('Y');
        const bool rapid = !b.g.empty() && b.g.front() == 0;
        if (rapid && started && std::hypot(nx - x, ny - y) > distance) {
            ++retracts;
            // The block before is the retraction at the old place.
            const Block before = parseBlock(w.lines[i - 1]);
            ASSERT_TRUE(before.words.count('A')) << w.lines[i - 1];
            EXPECT_NEAR(before.words.at('A'), a, 1e-3);
        }
        if (b.words.count('A')) {
            a = b.words.at('A');
            started = true;
        }
        x = nx;
        y = ny;
    }
    EXPECT_GT(retracts, 0);
}

TEST(GCode, SecondHeadExtrudesOnBAndIsMovedByItsOffset) {
    SliceRun run = boxRun();
    run.pars.Heads[1].XOffset = 2.5;
    lx::LXISetOutputTooling(run.output, 1, 1, 1);
    const Written w = writeJob(run, loadedPost(), "slicer_head_b.tap");
    bool sawB = false;
    for (const std::string& line : w.lines) {
        const Block b = parseBlock(line);
        if (b.words.count('A') && !b.g.empty() && b.g.front() == 1) ADD_FAILURE() << line;
        sawB = sawB || b.words.count('B');
    }
    EXPECT_TRUE(sawB);
    EXPECT_NEAR(w.posted.front().Box.xmin, 10 + 0.2 + 2.5, 1e-9);
}

TEST(BlockWriter, ModalWordsAreWrittenOnlyWhenTheyChange) {
    lx::gcode::BlockWriter writer(loadedPost());
    using namespace lx::gcode;
    EXPECT_EQ(writer.block(kScriptFeed,
                           {{kValueX, 1}, {kValueY, 2}, {kValueZ, 0.2}, {kValueA, 0.5}, {kValueFeed, 50}}),
              " G01 X1.0000 Y2.0000 Z0.2000 A0.5000 F50.00");
    EXPECT_EQ(writer.block(kScriptFeed,
                           {{kValueX, 1}, {kValueY, 3}, {kValueZ, 0.2}, {kValueA, 0.5}, {kValueFeed, 50}}),
              " G01 X1.0000 Y3.0000 Z0.2000");
    EXPECT_EQ(writer.block(kScriptRapid, {{kValueX, -1.25}, {kValueY, 0}, {kValueZ, 0.4}}),
              " G00 X-1.2500 Y0.0000 Z0.4000");
}

TEST(GCode, FailedWriteLeavesNoJob) {
    const fs::path dir = fs::temp_directory_path() / "slicer_no_such_dir" / "x";
    lx::TVQPostProcessor post;
    EXPECT_THROW(lx::LXOpenGCodeFile(dir / "job.tap", post, {}), std::runtime_error);
    EXPECT_FALSE(fs::exists(dir / "job.tap"));
}

} // namespace
