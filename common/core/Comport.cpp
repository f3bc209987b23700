/*
 * Talks to a controller over a serial line in text commands and picks a baud rate at which it
 * answers reliably. Ports that probe as present are listed, one is opened and configured, and
 * SendText and ReadText exchange a command and its reply, leaving the outcome in a shared set of
 * Last* fields that later calls read. Query and HardQuery pair the two with retries. Whenever
 * setup or the device test fails, the rate steps down from BaudStart through a fixed list to 9600.
 * PortLost, set when the line reports it is gone, cuts every retry loop short.
 */
#include "common/core/Comport.h"

#include "common/core/StringUtilities.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// Time stamp for the connect and disconnect log lines.
QString Now() {
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// This list runs downward, and NextLowerRate relies on that order when it takes the first entry
// below a rate.
const std::uint32_t FallbackRates[] = {768000, 512000, 460800, 384000, 345600, 256000, 230400,
                                       128000, 115200, 64000,  38400,  19200,  9600};

// Index of the controller's error reply in a reply: a line that begins with
// the error text and does not run on into a longer word. -1 when absent.
int FindErrorReply(const QString& reply, const QString& errorText) {
    // Leading spaces, tabs and NULs on a line are skipped and the case is ignored. With error text
    // "error", the line "  ERROR 5" matches and returns the index of the E, while "errors" does
    // not match because a letter follows. Empty error text never matches.
    if (errorText.isEmpty()) return -1;
    int lineStart = 0;
    // The bound includes reply.size() so that an empty last line after a final line end is still
    // looked at; the break below ends the loop.
    while (lineStart <= reply.size()) {
        int lineEnd = lineStart;
        while (lineEnd < reply.size() && reply.at(lineEnd) != u'\r' && reply.at(lineEnd) != u'\n')
            ++lineEnd;
        int i = lineStart;
        while (i < lineEnd && (reply.at(i) == u' ' || reply.at(i) == u'\t' || reply.at(i) == QChar(0)))
            ++i;
        if (QStringView(reply).mid(i, lineEnd - i).startsWith(errorText, Qt::CaseInsensitive)) {
            const int after = i + errorText.size();
            // An error text that reaches the end of its line also counts as a match.
            if (after >= lineEnd || !reply.at(after).isLetter()) return i;
        }
        if (lineEnd >= reply.size()) break;
        lineStart = lineEnd + 1;
    }
    return -1;
}

} // namespace

TComport::TComport(std::unique_ptr<TSerialLine> line, TDelayClock& clock)
    : fLine(std::move(line)), fClock(clock) {
    Rates = QStringList{"1024000", "768000", "512000", "460800", "384000", "345600", "256000",
                        "230400",  "128000", "115200", "64000",  "38400",  "19200",  "9600"};
    Test.ResultReturnsDeviceBaudRate = false;
    // Ports is filled at construction, so OpenPort can take an index straight away.
    FindPorts();
}

TComport::~TComport() {
    if (HandleValid()) fLine->Close();
}

void TComport::Log(const QString& line) {
    DebugList.append(line);
}

bool TComport::HandleValid() const {
    return fLine && fLine->IsOpen();
}

// For example, 115200 gives 64000 and 100000 gives 64000. Any rate at or below 9600 comes back
// unchanged, and callers use that to stop stepping down.
std::uint32_t TComport::NextLowerRate(std::uint32_t rate) {
    if (rate <= 9600) return rate;
    for (std::uint32_t r : FallbackRates)
        if (rate > r) return r;
    return 9600;
}

// Ports is replaced as a whole, so PortIx and the OpenPort indices refer to the list from the
// latest call.
void TComport::FindPorts() {
    QStringList found;
    for (const std::string& path : fLine->ListPorts()) {
        // A port in use by another program is still listed.
        if (fLine->Probe(path) != TPortProbe::Absent) found.append(QString::fromStdString(path));
    }
    Ports = found;
}

bool TComport::OpenNamedPort(const QString& portName) {
    std::string error;
    if (fLine->Open(portName.toStdString(), error)) {
        PortLost = false;
        return true;
    }
    Log(QStringLiteral("ComHandle : ") + QString::fromStdString(error));
    return false;
}

