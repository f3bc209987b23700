/*
 * Maps button kinds to modal results and implements the scripted dialogs. Each form shown takes
 * the next queued answer, or, when the queue is empty, a default chosen from the offered buttons.
 * Every call is appended to Shown so that tests can inspect what was asked.
 */
#include "common/core/MessageDialogs.h"
#include "common/core/ScriptedMessageDialogs.h"

int ModalResultOfButton(TMsgDlgBtn button) {
    switch (button) {
    case mbYes:
        return mrYes;
    case mbNo:
        return mrNo;
    case mbOK:
        return mrOk;
    case mbCancel:
        return mrCancel;
    case mbAbort:
        return mrAbort;
    case mbRetry:
        return mrRetry;
    case mbIgnore:
        return mrIgnore;
    case mbAll:
        return mrAll;
    case mbNoToAll:
        return mrNoToAll;
    case mbYesToAll:
        return mrYesToAll;
    case mbHelp:
        return mrHelp;
    case mbClose:
        return mrClose;
    }
    // A value that is not exactly one kind, such as a mask with two bits set, gets mrNone.
    return mrNone;
}

int TScriptedMessageDialogs::DefaultAnswer(TMsgDlgButtons buttons) {
    // The first offered button in this order wins: mbYesNo gives mrYes, and mbOKCancel gives mrOk.
    // A set with none of these, such as mbRetry alone, gives mrOk.
    for (TMsgDlgBtn b : {mbOK, mbYes, mbClose, mbCancel, mbNo})
        if (buttons & b) return ModalResultOfButton(b);
    return mrOk;
}

int TScriptedMessageDialogs::ShowMessageFormPicture(const QString& caption, const QString& text,
                                                    TMsgDlgType type, const QString& pictureName,
                                                    TMsgDlgButtons buttons) {
    int result = DefaultAnswer(buttons);
    if (!fScript.empty()) {
        // A queued answer is returned as is, whether or not its button was offered.
        result = fScript.front();
        fScript.pop_front();
    }
    Shown.append({caption, text, type, pictureName, buttons, result, false});
    return result;
}

void TScriptedMessageDialogs::ShowMessage(const QString& text) {
    // A plain message consumes no queued answer and is recorded with its last field true, unlike a
    // form.
    Shown.append({QString(), text, TMsgDlgType::mtInformation, QString(), mbOK, mrOk, true});
}
