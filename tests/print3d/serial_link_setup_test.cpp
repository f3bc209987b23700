/*
 * Tests for SetupSerialLink, which fills a TComport for the controller search without opening a
 * port: start baud, device ID, reply parsing characters and four command stages. The link then
 * runs FindDevice over IdentifyingLine, a serial line that lists one port and answers every read
 * with the same reply, and the search succeeds at the start baud.
 */
#include "common/core/Comport.h"
#include "common/core/ManualDelayClock.h"
#include "print3d/startup/serial_link_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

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
        // Each Stage refers to one stage inside link and is checked for its command, filter prefix
        // and search string.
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

namespace {

// A controller that answers every read with its identification.
class IdentifyingLine : public TSerialLine {
public:
    // Listing one port, probing it as available and accepting every write let the search reach the
    // reads.
    std::vector<std::string> ListPorts() override { return {"/dev/ttyACM0"}; }
    TPortProbe Probe(const std::string&) override { return TPortProbe::Available; }
    bool Open(const std::string&, std::string&) override { return fOpen = true; }
    bool Configure(const TSerialLineSettings&, std::string&) override { return true; }
    bool IsOpen() const override { return fOpen; }
    bool Gone() const override { return false; }
    bool Close() override {
        fOpen = false;
        return true;
    }
    long Write(const std::uint8_t*, std::size_t size, std::string&) override { return long(size); }
    // Each read returns the identification line and two ok lines, cut to capacity if the buffer is
    // smaller.
    long Read(std::uint8_t* buffer, std::size_t capacity, std::string&) override {
        const std::string reply = "#vv=2.1 dravik\r\nok\r\nok\r\n";
        const std::size_t n = std::min(capacity, reply.size());
        std::copy_n(reply.begin(), n, buffer);
        return long(n);
    }

private:
    bool fOpen = false;
};

} // namespace

TEST(SerialLinkSetup, TheSearchFindsTheControllerByItsName) {
    TManualDelayClock clock;
    // The link gets the fake line and a manual clock instead of a real port.
    TComport link(std::make_unique<IdentifyingLine>(), clock);
    print3d::SetupSerialLink(link);
    EXPECT_TRUE(link.FindDevice());
    // The search settles on the start baud of 256000.
    EXPECT_EQ(link.BaudRate, 256000u);
}
