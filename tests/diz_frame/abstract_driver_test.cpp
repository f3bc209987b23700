// The abstract driver answers everything and sends nothing.
#include <gtest/gtest.h>

#include "diz/core/hardware.h"

using namespace diz;

// Every call on the bare TCNCHardware returns 0, no status record or empty text, and both position
// reads are zero on all nine axes.
TEST(AbstractDriver, DoesNothingAndReportsSuccess) {
    TCNCHardware hw;
    TNMLCommand cmd;
    cmd.ComCode = 32;
    EXPECT_EQ(hw.SendCommandToHardware(cmd), 0);
    EXPECT_EQ(hw.Connect(3, 0), 0);
    EXPECT_EQ(hw.ChangeDestBuffer(2, 5, "job"), 0);
    EXPECT_EQ(hw.DestBuffer(), 0);
    EXPECT_EQ(hw.CloseBuffer(), 0);
    EXPECT_EQ(hw.GetStatus(false), 0);
    EXPECT_EQ(hw.Status(), nullptr);
    EXPECT_TRUE(hw.Desc9().empty());
    for (const TNMLPosInt& p : {hw.GetPositionSteps(), hw.GetProbedPositionSteps()})
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(p[i], 0) << i;
}
