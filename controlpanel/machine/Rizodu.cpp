/*
 * Drives a serial controller through one owned TComport. The constructor sets the port's protocol:
 * baud rate, device ID, reply markers and the wake, reset, start-mode and test commands.
 * comportConnect finds the device, reads its identification and the LCD versions, then returns it
 * to start mode. Query wraps exchanges and feeds any status report through setPosition and
 * formatPosition, which update FPosition in inches, FJogStatus and the operation state that
 * softReset checks. Position converts FPosition to the panel unit read from fQZV. Motion commands
 * try softReset, send a mode line through SendMode, then a G01 line ending in "?" so the reply
 * carries a status report.
 */
#include "controlpanel/machine/Rizodu.h"

#include "common/core/StringUtilities.h"

#include <cmath>

namespace {

// Serves as the wake command and as the end marker ValueAfter reads up to.
const QString Cr = QStringLiteral("\r");

// Controllers read numbers with "." whatever the user's separator.
QString CommandNumber(double value) {
    return FloatToGeneralDotText(value);
}

QString AxisWord(double value) {
    // Fixed three decimals with '.', e.g. 1.23456 becomes "1.235"; used only by the TXyza overload
    // of jogDIZ.
    return QString::number(value, 'f', 3);
}

} // namespace

// The TComport built here takes over the serial line; qzv and dialogs are held by reference and
// must outlive this object.
Trizodu::Trizodu(TQZV& qzv, TMessageDialogs& dialogs, std::unique_ptr<TSerialLine> line, TDelayClock& clock)
    : fQZV(qzv), fDialogs(dialogs), comport1(std::make_unique<TComport>(std::move(line), clock)) {
    TComport& c = *comport1;
    c.BaudStart = 115200;
    c.USBDeviceID = QStringLiteral("Vid_04d8&Pid_003c");
    c.ReplySplitter = u'=';
    c.ReadEndChar = QChar(10);
    c.ReplyError = QStringLiteral("error");
    c.ReplyOk = QStringLiteral("ok");
    c.Wake.Command = Cr;
    c.Wake.ReplySearchString = QStringLiteral("ok");
    // Character 24, the same one softReset sends.
    c.Reset.Command = QString(QChar(24));
    c.Reset.ReplySearchString = QStringLiteral("ok");
    c.StartMode.Command = QStringLiteral("$BM=3");
    c.StartMode.ReplySearchString = QStringLiteral("ok");
    c.Test.Command = QStringLiteral("$BPNV");
    c.Test.FilterPrefix = QStringLiteral("#vv");
    c.Test.ReplySearchStrings = QStringList{QStringLiteral("dravik"), QStringLiteral("kavrel")};
}

Trizodu::~Trizodu() {
    // Closes the port before the owned TComport is destroyed with this object.
    if (comport1) comport1->ClosePort();
    FDebugList.clear();
    FComportList.clear();
    FJogStatus = 0;
}

void Trizodu::AddDebug(const QString& line) {
    FDebugList.append(line);
}

// --- Connection -------------------------------------------------------------

QString Trizodu::KeyValue(const QString& reply, const QString& key) const {
    // The key is matched case-insensitively; reading starts two characters past the key's end and
    // runs to the next CR, so exactly two characters must sit between key and value.
    if (reply.size() < key.size()) return QString();
    const int p = reply.indexOf(key, 0, Qt::CaseInsensitive);
    if (p < 0) return QString();
    return CopyUntilChar(reply, p + key.size() + 2, u'\r'); // behind the "="
}

QString Trizodu::ValueAfter(const QString& text, const QString& key) const {
    return ExtractBetween(text, key, Cr, true);
}

