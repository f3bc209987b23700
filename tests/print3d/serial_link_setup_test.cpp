#include "common/core/Comport.h"
#include "print3d/startup/serial_link_setup.h"

#include <gtest/gtest.h>

TEST(SerialLinkSetup, PreparesTheControllerSearchWithoutOpeningAPort) {
    TComport link;
    print3d::SetupSerialLink(link);
    EXPECT_FALSE(link.HandleValid());
    EXPECT_EQ(link.BaudStart, 256000u);
    EXPECT_EQ(link.USBDeviceID, "Vid_04d8&Pid_003c");
    EXPECT_EQ(link.ReplySplitter, QChar('='));
    EXPECT_EQ(link.ReadEndChar, QChar('\n'));
    EXPECT_EQ(link.ReplyOk, "ok");
    EXPECT_EQ(link.ReplyError, "error");

    struct Stage {
        const TComportStage& stage;
        QString command, filter, search;
    };
    for (const Stage& s :
         {Stage{link.Wake, "\r", "", "ok"}, Stage{link.Reset, QString(QChar(24)), "", "ok"},
          Stage{link.StartMode, "$BM=3", "", "ok"}, Stage{link.Test, "$BPNV", "#vv", "dravik"}}) {
        EXPECT_EQ(s.stage.Command, s.command);
        EXPECT_EQ(s.stage.FilterPrefix, s.filter);
        EXPECT_EQ(s.stage.ReplySearchString, s.search);
        EXPECT_FALSE(s.stage.ResultReturnsDeviceBaudRate);
    }
}
