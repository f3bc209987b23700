#pragma once

// "Machine Setup": the user views and edits the machine initialization
// script of the start-up folder. The program stores the script only.

#include <QDialog>

#include <filesystem>
#include <functional>

class QPlainTextEdit;

namespace print3d {

class TfrmMachineSetup : public QDialog {
    Q_OBJECT
public:
    // dataFolder: the folder whose start-up folder holds the script.
    explicit TfrmMachineSetup(std::filesystem::path dataFolder, QWidget* parent = nullptr);

    // The editor (a plain text edit with a line-number gutter); a syntax
    // highlighter attaches to its document.
    QPlainTextEdit* txtInitGCode = nullptr;

    // Shows why the script could not be read or written.
    std::function<void(const QString& message)> showMessage;

    void btnUpdateClick();

private:
    std::filesystem::path fDataFolder;
};

} // namespace print3d
