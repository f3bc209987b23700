/*
 * Checks how TEMCTrajPlannerNew routes, queues and outputs commands, using PlannerRig, Program and
 * the RecordingDriver from the shared fixture. ProcessNMLCommand sends commands straight on, drops
 * them, or adds them to a look-ahead ring. Planned lines leave the ring as a stream of ncPosition
 * records, while whole lines, probe lines and non-motion commands go out as single records in
 * order. SetFlushBuffer, DrainBuffer and the fixture's run and runAndDrain control whether the
 * ring is run out. Refused commands return ResultRefused and leave the queue and position
 * untouched.
 */
#include <gtest/gtest.h>

#include "diz/core/nml_interface.h"
#include "planner_fixture.h"

using namespace planner_test;

namespace {

// A zig-zag of planned lines, each 10 mm long.
Program zigZag(int lines) {
    Program p;
    for (int i = 1; i <= lines; ++i)
        p.line({10.0 * i, (i % 2) * 5.0, 0});
    return p;
}

} // namespace

TEST(PlannerDispatch, LookAheadOfTwentyThenDrainEmptiesTheRing) {
    PlannerRig rig;
    Program p = zigZag(20);
    for (int i = 0; i < 19; ++i)
        rig.planner.ProcessNMLCommand(p.commands[i]);
    // With 19 lines queued, none has yet been sent to the driver.
    EXPECT_TRUE(rig.driver.sent.empty());
    EXPECT_EQ(rig.planner.QueueLength(), 19);

    // The twentieth line fills the look-ahead, and the planner runs only until the first line is
    // finished.
    rig.planner.ProcessNMLCommand(p.commands[19]);
    EXPECT_FALSE(rig.driver.sent.empty());
    EXPECT_EQ(rig.planner.QueueLength(), 19); // ran just until the first line was done

    rig.planner.DrainBuffer();
    EXPECT_EQ(rig.planner.QueueLength(), 0);
    EXPECT_TRUE(rig.planner.IsDone());
    // After the drain, the flush flag reads true.
    EXPECT_TRUE(rig.planner.FlushBuffer());
    const TNMLCommand& last = rig.driver.sent.back();
    EXPECT_EQ(last.ComCode, ncPosition);
    EXPECT_EQ(last.EndPos.tran.x, 200);
    EXPECT_EQ(last.EndPos.tran.y, 0);
    EXPECT_EQ(last.ID.NMLid, 20);
}

TEST(PlannerDispatch, RoutingByOptions) {
    struct Case {
        int options;
        int code;
        size_t sentNow; // records at the driver right after the call, planner draining
    } cases[] = {
        {coCheckOnly, ncDwell, 0}, // checked only: dropped
        {coCheckOnly, ncEstop, 1}, // e-stop always goes through
        {coDirect, ncDwell, 1},    // straight to the driver
        {coQueued, ncDwell, 1},    // queued, then run out
        {coFileJob, ncComment, 0}, // comments are not queued
    };
    for (const Case& k : cases) {
        PlannerRig rig;
        // Flush on, so a queued command is run out at once and reaches the driver within the call.
        rig.planner.SetFlushBuffer(true);
        TNMLCommand c;
        c.ComCode = k.code;
        c.CommandType = ctNonMotion;
        c.ID.ComOptions = k.options;
        rig.planner.ProcessNMLCommand(c);
        EXPECT_EQ(rig.driver.sent.size(), k.sentNow) << "options " << k.options << " code " << k.code;
        // Every command is recorded as the last one, including those that are dropped.
        EXPECT_EQ(rig.planner.LastNMLCommand().ComCode, k.code);
    }
}

TEST(PlannerDispatch, DirectCommandBypassesTheQueueAndReportsTheDriverResult) {
    PlannerRig rig;
    Program p = zigZag(3);
    rig.run(p);
    TNMLCommand direct;
    direct.ComCode = ncFeedHold;
    direct.CommandType = ctNonMotion;
    direct.ID.ComOptions = coDirect;
    // The driver's result is returned unchanged by ProcessNMLCommand.
    rig.driver.result = 3;
    EXPECT_EQ(rig.planner.ProcessNMLCommand(direct), 3);
    EXPECT_EQ(rig.planner.LastResult(), 3);
    // run left the three lines queued below the look-ahead, so the feed hold is the only record.
    ASSERT_EQ(rig.driver.sent.size(), 1u);
    EXPECT_EQ(rig.driver.sent[0].ComCode, ncFeedHold);
    EXPECT_EQ(rig.planner.QueueLength(), 3);
}

