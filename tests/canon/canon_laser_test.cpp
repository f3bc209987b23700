// Picture traverse and raster-laser jobs.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "canon_fixture.h"

namespace diz::test {
namespace {

// Writes a two-byte stub file before each test and points the layer at it, then deletes it
// afterwards; the name joins the run's random seed and the test name, so tests running at the same
// time don't share a file.
class CanonLaser : public CanonTest {
protected:
    CanonLaser() {
        picture = std::filesystem::temp_directory_path() /
                  ("canon_picture_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bmp");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the layer is given its name.
        std::ofstream(picture) << "BM";
        nml.SET_FILE_NAME(picture.string());
    }
    ~CanonLaser() override { std::filesystem::remove(picture); }

    struct Point {
        double x, y;
        int rapid;
        bool operator==(const Point&) const = default;
    };

    // The moves between the start and end records.
    std::vector<Point> Moves() const {
        std::vector<Point> out;
        // Starting at 1 and stopping one short of the end skips the start and end records; with
        // fewer than two records the loop body never runs and the result is empty, without
        // unsigned underflow.
        for (size_t i = 1; i + 1 < planner.sent.size(); ++i) {
            const TNMLCommand& r = planner.sent[i];
            // Every record between the start and end records must be a straight move, code 32.
            EXPECT_EQ(r.ComCode, 32);
            out.push_back({r.EndPos.tran.x, r.EndPos.tran.y, r.EndPos.IsRapid});
        }
        return out;
    }

