#pragma once

#include <QDialog>

#include <filesystem>

class QPlainTextEdit;

namespace print3d {

// "Release Notes": the product's release notes file, when there is one.
class TReleaseNotesForm : public QDialog {
    Q_OBJECT
public:
    explicit TReleaseNotesForm(const std::filesystem::path& notesFile, QWidget* parent = nullptr);
    QPlainTextEdit* Memo = nullptr;
};

} // namespace print3d
