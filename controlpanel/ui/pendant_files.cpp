/*
 * Runs file operations on the pendant's flash drive through the query hooks. deleteFile repeats an
 * existence check and a delete. exchange resends one command and keeps reading until an expected
 * code or an "ER" appears. transfer chains the delete, the open, one write per line and the close,
 * and maps each step's reply codes to a PendantTransfer result and an operator message. Every loop
 * is bounded by maxDeleteRounds, maxSends or pollsPerSend and stops once the cancelled hook
 * reports true.
 */
#include "pendant_files.h"

namespace millora {

namespace {
const QString kWriteErrorCaption = QStringLiteral("There was an LCD USB Write Error!");
const QString kPlaceDrive =
    QStringLiteral("Please place a USB flash drive in the Dravik Controller LCD USB slot.");
const QString kDriveBack = QStringLiteral("Please place a USB drive back in the controller LCD.");
} // namespace

QString PendantFiles::deleteFile(const QString& name) {
    QString reply = QStringLiteral("OK24");
    // The seed "OK24" makes the first round run. Later rounds run only while the last "#FE=" reply
    // holds OK24 in any letter case, so with maxDeleteRounds 4 at most four checks are sent. The
    // returned reply can still hold OK24 when the rounds run out.
    for (int round = 0; reply.toUpper().contains(QStringLiteral("OK24")); ++round) {
        if (round >= maxDeleteRounds || cancelled()) break;
        // An empty query hook gives an empty reply, which ends the loop before the delete calls
        // below, which call query without testing it.
        reply = h_.query ? h_.query(QStringLiteral("#FE=") + name, 200, 100) : QString();
        // A second or later round means the previous check still found OK24. Unless this reply
        // holds ER11, the operator is told to repair or reformat the drive.
        if (round > 0 && !reply.contains(QStringLiteral("ER11")))
            show(QString(),
                 QStringLiteral("Remove flash drive from LCD USB slot. Fix bad sectors or format flash "
                                "drive and reinsert into LCD USB slot... Then Click [OK] to continue."));
        if (reply.contains(QStringLiteral("ER10")) && !flashFolderChosen) show(QString(), kPlaceDrive);
        if (reply.contains(QStringLiteral("OK24"))) {
            const QString deleted = h_.query(QStringLiteral("#FD=") + name, 200, 100);
            // An ER11 answer to the delete gets exactly one more delete. Its reply is not read;
            // the next round's check decides.
            if (deleted.contains(QStringLiteral("ER11"))) h_.query(QStringLiteral("#FD=") + name, 200, 100);
        }
    }
    return reply;
}

// With the defaults, one call makes at most 5 sends and 30 readMore(30) reads. Wanted codes are
// tested before the two letters "ER", which end it anywhere in the reply. Read text is appended,
// so a code split across reads is still found.
QString PendantFiles::exchange(const QString& command, std::uint32_t replyMs, std::uint32_t extraMs,
                               const QStringList& wanted) {
    for (int send = 0; send < maxSends && !cancelled(); ++send) {
        QString reply = h_.query ? h_.query(command, replyMs, extraMs) : QString();
        for (int poll = 0; poll < pollsPerSend && !cancelled(); ++poll) {
            for (const QString& code : wanted)
                if (reply.contains(code)) return reply;
            if (reply.contains(QStringLiteral("ER"))) return reply;
            if (h_.readMore) reply += h_.readMore(30);
        }
        // Tests the text appended by the last read of this send, which the inner loop never
        // examined.
        for (const QString& code : wanted)
            if (reply.contains(code)) return reply;
        if (reply.contains(QStringLiteral("ER"))) return reply;
    }
    return QString();
}

// The delete's reply is ignored. Each step below tests for cancellation first, because exchange
// returns empty when cancelled and that would otherwise be reported as NoReply.
PendantTransfer PendantFiles::transfer(const QString& name, const QStringList& lines) {
    deleteFile(name);
    if (cancelled()) return PendantTransfer::Cancelled;

    // Open: a fresh file; the operator may retry a failed open, a bounded
    // number of times.
    for (int tries = 0;; ++tries) {
        const QString reply = exchange(QStringLiteral("#FN="), 100, 30, {QStringLiteral("OK20")});
        if (cancelled()) return PendantTransfer::Cancelled;
        if (reply.contains(QStringLiteral("OK20"))) break;
        if (reply.contains(QStringLiteral("ER10"))) {
            if (!flashFolderChosen) show(kWriteErrorCaption, kPlaceDrive);
            return PendantTransfer::NoFlashDrive;
        }
        if (reply.contains(QStringLiteral("ER15")) || reply.contains(QStringLiteral("ER12"))) {
            show(kWriteErrorCaption,
                 QStringLiteral(
                     "File was not created. Fix bad sectors on flash drive and place back in LCD USB slot."));
            return PendantTransfer::WriteError;
        }
        // With maxSends 5 the open is tried at most five times, so the operator is asked at most
        // four times.
        if (tries + 1 >= maxSends)
            return reply.isEmpty() ? PendantTransfer::NoReply : PendantTransfer::WriteError;
        // Without an ask hook this is false, and the first failed open ends as Declined.
        const bool again =
            h_.ask &&
            h_.ask(kWriteErrorCaption, QStringLiteral("Would you like to try to create the file again?\r\r"
                                                      "If so, Please reseat the USB flash drive in the LCD "
                                                      "USB slot and click [Yes] to continue"));
        if (!again) return PendantTransfer::Declined;
    }

    // Each line needs its own OK22, and progress then reports, for example, 3 of 10 after the
    // third line. Any other reply ends the transfer without a close. An empty list goes straight
    // to the close.
    for (int i = 0; i < lines.size(); ++i) {
        const QString reply = exchange(QStringLiteral("#FW=") + lines[i], 2, 3, {QStringLiteral("OK22")});
        if (cancelled()) return PendantTransfer::Cancelled;
        if (reply.contains(QStringLiteral("OK22"))) {
            if (h_.progress) h_.progress(i + 1, lines.size());
            continue;
        }
        if (reply.contains(QStringLiteral("ER10"))) {
            show(QString(), kDriveBack);
            return PendantTransfer::NoFlashDrive;
        }
        if (reply.contains(QStringLiteral("ER15"))) {
            show(QString(),
                 QStringLiteral("File was not created.\r\rYou will need to retry the LCD firmware update!"));
            return PendantTransfer::WriteError;
        }
        return reply.isEmpty() ? PendantTransfer::NoReply : PendantTransfer::WriteError;
    }

    const QString closed = exchange(QStringLiteral("#FC"), 5, 30, {QStringLiteral("OK23")});
    if (cancelled()) return PendantTransfer::Cancelled;
    if (closed.contains(QStringLiteral("OK23"))) {
        show(QStringLiteral("LCD USB transfer was successful"),
             QStringLiteral("LCD USB files created Successfully!"));
        return PendantTransfer::Written;
    }
    // Any close reply without OK23, ER10, ER15 or ER12, including other error codes, falls through
    // to NoReply.
    if (closed.contains(QStringLiteral("ER10")) || closed.contains(QStringLiteral("ER15"))) {
        show(QString(), kDriveBack);
        return PendantTransfer::NoFlashDrive;
    }
    if (closed.contains(QStringLiteral("ER12"))) {
        show(QStringLiteral("There was an LCD Write Error!"),
             QStringLiteral(
                 "Close failed! File saved to LCD flash drive will be corrupt.\r\rRemove flash drive from "
                 "LCD USB slot. Fix bad sectors or format flash drive and reinsert into LCD USB slot.\r\r "
                 "You will need to retry the LCD firmware update!"));
        return PendantTransfer::CloseFailed;
    }
    return PendantTransfer::NoReply;
}

} // namespace millora