namespace {

// Identification values are hexadecimal, stored as the decimal text of
// their low 32 bits; placeholders stay as sent.
QString IdentificationValue(const QString& value) {
    if (value.isEmpty() || value == "0" || value.compare("none", Qt::CaseInsensitive) == 0 ||
        value.contains("ok", Qt::CaseInsensitive))
        return value;
    // A leading '$' is dropped before hex parsing, so "$1F" and "1F" both give "31".
    QString hex = value.startsWith(u'$') ? value.mid(1) : value;
    bool ok = !hex.isEmpty();
    for (QChar c : hex)
        if (!c.isDigit() && !(c.toLower() >= u'a' && c.toLower() <= u'f')) ok = false;
    const qulonglong v = ok ? hex.toULongLong(&ok, 16) : 0;
    // Anything but hex digits throws EConvertError; comportConnect does not catch it, so it leaves
    // comportConnect.
    if (!ok) throw EConvertError("'" + value.toStdString() + "' is not a valid integer value");
    // Only the low 32 bits are kept and read as signed, e.g. "FFFFFFFF" becomes "-1".
    return QString::number(std::int32_t(std::uint32_t(v & 0xFFFFFFFFu)));
}

} // namespace

bool Trizodu::comportConnect() {
    TComport& c = *comport1;
    // The version fields are cleared before the early return, so a failed connect shows none from
    // an earlier device.
    FActive = c.FindDevice();
    FProductVersion.clear();
    FFirmware.clear();
    if (!FActive) return false;

    struct KeyQuery {
        const char* command;
        const char* key;
        QString* target;
    } queries[] = {
        {"$BPNS", "#sn", &FControllerID}, {"$BPNM", "#mn", &FModel}, {"$BPNB", "#bv", &FBootloader}};
    // Each reply's keyed value goes through IdentificationValue before it is stored in its field.
    for (auto& q : queries) {
        const QString reply = c.Query(q.command, 10);
        *q.target = IdentificationValue(KeyValue(reply, q.key));
    }
    // Marks the bootloader text, e.g. "5" becomes "b5"; an empty value stays empty.
    if (!FBootloader.isEmpty()) FBootloader.prepend(u'b');

    // G90 G20 selects absolute coordinates in inches, the unit FPosition is kept in; the trailing
    // read drains what the mode switch leaves.
    c.Query(QStringLiteral("G90 G20"), 30);
    c.HardQuery(QStringLiteral("$BM=1"), 100);
    c.ReadText(30);

    // Retries once when TComport reports the first send failed.
    auto lcdQuery = [&](const QString& cmd) {
        QString reply = LCDQuery(cmd, 200, 100);
        if (!c.LastSendOk) reply = LCDQuery(cmd, 200, 100);
        return reply;
    };
    // The LCD answer may arrive after the query returns, so after a short wait the pending text is
    // read and appended to it.
    QString collected = lcdQuery(QStringLiteral("#LBV"));
    Wait(20);
    c.ReadText(30);
    collected += c.LastReply;
    if (!collected.isEmpty()) {
        // "ok" tokens are removed so only the answer is examined, e.g. "V=1.2\rok" leaves "V=1.2".
        collected = collected.remove(QStringLiteral("ok")).trimmed();
        // An answer containing "ER" in any case is reported as an LCD error; otherwise versions
        // are read only when a "V=" value is present.
        if (collected.contains(QStringLiteral("ER"), Qt::CaseInsensitive)) {
            fDialogs.ShowMessage(QStringLiteral("LCD communication error (") + collected +
                                 QStringLiteral(")."));
        } else if (collected.contains(QStringLiteral("V="))) {
            FLCDBootloader = ValueAfter(collected, QStringLiteral("V="));
            FLCDID = ValueAfter(lcdQuery(QStringLiteral("#LSN")), QStringLiteral("LSN="));

            QString firmware = lcdQuery(QStringLiteral("#LAV"));
            Wait(20);
            c.ReadText(30);
            firmware += c.LastReply;
            FLCDFirmware = ValueAfter(firmware, QStringLiteral("V="));

            QString graphics = lcdQuery(QStringLiteral("#LGV"));
            Wait(20);
            c.ReadText(30);
            graphics += c.LastReply;
            // Graphics version stays as it was when nothing came back.
            if (!graphics.isEmpty()) FLCDGraphics = ValueAfter(graphics, QStringLiteral("V="));
        }
    }
    // The LCD counts as disconnected whenever no bootloader version is held, including after the
    // error branch.
    FLCDdisconnected = FLCDBootloader.isEmpty();

    // Start mode and wake are sent after identification so the controller is ready for commands;
    // each read drains their replies.
    c.HardQuery(c.StartMode.Command, 100);
    c.ReadText(30);
    c.HardQuery(c.Wake.Command, 100);
    c.ReadText(30);
    if (c.PortLost) {
        // The device went away during identification: not connected.
        AddDebug(QStringLiteral("comportConnect : port lost (") + c.LastSendError + c.LastReadError +
                 QStringLiteral(")"));
        c.ClosePort();
        FActive = false;
    }
    return FActive;
}

