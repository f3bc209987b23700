/*
 * Tests the G-code written for sliced boxes. writeJob runs a slice through LXIPostProcessPrint, an
 * optional edit, offsetting with LXICopyRegionsToOutRegionsOffset and then open, post and close.
 * After that the lines are read back and parsed into Blocks. The checks cover the dialect, header
 * and end, rising Z, the absolute extrusion total on A, retraction around travels and hops, the
 * second head's B axis and offset, BlockWriter's modal words, and a failed open. loadedPost writes
 * the Kavrel3D built-in post to a file and loads it; the other post comes from InitDefaultPost.
 */
#include "fixtures/gcode_lines.h"
#include "fixtures/slice_run.h"
#include "fixtures/slicer_fixtures.h"
#include "lx/gcode/block_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace slicer_fixtures;
namespace fs = std::filesystem;

namespace {

// The file is named by process id so parallel runs do not clash, and it is removed once loaded.
lx::TVQPostProcessor loadedPost() {
    const fs::path file =
        fs::temp_directory_path() / ("slicer_gcode_test_posts_" + std::to_string(getpid()) + ".cfg");
    lx::TVQPostProcessor post;
    lx::CreatePost(post);
    EXPECT_TRUE(loadBuiltinPost(post, "Kavrel3D", file));
    fs::remove(file);
    return post;
}

struct Written {
    std::vector<std::string> lines;
    lx::TVQRegionArray posted;
};

// edit, when given, changes the tool regions before they are posted.
Written writeJob(const SliceRun& run, lx::TVQPostProcessor post, const std::string& name,
                 const std::function<void(lx::TVQRegionArrayInt&)>& edit = {}) {
    lx::TVQPrintOutput outputs{run.output};
    lx::TVQPrintFoundation f;
    lx::TVQRegionArrayInt tool;
    lx::LXIPostProcessPrint(outputs, f, tool, run.pars);
    if (edit) edit(tool);
    Written w;
    lx::LXICopyRegionsToOutRegionsOffset(tool, w.posted, run.pars);
    // Tests run as parallel processes: keep their files apart.
    const fs::path file = fs::temp_directory_path() / (std::to_string(getpid()) + "_" + name);
    lx::LXOpenGCodeFile(file, post, {"(Created test)", " G21"});
    lx::LXPostAndSaveGCode(w.posted, file, post, run.pars);
    // While posting, the job's own name does not exist yet; after closing there must be no
    // .partial file left.
    EXPECT_FALSE(fs::exists(file)) << "only the complete file gets the job's name";
    lx::LXCloseGCodeFile(file, post);
    EXPECT_FALSE(fs::exists(fs::path(file.string() + ".partial")));
    w.lines = readLines(file);
    fs::remove(file);
    return w;
}

SliceRun boxRun(UserValues v = {}) {
    // A 10 x 10 box from (10, 10) to (20, 20) and 3 high.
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
        // With no footer, the last line must be a G0 rising at least 5 above the 3 high print.
        if (!post.Footer.empty()) {
            EXPECT_EQ(w.lines.back(), post.Footer.back());
        } else {
            // With no footer the job ends on the lift clear of the print.
            const Block last = parseBlock(w.lines.back());
            ASSERT_FALSE(last.g.empty()) << w.lines.back();
            EXPECT_EQ(last.g.front(), 0) << w.lines.back();
            EXPECT_GE(last.words.count('Z') ? last.words.at('Z') : 0, 3 + 5 - 1e-9) << w.lines.back();
        }
    }
}

