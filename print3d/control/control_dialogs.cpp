/*
 * Supplies the standard desktop implementations of the control window's dialog callbacks. Each
 * callback is a lambda that opens a modal Qt dialog and turns its outcome into a plain value: a
 * path, an empty string on cancel, or a bool.
 */
#include "print3d/control/control_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>

namespace print3d {

TControlDialogs TControlDialogs::Standard() {
    TControlDialogs d;
    d.openFile = [](QWidget* parent, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    };
    d.saveFile = [](QWidget* parent, const QString& filter, const QString& defaultSuffix) {
        QFileDialog dialog(parent, QString(), QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without extension takes the chosen type's; the
        // default only when the type names none.
        const auto suffixFor = [defaultSuffix](const QString& chosen) {
            // Takes the extension written just before a closing parenthesis. "STL files (*.stl)"
            // gives "stl", and a filter without such a pattern gives defaultSuffix.
            const QRegularExpressionMatch m = QRegularExpression(R"(\*\.(\w+)\))").match(chosen);
            return m.hasMatch() ? m.captured(1) : defaultSuffix;
        };
        // The first entry of a ";;"-separated filter list is the type selected when the dialog
        // opens.
        dialog.setDefaultSuffix(suffixFor(filter.section(";;", 0, 0)));
        QObject::connect(
            &dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog, suffixFor](const QString& chosen) { dialog.setDefaultSuffix(suffixFor(chosen)); });
        // Both a cancel and an empty selection give an empty string, which callers take as "no
        // file".
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().front();
    };
    d.confirm = [](QWidget* parent, const QString& question) {
        // Closing the box without choosing counts as Cancel, so only Yes gives true.
        return QMessageBox::question(parent, "Kavrel 3D", question, QMessageBox::Yes | QMessageBox::Cancel) ==
               QMessageBox::Yes;
    };
    d.showMessage = [](QWidget* parent, const QString& message) {
        QMessageBox::warning(parent, "Kavrel 3D", message);
    };
    d.inform = [](QWidget* parent, const QString& message) {
        QMessageBox::information(parent, "Kavrel 3D", message);
    };
    return d;
}

} // namespace print3d