// Returns true once disconnected; FActive copies the port's state after closing, so a port that
// stays open keeps the object active.
bool Trizodu::disconnectDIZ() {
    if (FActive) {
        if (comport1->Active) comport1->ClosePort();
        FActive = comport1->Active;
    }
    return !FActive;
}

// --- Exchanges ----------------------------------------------------------------

QString Trizodu::Query(QString& pcmd, std::uint32_t DelayPlus) {
    if (!PortOpen()) return QString();
    // pcmd is changed in place, e.g. "G01 X1" becomes "G01 X1 ?  ". Any command holding one of
    // these capital letters, such as "$BAF", gets the suffix too.
    if (!pcmd.contains(u'?')) {
        for (QChar axis : {u'X', u'Y', u'Z', u'A'}) {
            if (pcmd.contains(axis)) {
                pcmd += QStringLiteral(" ?  ");
                break;
            }
        }
    }
    const QString reply = comport1->Query(pcmd, DelayPlus);
    // The reply is parsed as a status report when "?" was sent or the reply holds machine
    // coordinates.
    if (pcmd.contains(u'?') || reply.contains(QStringLiteral("MPos:"))) setPosition(reply);
    return reply;
}

QString Trizodu::HardQuery(QString& pcmd, std::uint32_t DelayPlus) {
    if (!PortOpen() || pcmd.isEmpty()) return QString();
    QString reply = Query(pcmd, DelayPlus);
    // Retries once on an empty reply unless the device was lost; the second Query adds no second
    // "?" because pcmd already holds one.
    if (reply.isEmpty() && !comport1->PortLost) reply = Query(pcmd, DelayPlus);
    return reply;
}

QString Trizodu::RunQuery(const QString& pcmd, std::uint32_t DelayPlus) {
    if (!PortOpen()) return QString();
    comport1->ReadText(0);
    return comport1->Query(pcmd, DelayPlus);
}

QString Trizodu::LCDQuery(const QString& pcmd, std::uint32_t ReplyTime, std::uint32_t DelayPlus) {
    // A closed port reads nothing, and its last reply belongs to an old exchange.
    if (!PortOpen()) return QString();
    // The command goes out behind the "$BT{" prefix through TComport's HardQuery; when that yields
    // nothing, pending input is read with DelayPlus + 5 and the last reply taken.
    QString reply = comport1->HardQuery(QStringLiteral("$BT{") + pcmd, ReplyTime);
    if (reply.isEmpty()) {
        comport1->ReadText(DelayPlus + 5);
        reply = comport1->LastReply;
    }
    return reply;
}

TXyza Trizodu::queryPosition() {
    if (PortOpen()) {
        QString cmd = QStringLiteral("?");
        // Query parses the reply through setPosition, so FPosition is fresh before Position reads
        // it.
        Query(cmd, 0);
    }
    return Position();
}

