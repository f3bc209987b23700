#pragma once
// Message dialogs that show nothing: each dialog takes the next answer of a
// script and is recorded. Used by tests and by runs without a display.

#include "common/core/MessageDialogs.h"

#include <QList>

#include <deque>

struct TShownMessage {
    QString Caption;
    QString Text;
    TMsgDlgType Type = TMsgDlgType::mtInformation;
    QString PictureName;
    TMsgDlgButtons Buttons = 0;
    int Result = mrNone;
    bool Plain = false; // shown by ShowMessage
};

class TScriptedMessageDialogs : public TMessageDialogs {
public:
    // Queue the results of the next dialogs, in order.
    void Answer(int modalResult) { fScript.push_back(modalResult); }

    int ShowMessageFormPicture(const QString& caption, const QString& text, TMsgDlgType type,
                               const QString& pictureName, TMsgDlgButtons buttons) override;
    void ShowMessage(const QString& text) override;

    // Shown dialogs, oldest first.
    QList<TShownMessage> Shown;
    // Without a scripted answer: the first of OK, Yes, Close, Cancel, No
    // in the dialog's button set (mrOk when the set is empty).
    static int DefaultAnswer(TMsgDlgButtons buttons);

private:
    std::deque<int> fScript;
};
