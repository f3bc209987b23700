/*
 * Tests VirtualCollection against two fakes. FakeMachine answers each probe with the height of the
 * plane z = 0.01 x + 0.02 y at its current position and logs every move and probe. FakePrompts
 * records each question and answers from its settings. Collect takes the material size and
 * optional stored readings, either probes five points or offers the stored ones, and fills a
 * TTriangles surface that the tests sample afterwards.
 */
#include "virtual_collection.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace millora {
namespace {

// A machine whose material top is a tilted plane: z = 0.01 x + 0.02 y.
class FakeMachine : public VirtualCollectionMachine {
public:
    // Only moveToPosition changes the position, so every probe reads the plane where the last move
    // left the machine.
    TXyza at;
    QStringList log;
    bool plateFound = true;
    double setZ = -1;
    double currentZ() override { return at.Z; }
    bool moveToPosition(const TXyza& p) override {
        at = p;
        log << QString("move %1 %2").arg(p.X).arg(p.Y);
        return true;
    }
    // Gives no reading when plateFound is false, which is how a missing touch plate is modelled.
    std::optional<double> detectTouchplate(bool setCoordinate) override {
        log << QString("probe %1").arg(setCoordinate);
        if (!plateFound) return std::nullopt;
        return 0.01 * at.X + 0.02 * at.Y;
    }
    bool setZWorks = true;
    bool setZCoordinate(double z) override {
        setZ = z;
        return setZWorks;
    }
    TXyza readPosition() override { return at; }
};

class FakePrompts : public VirtualCollectionPrompts {
public:
    QStringList asked;
    // The index counts every recorded prompt, including yes/no questions and warnings, because
    // asked grows in each; -1 never matches.
    int cancelAt = -1; // the question number answered Cancel
    bool reuse = true;
    bool okCancel(const QString& q) override {
        asked << q;
        return asked.size() - 1 != cancelAt;
    }
    bool yesNo(const QString& q) override {
        asked << q;
        return reuse;
    }
    void warning(const QString& caption, const QString&) override { asked << caption; }
    void showPoint(int, const TXyza&) override {}
    void resetPoints() override {}
};

// Builds the input from the header size only, with a start Z of 0.5.
VirtualPlanInput material(double w, double h) {
    VirtualPlanInput in;
    in.headerWidth = w;
    in.headerHeight = h;
    in.startZ = 0.5;
    return in;
}

// The centre of 10 x 8 is (5, 4), where the plane is 0.13; at (10, 4) the plane is 0.18, giving
// 0.05, and at (5, 0) it is 0.05, giving -0.08.
TEST(VirtualCollection, FivePointsProbedCentreBecomesZero) {
    FakeMachine machine;
    FakePrompts prompts;
    TTriangles surface;
    VirtualCollection collection(machine, prompts, surface, UsInches);
    const auto result = collection.Collect(material(10, 8), std::nullopt);
    ASSERT_TRUE(result.complete);
    EXPECT_EQ(prompts.asked.mid(0, 5),
              (QStringList{"Moving to Front Left Collection Point", "Moving to Front Right Collection Point",
                           "Moving to Rear Right Collection Point", "Moving to Rear Left Collection Point",
                           "Moving to Center Collection Point"}));
    EXPECT_EQ(prompts.asked.back(), "Please remove the Touch Plate.");
    // The surface follows the tilted top relative to the centre (5, 4).
    EXPECT_NEAR(surface.getVirtualGCode(TXy{5, 4}), 0, 1e-12);
    EXPECT_NEAR(surface.getVirtualGCode(TXy{10, 4}), 0.05, 1e-9);
    EXPECT_NEAR(surface.getVirtualGCode(TXy{5, 0}), -0.08, 1e-9);
    EXPECT_EQ(machine.log.filter("probe").size(), 5);
}

// Cancel on question index 2, the rear-right point, or a missing plate must both stop the setup
// and end with a move to 0 0.
TEST(VirtualCollection, CancelOrMissingPlateKeepsStoredPointsAndGoesHome) {
    for (int variant = 0; variant < 2; ++variant) {
        FakeMachine machine;
        FakePrompts prompts;
        if (variant == 0)
            prompts.cancelAt = 2;
        else
            machine.plateFound = false;
        TTriangles surface;
        VirtualCollection collection(machine, prompts, surface, UsInches);
        const auto result = collection.Collect(material(10, 8), std::nullopt);
        EXPECT_FALSE(result.complete);
        EXPECT_FALSE(surface.SetupComplete());
        EXPECT_EQ(machine.log.back(), "move 0 0");
    }
}

// A refused Z coordinate shows a warning and leaves the setup incomplete even though all five
// points were probed.
TEST(VirtualCollection, RefusedZCoordinateLeavesTheSetupIncomplete) {
    FakeMachine machine;
    machine.setZWorks = false;
    FakePrompts prompts;
    TTriangles surface;
    VirtualCollection collection(machine, prompts, surface, UsInches);
    EXPECT_FALSE(collection.Collect(material(10, 8), std::nullopt).complete);
    EXPECT_TRUE(prompts.asked.back().contains("Warning"));
}

// The stored points sit 0.5 in from each edge of a 10 x 8 area, so they fit that material and are
// offered without any move.
TEST(VirtualCollection, StoredReadingsThatFitAreOffered) {
    TVirtualAxes stored{};
    stored[0] = {0.5, 0.5, 0, 0};
    stored[1] = {9.5, 0.5, 0, 0};
    stored[2] = {9.5, 7.5, 0, 0};
    stored[3] = {0.5, 7.5, 0, 0};
    stored[4] = {5, 4, 0, 0};
    FakeMachine machine;
    FakePrompts prompts;
    TTriangles surface;
    VirtualCollection collection(machine, prompts, surface, UsInches);
    const auto reused = collection.Collect(material(10, 8), stored);
    EXPECT_TRUE(reused.complete);
    EXPECT_EQ(prompts.asked.front(), "Would you like to use existing File Preferences Virtual settings?");
    EXPECT_EQ(machine.log.filter("move").size(), 0);

    // Without the probe the controller's Z is not on the material.
    machine.plateFound = false;
    FakePrompts noPlate;
    VirtualCollection unprobed(machine, noPlate, surface, UsInches);
    EXPECT_FALSE(unprobed.Collect(material(10, 8), stored).complete);
    EXPECT_TRUE(noPlate.asked.back().contains("Warning")) << noPlate.asked.back().toStdString();
    machine.plateFound = true;

    // Readings for a far smaller area are not offered; the points are probed.
    FakePrompts fresh;
    VirtualCollection again(machine, fresh, surface, UsInches);
    // A 20-wide area is larger than the stored points cover, so the first prompt is the first
    // collection point.
    again.Collect(material(20, 8), stored);
    EXPECT_EQ(fresh.asked.front(), "Moving to Front Left Collection Point");

    // A file with nothing to size the area by cannot be collected.
    FakePrompts none;
    VirtualCollection nothing(machine, none, surface, UsInches);
    EXPECT_FALSE(nothing.Collect(VirtualPlanInput{}, std::nullopt).complete);
    EXPECT_EQ(none.asked, QStringList{"/!\\ Unable to do Virtual Collection"});
}

} // namespace
} // namespace millora