bool Trizodu::updateStatus() {
    try {
        // Always returns true; an exception from the exchange is only logged.
        queryPosition();
    } catch (const std::exception& e) {
        AddDebug(QStringLiteral("updateStatus : ") + QString::fromUtf8(e.what()));
    }
    return true;
}

bool Trizodu::Moving() {
    if (FActive) updateStatus();
    // FJogStatus starts at 9, so an active, open link counts as moving until a status report sets
    // it.
    return FActive && PortOpen() && FJogStatus != 0;
}

TXyza Trizodu::Position() const {
    TXyza p;
    // Millimetre values are scaled by InchFactor and rounded at the fourth decimal, e.g. a product
    // of 31.35782 gives 31.3578.
    for (int axis = 0; axis < 4; ++axis) {
        if (!PortOpen())
            p[axis] = UnknownAxisValue;
        else if (fQZV.IsMillimeter())
            p[axis] = std::nearbyint(FPosition[axis] * 10000 * InchFactor) / 10000;
        else
            p[axis] = FPosition[axis];
    }
    return p;
}

// --- Machine commands -----------------------------------------------------

bool Trizodu::Acknowledged(const QString& reply) const {
    // An "ok" inside a failed send's message or after an error reply is no
    // acknowledgement of the command.
    return comport1->LastSendOk && !comport1->LastReplyError &&
           reply.contains(QStringLiteral("ok"), Qt::CaseInsensitive);
}

namespace {
// Success is TComport's LastReplyOk after HardQuery, which already retries an empty reply once.
bool SimpleCommand(Trizodu& link, const char* text) {
    // Nothing is sent on a closed port, so the last acknowledgement is an old one.
    if (!link.PortOpen()) return false;
    QString cmd = QString::fromLatin1(text);
    link.HardQuery(cmd, 1);
    return link.comport().LastReplyOk;
}
} // namespace

bool Trizodu::pauseDIZ() {
    return SimpleCommand(*this, "! ?");
}
bool Trizodu::continueDIZ() {
    return SimpleCommand(*this, "~");
}
bool Trizodu::startLaser() {
    return SimpleCommand(*this, "$BVV");
}
bool Trizodu::stopLaser() {
    return SimpleCommand(*this, "$BAF");
}
bool Trizodu::softStop() {
    return SimpleCommand(*this, "$B[Q");
}

bool Trizodu::softReset() {
    // Refused while moving or unless FOpLc is a part of "hold idle", which admits "hold" and
    // "idle".
    if (FJogStatus != 0 || FOpLc.isEmpty() || !QStringLiteral("hold idle").contains(FOpLc)) return false;
    QString cmd = QString(QChar(24));
    // In hold, the continue command "~" follows the reset character in the same line.
    if (FOpLc == QStringLiteral("hold")) cmd += QStringLiteral(" ~");
    const QString reply = comport1->Query(cmd, 0);
    if (!reply.isEmpty() && comport1->LastReplyOk) {
        // FReady is set only by a reset that got an ok reply.
        FReady = true;
        return true;
    }
    return false;
}

// Builds e.g. for G9Value "1", millimetres and a blank: "G91 G21 F" plus the feed times
// InchFactor; without the blank it starts "G91G21".
bool Trizodu::SendMode(const QString& G9Value, double feedRate, bool blankBeforeUnit) {
    QString mode = QStringLiteral("G9") + G9Value.trimmed();
    const QString sep = blankBeforeUnit ? QStringLiteral(" ") : QString();
    if (fQZV.IsMillimeter()) {
        mode += sep + QStringLiteral("G21");
        feedRate *= InchFactor;
    } else {
        mode += sep + QStringLiteral("G20");
    }
    return comport1->SendText(mode + QStringLiteral(" F") + CommandNumber(feedRate));
}

