/*
 * Shows the release notes file, read once at construction, in a read-only text box.
 */
#include "print3d/app/tfrm_release_notes.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace print3d {

TReleaseNotesForm::TReleaseNotesForm(const std::filesystem::path& notesFile, QWidget* parent)
    : QDialog(parent) {
    setObjectName("ReleaseNotesForm");
    setWindowTitle("Release Notes");
    resize(560, 420);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName("Memo");
    Memo->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo);
    QFile file(QString::fromStdString(notesFile.string()));
    // An empty path or an unreadable file leaves the box empty, with no message.
    if (!notesFile.empty() && file.open(QIODevice::ReadOnly))
        Memo->setPlainText(QString::fromLocal8Bit(file.readAll()));
}

} // namespace print3d
