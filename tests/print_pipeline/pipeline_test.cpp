/*
 * Drives TPrintPipeline from table parts to written job files, with FakeHost standing in for the
 * window, and checks both the files and what the host was told: progress texts, errors, the
 * problem-layer list and the states of the Go buttons and model editing. Each Pipeline test gets
 * its own empty directory with a built-in post-processor loaded into it by SetUp, and TearDown
 * deletes it again. Refused, cancelled and failing runs are checked to leave no job file behind.
 * Several tests compare a job with one made by another thread count or by calling the lx posting
 * steps directly on the pipeline's own output, so any change in ordering or posting shows up as a
 * difference in bytes or lines.
 */
#include "common/core/ManualDelayClock.h"
#include "fake_host.h"
#include "fixtures/gcode_lines.h"
#include "fixtures/slicer_fixtures.h"
#include "lx/slice/layer_heights.h"
#include "print3d/pipeline/job_naming.h"
#include "print3d/pipeline/qt_print_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

using namespace slicer_fixtures;
namespace fs = std::filesystem;

namespace {

class Pipeline : public ::testing::Test {
protected:
    // The directory name joins the process id and the running test's name, so two test processes,
    // or two tests of this fixture, never share files.
    void SetUp() override {
        // Per process: two checkouts may test at once.
        dir = fs::temp_directory_path() /
              ("print_pipeline_" + std::to_string(getpid()) + "_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Deleting first clears anything an earlier run with the same process id and test name
        // left behind, so the fs::exists checks see only this test's output.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The post-processor is written to Posts.Cfg inside the test directory and loaded from
        // there; ASSERT in SetUp stops the test before any print if that fails.
        ASSERT_TRUE(slicer_fixtures::loadBuiltinPost(post, "Kavrel3D", dir / "Posts.Cfg"));
        // Every test starts from two walls and a two-ring brim; the brim count is why
        // PrintWritesHeaderMovesAndFooter expects four brim regions for its two parts.
        values.walls = 2;
        values.brim = 2;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Builds a one-mesh part whose box spans x to x + size in X, 10 to 10 + size in Y and 0 to
    // height in Z, in millimetres; the hint is the path the job header names.
    print3d::TablePart box(double x, double size, double height,
                           const std::string& hint = "/models/box.stl") {
        print3d::TablePart p;
        p.model.meshes.push_back(boxMesh(x, 10, 0, x + size, 10 + size, height));
        p.hint = hint;
        return p;
    }

    fs::path dir;
    lx::TVQPostProcessor post;
    UserValues values;
    FakeHost host;
};

// With no parts the run still ends as a finished print: no job file, the Go button enabled before
// showScene, editing back on, progress 0 and the two layers an empty table's extents give (see
// TableExtents).
TEST_F(Pipeline, NoModelsWritesNoFileAndFinishes) {
    print3d::TPrintPipeline pipeline(host, post);
    pipeline.DoPrintParts({}, userPars(values), dir / "job.tap");
    EXPECT_FALSE(fs::exists(dir / "job.tap"));
    ASSERT_FALSE(host.texts.empty());
    EXPECT_EQ(host.texts.back(), "Finished!" + std::string(22, ' '));
    EXPECT_TRUE(host.goEnabled);
    EXPECT_TRUE(host.goEnabledWhenSceneShown);
    EXPECT_TRUE(host.editingEnabled);
    EXPECT_EQ(host.progress, 0);
    EXPECT_EQ(host.maxLayersShown, 2);
}

TEST_F(Pipeline, PrintWritesHeaderMovesAndFooter) {
    print3d::TPrintPipeline pipeline(host, post);
    // Two parts with different hints: the header names only the first part's path.
    pipeline.DoPrintParts({box(10, 10, 2), box(30, 5, 1, "/m/other.stl")}, userPars(values), dir / "job.tap");
    const auto lines = readLines(dir / "job.tap");
    ASSERT_GT(lines.size(), 50u);
    EXPECT_EQ(lines[0], "(Created 12:34:56 14/12/2026 from /models/box.stl)");
    EXPECT_EQ(lines[1], " G21");
    EXPECT_EQ(lines[2], " G90");
    EXPECT_EQ(lines.back(), " M02");
    for (const auto& line : lines)
        EXPECT_EQ(dialectProblem(line), "") << line;
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
    EXPECT_EQ(host.problems, std::vector<std::string>{"None"});
    EXPECT_EQ(host.problemSelected, 0);
    // The fake host marks any pump that happens while editing is on, so this checks that editing
    // is switched off before the first pump and only switched back on after the last one.
    EXPECT_FALSE(host.editingWasEnabledDuringRun);
    EXPECT_TRUE(host.editingEnabled);
    EXPECT_FALSE(host.busy);
    EXPECT_EQ(pipeline.printOutput().size(), 2u);
    EXPECT_EQ(pipeline.foundation().Brim.size(), 4u); // two rings around each part
    // 40 units per millimetre, the scale the extents and layer arithmetic in the later tests rely
    // on.
    EXPECT_EQ(pipeline.drawScale(), 40);
    const auto has = [&](const std::string& t) {
        return std::find(host.texts.begin(), host.texts.end(), t) != host.texts.end();
    };
    EXPECT_TRUE(has("Processing: 1/11"));
    EXPECT_TRUE(has("Processing Boundaries: 1/11"));
    EXPECT_TRUE(has("Optimizing. Please Wait..."));
    EXPECT_TRUE(has("Posting GCode. Please Wait..."));
    EXPECT_TRUE(has("Finished..."));
    // The pipeline posts with its own copy of the post-processor: the copy has AppendFile set
    // after the run while the fixture's object stays unchanged, so the same post can be handed to
    // each new pipeline.
    EXPECT_TRUE(post.AppendFile == false && pipeline.post().AppendFile);
}

// With inch units the nozzle and layer are given in inches, and the second header line switches
// from G21 to G20.
TEST_F(Pipeline, InchUnitsWriteG20) {
    values.inches = true;
    values.nozzle = 0.016;
    values.layer = 0.008;
    print3d::TPrintPipeline pipeline(host, post);
    pipeline.DoPrintParts({box(10, 10, 1)}, userPars(values), dir / "job.tap");
    EXPECT_EQ(readLines(dir / "job.tap").at(1), " G20");
}

TEST_F(Pipeline, ModelPathCannotInjectBlocks) {
    print3d::TPrintPipeline pipeline(host, post);
    // The hint carries a closing parenthesis, a newline, a carriage return and an opening
    // parenthesis; the header keeps the path inside one comment with those characters dropped, so
    // " G00 X999" never becomes a block of its own.
    pipeline.DoPrintParts({box(10, 10, 1, "/m/a)\n G00 X999 (b\r.stl")}, userPars(values), dir / "job.tap");
    const auto lines = readLines(dir / "job.tap");
    EXPECT_EQ(lines.at(0), "(Created 12:34:56 14/12/2026 from /m/a G00 X999 b.stl)");
    EXPECT_EQ(lines.at(1), " G21");
    // CommentSafe drops the post's own comment character and line breaks: with ";" as comment
    // character, ";" and "\n" go while ")" is kept.
    lx::TVQPostProcessor semicolon;
    semicolon.CommentChar = ";";
    EXPECT_EQ(print3d::CommentSafe("a;b)c\n", semicolon), "ab)c");
}

TEST_F(Pipeline, CancelLeavesNoFileAndTheNextRunStartsClear) {
    print3d::TPrintPipeline pipeline(host, post);
    // Cancel is requested from inside the fourth message pump, in the middle of the run.
    host.onPump = [&](int n) {
        if (n == 4) pipeline.requestCancel();
    };
    pipeline.DoPrintParts({box(10, 10, 3)}, userPars(values), dir / "job.tap");
    EXPECT_FALSE(fs::exists(dir / "job.tap"));
    // Neither the job nor a file under its .partial name may be left after a cancel.
    EXPECT_FALSE(fs::exists(dir / "job.tap.partial"));
    EXPECT_TRUE(host.goEnabled);
    // A cancelled print says so: no "Finished!", no "None" among the problems.
    EXPECT_EQ(host.texts.back(), "Print cancelled; no file was written.");
    EXPECT_EQ(host.problems, std::vector<std::string>{"Cancelled"});
    EXPECT_EQ(std::count(host.texts.begin(), host.texts.end(), "Finished..."), 0);

    // A second run on the same pipeline without cancelling writes the job, so the cancel request
    // does not carry over to the next print.
    host.onPump = nullptr;
    pipeline.DoPrintParts({box(10, 10, 3)}, userPars(values), dir / "job.tap");
    EXPECT_TRUE(fs::exists(dir / "job.tap"));
}

TEST_F(Pipeline, FailedLayerIsListedAndNoJobIsWritten) {
    // The host throws from the outline view of layer 3; that failure must reach the error box and
    // the problem list rather than the test, and no job is written.
    host.failOutlineLayer = 3;
    print3d::TPrintPipeline pipeline(host, post);
    pipeline.DoPrintParts({box(10, 10, 2)}, userPars(values), dir / "job.tap");
    EXPECT_FALSE(fs::exists(dir / "job.tap"));
    EXPECT_EQ(host.problems, std::vector<std::string>{"Layer 3"});
    ASSERT_FALSE(host.errors.empty());
    EXPECT_EQ(host.errors.front(), "Unrecoverable Error processing Layer: 3");
    // layerErrors() holds exactly what the pipeline handed to setProblemLayers.
    EXPECT_TRUE(pipeline.layerErrors() == host.problems);
}

TEST_F(Pipeline, UnusableLayerOrNozzleIsRefusedBeforeSlicing) {
    UserValues thin = values;
    thin.layer = 0.01; // rounds to 0 units at 40 per millimetre
    UserValues noNozzle = values;
    noNozzle.nozzle = 0;
    // Each bad setting gets its own host and pipeline so its single error message can be counted;
    // nothing is sliced and printOutput stays empty.
    for (const UserValues& v : {thin, noNozzle}) {
        FakeHost h;
        print3d::TPrintPipeline pipeline(h, post);
        pipeline.DoPrintParts({box(10, 10, 2)}, userPars(v), dir / "job.tap");
        EXPECT_FALSE(fs::exists(dir / "job.tap"));
        ASSERT_EQ(h.errors.size(), 1u);
        // The message names the setting at fault: "nozzle" for the zero nozzle, "layer thickness"
        // for the thin layer.
        EXPECT_NE(h.errors[0].find(v.nozzle == 0 ? "nozzle" : "layer thickness"), std::string::npos);
        EXPECT_TRUE(h.goEnabled);
        EXPECT_TRUE(pipeline.printOutput().empty());
    }
}

TEST_F(Pipeline, ModelsTooLargeOrEmptyAreRefusedBeforeSlicing) {
    struct Case {
        print3d::TablePart part;
        std::string says;
    };
    // A mesh with no triangles stands for a model file that loaded nothing.
    print3d::TablePart empty;
    empty.model.meshes.emplace_back();
    empty.hint = "/m/empty.stl";
    const Case cases[] = {
        {box(10, 10000, 10),
         "10000.0 x 10000.0 x 10.0 mm (X x Y x Z), larger than the machine's 400.0 x 625.0 x 175.0 mm"},
        {box(10, 10, 180), "10.0 x 10.0 x 180.0 mm"},
        {box(-190, 401, 1), "401.0 x 401.0 x 2.0 mm"},
        {empty, "The model \"/m/empty.stl\" has no facets"},
    };
    // Each bad part sits beside a good 2 mm box, and the message gives the size of all parts
    // together: in the third case the box spans -190..211 by 10..411 mm, 401 x 401 mm, but is only
    // 1 mm high, so the reported 2.0 mm comes from the good box.
    for (const Case& c : cases) {
        FakeHost h;
        print3d::TPrintPipeline pipeline(h, post);
        pipeline.DoPrintParts({box(10, 10, 2), c.part}, userPars(values), dir / "job.tap");
        EXPECT_FALSE(fs::exists(dir / "job.tap")) << c.says;
        ASSERT_EQ(h.errors.size(), 1u) << c.says;
        EXPECT_NE(h.errors[0].find(c.says), std::string::npos) << h.errors[0];
        EXPECT_TRUE(pipeline.printOutput().empty());
        EXPECT_TRUE(h.goEnabled);
    }
    // The largest part the machine takes is still printed.
    print3d::TPrintPipeline pipeline(host, post);
    // The two parts span exactly this volume, X from 10 to 40 mm and Z up to 3 mm, so a size equal
    // to the machine's is accepted.
    pipeline.setMachineVolume({30, 30, 3});
    pipeline.DoPrintParts({box(10, 10, 2), box(30, 10, 3)}, userPars(values), dir / "job.tap");
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
    EXPECT_TRUE(fs::exists(dir / "job.tap"));
}

// The top layer of a part is printed however its height falls between
// layers: within half a layer of the part's top.
TEST_F(Pipeline, TopLayerIsPrintedWithinHalfALayerOfThePartsTop) {
    for (double height : {2.0, 2.15, 2.1, 2.25}) {
        FakeHost h;
        print3d::TPrintPipeline pipeline(h, post);
        pipeline.DoPrintParts({box(10, 10, height)}, userPars(values), dir / "job.tap");
        double top = 0, a = 0;
        for (const auto& line : readLines(dir / "job.tap")) {
            const Block b = parseBlock(line);
            // Only blocks where A rises past the last A seen count, so Z moves made without A
            // rising cannot raise the top.
            if (b.words.count('A') && b.words.at('A') > a && b.words.count('Z'))
                top = std::max(top, b.words.at('Z'));
            if (b.words.count('A')) a = b.words.at('A');
        }
        // The tolerance of half a layer, plus rounding slack, holds for heights on a layer
        // boundary and between boundaries alike.
        EXPECT_LE(std::fabs(top - height), values.layer / 2 + 1e-6) << height << " printed up to " << top;
    }
}

TEST_F(Pipeline, OneThreadAndManyWriteTheSameJob) {
    // The second box, 5..25 mm wide from Z 2 to 3, overhangs the 10..20 mm first box, so the
    // support path is part of what must come out the same.
    values.supports = true;
    print3d::TablePart t = box(10, 10, 2);
    append(t.model.meshes.back(), boxMesh(5, 5, 2, 25, 25, 3));
    std::string jobs[2];
    for (int threads : {1, 6}) {
        FakeHost h;
        print3d::TPrintPipeline pipeline(h, post);
        pipeline.setThreadCount(threads);
        pipeline.DoPrintParts({t, box(40, 5, 1)}, userPars(values), dir / "job.tap");
        std::ifstream in(dir / "job.tap", std::ios::binary);
        // Read in binary so the two jobs are compared byte for byte, line endings included.
        jobs[threads == 1 ? 0 : 1].assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_GT(jobs[0].size(), 1000u);
    EXPECT_TRUE(jobs[0] == jobs[1]);
}

// The job is posted layer by layer as the regions are put in order; it must
// be the very file that ordering everything into one list, converting that
// list and posting it writes.
TEST_F(Pipeline, JobPostedAsItIsOrderedMatchesTheOneListJob) {
    print3d::TablePart overhang = box(10, 10, 2);
    append(overhang.model.meshes.back(), boxMesh(5, 5, 2, 25, 25, 3));
    print3d::TablePart tube;
    tube.model.meshes.push_back(tubeMesh(60, 30, 8, 4, 2));
    tube.hint = "/m/tube.stl";
    struct Case {
        const char* name;
        print3d::TableParts parts;
        bool supports, foundation;
        int brim;
        double retraction;
    };
    // The cases cover a plain box, supports with a three-ring brim and retraction, and two parts
    // on a foundation with retraction; protraction always matches retraction.
    const Case cases[] = {
        {"box", {box(10, 10, 2)}, false, false, 0, 0},
        {"overhang with supports and brim", {overhang}, true, false, 3, 1},
        {"hole and a second part on a foundation", {tube, box(40, 5, 1)}, false, true, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        values.supports = c.supports;
        values.foundation = c.foundation;
        values.brim = c.brim;
        values.retraction = c.retraction;
        values.protraction = c.retraction;
        FakeHost h;
        print3d::TPrintPipeline pipeline(h, post);
        const lx::TVQLXParameters pars = userPars(values);
        pipeline.DoPrintParts(c.parts, pars, dir / "job.tap");
        ASSERT_TRUE(h.errors.empty()) << h.errors.front();

        // Copies of the pipeline's output and foundation go through the one-list steps:
        // LXIPostProcessPrint orders every region into tool, whose count must equal
        // toolRegionCount, and LXICopyRegionsToOutRegionsOffset converts them for posting.
        lx::TVQPrintOutput outputs = pipeline.printOutput();
        lx::TVQPrintFoundation foundation = pipeline.foundation();
        lx::TVQRegionArrayInt tool;
        lx::LXIPostProcessPrint(outputs, foundation, tool, pars);
        EXPECT_EQ(tool.size(), pipeline.toolRegionCount());
        lx::TVQRegionArray posting;
        lx::LXICopyRegionsToOutRegionsOffset(tool, posting, pars);
        const auto lines = readLines(dir / "job.tap");
        ASSERT_GT(lines.size(), 2u);
        // The reference file uses the pipeline's own post state and the job's first two header
        // lines, so header text and units cannot explain a difference; the full line lists must
        // then match.
        lx::TVQPostProcessor p = pipeline.post();
        lx::LXOpenGCodeFile(dir / "list.tap", p, {lines[0], lines[1]});
        lx::LXPostAndSaveGCode(posting, dir / "list.tap", p, pars);
        lx::LXCloseGCodeFile(dir / "list.tap", p);
        EXPECT_TRUE(lines == readLines(dir / "list.tap"));
    }
}

TEST_F(Pipeline, ExtentsAreTakenFreshAtEveryPrint) {
    lx::TVQLXParameters pars = userPars(values);
    // With the extents cleared the pipeline must compute them itself; the box starts at 100 mm,
    // 4000 units at 40 per millimetre, so a fill region past 4000 shows the fill was laid at the
    // model and not at the stale empty extents.
    pars.AllExtsI = {}; // as left before a model was dragged away
    print3d::TPrintPipeline pipeline(host, post);
    pipeline.DoPrintParts({box(100, 10, 2)}, pars, dir / "job.tap");
    bool fillAtModel = false;
    for (const auto& layer : pipeline.printOutput().at(0).GFillI)
        for (const auto& r : layer)
            fillAtModel = fillAtModel || r.Box.xmin > 4000;
    EXPECT_TRUE(fillAtModel);
}

TEST(TableExtents, EmptyTableAndOneModel) {
    // An empty table resets the extents to zero and gives a two-layer range from 1 to 2 with rapid
    // height 0, whatever AllExtsI held before.
    lx::TVQLXParameters pars = userPars({});
    pars.AllExtsI.xmax = 99;
    print3d::SetLXExtentsCube({}, pars);
    EXPECT_EQ(pars.AllExtsI, lx::TLXExtentsInt{});
    EXPECT_EQ(pars.MaxLayers, 2);
    EXPECT_EQ(pars.StartL, 1);
    EXPECT_EQ(pars.EndL, 2);
    EXPECT_EQ(pars.Heights.RapidHeight, 0);

    print3d::TablePart p;
    p.model.meshes.push_back(boxMesh(0, 0, 0, 10, 5, 3));
    // The 10 x 5 x 3 mm box placed at (5, 5) spans 5..15 mm in X and 5..10 mm in Y, so xmin = 5 ×
    // 40 = 200, xmax = 600, ymax = 400 and zmax = 3 × 40 = 120; Width and Height are the X and Y
    // spans, 400 and 200.
    p.model.absolutePosition = {5, 5, 0};
    print3d::SetLXExtentsCube({p}, pars);
    EXPECT_EQ(pars.AllExtsI.xmin, 200);
    EXPECT_EQ(pars.AllExtsI.xmax, 600);
    EXPECT_EQ(pars.AllExtsI.ymax, 400);
    EXPECT_EQ(pars.AllExtsI.zmax, 120);
    EXPECT_EQ(pars.AllExtsI.Width, 400);
    EXPECT_EQ(pars.AllExtsI.Height, 200);
    EXPECT_EQ(pars.Heights.RapidHeight, 320);
    EXPECT_EQ(pars.MaxLayers, 16); // floor(120 / 8 + 1)
}

TEST(JobNaming, DetailFileUsesStemAndSuffix) {
    // The suffix goes before the file name's extension only: the dot in the directory "a.b" is
    // left alone, and a name without an extension gets "_detail" at its end.
    EXPECT_EQ(print3d::DetailFileName("/a/part.tap"), fs::path("/a/part_detail.tap"));
    EXPECT_EQ(print3d::DetailFileName("/a.b/part"), fs::path("/a.b/part_detail"));
    EXPECT_EQ(print3d::DetailFileName("x.gcode"), fs::path("x_detail.gcode"));
    EXPECT_EQ(print3d::UnitsLine(1.0), " G21");
    EXPECT_EQ(print3d::UnitsLine(25.4), " G20");
}

// A plate with a one-layer detail on it: one head prints two files.
lx::TVQModel detailModel(const lx::TVQLXParameters& pars) {
    lx::TVQModel d;
    lx::TVQRegionArrayInt regions{lx::TVQRegionInt{}};
    lx::TVQEntityArrayInt ents;
    const int32_t pts[5][2] = {{560, 560}, {840, 560}, {840, 840}, {560, 840}, {560, 560}};
    for (int i = 0; i < 4; ++i) {
        lx::TVQEntityInt e;
        e.X = pts[i][0];
        e.Y = pts[i][1];
        e.X2 = pts[i + 1][0];
        e.Y2 = pts[i + 1][1];
        ents.push_back(e);
    }
    lx::TVQRegionArrayInt chained;
    lx::LXIChainEntities(ents, chained, 0);
    d.StartL = d.EndL = 1;
    d.Outlines.resize(2);
    lx::LXProcessModelOutlines(d.Outlines[1], chained);
    d.FillSpecs.assign(3, {true, pars.DefFillStyle, pars.DefFillDensity});
    return d;
}

TEST_F(Pipeline, SpecialPrintWritesDetailAndPlateFiles) {
    const lx::TVQLXParameters pars = userPars(values);
    print3d::TableParts parts{box(10, 15, 2)};
    parts[0].model.rotationDegrees.y = 0;
    print3d::TPrintPipeline pipeline(host, post);
    // With one head, DoPrintSpecial writes the detail to part_detail.tap and the plate to
    // part.tap, enables the special Go button and ends on "Finished..." rather than the
    // "Finished!" of an empty print.
    pipeline.DoPrintSpecial(parts, detailModel(pars), pars, 1, dir / "part.tap");
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
    ASSERT_TRUE(fs::exists(dir / "part_detail.tap"));
    ASSERT_TRUE(fs::exists(dir / "part.tap"));
    // The caller's part keeps its rotation after the special print.
    EXPECT_EQ(parts[0].model.rotationDegrees.y, 0);
    EXPECT_TRUE(host.goSpecialEnabled);
    EXPECT_TRUE(host.goEnabledWhenSceneShown);
    EXPECT_EQ(host.texts.back(), "Finished...");
    // The plate, turned face down, is still sliced from the table up.
    ASSERT_GE(pipeline.printOutput().size(), 2u);
    // Output 1 is the plate; perimeters at layer 5 show it was sliced upward from the table
    // although it is turned face down.
    EXPECT_FALSE(pipeline.printOutput()[1].GPerimetersI.at(5).empty());
    for (const auto& file : {dir / "part_detail.tap", dir / "part.tap"})
        for (const auto& line : readLines(file))
            EXPECT_EQ(dialectProblem(line), "") << line;

    lx::TVQLXParameters twoHeads = pars;
    // With PrintStyle 1 only part.tap is written; there is no separate detail file.
    twoHeads.PrintStyle = 1;
    fs::remove(dir / "part.tap");
    fs::remove(dir / "part_detail.tap");
    pipeline.DoPrintSpecial(parts, detailModel(pars), twoHeads, 1, dir / "part.tap");
    EXPECT_TRUE(fs::exists(dir / "part.tap"));
    EXPECT_FALSE(fs::exists(dir / "part_detail.tap"));
}

// The detail is printed first; the plate then leaves the detail's place free
// in its first layer, and its file does not lay the brim and foundation a
// second time over what the detail file printed.
TEST_F(Pipeline, SpecialPlateLeavesRoomForTheDetailAndPrintsBrimOnce) {
    values.foundation = true;
    const lx::TVQLXParameters pars = userPars(values);
    print3d::TablePart plate;
    plate.model.meshes.push_back(boxMesh(-10, -10, 0, 10, 10, 2)); // turns about its middle
    // Placed at 17.5 mm, the 20 mm plate spans 7.5..27.5 mm and covers the 14..21 mm detail
    // square.
    plate.model.absolutePosition = {17.5, 17.5, 0};
    plate.hint = "/models/plate.stl";
    print3d::TPrintPipeline pipeline(host, post);
    pipeline.DoPrintSpecial({plate}, detailModel(pars), pars, 1, dir / "part.tap");
    ASSERT_TRUE(host.errors.empty()) << host.errors.front();

    // Detail square 560..840 (14..21 mm); nothing of the plate inside it.
    const auto& plateOut = pipeline.printOutput().at(1);
    // The check uses 570..830, ten units inside the square's edges, so entities lying on its
    // border are allowed.
    for (const auto* layers : {&plateOut.GPerimetersI, &plateOut.GFillI})
        for (const auto& r : layers->at(1))
            for (const auto& e : r.Entities)
                for (auto [x, y] : {std::pair{e.X, e.Y}, std::pair{e.X2, e.Y2}})
                    EXPECT_FALSE(x > 570 && x < 830 && y > 570 && y < 830) << x << "," << y;
    // Layer 2 is filled as usual; only the first layer leaves the gap.
    EXPECT_FALSE(plateOut.GFillI.at(2).empty());

    double lowest = 1e9;
    double detailLowest = 1e9;
    for (const auto& line : readLines(dir / "part.tap")) {
        const Block b = parseBlock(line);
        if (b.words.count('Z') && b.words.count('A')) lowest = std::min(lowest, b.words.at('Z'));
    }
    for (const auto& line : readLines(dir / "part_detail.tap")) {
        const Block b = parseBlock(line);
        if (b.words.count('Z') && b.words.count('A')) detailLowest = std::min(detailLowest, b.words.at('Z'));
    }
    // Z in the files is in millimetres, so the first layer's nozzle height in units is divided by
    // 40; the detail file goes lower because it carries the foundation, while the plate file's
    // lowest Z on an A block is exactly the first layer.
    const double firstLayer = lx::LayerNozzleHeight(pars, 1) / 40.0;
    EXPECT_LT(detailLowest, firstLayer); // the foundation, under the detail
    EXPECT_NEAR(lowest, firstLayer, 1e-9);
    for (const auto& line : readLines(dir / "part.tap")) {
        const Block b = parseBlock(line);
        if (b.words.count('X') && b.words.count('A')) {
            // No brim ring outside the plate (7.5..27.5 mm).
            EXPECT_GT(b.words.at('X'), 7.5) << line;
            EXPECT_LT(b.words.at('X'), 27.5) << line;
        }
    }
}

TEST_F(Pipeline, AlignPatternStartsClean) {
    print3d::TPrintPipeline pipeline(host, post);
    values.foundation = true;
    pipeline.DoPrintParts({box(10, 10, 2)}, userPars(values), dir / "job.tap");
    // The part print leaves foundation regions behind, so the align pattern below must be seen to
    // clear both them and the brim.
    ASSERT_FALSE(pipeline.foundation().FoundBaseRegs.empty());

    pipeline.DoPrintAlignPattern(userPars(values), dir / "align.dnc", true, 1);
    EXPECT_TRUE(pipeline.foundation().FoundBaseRegs.empty());
    EXPECT_TRUE(pipeline.foundation().Brim.empty());
    ASSERT_EQ(pipeline.printOutput().size(), 1u);
    // 4 × 19 = 76 tool regions for this call, against 2 × 19 = 38 for the call with false and 0 at
    // the end.
    EXPECT_EQ(pipeline.toolRegionCount(), 4u * 19);
    const auto lines = readLines(dir / "align.dnc");
    EXPECT_EQ(lines.at(0), "(Align Pattern Created 12:34:56 14/12/2026)");
    EXPECT_EQ(lines.at(1), " G21");
    // Unlike a part print, the align pattern leaves AppendFile off.
    EXPECT_FALSE(pipeline.post().AppendFile);
    bool headB = false;
    double z = 0;
    for (const auto& line : lines) {
        EXPECT_EQ(dialectProblem(line), "") << line;
        const Block b = parseBlock(line);
        headB = headB || b.words.count('B');
        if (b.words.count('Z') && (b.words.count('A') || b.words.count('B')))
            z = std::max(z, b.words.at('Z'));
    }
    EXPECT_TRUE(headB);
    // The highest Z on any block with an A or B word is four layers of 0.2 mm.
    EXPECT_NEAR(z, 4 * 0.2, 1e-9);

    FakeHost h2;
    print3d::TPrintPipeline single(h2, post);
    single.DoPrintAlignPattern(userPars(values), dir / "align0.dnc", false, 0);
    EXPECT_EQ(single.toolRegionCount(), 2u * 19);
}

} // namespace

namespace {

// Overrides every display call with a no-op so only TQtPrintHost's own delay, processMessages and
// timeAndDate run, against the manual clock and without a window.
struct WindowHost : print3d::TQtPrintHost {
    using TQtPrintHost::TQtPrintHost;
    void setProgressText(const std::string&) override {}
    void setProgress(int) override {}
    void setBusyCursor(bool) override {}
    void showError(const std::string&) override {}
    void clearLayerViews() override {}
    void showLayerRange(print3d::LayerView, int, int) override {}
    void displayMaxLayers(const lx::TVQLXParameters&) override {}
    void setProblemLayers(const std::vector<std::string>&, int) override {}
    void setGoEnabled(bool) override {}
    void setGoSpecialEnabled(bool) override {}
    void setModelEditingEnabled(bool) override {}
    void showScene() override {}
};

TEST(QtPrintHost, DelaysInFineSlicesAndPumps) {
    TManualDelayClock clock;
    WindowHost host(clock);
    // delay(5) must sleep at least 5 in total, in slices of at most 2, pumping messages along the
    // way; a direct processMessages adds exactly one pump.
    host.delay(5);
    EXPECT_GE(clock.SleptTotal(), 5u);
    for (auto slice : clock.Slices)
        EXPECT_LE(slice, 2u);
    const int pumps = clock.Pumps;
    EXPECT_GT(pumps, 0);
    host.processMessages();
    EXPECT_EQ(clock.Pumps, pumps + 1);
    EXPECT_FALSE(host.timeAndDate().empty());
}

} // namespace

namespace {

// Damaged meshes (overlapping bodies, a missing facet, doubled facets,
// loose, crossing and flat triangles) still give a job whose every line
// keeps to the dialect.
TEST_F(Pipeline, TriangleSoupStillGivesAValidJob) {
    print3d::TablePart soup;
    print3d::Mesh& m = soup.model.meshes.emplace_back(boxMesh(2, 2, 0, 12, 12, 4));
    // Removing indices 15 to 17 takes out one whole triangle, the sixth, leaving a hole in the
    // box.
    m.indices.erase(m.indices.begin() + 15, m.indices.begin() + 18);
    append(m, boxMesh(8, 8, 0, 18, 14, 3));
    // Appending the same box twice gives doubled facets and a body overlapping the first box
    // between 8 and 12 mm.
    append(m, boxMesh(8, 8, 0, 18, 14, 3));
    // A fixed seed gives the same 300 loose triangles on every run; each value falls in 0 to
    // 19.999 mm, and Z values divided by 4 stay within 0 to 5 mm.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return float((seed >> 8) % 20000) / 1000.0f; // 0 .. 20 mm
    };
    for (int t = 0; t < 300; ++t) {
        const print3d::Vec3f a{next(), next(), next() / 4}, b{next(), next(), next() / 4};
        const print3d::Vec3f c =
            t % 10 == 0 ? print3d::Vec3f{a.x + 1, a.y, a.z} : print3d::Vec3f{next(), next(), next() / 4};
        m.addTriangle(a, b, c);
    }
    // Supports, bridging and foundation are all on, so the damaged mesh passes through each of
    // those steps.
    values.supports = true;
    values.bridging = true;
    values.foundation = true;
    print3d::TPrintPipeline pipeline(host, post);
    pipeline.DoPrintParts({soup}, userPars(values), dir / "soup.tap");
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
    ASSERT_GT(readLines(dir / "soup.tap").size(), 20u);
    for (const auto& line : readLines(dir / "soup.tap"))
        EXPECT_EQ(dialectProblem(line), "") << line;
}

} // namespace