// A ctWholeLine goes out as one ncStraightMove. Its delta runs from where the planned line ended,
// (10, 0, 0) to (10, 20, 5), which gives (0, 20, 5). Feed, mask, the rapid flag and absolute mode
// are kept, and the acceleration is scaled to 0.95 × 200 = 190.
TEST(PlannerDispatch, ControllerLineGoesOutWholeAndIsNotBlendedInto) {
    PlannerRig rig;
    rig.planner.SetFlushBuffer(false);
    Program p;
    p.line({10, 0, 0});
    TNMLCommand& whole = p.line({10, 20, 5}, ctWholeLine);
    whole.FeedMMSec = 30;
    whole.AccMMSecSec = 200;
    whole.AxisMask = 6;
    whole.EndPos.IsRapid = 1;
    rig.runAndDrain(p);

    auto lines = rig.sentWithCode(ncStraightMove);
    ASSERT_EQ(lines.size(), 1u);
    const TNMLCommand& out = *lines[0];
    EXPECT_EQ(out.ID.NMLid, 2);
    EXPECT_EQ(out.EndPos.tran.y, 20);
    EXPECT_EQ(out.EndPos.tran.z, 5);
    EXPECT_EQ(out.DeltaPos.tran.x, 0);
    EXPECT_EQ(out.DeltaPos.tran.y, 20);
    EXPECT_EQ(out.DeltaPos.tran.z, 5);
    EXPECT_EQ(out.FeedMMSec, 30);
    EXPECT_DOUBLE_EQ(out.AccMMSecSec, 0.95 * 200);
    EXPECT_EQ(out.AxisMask, 6);
    EXPECT_EQ(out.Relative, false);
    EXPECT_EQ(out.EndPos.IsRapid, 1);

    // The planned line stops at its end before the controller line starts.
    ASSERT_EQ(&rig.driver.sent.back(), lines[0]);
    // The record before the whole line is the planned line's last position, at X 10 with zero
    // velocity.
    const TNMLCommand& before = rig.driver.sent[rig.driver.sent.size() - 2];
    EXPECT_EQ(before.ComCode, ncPosition);
    EXPECT_EQ(before.EndPos.tran.x, 10);
    EXPECT_EQ(before.EndPos.vel, 0);
}

// Fields set on inputs must not leak into other outputs. Position records carry no feed, mask,
// message or step limit. The message stop keeps its text, and the axis setting keeps its mask and
// position but not the feed.
TEST(PlannerDispatch, EveryOutputStartsClean) {
    PlannerRig rig;
    rig.planner.SetFlushBuffer(true);
    Program p;
    TNMLCommand& msg = p.nonMotion(ncProgramMessageStop);
    msg.Generic.Msg = "tool change";
    msg.FeedMMSec = 77;
    msg.AxisMask = 99;
    msg.Steps.maxSPS = 1234;
    p.line({5, 0, 0});
    p.line({5, 5, 0}, ctWholeLine);
    TNMLCommand& set = p.line({1, 2, 3}, ctAxisPosition);
    set.AxisMask = 0x107; // U's bit travels with the others
    p.line({6, 2, 3});
    rig.run(p);

    int positions = 0;
    for (const TNMLCommand& out : rig.driver.sent) {
        if (out.ComCode == ncProgramMessageStop) {
            EXPECT_EQ(out.Generic.Msg, "tool change");
            continue;
        }
        EXPECT_TRUE(out.Generic.Msg.empty());
        EXPECT_EQ(out.Steps.maxSPS, 0);
        if (out.ComCode == ncPosition) {
            ++positions;
            EXPECT_EQ(out.FeedMMSec, 0);
            EXPECT_EQ(out.AxisMask, 0);
        }
    }
    EXPECT_GT(positions, 10);
    // ctAxisPosition is sent as ncSetAxisPosition.
    auto sets = rig.sentWithCode(ncSetAxisPosition);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0]->AxisMask, 0x107);
    EXPECT_EQ(sets[0]->EndPos.tran.z, 3);
    EXPECT_EQ(sets[0]->FeedMMSec, 0);
    EXPECT_EQ(rig.sentWithCode(ncStraightMove)[0]->Steps.maxSPS, 0);
}

