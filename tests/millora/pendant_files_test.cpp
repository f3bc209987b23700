/*
 * Tests PendantFiles, which writes and deletes files on the pendant's flash drive, against a
 * simulated controller on a pseudo-terminal. The PendantPty fixture opens a Trizodu link on the
 * simulator's port. It builds PendantHooks whose query and readMore callbacks forward to that
 * link, while show, ask, progress and cancelled record captions, counts and answers in fixture
 * fields. Each test sets simulator options for a drive fault or silence, then runs transfer or
 * deleteFile. It checks both the returned outcome and what the simulator holds, which it reads
 * through File.
 */
#include "pendant_files.h"

#include "controlpanel/machine/Rizodu.h"

#include "common/core/ScriptedMessageDialogs.h"

#include "../cpmachine/PtyFixture.h"

using namespace millora;

namespace {

class PendantPty : public PtyFixture {
protected:
    // StartSim runs first so the simulator exists before the link is built, and Relax is applied
    // to the port before OpenPort(0). Calling Open again replaces the link, which the fault cases
    // rely on.
    void Open(TSimOptions options = {}) {
        StartSim(options);
        link = std::make_unique<Trizodu>(qzv, dialogs);
        Relax(link->comport());
        ASSERT_TRUE(link->comport().OpenPort(0));
    }
    PendantFiles Files() {
        PendantHooks h;
        // Counts every query before forwarding it, so tests can bound the number of sends and
        // trigger cancellation at a chosen count.
        h.query = [this](const QString& c, std::uint32_t r, std::uint32_t e) {
            ++queries;
            return link->LCDQuery(c, r, e);
        };
        // Reads for up to ms milliseconds and returns whatever the port stored as its last reply.
        h.readMore = [this](std::uint32_t ms) {
            link->comport().ReadText(ms);
            return link->comport().LastReply;
        };
        h.show = [this](const QString& caption, const QString& text) { shown << caption + "|" + text; };
        // Ignores caption and text and returns answerYes, which stays false unless a test sets it;
        // asked counts how often the operator was asked.
        h.ask = [this](const QString&, const QString&) {
            ++asked;
            return answerYes;
        };
        h.progress = [this](int done, int) { progress = done; };
        // Reports cancellation once queries reaches cancelAfterQueries; the default of -1 never
        // cancels.
        h.cancelled = [this] { return cancelAfterQueries >= 0 && queries >= cancelAfterQueries; };
        return PendantFiles(h);
    }
    // Copies the named file's lines out of the simulator inside WithController; the map's
    // operator[] yields an empty vector for an unknown name.
    std::vector<std::string> File(const std::string& name) {
        std::vector<std::string> lines;
        sim->WithController([&](TSimController& c) { lines = c.LcdFiles()[name]; });
        return lines;
    }

