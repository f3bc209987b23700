// Manual moves on the USB controller go through the USB machine object with
// the machine's own calls: zeroing sets the named axes, a jog is a masked
// move, probing moves down the full probe travel in the display unit.
#include "../cpmachine/RecordingDizCalls.h"
#include "usb_jog_link.h"

#include "common/core/ScriptedMessageDialogs.h"
#include "controlpanel/machine/Roviv.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using cptest::RecordingDizCalls;
using Calls = std::vector<std::string>;

namespace millora {
namespace {

class UsbJogLinkTest : public ::testing::Test {
protected:
    UsbJogLinkTest()
        : roviv(dll, qzv, dialogs, folder.path().toStdString(), [](unsigned) {}), link(roviv, qzv) {
        qzv.UnitSize = EuMillimeter;
        roviv.connectDIZ(2, 0);
        roviv.updateStatus();
        dll.calls.clear();
    }
    QTemporaryDir folder;
    RecordingDizCalls dll;
    TQZV qzv;
    TScriptedMessageDialogs dialogs;
    TRoviv roviv;
    UsbJogLink link;
};

TEST_F(UsbJogLinkTest, ZeroSetsOnlyTheNamedAxes) {
    dll.status.PositionMM[0] = 12;
    dll.status.PositionMM[1] = 0;
    EXPECT_TRUE(link.zero("Y"));
    EXPECT_EQ(dll.named("SetAxisCoordinatesMM"), (Calls{"SetAxisCoordinatesMM(12,0,0,0,0,0,2,2)"}));
    EXPECT_FALSE(link.zero("Q"));
}

TEST_F(UsbJogLinkTest, JogIsAMaskedMoveAndProbingTravelsDownInTheDisplayUnit) {
    EXPECT_TRUE(link.active());
    JogMove move;
    move.offset = TXyza{10, 0, 0, 0};
    move.mask = 1;
    move.feed = 60;
    EXPECT_TRUE(link.jog(move, JogSpeed::Fast));
    EXPECT_EQ(dll.named("StartLinearMasked").size(), 1u);
    dll.lastTarget.clear();
    link.probeDown();
    ASSERT_EQ(dll.lastTarget.size(), 9u);
    EXPECT_DOUBLE_EQ(dll.lastTarget[2], -63.5);
}

} // namespace
} // namespace millora