bool Trizodu::jogDIZ(double feedRate, const QString& offset, const QString& G9Value) {
    if (!PortOpen()) return false;
    // A refused reset or a failed mode line does not stop the jog; only the G01 reply decides the
    // result.
    softReset();
    SendMode(G9Value, feedRate, true);
    QString words = offset;
    const QChar sep = LocaleDecimalSeparator();
    // With ',' as separator, "X1,5" is sent as "X1.5"; every such character in the text is
    // replaced.
    if (sep != u'.') words.replace(sep, u'.'); // offsets typed in the user's format
    QString cmd = QStringLiteral(" G01 ") + words + QStringLiteral(" ?");
    return Acknowledged(Query(cmd, 0));
}

bool Trizodu::jogDIZ(double feedRate, const TXyza& offset, std::int32_t axisMask, const QString& G9Value) {
    if (!PortOpen()) return false;
    softReset();
    SendMode(G9Value, feedRate, false);
    QString cmd = QStringLiteral("G01");
    // Mask bits are 1 for X, 2 for Y and 4 for Z, e.g. mask 5 with X 1 and Z -0.5 sends "G01
    // X1.000 Z-0.500 ?"; A is never sent.
    if (axisMask & 1) cmd += QStringLiteral(" X") + AxisWord(offset.X);
    if (axisMask & 2) cmd += QStringLiteral(" Y") + AxisWord(offset.Y);
    if (axisMask & 4) cmd += QStringLiteral(" Z") + AxisWord(offset.Z);
    cmd += QStringLiteral(" ?");
    return Acknowledged(Query(cmd, 0));
}

bool Trizodu::MoveAwayFromMaterial(double upUnits) {
    if (!PortOpen()) return false;
    softReset();
    const bool mm = fQZV.IsMillimeter();
    // Relative mode at feed 120 inches, or 120 × InchFactor in millimetres, so the lift speed is
    // the same in both units.
    comport1->SendText(QStringLiteral("G91 G2") + (mm ? "1" : "0") + QStringLiteral(" F") +
                       CommandNumber(mm ? 120 * InchFactor : 120));
    // The lift is upUnits plus 0.05 inch of clearance, the clearance converted when the unit is
    // millimetres.
    QString cmd = QStringLiteral(" G01 Z") + CommandNumber(upUnits + (mm ? 0.05 * InchFactor : 0.05)) +
                  QStringLiteral(" ?");
    return Acknowledged(Query(cmd, 0));
}

bool Trizodu::setCoord(const QString& coord, const QString& value) {
    // Pending input is discarded first so the reply read later belongs to this command.
    comport1->ReadText(0);
    const QString text = value.trimmed();
    if (text.isEmpty()) return false;
    double number = 0;
    try {
        number = StrToFloatNormalized(text, "0");
    } catch (const EConvertError& e) {
        AddDebug(QStringLiteral("setCoord : ") + QString::fromUtf8(e.what()));
        return false;
    }
    // The controller takes inches, so millimetre input is divided by InchFactor and rounded to
    // four decimals.
    if (fQZV.IsMillimeter()) number = std::nearbyint(number * 10000 / InchFactor) / 10000;
    QString cmd =
        QStringLiteral("$BC") + coord + QStringLiteral("=") + CommandNumber(number) + QStringLiteral(" ?");
    const QString reply = Query(cmd, 0);
    const bool acknowledged = Acknowledged(reply);
    // The short wait and status update refresh FPosition with the new coordinate; the result is
    // still the acknowledgement read before.
    Wait(4);
    updateStatus();
    return acknowledged;
}

bool Trizodu::setCoordtoZero(const QString& coord) {
    // Refused while moving; Moving also refreshes the status first.
    if (Moving()) return false;
    const QString axis = coord.trimmed();
    if (axis.compare(QStringLiteral("ALL"), Qt::CaseInsensitive) == 0) {
        // "ALL" zeroes every axis with one direct exchange, without status parsing.
        return Acknowledged(comport1->Query(QStringLiteral("$BZA"), 0));
    }
    if (axis.compare(QStringLiteral("A"), Qt::CaseInsensitive) == 0)
        return setCoord(QStringLiteral("W"), QStringLiteral("0.0"));
    return setCoord(axis, QStringLiteral("0.0"));
}