// Needs an open line; the settings come from the current BaudRate and the read and send timeouts,
// with short pauses around the configuration.
bool TComport::SetupPort() {
    if (!HandleValid()) return false;
    Wait(5);
    TSerialLineSettings settings;
    settings.BaudRate = BaudRate;
    settings.ReadIntervalMs = ReadInterval;
    settings.ReadTimeoutMs = ReadTimeoutMax;
    settings.WriteTimeoutMs = SendTimeoutMax;
    Wait(5);
    std::string error;
    bool ok = fLine->Configure(settings, error);
    if (!ok)
        ok = fLine->Configure(settings, error); // once more, as the driver may refuse only the first time
    if (!ok) {
        Log(QStringLiteral("SetupPort : ") + QString::fromStdString(error));
        return false;
    }
    Wait(2);
    return true;
}

void TComport::ClosePort() {
    if (HandleValid()) fLine->Close();
    Active = false;
    Log(QStringLiteral("Comport Disconnected : ") + Now());
}

// Tries only BaudStart, with no stepping down; a failure leaves the port closed and inactive.
bool TComport::setPortRate(const QString& portName) {
    BaudRate = BaudStart;
    ClosePort();
    if (!OpenNamedPort(portName) || !SetupPort()) {
        ClosePort();
        Active = false;
        return false;
    }
    Active = true;
    ActivePort = portName;
    return true;
}

// The current BaudRate is tried first. If it fails, the search restarts at BaudStart and steps
// down until a setup succeeds or 9600 fails; with BaudStart 115200 that tries 115200, 64000,
// 38400, 19200 and 9600.
bool TComport::OpenPort(int idxPort) {
    if (idxPort < 0 || idxPort >= Ports.size()) return false;
    const QString name = Ports.at(idxPort);
    ClosePort();
    if (!OpenNamedPort(name)) return false;
    Log(QStringLiteral("Comport Connected : ") + name + QStringLiteral(" : ") + Now());
    Wait(6);
    bool ok = SetupPort();
    if (!ok) {
        for (BaudRate = BaudStart;; BaudRate = NextLowerRate(BaudRate)) {
            if ((ok = SetupPort())) break;
            if (BaudRate <= 9600) break;
        }
    }
    if (!ok) {
        Log(QStringLiteral("OpenCOMPort : cannot set up ") + name);
        ClosePort();
        return false;
    }
    ActivePort = name;
    Active = true;
    return true;
}

bool TComport::SendText(const QString& cmd) {
    // Every Last* field is reset first, so a failed send leaves no earlier reply behind for
    // ReadText or Query to find.
    LastSendOk = false;
    SizeOfLastSent = 0;
    LastReadOk = false;
    SizeOfLastReceived = 0;
    LastReplyHasData = false;
    LastReplyError = false;
    LastReplyOk = false;
    LastStringFound = false;
    LastReply.clear();
    LastFilterResult.clear();
    LastSendError.clear();
    LastReadError.clear();
    LastErrorReceived.clear();
    LastCommand = cmd.left(255);
    if (DebugOn) Log(cmd);
    if (!HandleValid()) return false;

    QByteArray bytes;
    bytes.reserve(cmd.size() + 2);
    // Only the low byte of each character is sent, so characters above 0xFF lose their high bits.
    for (QChar c : cmd)
        bytes.append(char(c.unicode() & 0xFF));
    bytes.append('\r');
    bytes.append('\r');
    ReplyOkCount = 0;
    // The reply should hold one ok text for each carriage return sent: the two appended ones plus
    // any in the command, so "A\rB" expects 3.
    ReplyOkCountExpected = 2 + std::int32_t(cmd.count(u'\r'));

    // A short write goes on with the bytes not yet written, so the
    // controller never sees half a command followed by the whole one.
    long total = 0;
    for (int attempt = 0; attempt < 3 && total < bytes.size(); ++attempt) {
        std::string error;
        const long n = fLine->Write(reinterpret_cast<const std::uint8_t*>(bytes.constData()) + total,
                                    std::size_t(bytes.size() - total), error);
        if (n > 0) total += n;
        // On an error the pause is RetryPause instead of SendTimeoutMax, and the loop stops once
        // the line reports itself gone.
        if (n < 0 || !error.empty()) {
            LastSendError = QString::fromStdString(error);
            if (fLine->Gone()) PortLost = true;
        }
        if (n >= 0 && error.empty())
            Wait(SendTimeoutMax);
        else
            Wait(RetryPause);
        if (PortLost) break;
    }
    // The command counts as sent once all of its own bytes are out, even if only some of the two
    // trailing carriage returns were written.
    if (total >= cmd.size() && total < cmd.size() + 4) {
        SizeOfLastSent = std::uint32_t(total);
        LastSendOk = true;
    }
    if (!LastSendOk && !LastSendError.isEmpty()) {
        Log(LastCommand);
        Log(QStringLiteral("SendText ") + LastSendError);
    }
    return LastSendOk;
}

