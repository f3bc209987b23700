/*
 * Builds and runs the modal message dialog. BuildMessageForm makes a QMessageBox from the caption,
 * text, type, button set, font, position and picture, and tags each button it adds with a
 * "modalResult" property; ModalResultOf reads that property after the dialog ends.
 * ShowMessageFormEx builds the font, parents the box to the active window and runs it.
 * ShowMessageFormPicture adds a resource picture and a fixed font, and TWidgetMessageDialogs
 * routes the TMessageDialogs interface to these functions.
 */
#include "common/ui/MessageForms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QPushButton>

// Q_INIT_RESOURCE cannot be used inside a namespace, so the registration sits in this file-level
// function.
static void InitPictureResources() {
    Q_INIT_RESOURCE(pictures);
}

namespace {

struct ButtonKind {
    TMsgDlgBtn kind;
    QMessageBox::StandardButton standard;
};

// The table's order is the order in which the buttons are added. NoButton marks the one kind that
// gets a text button instead of a standard one.
const ButtonKind ButtonKinds[] = {
    {mbYes, QMessageBox::Yes},         {mbNo, QMessageBox::No},
    {mbOK, QMessageBox::Ok},           {mbCancel, QMessageBox::Cancel},
    {mbAbort, QMessageBox::Abort},     {mbRetry, QMessageBox::Retry},
    {mbIgnore, QMessageBox::Ignore},   {mbAll, QMessageBox::NoButton}, // no standard "All": added by hand
    {mbNoToAll, QMessageBox::NoToAll}, {mbYesToAll, QMessageBox::YesToAll},
    {mbHelp, QMessageBox::Help},       {mbClose, QMessageBox::Close},
};

// mtCustom has no caption of its own and gets the application name.
QString DefaultCaption(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::mtWarning:
        return QStringLiteral("Warning");
    case TMsgDlgType::mtError:
        return QStringLiteral("Error");
    case TMsgDlgType::mtInformation:
        return QStringLiteral("Information");
    case TMsgDlgType::mtConfirmation:
        return QStringLiteral("Confirm");
    case TMsgDlgType::mtCustom:
        break;
    }
    return QCoreApplication::applicationName();
}

QMessageBox::Icon IconOf(TMsgDlgType type) {
    switch (type) {
    case TMsgDlgType::mtWarning:
        return QMessageBox::Warning;
    case TMsgDlgType::mtError:
        return QMessageBox::Critical;
    case TMsgDlgType::mtInformation:
        return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation:
        return QMessageBox::Question;
    case TMsgDlgType::mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

QPixmap LoadNamedPicture(const QString& name) {
    // The static is initialised once, on the first call, so the resources are registered before
    // the first lookup.
    static const bool initialised = (InitPictureResources(), true);
    (void)initialised;
    // A blank name gives a null pixmap without a warning. Otherwise the trimmed, lower-cased name
    // is looked up, so " Stop.PNG " loads ":/pictures/stop.png".
    if (name.trimmed().isEmpty()) return QPixmap();
    QPixmap picture(QStringLiteral(":/pictures/") + name.trimmed().toLower());
    if (picture.isNull()) qWarning() << "message picture not found:" << name;
    return picture;
}

std::unique_ptr<QMessageBox> BuildMessageForm(const QString& caption, const QString& text, TMsgDlgType type,
                                              const QPixmap& picture, const QFont& font, int top, int left,
                                              TMsgDlgButtons buttons, QWidget* parent) {
    QString body = text;
    // CRLF is replaced first so that it becomes one line break; replacing lone CR first would turn
    // each CRLF into two.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(u'\r', u'\n');
    auto box = std::make_unique<QMessageBox>(parent);
    box->setText(body);
    box->setIcon(IconOf(type));
    const QString trimmed = caption.trimmed();
    box->setWindowTitle(trimmed.isEmpty() ? DefaultCaption(type) : trimmed);
    box->setFont(font);
    // An empty button set is replaced by a lone OK button, so the dialog always has a button that
    // ends it.
    if (!(buttons & ~TMsgDlgButtons(0))) buttons = mbOK;
    for (const auto& b : ButtonKinds) {
        if (!(buttons & b.kind)) continue;
        QAbstractButton* button = b.standard == QMessageBox::NoButton
                                      ? box->addButton(QStringLiteral("All"), QMessageBox::AcceptRole)
                                      : box->addButton(b.standard);
        // ModalResultOf reads this property back, and the hand-made All button gets its result the
        // same way as the standard ones.
        button->setProperty("modalResult", ModalResultOfButton(b.kind));
    }
    if (!picture.isNull()) box->setIconPixmap(picture);
    // Each coordinate moves the dialog only when it is positive. For example, left 100 with top 0
    // moves the dialog to x 100 and keeps its y.
    if (left > 0 || top > 0) box->move(left > 0 ? left : box->x(), top > 0 ? top : box->y());
    return box;
}

// A pressed button without an integer modalResult property also counts as mrCancel.
int ModalResultOf(const QMessageBox& box) {
    const QAbstractButton* pressed = box.clickedButton();
    if (!pressed) return mrCancel; // closed without a button
    bool ok = false;
    const int result = pressed->property("modalResult").toInt(&ok);
    return ok ? result : mrCancel;
}

int ShowMessageFormEx(const QString& caption, const QString& text, TMsgDlgType type, const QPixmap& picture,
                      QFont::Weight weight, int fontSize, const QString& fontName, int top, int left,
                      TMsgDlgButtons buttons) {
    QFont font(fontName, fontSize, weight);
    auto box = BuildMessageForm(caption, text, type, picture, font, top, left, buttons,
                                QApplication::activeWindow());
    // The result is read while the box is still alive; the unique_ptr deletes the box on return.
    box->exec();
    return ModalResultOf(*box);
}

int ShowMessageFormPicture(const QString& caption, const QString& text, TMsgDlgType type,
                           const QString& pictureName, TMsgDlgButtons buttons) {
    return ShowMessageFormEx(caption, text, type, LoadNamedPicture(pictureName), QFont::Bold, 13,
                             QStringLiteral("Ms Sans Serif"), 0, 0, buttons);
}

int TWidgetMessageDialogs::ShowMessageFormPicture(const QString& caption, const QString& text,
                                                  TMsgDlgType type, const QString& pictureName,
                                                  TMsgDlgButtons buttons) {
    return ::ShowMessageFormPicture(caption, text, type, pictureName, buttons);
}

void TWidgetMessageDialogs::ShowMessage(const QString& text) {
    QMessageBox::information(QApplication::activeWindow(), QCoreApplication::applicationName(), text);
}
