/*
 * Shows modal Qt message boxes for the program's message-dialog interface, each parented to
 * whichever window is active. ShowMessageFormPicture turns the dialog type into an icon and the
 * requested buttons into standard buttons, runs the box, and maps the pressed button back to a
 * modal result; the picture name is not used. ShowMessage shows a plain information box titled
 * with the application name. Both pass their text through WithLineBreaks first.
 */
#include "widget_message_dialogs.h"

#include <QApplication>
#include <QFont>
#include <QMessageBox>

namespace millora {

namespace {

// CRLF pairs are replaced before lone CRs; in the other order "a\r\nb" would become "a\n\nb", with
// an extra empty line.
QString WithLineBreaks(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

int WidgetMessageDialogs::ShowMessageFormPicture(const QString& caption, const QString& text,
                                                 TMsgDlgType type, const QString&, TMsgDlgButtons buttons) {
    QMessageBox box(QApplication::activeWindow());
    const QMessageBox::Icon icons[] = {QMessageBox::Warning, QMessageBox::Critical, QMessageBox::Information,
                                       QMessageBox::Question, QMessageBox::NoIcon};
    // The icon table is indexed by the ordinal of type, so its order must follow the TMsgDlgType
    // enumerators.
    box.setIcon(icons[static_cast<int>(type)]);
    // A blank or all-space caption leaves the box's default title.
    if (!caption.trimmed().isEmpty()) box.setWindowTitle(caption.trimmed());
    box.setText(WithLineBreaks(text));
    QFont font = box.font();
    font.setBold(true);
    box.setFont(font);
    const struct {
        TMsgDlgBtn kind;
        QMessageBox::StandardButton button;
    } map[] = {{mbYes, QMessageBox::Yes},       {mbNo, QMessageBox::No},       {mbOK, QMessageBox::Ok},
               {mbCancel, QMessageBox::Cancel}, {mbAbort, QMessageBox::Abort}, {mbRetry, QMessageBox::Retry},
               {mbIgnore, QMessageBox::Ignore}, {mbHelp, QMessageBox::Help},   {mbClose, QMessageBox::Close}};
    QMessageBox::StandardButtons standard;
    for (const auto& m : map)
        if (buttons & m.kind) standard |= m.button;
    // An empty button set still shows a single Ok button, so the box can always be closed.
    box.setStandardButtons(standard ? standard : QMessageBox::Ok);
    const int pressed = box.exec();
    for (const auto& m : map)
        if (pressed == m.button) return ModalResultOfButton(m.kind);
    // Any exec() result that matches none of the mapped buttons gives mrCancel.
    return mrCancel;
}

void WidgetMessageDialogs::ShowMessage(const QString& text) {
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(),
                             WithLineBreaks(text));
}

} // namespace millora