    TQZV qzv;
    TScriptedMessageDialogs dialogs;
    std::unique_ptr<Trizodu> link;
    QStringList shown;
    // Counters and answers that the hooks update; tests reset queries and cancelAfterQueries
    // between runs on the same files object.
    int queries = 0, asked = 0, progress = 0, cancelAfterQueries = -1;
    bool answerYes = false;
};

const QStringList kLines = {":0400000001020304F2", ":00000001FF"};

TEST_F(PendantPty, WritesAFileLineByLineAndDeletesIt) {
    Open();
    PendantFiles files = Files();
    // The test looks for the written lines under NEWFILE, not under the name passed to transfer.
    EXPECT_EQ(files.transfer(QStringLiteral("PROTECT.HEX"), kLines), PendantTransfer::Written);
    EXPECT_EQ(File("NEWFILE"), (std::vector<std::string>{":0400000001020304F2", ":00000001FF"}));
    // progress keeps the last done count reported, which reaches 2 for the two lines of kLines.
    EXPECT_EQ(progress, 2);
    EXPECT_TRUE(shown.last().startsWith("LCD USB transfer was successful|"));
    const std::string sent = sim->Received();
    // Only the presence of the FE command with the file name, and of the FN and FC commands, is
    // checked, not their order.
    EXPECT_NE(sent.find("$BT{#FE=PROTECT.HEX"), std::string::npos);
    EXPECT_NE(sent.find("$BT{#FN="), std::string::npos);
    EXPECT_NE(sent.find("$BT{#FC"), std::string::npos);

    // The file exists now: deleting checks, deletes, checks again.
    EXPECT_TRUE(files.deleteFile(QStringLiteral("NEWFILE")).contains("ER11"));
    sim->WithController([](TSimController& c) { EXPECT_EQ(c.LcdFiles().count("NEWFILE"), 0u); });
}

TEST_F(PendantPty, DeleteRetriesAreBoundedAndCancellable) {
    TSimOptions o;
    o.LcdDeleteFails = true;
    Open(o);
    sim->WithController([](TSimController& c) { c.LcdFiles()["STUCK.HEX"] = {"x"}; });
    PendantFiles files = Files();
    // Limits deleteFile to three rounds against a simulator whose deletes never succeed.
    files.maxDeleteRounds = 3;
    EXPECT_TRUE(files.deleteFile(QStringLiteral("STUCK.HEX")).contains("OK24"));
    int deletes = 0;
    sim->WithController([&](TSimController& c) { deletes = c.LcdDeletes(); });
    EXPECT_EQ(deletes, 6);         // each round deletes, and once more after ER11
    EXPECT_FALSE(shown.isEmpty()); // the operator was told to fix the drive

    queries = 0;
    // With cancelAfterQueries at 1, the cancelled hook is true after the first query, so this
    // delete stops within three queries instead of running every round.
    cancelAfterQueries = 1;
    files.deleteFile(QStringLiteral("STUCK.HEX"));
    EXPECT_LE(queries, 3);
}

TEST_F(PendantPty, DriveFaultsEndTheTransferWithTheirMessage) {
    struct Case {
        const char* what;
        TSimOptions options;
        PendantTransfer expected;
        const char* message;
    } cases[] = {
        {"no drive",
         [] {
             TSimOptions o;
             o.LcdNoDrive = true;
             return o;
         }(),
         PendantTransfer::NoFlashDrive, "Please place a USB flash drive"},
        {"write error",
         [] {
             TSimOptions o;
             o.LcdWriteErrorAt = 1;
             return o;
         }(),
         PendantTransfer::WriteError, "You will need to retry"},
        {"close fails",
         [] {
             TSimOptions o;
             o.LcdCloseFails = true;
             return o;
         }(),
         PendantTransfer::CloseFailed, "Close failed!"},
    };
    // Each case opens a fresh simulator and link with its own options, clears the recorded
    // messages, and stops the simulator so the next Open starts clean.
    for (const Case& c : cases) {
        Open(c.options);
        shown.clear();
        PendantFiles files = Files();
        EXPECT_EQ(files.transfer(QStringLiteral("A.HEX"), kLines), c.expected) << c.what;
        EXPECT_TRUE(shown.join("\n").contains(c.message)) << c.what << ": " << shown.join("\n").toStdString();
        sim->Stop();
    }
}

TEST_F(PendantPty, UnansweredWritesAreSentAgainAndCancelStops) {
    TSimOptions o;
    // The simulator leaves one write unanswered. With pollsPerSend lowered to 2, the line is sent
    // again and both lines still arrive.
    o.LcdSilentWrites = 1;
    Open(o);
    PendantFiles files = Files();
    files.pollsPerSend = 2;
    EXPECT_EQ(files.transfer(QStringLiteral("A.HEX"), kLines), PendantTransfer::Written);
    EXPECT_EQ(File("NEWFILE").size(), 2u);

    // Cancels three queries after the count reached so far, so the second transfer stops partway.
    cancelAfterQueries = queries + 3;
    EXPECT_EQ(files.transfer(QStringLiteral("A.HEX"), kLines), PendantTransfer::Cancelled);
}

TEST_F(PendantPty, AClosedPortNeverLoopsForever) {
    Open();
    link->comport().ClosePort();
    PendantFiles files = Files();
    // Silence asks the operator; No ends it after a bounded number of sends.
    EXPECT_EQ(files.transfer(QStringLiteral("A.HEX"), kLines), PendantTransfer::Declined);
    // The bound allows one query plus at most maxSends more, and the operator must be asked
    // exactly once.
    EXPECT_LE(queries, 1 + files.maxSends);
    EXPECT_EQ(asked, 1);
}

} // namespace