TEST(PlannerDispatch, NonMotionCommandsKeepTheirPlaceInTheStream) {
    PlannerRig rig;
    Program p;
    p.line({10, 0, 0});
    p.nonMotion(ncDwell).Generic.Dwell = 1.5;
    p.line({10, 10, 0});
    rig.runAndDrain(p);
    // The last dwell's index is kept, and the ASSERT below requires that one was found after the
    // first record.
    size_t dwellAt = 0;
    for (size_t i = 0; i < rig.driver.sent.size(); ++i)
        if (rig.driver.sent[i].ComCode == ncDwell) dwellAt = i;
    ASSERT_GT(dwellAt, 0u);
    const TNMLCommand& before = rig.driver.sent[dwellAt - 1];
    EXPECT_EQ(before.EndPos.tran.x, 10);
    EXPECT_EQ(before.EndPos.tran.y, 0);
    EXPECT_EQ(rig.driver.sent[dwellAt].Generic.Dwell, 1.5);
    EXPECT_EQ(rig.driver.sent[dwellAt].ID.NMLid, 2);
    // The dwell keeps its own id 2 and sits between the positions of the two lines.
    EXPECT_EQ(rig.driver.sent[dwellAt + 1].ComCode, ncPosition);
}

TEST(PlannerDispatch, SilentPositionSettingMovesThePlannerOnly) {
    PlannerRig rig;
    rig.planner.SetFlushBuffer(true);
    Program p;
    // A silent axis setting sends nothing but moves the planner's current position to (3, 4).
    p.line({3, 4, 0}, tcAxisPositionSilent);
    rig.run(p);
    EXPECT_TRUE(rig.driver.sent.empty());
    EXPECT_EQ(rig.planner.GetCurrentPosition().tran.y, 4);
}

TEST(PlannerDispatch, RefusalsAreReportedAndNothingIsQueued) {
    struct Case {
        const char* what;
        void (*build)(Program&);
    } cases[] = {
        {"zero feed",
         [](Program& p) {
             p.line({10, 0, 0}).FeedMMSec = 0;
         }},
        {"zero acceleration",
         [](Program& p) {
             p.line({10, 0, 0}).AccMMSecSec = 0;
         }},
        {"negative feed",
         [](Program& p) {
             p.line({10, 0, 0}).FeedMMSec = -5;
         }},
        {"zero-feed arc",
         [](Program& p) {
             // Each case builds one command, which is sent on its own to a fresh rig.
             p.arc({0, 10, 0}, {0, 0, 0}).FeedMMSec = 0;
         }},
        {"arc without radius",
         [](Program& p) {
             // From the origin with the centre at the origin.
             p.arc({1, 1, 0}, {0, 0, 0});
         }},
        {"arc without normal",
         [](Program& p) {
             p.arc({0, 0, 0}, {5, 0, 0}, {0, 0, 0});
         }},
        {"arc outside a file job",
         [](Program& p) {
             p.arc({0, 10, 0}, {0, 0, 0}, {0, 0, 1}, 0, ctOtherArc);
         }},
        {"unknown type",
         [](Program& p) {
             p.line({10, 0, 0}, 11);
         }},
        {"type 0",
         [](Program& p) {
             p.line({10, 0, 0}, 0);
         }},
    };
    for (const Case& k : cases) {
        PlannerRig rig;
        rig.planner.SetFlushBuffer(false);
        Program p;
        k.build(p);
        // A refusal is both returned and stored as the last result.
        EXPECT_EQ(rig.planner.ProcessNMLCommand(p.commands[0]), ResultRefused) << k.what;
        EXPECT_EQ(rig.planner.LastResult(), ResultRefused) << k.what;
        EXPECT_EQ(rig.planner.QueueLength(), 0) << k.what;
        rig.planner.DrainBuffer(); // must come back
        EXPECT_TRUE(rig.driver.sent.empty()) << k.what;
        // A refused command leaves the position at the origin.
        EXPECT_EQ(rig.planner.GetCurrentPosition().tran.x, 0) << k.what;
    }
}

TEST(PlannerDispatch, LaterLinesStartWhereTheLastAcceptedMoveEnded) {
    PlannerRig rig;
    Program p;
    p.line({10, 0, 0});
    p.arc({-10, 0, 0}, {0, 0, 0}, {0, 0, 1}, 0, ctOtherArc); // refused
    p.line({10, 10, 0});
    rig.runAndDrain(p);
    // The second line runs from (10,0) straight up: x never leaves 10.
    bool pastFirst = false;
    for (const TNMLCommand& out : rig.driver.sent) {
        if (out.ID.NMLid == 3) pastFirst = true;
        if (pastFirst) {
            EXPECT_NEAR(out.EndPos.tran.x, 10, 0.1);
        }
    }
    EXPECT_TRUE(pastFirst);
}