TEST(GCode, ZNeverDecreasesAndMovesCarryTheirFeed) {
    const Written w = writeJob(boxRun(), loadedPost(), "slicer_z.tap");
    // z starts below any real height so the first Z passes, and printed keeps the last Z that had
    // an A word.
    double z = -1, printed = -1;
    bool sawFeed = false;
    for (const std::string& line : w.lines) {
        const Block b = parseBlock(line);
        if (b.words.count('Z')) {
            EXPECT_GE(b.words.at('Z'), z) << line;
            z = b.words.at('Z');
            if (b.words.count('A')) printed = z;
        }
        if (b.words.count('F')) sawFeed = true;
    }
    EXPECT_TRUE(sawFeed);
    EXPECT_NEAR(printed, 3.0, 0.2);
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

// The filament is drawn back before the head rises to the next layer or
// travels far, and pushed forward again before printing goes on.
TEST(GCode, LongTravelsRetractAndProtract) {
    UserValues v;
    v.retraction = 0.5;
    v.protraction = 0.5;
    const double distance = userPars(v).Retract.Distance;
    // Every other layer moved well away, so each layer starts with a rise
    // and a long travel.
    const Written w =
        writeJob(boxRun(v), loadedPost(), "slicer_retract.tap", [&](lx::TVQRegionArrayInt& regs) {
            for (auto& r : regs)
                if (std::lround(r.Depth / 8) % 2 == 0) {
                    lx::TVQRegionArrayInt one{r};
                    lx::LXITranslateRegions(one, 800, 0);
                    r = one.front();
                }
        });
    std::vector<Block> blocks;
    for (const std::string& line : w.lines) {
        Block b = parseBlock(line);
        // Only blocks with both X and Z count as moves here.
        if (b.words.count('X') && b.words.count('Z')) blocks.push_back(std::move(b)); // not the post's footer
    }
    auto rapid = [](const Block& b) { return !b.g.empty() && b.g.front() == 0; };
    double a = 0;
    bool started = false, retracted = false;
    int travels = 0, rises = 0;
    for (size_t i = 1; i < blocks.size(); ++i) {
        const Block& b = blocks[i];
        const Block& last = blocks[i - 1];
        const double travel =
            std::hypot(b.words.at('X') - last.words.at('X'), b.words.at('Y') - last.words.at('Y'));
        // Rapids are checked only once extrusion has begun. Any rapid longer than the retract
        // distance, or a rise followed by one, must come right after A dropped.
        if (rapid(b) && started) {
            if (travel > distance) {
                ++travels;
                EXPECT_TRUE(retracted) << "travel to block " << i;
            }
            const bool rise = b.words.at('Z') > last.words.at('Z');
            // The next block that moves the head across.
            size_t j = i + 1;
            while (j < blocks.size() && blocks[j].words.at('X') == b.words.at('X') &&
                   blocks[j].words.at('Y') == b.words.at('Y'))
                ++j;
            const bool farNext = j < blocks.size() && rapid(blocks[j]) &&
                                 std::hypot(blocks[j].words.at('X') - b.words.at('X'),
                                            blocks[j].words.at('Y') - b.words.at('Y')) > distance;
            if (rise && farNext) {
                ++rises;
                EXPECT_TRUE(retracted) << "rise at block " << i;
            }
        }
        if (b.words.count('A')) {
            const double na = b.words.at('A');
            // A drop in A is a retraction of exactly v.retraction, made where printing stopped
            // with no travel.
            if (started && na < a) {
                EXPECT_NEAR(a - na, v.retraction, 1e-4);
                EXPECT_LT(travel, 1e-9) << "drawn back where printing stopped";
            }
            // The first rise in A after a retraction pushes back exactly v.protraction.
            if (retracted && na > a) {
                EXPECT_NEAR(na - a, v.protraction, 1e-4);
            }
            retracted = na < a;
            a = na;
            started = true;
        }
    }
    EXPECT_GT(travels, 0);
    EXPECT_GT(rises, 0);
}

// Two parts 2 mm apart, closer than the retraction distance: every hop
// from one to the other crosses open air and is retracted all the same.
TEST(GCode, HopsBetweenPartsRetractHoweverShort) {
    UserValues v;
    v.retraction = v.protraction = 0.5;
    print3d::Mesh m = boxMesh(10, 10, 0, 20, 20, 1);
    append(m, boxMesh(22, 10, 0, 32, 20, 1));
    // The 2 mm gap must be shorter than the retract distance, or this test would not tell hops
    // from long travels.
    ASSERT_GT(userPars(v).Retract.Distance, 2);
    const Written w = writeJob(sliceMesh(m, userPars(v)), loadedPost(), "slicer_hops.tap");
    double a = 0, x = 0;
    bool retracted = false;
    int hops = 0;
    for (const std::string& line : w.lines) {
        const Block b = parseBlock(line);
        if (!b.words.count('X')) continue;
        const double nx = b.words.at('X');
        // x = 21 lies in the gap between the parts at 20 and 22, so a rapid crossing it after
        // extrusion started is a hop.
        if (!b.g.empty() && b.g.front() == 0 && a > 0 && (x < 21) != (nx < 21)) {
            ++hops;
            EXPECT_TRUE(retracted) << line;
        }
        if (b.words.count('A')) {
            retracted = b.words.at('A') < a;
            a = b.words.at('A');
        }
        x = nx;
    }
    EXPECT_GT(hops, 3);
}

// After the last line the filament is drawn back and the head lifted clear
// of the print before the post's footer moves it away.
TEST(GCode, JobEndsRetractedAndLiftedClear) {
    UserValues v;
    v.retraction = v.protraction = 0.5;
    const Written w = writeJob(boxRun(v), loadedPost(), "slicer_end.tap");
    std::vector<Block> moves;
    for (const std::string& line : w.lines) {
        Block b = parseBlock(line);
        if (b.words.count('Z')) moves.push_back(std::move(b));
    }
    ASSERT_GT(moves.size(), 3u);
    // The last Z move is the lift and the one before it the retraction. The third from last holds
    // the last printed A.
    const Block& lift = moves.back();
    const Block& retract = moves[moves.size() - 2];
    double top = 0;
    // The top is taken over all moves except the last two, so the lift itself is not counted.
    for (size_t i = 0; i + 2 < moves.size(); ++i)
        top = std::max(top, moves[i].words.at('Z'));
    ASSERT_FALSE(lift.g.empty());
    EXPECT_EQ(lift.g.front(), 0);
    EXPECT_GE(lift.words.at('Z'), top + 5 - 1e-9);
    ASSERT_TRUE(retract.words.count('A'));
    const double printed = moves[moves.size() - 3].words.at('A');
    EXPECT_NEAR(printed - retract.words.at('A'), 0.5, 1e-4);
    // The lift rises straight up, keeping the retraction's X.
    EXPECT_EQ(lift.words.at('X'), retract.words.at('X'));
}

TEST(GCode, SecondHeadExtrudesOnBAndIsMovedByItsOffset) {
    SliceRun run = boxRun();
    run.pars.Heads[1].XOffset = 2.5;
    // The print is moved to head 1, whose 2.5 X offset was set above.
    lx::LXISetOutputTooling(run.output, 1, 1, 1);
    const Written w = writeJob(run, loadedPost(), "slicer_head_b.tap");
    bool sawB = false;
    for (const std::string& line : w.lines) {
        const Block b = parseBlock(line);
        // No G1 move may extrude on A once the print uses the second head.
        if (b.words.count('A') && !b.g.empty() && b.g.front() == 1) ADD_FAILURE() << line;
        sawB = sawB || b.words.count('B');
    }
    EXPECT_TRUE(sawB);
    // The posted box's left edge is 10 plus 0.2 plus the head's 2.5 offset.
    EXPECT_NEAR(w.posted.front().Box.xmin, 10 + 0.2 + 2.5, 1e-9);
}

TEST(BlockWriter, ModalWordsAreWrittenOnlyWhenTheyChange) {
    lx::gcode::BlockWriter writer(loadedPost());
    using namespace lx::gcode;
    // The first block writes every word. X, Y and Z are written every time, but unchanged A and F
    // are left out. Axes take four decimals and the feed two.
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
    // The parent folder does not exist, so the open throws std::runtime_error and leaves no file.
    const fs::path dir = fs::temp_directory_path() / ("slicer_no_such_dir_" + std::to_string(getpid())) / "x";
    lx::TVQPostProcessor post;
    EXPECT_THROW(lx::LXOpenGCodeFile(dir / "job.tap", post, {}), std::runtime_error);
    EXPECT_FALSE(fs::exists(dir / "job.tap"));
}

} // namespace
