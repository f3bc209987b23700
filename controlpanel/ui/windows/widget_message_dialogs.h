#pragma once

#include "common/core/MessageDialogs.h"

namespace millora {

// Message dialogs on plain message boxes, for the program itself.
class WidgetMessageDialogs : public TMessageDialogs {
public:
    int ShowMessageFormPicture(const QString& caption, const QString& text, TMsgDlgType type,
                               const QString& pictureName, TMsgDlgButtons buttons) override;
    void ShowMessage(const QString& text) override;
};

} // namespace millora