// Up to three reads are made, stopping at the first that yields text; NUL bytes are dropped and
// each other byte becomes one character. SizeOfLastReceived is the byte count of the last read
// that returned data.
bool TComport::ReadText(std::uint32_t plusDelay, const QString& filterPrefix, const QString& searchString,
                        bool) {
    LastReplySearchString = searchString.left(255);
    if (!HandleValid()) return false;
    if (plusDelay > 0) Wait(plusDelay);

    QString reply;
    bool lastCallOk = false;
    bool anyBytes = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::uint8_t buffer[4096];
        std::string error;
        const long n = fLine->Read(buffer, sizeof buffer, error);
        if (n < 0) {
            lastCallOk = false;
            LastReadError = QString::fromStdString(error);
            Log(LastCommand);
            Log(QStringLiteral("ReadText ") + LastReadError);
            if (fLine->Gone()) PortLost = true;
            Wait(RetryPause);
            if (PortLost) break;
            continue;
        }
        lastCallOk = true;
        // A full buffer means more is waiting: no pause before taking it.
        if (n < long(sizeof buffer)) Wait(ReadTimeoutMax);
        if (n > 0) {
            anyBytes = true;
            SizeOfLastReceived = std::uint32_t(n);
            for (long i = 0; i < n; ++i)
                if (buffer[i] != 0) reply.append(QChar(ushort(buffer[i])));
        }
        if (!reply.isEmpty()) break;
    }

    // Reading counts as done if the last call succeeded or any earlier call delivered bytes.
    LastReadOk = lastCallOk || anyBytes;
    LastReply = reply;
    LastReplyHasData = !reply.isEmpty();
    LastFilterPrefix = filterPrefix.left(255);

    if (!LastReplyHasData) {
        LastFilterResult.clear();
        LastReplyOk = false;
        LastStringFound = false;
        return false;
    }

    const QString lower = reply.toLower();
    const int errorAt = FindErrorReply(reply, ReplyError);
    LastReplyError = errorAt >= 0;
    if (LastReplyError) {
        Log(LastCommand);
        LastErrorReceived = ShowLineEnds(reply.mid(errorAt).trimmed());
        Log(QStringLiteral("ReadText : Received Error : ") + LastErrorReceived);
    }
    if (!ReplyOk.isEmpty()) {
        // ReplyOkCount is reset only by SendText, so an ok text split across the two reads of a
        // Query still adds up to the expected count.
        ReplyOkCount += std::int32_t(lower.count(ReplyOk.toLower()));
        LastReplyOk = ReplyOkCount >= ReplyOkCountExpected && !LastReplyError;
    } else {
        LastReplyOk = !LastReplyError;
    }
    if (!filterPrefix.isEmpty()) {
        const int at = reply.indexOf(filterPrefix, 0, Qt::CaseInsensitive);
        LastFilterResult.clear();
        // The result starts two characters after the prefix and is copied up to the next carriage
        // return; with prefix "V", the reply "V: 1.2\r" gives "1.2".
        if (at >= 0) LastFilterResult = CopyUntilChar(reply, at + filterPrefix.size() + 2, u'\r');
    } else {
        LastFilterResult = reply.trimmed();
    }
    // Without a search string, finding it means the same as an ok reply.
    if (!searchString.isEmpty())
        LastStringFound = reply.contains(searchString, Qt::CaseInsensitive);
    else
        LastStringFound = LastReplyOk;

    if (!LastReplyError && DebugOn) Log(QStringLiteral(" : ") + reply);
    if (LastReplyError) Wait(10);
    return !LastReplyError;
}

// A failed send is retried once unless the port was lost, and then returns "error : " plus the
// reason instead of an empty string. A clean reply returns at once. Otherwise one more read
// follows after a pause and is appended to any text kept from the first.
QString TComport::Query(const QString& pcmd, std::uint32_t plusDelay, const QString& filterPrefix,
                        const QString& searchString, bool returnsBaudRate) {
    QString result;
    if (pcmd.isEmpty()) return result;
    bool sent = SendText(pcmd);
    if (!sent && !PortLost) {
        Wait(2);
        sent = SendText(pcmd);
    }
    if (!sent) {
        return LastSendError.isEmpty() ? QStringLiteral("error : send failed!")
                                       : QStringLiteral("error : ") + LastSendError;
    }
    if (ReadText(plusDelay, filterPrefix, searchString, returnsBaudRate)) result = LastReply;
    if (LastReplyHasData && !LastReplyError) return result;
    if (PortLost) return result;
    Wait(2);
    if (ReadText(plusDelay, filterPrefix, searchString, returnsBaudRate) && !LastReply.isEmpty())
        result += LastReply;
    return result;
}