bool Trizodu::TouchplateCircuitComplete() {
    if (!PortOpen()) return false;
    comport1->SendText(QStringLiteral("$BPT"));
    comport1->ReadText(0);
    const QString reply = comport1->LastReply;
    const int at = reply.indexOf(QStringLiteral("tp="), 0, Qt::CaseInsensitive);
    // True only when the character right after "tp=" is '0', e.g. "tp=0" gives true; "tp=1" or no
    // "tp=" gives false.
    return at >= 0 && at + 3 < reply.size() && reply.at(at + 3) == u'0';
}

TProbeOutcome Trizodu::DetectTouchplate() {
    // Clearing both first means an earlier cancel or reply cannot end or pollute this probe.
    fCancelRequested = false;
    LastProbeReply.clear();
    if (!PortOpen()) return TProbeOutcome::NotSent;
    TComport& c = *comport1;
    softReset();
    // Relative inch mode at feed 15 before the probe command.
    c.SendText(QStringLiteral("G91 G20 F15.0"));
    Wait(4);
    c.ReadText(0);
    // Firmware text holding either marker gets the G38.2 probe line; any other firmware gets the
    // "$B[P10=3" command.
    const bool oldFirmware =
        FFirmware.contains(QStringLiteral("2014")) || FFirmware.contains(QStringLiteral("2015"));
    const QString probe = oldFirmware ? QStringLiteral("G38.2 Z-2.50 M2 ?") : QStringLiteral("$B[P10=3");
    if (!c.SendText(probe)) {
        if (c.PortLost) {
            fDialogs.ShowMessageFormPicture(WarningCaption,
                                            QStringLiteral("The controller is not connected any more (") +
                                                c.LastSendError +
                                                QStringLiteral(").\rThe probe was not started."),
                                            TMsgDlgType::mtWarning, QString(), mbOK);
            return TProbeOutcome::PortLost;
        }
        return TProbeOutcome::NotSent;
    }
    Wait(4);

    // The controller reports the end of the probe program; a lost or silent
    // controller must not keep the panel waiting for ever.
    TDelayClock& clock = c.Clock();
    // Elapsed time is taken as an unsigned 32-bit difference, so it stays right when the tick
    // counter wraps.
    const std::uint32_t start = clock.TickCount();
    for (std::int32_t round = 0;; ++round) {
        // Cancel is checked before anything else each round; softStop halts the running probe.
        if (fCancelRequested) {
            softStop();
            return TProbeOutcome::Cancelled;
        }
        if (c.PortLost) {
            fDialogs.ShowMessageFormPicture(
                WarningCaption,
                QStringLiteral("The controller stopped answering during the probe (") + c.LastReadError +
                    QStringLiteral(")."),
                TMsgDlgType::mtWarning, QString(), mbOK);
            return TProbeOutcome::PortLost;
        }
        // Either bound ends the wait, by default 20000 rounds or 120000 ms; the probe is stopped
        // and the user told.
        if (round >= ProbeMaxRounds || std::uint32_t(clock.TickCount() - start) > ProbeTimeoutMs) {
            softStop();
            fDialogs.ShowMessageFormPicture(
                WarningCaption,
                QStringLiteral("The probe did not finish within %1 seconds and was stopped.\r"
                               "Check the touch plate and its clip, then try again.")
                    .arg(ProbeTimeoutMs / 1000.0, 0, 'f', 1),
                TMsgDlgType::mtWarning, QString(), mbOK);
            return TProbeOutcome::TimedOut;
        }
        // Each round's reply is appended, so "[Pgm End]" is found even when it arrives split over
        // rounds.
        c.ReadText(3, QStringLiteral("PRB:"), QStringLiteral("[Pgm End]"));
        LastProbeReply += c.LastReply;
        if (LastProbeReply.size() > 5 && LastProbeReply.contains(QStringLiteral("[Pgm End]")))
            return TProbeOutcome::Finished;
        Wait(4);
    }
}

