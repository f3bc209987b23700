/*
 * Drives TComport through TScriptedSerialLine and TManualDelayClock, so every byte read and
 * written is exact and waits are recorded instead of slept. Each test opens port 0 from the shared
 * State, feeds replies through line.Reads, and checks what the port concluded: acknowledgement
 * counts, reply classes, prefix filtering, rate fallback, port listing and failure on a lost
 * device.
 */
#include "common/core/Comport.h"
#include "common/core/ManualDelayClock.h"

#include "../common/QStringPrinter.h"
#include "ScriptedSerialLine.h"

#include <gtest/gtest.h>

namespace {

class ComportScripted : public ::testing::Test {
protected:
    ComportScripted() {
        // The port gets its own line object, but the fixture keeps the State and the clock, so
        // tests can script and inspect both.
        port = std::make_unique<TComport>(std::make_unique<TScriptedSerialLine>(line), clock);
        port->ReplyOk = "ok";
        port->ReplyError = "error";
    }
    void OpenIt() { ASSERT_TRUE(port->OpenPort(0)); }

    TScriptedSerialLine::State line;
    TManualDelayClock clock;
    std::unique_ptr<TComport> port;
};

TEST_F(ComportScripted, SendsTheCommandWithTwoCarriageReturns) {
    OpenIt();
    ASSERT_TRUE(port->SendText("G1\rG2"));
    EXPECT_EQ(line.Written, "G1\rG2\r\r");
    EXPECT_EQ(port->ReplyOkCountExpected, 3); // one more per CR inside
    // Five command bytes plus the two added carriage returns.
    EXPECT_EQ(port->SizeOfLastSent, 7u);
    EXPECT_EQ(port->LastCommand, "G1\rG2");
}

TEST_F(ComportScripted, CountsAcknowledgementsOverSeveralReads) {
    OpenIt();
    port->SendText("G1\rG2");
    // Each string answers one Read; the empty ones are reads that return no data.
    line.Reads = {"ok\r\nok\r\n", "", "", "ok\r\n"};
    EXPECT_TRUE(port->ReadText());
    EXPECT_FALSE(port->LastReplyOk); // 2 of 3
    EXPECT_TRUE(port->ReadText());
    EXPECT_TRUE(port->LastReplyOk);
    EXPECT_EQ(port->ReplyOkCount, 3);
}

TEST_F(ComportScripted, ClassifiesReplies) {
    OpenIt();
    struct Case {
        std::string reply;
        bool result, error, ok;
        const char* errorReceived;
    } cases[] = {
        {"error:20\r\n", false, true, false, "error:20"},
        {"ok\r\nError: Unsupported command\r\nok\r\n", false, true, false,
         "Error: Unsupported command<CRLF>ok"},
        {"[MSG:terror]\r\nok\r\nok\r\n", true, false, true, ""},   // the letters alone are no error reply
        {"errors=0\r\nok\r\nok\r\n", true, false, true, ""},       //
        {std::string("o\0k\r\nok\r\n", 9), true, false, true, ""}, // zero bytes are dropped
    };
    for (const auto& c : cases) {
        // Sending "X" expects two acknowledgements ("G1\rG2" expected 3, with one more per inner
        // CR), so the passing cases carry two "ok" lines.
        port->SendText("X");
        line.Reads = {c.reply};
        EXPECT_EQ(port->ReadText(), c.result) << c.reply;
        EXPECT_EQ(port->LastReplyError, c.error) << c.reply;
        EXPECT_EQ(port->LastReplyOk, c.ok) << c.reply;
        // LastErrorReceived keeps the text from the error line onward, with line breaks written as
        // <CRLF>.
        EXPECT_EQ(port->LastErrorReceived, c.errorReceived) << c.reply;
    }
}

TEST_F(ComportScripted, FilterPrefixAndSearchString) {
    OpenIt();
    port->SendText("$BPNV");
    line.Reads = {"#vv=1.2\r\nok\r\nok\r\n"};
    // The prefix matches regardless of case, and the filter result is the text after the "=" sign.
    EXPECT_TRUE(port->ReadText(0, "#VV", "dravik"));
    EXPECT_EQ(port->LastFilterResult, "1.2");
    EXPECT_FALSE(port->LastStringFound);

    port->SendText("$BPNV");
    line.Reads = {"#vv=2.1 Dravik\r\nok\r\nok\r\n"};
    EXPECT_TRUE(port->ReadText(0, "#vv", "dravik"));
    // The search string also matches regardless of case.
    EXPECT_TRUE(port->LastStringFound);
    EXPECT_EQ(port->LastFilterResult, "2.1 Dravik");

    port->SendText("?");
    line.Reads = {};
    EXPECT_FALSE(port->ReadText(0, "", "x")); // silence
    EXPECT_TRUE(port->LastReadOk);            // a time-out is no read error
    EXPECT_FALSE(port->LastReplyHasData);
}

TEST_F(ComportScripted, QueryEdgeCases) {
    OpenIt();
    // An empty command is not sent at all.
    EXPECT_EQ(port->Query(""), "");
    EXPECT_EQ(line.Written, "");

    line.Reads = {"", "", "", "", "", "ok\r\nok\r\n"}; // late reply: the second read takes it
    EXPECT_EQ(port->Query("?"), "ok\r\nok\r\n");

    line.WriteFailures = 6; // both sends fail all three writes
    EXPECT_EQ(port->Query("?"), "error : write: Input/output error");
    EXPECT_FALSE(port->LastSendOk);
}

TEST_F(ComportScripted, RateSearchFallsBackAndGivesUp) {
    // Rates step down through a fixed ladder: a rate between steps, such as 120000, drops to the
    // next lower step, while 9600 and 300 come back unchanged.
    EXPECT_EQ(TComport::NextLowerRate(1024000), 768000u);
    EXPECT_EQ(TComport::NextLowerRate(768000), 512000u);
    EXPECT_EQ(TComport::NextLowerRate(120000), 115200u);
    EXPECT_EQ(TComport::NextLowerRate(115200), 64000u);
    EXPECT_EQ(TComport::NextLowerRate(9600), 9600u);
    EXPECT_EQ(TComport::NextLowerRate(300), 300u);

    port->Test.Command = "$BPNV";
    port->Test.ReplySearchStrings = {"dravik"};
    EXPECT_FALSE(port->FindStableDeviceRate("/dev/ttyACM0"));
    // With no reply at any rate, the search sets each step from 115200 down to 9600 once and then
    // gives up with the line closed and BaudRate back at 115200.
    EXPECT_EQ(line.Rates, (std::vector<std::uint32_t>{115200, 64000, 38400, 19200, 9600}));
    EXPECT_EQ(port->BaudRate, 115200u);
    EXPECT_FALSE(port->Active);
    EXPECT_FALSE(line.Open);
}

TEST_F(ComportScripted, BusyPortsAreListedAbsentOnesNot) {
    line.Ports = {"/dev/ttyACM0", "/dev/ttyACM1", "/dev/ttyUSB0"};
    // A busy port stays in the list; an absent one is dropped.
    line.Probes["/dev/ttyACM1"] = TPortProbe::Busy;
    line.Probes["/dev/ttyUSB0"] = TPortProbe::Absent;
    port->FindPorts();
    EXPECT_EQ(port->Ports, (QStringList{"/dev/ttyACM0", "/dev/ttyACM1"}));
}

TEST_F(ComportScripted, LostDeviceFailsFastAndIsReported) {
    OpenIt();
    line.WriteFailures = 1000; // every write fails with the device gone
    const std::size_t before = clock.Slices.size();
    EXPECT_EQ(port->Query("?"), "error : write: Input/output error");
    EXPECT_TRUE(port->PortLost);
    // A total under 200 on the manual clock shows that the port stopped retrying once the line
    // reported the device gone; on failure the message prints the number of wait slices.
    EXPECT_LT(clock.SleptTotal(), 200u) << clock.Slices.size() - before;
    EXPECT_EQ(port->HardQuery("?"), "error : write: Input/output error");

    line.WriteFailures = 0;
    line.Reads = {"!"};
    port->SendText("?");
    EXPECT_FALSE(port->ReadText());
    // The scripted "!" makes the read fail, and its message is kept as LastReadError.
    EXPECT_EQ(port->LastReadError, "read: device disconnected");
}

} // namespace