QString TComport::HardQuery(const QString& pcmd, std::uint32_t plusDelay, const QString& filterPrefix,
                            const QString& searchString, bool returnsBaudRate) {
    // Does nothing unless the port is active; the whole query is repeated once if it returns
    // nothing.
    if (pcmd.isEmpty() || !Active) return QString();
    ReadText(0); // whatever the device sent unasked
    QString result = Query(pcmd, plusDelay, filterPrefix, searchString, returnsBaudRate);
    if (result.isEmpty() && !PortLost)
        result = Query(pcmd, plusDelay, filterPrefix, searchString, returnsBaudRate);
    return result;
}

void TComport::CopyLastExchangeTo(TComportStage& stage) const {
    // A stage is overwritten only after a full exchange, so a failed send or read leaves the
    // values it had before.
    if (!(LastSendOk && LastReadOk)) return;
    stage.SendOk = LastSendOk;
    stage.ReadOk = LastReadOk;
    stage.HasData = LastReplyHasData;
    stage.ReplyOk = LastReplyOk;
    stage.StringFound = LastStringFound;
    stage.Reply = LastReply;
    stage.FilterResult = LastFilterResult;
    stage.ResultIsInt = LastResultIsInt;
    stage.ResultAsInt = LastResultAsInt;
    stage.ResultIsHex = LastResultIsHex;
    stage.ResultAsHex = LastResultAsHex;
}

// For each rate from BaudStart downward, reopens and configures the port and runs the stages
// StartMode, Reset, StartMode as hard queries, then Wake as a plain one. The rate is kept only if
// five test passes in a row succeed, each needing some search string with an ok reply in which it
// is found. On success the port stays open and active; after 9600 fails, BaudRate goes back to
// BaudStart and the result is false.
bool TComport::FindStableDeviceRate(const QString& portName) {
    BaudRate = BaudStart;
    for (;;) {
        ClosePort();
        bool stable = false;
        if (OpenNamedPort(portName) && SetupPort()) {
            Active = true;
            ActivePort = portName;
            auto stage = [&](TComportStage& s, bool hard) {
                if (hard)
                    HardQuery(s.Command, 100, s.FilterPrefix, s.ReplySearchString);
                else
                    Query(s.Command, 100, s.FilterPrefix, s.ReplySearchString);
                CopyLastExchangeTo(s);
            };
            stage(StartMode, true);
            stage(Reset, true);
            stage(StartMode, true);
            stage(Wake, false);

            int passes = 0;
            for (; passes < 5 && !PortLost; ++passes) {
                bool passed = false;
                for (const QString& search : Test.ReplySearchStrings) {
                    Query(Test.Command, 0, Test.FilterPrefix, search);
                    CopyLastExchangeTo(Test);
                    if (LastReplyOk && LastStringFound) {
                        passed = true;
                        break;
                    }
                }
                if (!passed) break;
            }
            // Stopping early for a failed pass or a lost port leaves passes below 5, so the rate
            // is not stable.
            stable = passes == 5;
        } else {
            Active = false;
        }
        if (stable) return true;
        ClosePort();
        Active = false;
        if (BaudRate <= 9600) {
            BaudRate = BaudStart;
            return false;
        }
        BaudRate = NextLowerRate(BaudRate);
    }
}

bool TComport::testPortRates(const QString& portName) {
    // This open only checks that the port can be opened, because FindStableDeviceRate closes and
    // reopens it at each rate.
    if (!OpenNamedPort(portName)) return false;
    if (!FindStableDeviceRate(portName)) return false;
    Log(QStringLiteral("Comport Connected : ") + portName + QStringLiteral(" : ") + Now());
    Wait(6);
    DeviceSettingsFound = true;
    return true;
}

bool TComport::FindDevice() {
    FindPorts();
    for (int i = 0; i < Ports.size(); ++i) {
        // PortIx records the first port that reaches a stable rate, and the search stops there.
        if (testPortRates(Ports.at(i))) PortIx = i;
        if (Active) break;
    }
    return Active;
}

// Reopens the port at PortIx at the current BaudRate after a long pause, with no rate search.
bool TComport::Reconnect() {
    if (PortIx < 0 || PortIx >= Ports.size()) return false;
    ClosePort();
    Wait(85);
    if (!OpenNamedPort(Ports.at(PortIx))) return false;
    if (!SetupPort()) {
        ClosePort();
        return false;
    }
    Active = true;
    ActivePort = Ports.at(PortIx);
    return true;
}