TEST(PlannerDispatch, ModeCommandTakesEffectOnceAtDispatch) {
    PlannerRig rig;
    Program p;
    // Mode 3 is stored as term condition 2, with tolerance 0.05 and angle 0.1.
    p.mode(3, 0.05, 0.1); // blending (3 is taken as 2)
    rig.run(p);
    EXPECT_EQ(rig.planner.TermCond(), 2);
    EXPECT_EQ(rig.planner.TermTolerance(), 0.05);
    EXPECT_EQ(rig.planner.TermAngle(), 0.1);

    // Blending for a few lines, then exact stop: the older blending item is
    // reached while later lines are being queued and must not turn blending
    // back on for them.
    p.commands.clear();
    p.mode(2, 0.1);
    for (int i = 1; i <= 5; ++i)
        p.line({10.0 * i, (i % 2) * 10.0, 0});
    // The id of the exact-stop mode item separates the lines that must stop from those that may
    // blend.
    const int exactFrom = p.mode(1, 0).ID.NMLid;
    for (int i = 6; i <= 25; ++i)
        p.line({10.0 * i, (i % 2) * 10.0, 0});
    rig.runAndDrain(p);
    EXPECT_EQ(rig.planner.TermCond(), 1);
    int stops = 0;
    for (const TNMLCommand& out : rig.driver.sent)
        if (out.ComCode == ncPosition && out.ID.NMLid > exactFrom && out.EndPos.vel == 0) ++stops;
    EXPECT_EQ(stops, 20);
}

TEST(PlannerDispatch, ClearAndInitResetTheQueueAndPosition) {
    PlannerRig rig;
    rig.planner.SetMaxVelocity(0); // 0 or less means 1 mm/s
    EXPECT_EQ(rig.planner.MaxVelocity(), 1.0);
    rig.run(zigZag(5));
    rig.planner.SetCurrentPosition(pose({1, 2, 3}));
    // Clear empties the queue and moves the position back to the origin.
    rig.planner.Clear();
    EXPECT_EQ(rig.planner.QueueLength(), 0);
    EXPECT_TRUE(rig.planner.IsDone());
    EXPECT_EQ(rig.planner.GetCurrentPosition().tran.y, 0);

    rig.planner.SetFlushBuffer(true);
    // Init resets the flush flag, the term condition and tolerance, the maximum velocity to 10 and
    // the cycle time to 1000.
    rig.planner.Init();
    EXPECT_FALSE(rig.planner.FlushBuffer());
    EXPECT_EQ(rig.planner.TermCond(), 2);
    EXPECT_EQ(rig.planner.TermTolerance(), 0.1);
    EXPECT_EQ(rig.planner.MaxVelocity(), 10.0);
    EXPECT_EQ(rig.planner.TPCycleTime(), 1000);
}

TEST(PlannerDispatch, NextLineStartsFromTheSetCurrentPosition) {
    PlannerRig rig;
    rig.planner.SetCurrentPosition(pose({5, 5, 0}));
    Program p;
    p.line({5, 15, 0});
    rig.runAndDrain(p);
    // Every record stays at X 5, so the line started from the set position and not from the
    // origin.
    for (const TNMLCommand& out : rig.driver.sent)
        EXPECT_EQ(out.EndPos.tran.x, 5);
    EXPECT_EQ(rig.driver.sent.back().EndPos.tran.y, 15);
}

TEST(PlannerDispatch, FullRingRefusesWithItsOwnResult) {
    PlannerRig rig;
    Program p = zigZag(23);
    // tpAddNMLCommand only adds to the ring and never runs the planner, so 22 lines fit without
    // any output.
    for (int i = 0; i < 22; ++i)
        ASSERT_EQ(rig.planner.tpAddNMLCommand(p.commands[i]), tpOk) << i;
    EXPECT_TRUE(rig.planner.tpFull());
    // The twenty-third is refused with tpQueueFull and leaves the length at 22.
    EXPECT_EQ(rig.planner.tpAddNMLCommand(p.commands[22]), tpQueueFull);
    EXPECT_EQ(rig.planner.QueueLength(), 22);
}

TEST(PlannerDispatch, ProbeLineGoesOutWholeToo) {
    PlannerRig rig;
    Program p;
    p.line({0, 0, -5}, ctProbeLine);
    rig.runAndDrain(p);
    ASSERT_EQ(rig.driver.sent.size(), 1u);
    EXPECT_EQ(rig.driver.sent[0].ComCode, ncStraightMove);
    EXPECT_EQ(rig.driver.sent[0].CommandType, ctProbeLine);
    EXPECT_EQ(rig.driver.sent[0].DeltaPos.tran.z, -5);
    // A probe line goes out as one record that keeps its ctProbeLine type, and its -5 Z delta also
    // becomes the planner's current delta.
    EXPECT_EQ(rig.planner.GetCurrentDeltaPosition().tran.z, -5);
}