    std::filesystem::path picture;
};

// Target (10, 3) with resolution 1 gives lines at y 0, 1 and 2; the expected x values of 12 and -2
// show that the eleventh argument, 2, is how far each turn-round runs past a line end, at half a
// line height.
TEST_F(CanonLaser, TraverseScansLinesInSerpentineOrder) {
    nml.TRAVERSE_IMAGE(10, 3, 0, 0, 0, 0, 0, 0, 0, 1, 2, Id());
    ASSERT_GE(planner.sent.size(), 2u);
    const TNMLCommand& start = planner.sent.front();
    EXPECT_EQ(start.ComCode, 78);
    EXPECT_EQ(start.Generic.Msg, picture.string());
    EXPECT_EQ(start.Generic.LaserPower, 100);
    EXPECT_EQ(start.AxisMask, 3);
    EXPECT_EQ(start.EndPos.tran.x, 10);
    EXPECT_EQ(start.LaserStartPos.tran.x, 0);
    // The end record has code 78 like the start record, but it carries no file name and zero
    // power.
    const TNMLCommand& end = planner.sent.back();
    EXPECT_EQ(end.ComCode, 78);
    EXPECT_TRUE(end.Generic.Msg.empty());
    EXPECT_EQ(end.Generic.LaserPower, 0);

    const std::vector<Point> expected = {
        {10, 0, 0}, {12, 0.5, 1}, {10, 1, 1}, // line 0, turn round beyond the end
        {0, 1, 0},  {-2, 1.5, 1}, {0, 2, 1},  // line 1 back
        {10, 2, 0}, {10, 3, 1},               // line 2, then to the target
    };
    EXPECT_EQ(Moves(), expected);
    TNMLPos endPoint;
    nml.GetEndpointWithOffsets(endPoint);
    EXPECT_EQ(endPoint.y, 3);
    // The last rapid to y 3 also widens the cut extents to 3.
    EXPECT_EQ(nml.CutExtents().Axis[axY].Max, 3);
}

// Negative targets reverse both directions: turn-rounds fall at x -12 and y -0.5, and two lines at
// y 0 and -1 are followed by a rapid to y -2.
TEST_F(CanonLaser, TraverseFollowsNegativeSpans) {
    nml.TRAVERSE_IMAGE(-10, -2, 0, 0, 0, 0, 0, 0, 0, 1, 2, Id());
    const std::vector<Point> expected = {
        {-10, 0, 0}, {-12, -0.5, 1}, {-10, -1, 1}, {0, -1, 0}, {-10, -2, 1},
    };
    EXPECT_EQ(Moves(), expected);
}

TEST_F(CanonLaser, TraverseResolution) {
    struct Case {
        double dpu;
        double targetY;
        size_t moves;
    } cases[] = {
        {0.2, 2, 5}, // below half a dot per mm: one dot per mm, two lines
        {2, 1, 5},   // two lines of 0.5 mm
        {1, 0.4, 0}, // rounds to no line: start and end records only
        {-3, 2, 5},  // a negative resolution counts as one dot per mm
    };
    for (const Case& c : cases) {
        planner.sent.clear();
        nml.Reset();
        nml.TRAVERSE_IMAGE(10, c.targetY, 0, 0, 0, 0, 0, 0, 0, c.dpu, 0, Id());
        // Two more than the moves: the start record and the end record.
        EXPECT_EQ(planner.sent.size(), c.moves + 2) << c.dpu;
        TNMLPos end;
        nml.GetEndpointWithOffsets(end);
        // Even when no line is produced, as for 0.4, the end point still reaches the target.
        EXPECT_EQ(end.y, c.targetY) << c.dpu;
        EXPECT_EQ(end.x, 10) << c.dpu;
    }
}

TEST_F(CanonLaser, TraverseRefusesAFloodOfLines) {
    // 1000 mm at 1e9 dots per mm asks for far too many lines; the call is refused before any
    // record is sent.
    EXPECT_EQ(nml.TRAVERSE_IMAGE(10, 1000, 0, 0, 0, 0, 0, 0, 0, 1e9, 0, Id()), ResultRefused);
    EXPECT_TRUE(planner.sent.empty());
    TNMLPos end;
    nml.GetEndpointWithOffsets(end);
    // A refused traverse also leaves the layer's end point where it was.
    EXPECT_EQ(end.y, 0);
}

TEST_F(CanonLaser, TraverseNeedsThePictureAndADefinition) {
    // Asking for a file that does not exist means nothing is sent.
    nml.SET_FILE_NAME((picture.string() + ".missing"));
    nml.TRAVERSE_IMAGE(10, 3, 0, 0, 0, 0, 0, 0, 0, 1, 2, Id());
    EXPECT_TRUE(planner.sent.empty());
    nml.SET_FILE_NAME(picture.string());
    // With no machine definition the traverse sends nothing, even though the file exists.
    driver.SetMachineDef(nullptr);
    nml.TRAVERSE_IMAGE(10, 3, 0, 0, 0, 0, 0, 0, 0, 1, 2, Id());
    EXPECT_TRUE(planner.sent.empty());
}

TEST_F(CanonLaser, RasterJobRecord) {
    nml.SET_WORKING_DIRECTORY("/jobs/");
    // The only 400 in the setup is Y's acceleration, and it shows up below in SPS[axB].
    machine.Axis(axY).SetMaxAccel(400);
    // Puts the start point at (1, 1), which becomes the raster's laser start and the base of its Y
    // delta.
    Feed(1, 1);
    nml.RUN_RASTER_LASER(2.5, -1, 5000, Id(), 11, 21, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_GE(planner.sent.size(), 3u);
    // The second-to-last record is the PWM record, code 76, with the 5000 dwell and pin mask 5,
    // sent ahead of the raster record.
    const TNMLCommand& pwm = planner.sent[planner.sent.size() - 2];
    EXPECT_EQ(pwm.ComCode, 76);
    EXPECT_EQ(pwm.Generic.Dwell, 5000);
    EXPECT_EQ(pwm.Generic.LaserPower, 0);
    EXPECT_EQ(pwm.Generic.PinMask, 5);
    const TNMLCommand& r = Last();
    EXPECT_EQ(r.ComCode, 75);
    // The first argument, 2.5, shows up as index 2, and the -1 as tol 0.
    EXPECT_EQ(r.Index, 2);
    EXPECT_EQ(r.Generic.tol, 0);
    EXPECT_EQ(r.Generic.Msg, "/jobs/");
    EXPECT_EQ(r.AxisMask, 3);
    EXPECT_EQ(r.LaserStartPos.tran.x, 1);
    EXPECT_EQ(r.EndPos.tran.y, 21);
    // 21 minus the start y of 1 gives 20.
    EXPECT_EQ(r.DeltaPos.tran.y, 20);
    EXPECT_EQ(r.Steps.SPS[axX], 60);
    EXPECT_EQ(r.Steps.SPS[axY], 60);
    EXPECT_EQ(r.Steps.SPS[axA], 1000);
    EXPECT_EQ(r.Steps.SPS[axB], 400);
    EXPECT_EQ(r.Steps.maxSPS, 6000);
    TNMLPos end;
    nml.GetEndpointWithOffsets(end);
    // The layer's end point moves on to the raster's x target of 11.
    EXPECT_EQ(end.x, 11);
}

} // namespace
} // namespace diz::test
