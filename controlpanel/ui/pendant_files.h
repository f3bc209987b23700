#pragma once
// Files on the flash drive in the LCD pendant, managed through the serial
// controller: does a file exist, delete it, write one line by line. Every
// loop is bounded and stops when the caller cancels.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace millora {

struct PendantHooks {
    // One LCD query (the controller link adds its prefix); empty: no reply.
    std::function<QString(const QString& command, std::uint32_t replyMs, std::uint32_t extraMs)> query;
    // Reads what arrived within the time; empty: nothing.
    std::function<QString(std::uint32_t ms)> readMore;
    std::function<void(const QString& caption, const QString& text)> show;
    // Yes/No question; true for Yes.
    std::function<bool(const QString& caption, const QString& text)> ask;
    std::function<void(int done, int total)> progress;
    std::function<bool()> cancelled;
};

enum class PendantTransfer { Written, NoFlashDrive, WriteError, CloseFailed, Declined, Cancelled, NoReply };

class PendantFiles {
public:
    explicit PendantFiles(PendantHooks hooks) : h_(std::move(hooks)) {}

    // Whether a flash-drive folder on this computer was chosen (changes a
    // message's wording).
    bool flashFolderChosen = false;
    int maxDeleteRounds = 4; // delete-and-check rounds
    int maxSends = 5;        // sends of one command before giving up
    int pollsPerSend = 6;    // reads before a command is sent again

    // Deletes the file while it exists; returns the last existence reply.
    QString deleteFile(const QString& name);
    // Writes the lines as a new file on the pendant's drive.
    PendantTransfer transfer(const QString& name, const QStringList& lines);

private:
    bool cancelled() const { return h_.cancelled && h_.cancelled(); }
    void show(const QString& caption, const QString& text) const {
        if (h_.show) h_.show(caption, text);
    }
    // Sends until a reply holds one of the expected codes or an "ER";
    // empty after maxSends without any.
    QString exchange(const QString& command, std::uint32_t replyMs, std::uint32_t extraMs,
                     const QStringList& wanted);

    PendantHooks h_;
};

} // namespace millora
