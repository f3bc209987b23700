/*
 * Fills a TComport with the print controller's fixed serial settings: starting baud rate, USB
 * identity, reply parsing characters and the four command stages of the device search.
 */
#include "print3d/startup/serial_link_setup.h"

#include "common/core/Comport.h"

namespace print3d {
namespace {

void setStage(TComportStage& stage, const QString& command, const QString& filterPrefix,
              const QString& replySearch) {
    stage.Command = command;
    stage.FilterPrefix = filterPrefix;
    stage.ReplySearchString = replySearch;
    // No stage takes the device's baud rate from its reply.
    stage.ResultReturnsDeviceBaudRate = false;
}

} // namespace

void SetupSerialLink(TComport& link) {
    link.BaudStart = 256000;
    link.USBDeviceID = "Vid_04d8&Pid_003c";
    link.ReplySplitter = QChar('=');
    link.ReadEndChar = QChar('\n');
    link.ReplyOk = "ok";
    link.ReplyError = "error";
    setStage(link.Wake, QString(QChar('\r')), QString(), "ok");
    setStage(link.Reset, QString(QChar(24)), QString(), "ok");
    setStage(link.StartMode, "$BM=3", QString(), "ok");
    // The Test stage is the only one with a filter prefix and a reply text other than ok.
    setStage(link.Test, "$BPNV", "#vv", "dravik");
    // The device search reads the test stage's list of names.
    link.Test.ReplySearchStrings = QStringList{"dravik"};
}

} // namespace print3d