// --- Parsing ----------------------------------------------------------------------

QStringList Trizodu::formatPosition(const QString& ps) {
    QStringList parts;
    try {
        // For a report like "<Idle,MPos:1,2,3,0,0>" the parts are "1", "2", "3", "0", "0"; with
        // five parts the fifth is the motion value, with four the fourth.
        parts = SplitString(ExtractBetween(ps, QStringLiteral("MPos:"), QStringLiteral(">"), true), ",", 1);
        if (parts.size() > 3) {
            const QString motion = parts.size() == 4 ? parts.at(3) : parts.at(4);
            FJogStatus = std::int32_t(std::nearbyint(StrToFloatNormalized(motion, "0")));
            // The text between "<" and the first comma, e.g. "Idle", becomes the operation state
            // that softReset checks; an empty one keeps the old state.
            const QString state = ExtractBetween(ps, QStringLiteral("<"), QStringLiteral(","), true);
            if (!state.isEmpty()) {
                FOperation = state;
                FOpLc = state.toLower();
                FOpUc = state.toUpper();
            }
        }
    } catch (const std::exception& e) {
        // On an exception the parts split so far are still returned.
        AddDebug(QStringLiteral("formatPosition : ") + QString::fromUtf8(e.what()));
    }
    return parts;
}

QStringList Trizodu::formatProbe(const QString& ps) {
    try {
        // Replacing ':' by '=' keeps all positions, so start still points at "PRB"; e.g.
        // "[PRB:1,2,3:1]" yields "PRB=1", "2", "3=1".
        const int start = ps.indexOf(QStringLiteral("PRB:"), 0, Qt::CaseInsensitive);
        if (start < 0) return {};
        QString text = ps;
        text.replace(u':', u'=');
        const int end = text.indexOf(u']', start);
        if (end < 0) return {};
        return SplitString(text.mid(start, end - start), ",", 1);
    } catch (const std::exception& e) {
        AddDebug(QStringLiteral("formatProbe : ") + QString::fromUtf8(e.what()));
    }
    return {};
}

void Trizodu::setPosition(const QString& sr) {
    // Reports of four characters or fewer are ignored.
    if (!PortOpen() || sr.size() <= 4) return;
    try {
        // p and q are one past the '<' and '>' positions, so a missing '<' gives p = 0 and the
        // report is skipped.
        const int p = sr.indexOf(u'<') + 1;
        const int q = sr.indexOf(u'>') + 1;
        if (!(p > 0 && q >= 5)) return;
        const QStringList parts = formatPosition(sr.mid(p - 1, q + 1).trimmed());
        if (parts.size() < 3) return;
        // Up to four parts map to axes 0..3; a part containing ':' sets its axis to 0.
        for (int axis = 0; axis < std::min<int>(int(parts.size()), 4); ++axis) {
            const QString& part = parts.at(axis);
            double value = 0;
            if (!part.contains(u':')) {
                // Reports use "." whatever the user's separator.
                try {
                    value = StrToFloatNormalized(part, "0");
                } catch (const EConvertError& e) {
                    AddDebug(QStringLiteral("RefreshPosition formatPosition : ") +
                             QString::fromUtf8(e.what()));
                    // An unreadable number leaves that axis at its last value.
                    continue;
                }
            }
            if (FPosition[axis] != value) FPosition[axis] = value;
        }
    } catch (const std::exception& e) {
        AddDebug(QStringLiteral("RefreshPosition : ") + QString::fromUtf8(e.what()));
    }
}
