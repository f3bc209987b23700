#pragma once
// The modal message dialog of both programs: a larger bold font and,
// optionally, a named picture above the text.

#include "common/core/MessageDialogs.h"

#include <QFont>
#include <QMessageBox>
#include <QPixmap>

#include <memory>

// The named picture of the program's resources (names compare
// case-insensitively); a null pixmap when there is none.
QPixmap LoadNamedPicture(const QString& name);

// Builds the dialog without showing it.
std::unique_ptr<QMessageBox> BuildMessageForm(const QString& caption, const QString& text, TMsgDlgType type,
                                              const QPixmap& picture, const QFont& font, int top, int left,
                                              TMsgDlgButtons buttons, QWidget* parent = nullptr);
// Modal result of the button the operator pressed in a built dialog.
int ModalResultOf(const QMessageBox& box);

int ShowMessageFormEx(const QString& caption, const QString& text, TMsgDlgType type, const QPixmap& picture,
                      QFont::Weight weight, int fontSize, const QString& fontName, int top, int left,
                      TMsgDlgButtons buttons);
// Font "Ms Sans Serif" 13 bold; a missing picture shows the dialog without one.
int ShowMessageFormPicture(const QString& caption, const QString& text, TMsgDlgType type,
                           const QString& pictureName, TMsgDlgButtons buttons);

// The dialogs on screen.
class TWidgetMessageDialogs : public TMessageDialogs {
public:
    int ShowMessageFormPicture(const QString& caption, const QString& text, TMsgDlgType type,
                               const QString& pictureName, TMsgDlgButtons buttons) override;
    void ShowMessage(const QString& text) override;
};
