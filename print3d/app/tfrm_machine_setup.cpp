/*
 * Lets the user view and edit the machine's start-up G-code script and save it back to disk. The
 * constructor builds a fixed-font editor with Update and Cancel buttons, then loads the script
 * from the data folder's start-up folder. If that file is missing, the built-in copy is written
 * there first. Update writes the edited text back with CR LF line ends and closes the dialog only
 * when the write succeeds.
 */
#include "print3d/app/tfrm_machine_setup.h"

#include "print3d/app/line_numbered_edit.h"
#include "print3d/config/config_files.h"

#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace print3d {
namespace {

QString qpath(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

} // namespace

TfrmMachineSetup::TfrmMachineSetup(std::filesystem::path dataFolder, QWidget* parent)
    : QDialog(parent, Qt::Tool), fDataFolder(std::move(dataFolder)) {
    setObjectName("frmMachineSetup");
    setWindowTitle("Machine Setup");
    resize(659, 446);
    // Replaceable because the member is public; by default it shows a modal warning owned by this
    // dialog.
    showMessage = [this](const QString& m) { QMessageBox::warning(this, "Machine Setup", m); };

    txtInitGCode = new TLineNumberedEdit(this);
    txtInitGCode->setObjectName("txtInitGCode");
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(15);
    txtInitGCode->setFont(font);
    txtInitGCode->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* btnUpdate = new QPushButton("Update", this);
    btnUpdate->setObjectName("btnUpdate");
    auto* btnCancel = new QPushButton("Cancel", this);
    btnCancel->setObjectName("btnCancel");
    connect(btnUpdate, &QPushButton::clicked, this, &TfrmMachineSetup::btnUpdateClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnUpdate);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtInitGCode);
    layout->addLayout(bottom);

    // ExtractDefaultGsc writes the built-in script when the file is missing, so a first open shows
    // the built-in text rather than an empty editor.
    try {
        const auto path = ExtractDefaultGsc(fDataFolder);
        QFile file(qpath(path));
        // When the file cannot be opened, the editor stays empty and no message is shown.
        if (file.open(QIODevice::ReadOnly))
            txtInitGCode->setPlainText(QString::fromLocal8Bit(file.readAll()));
    } catch (const std::exception& e) {
        // The window still opens; the reason shows when the user saves.
        qWarning("%s", e.what());
    }
}

void TfrmMachineSetup::btnUpdateClick() {
    std::filesystem::path path;
    try {
        // The path is resolved again on save, so a script deleted while the dialog was open is
        // recreated from the built-in copy and then overwritten.
        path = ExtractDefaultGsc(fDataFolder);
    } catch (const std::exception& e) {
        showMessage(QString::fromStdString(e.what()));
        return;
    }
    std::error_code ec;
    // A directory or a missing path ends here with a message; the error code keeps the check from
    // throwing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        showMessage("Cannot write " + qpath(path) + ": it is not a file.");
        return;
    }
    // The script keeps the file's CR LF line ends.
    QString text = txtInitGCode->toPlainText();
    // CR LF is first collapsed so it is not doubled. For example, "G28\r\nG1 X0" becomes "G28\nG1
    // X0", then "G28\r\nG1 X0", and finally "G28\r\nG1 X0\r\n".
    text.replace("\r\n", "\n").replace('\n', "\r\n");
    if (!text.isEmpty() && !text.endsWith("\r\n")) text += "\r\n";
    // QSaveFile writes to a temporary file and replaces the script only on commit, so a failed
    // write leaves the old script as it was.
    QSaveFile file(qpath(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toLocal8Bit()) < 0 || !file.commit()) {
        showMessage("Cannot write " + qpath(path) + ": " + file.errorString());
        return;
    }
    // The dialog is accepted only after the file is committed; on every failure it stays open.
    accept();
}

} // namespace print3d
