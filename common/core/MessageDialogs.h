#pragma once
// How the programs put a question, warning or instruction in front of the
// operator. Logic code talks to this interface; the widgets implementation
// lives in common/ui, the scripted one answers in tests and headless runs.

#include <QString>

#include <cstdint>

enum class TMsgDlgType { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

// Button kinds; a set is a bit mask with bit i for kind i.
enum TMsgDlgBtn : std::uint32_t {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
    mbHelp = 1u << 10,
    mbClose = 1u << 11,
};
using TMsgDlgButtons = std::uint32_t;
inline constexpr TMsgDlgButtons mbYesNo = mbYes | mbNo;
inline constexpr TMsgDlgButtons mbOKOnly = mbOK;
inline constexpr TMsgDlgButtons mbOKCancel = mbOK | mbCancel;

// Modal results of the buttons.
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
    mrHelp = 9,
    mrAll = 12,
    mrNoToAll = 13,
    mrYesToAll = 14,
};

// Result that the button of one kind gives.
int ModalResultOfButton(TMsgDlgBtn button);

inline const QString WarningCaption = QStringLiteral("/!\\ Warning");

class TMessageDialogs {
public:
    virtual ~TMessageDialogs() = default;
    // Modal dialog with an optional named picture above the text; CR breaks
    // lines. Returns the modal result of the pressed button.
    virtual int ShowMessageFormPicture(const QString& caption, const QString& text, TMsgDlgType type,
                                       const QString& pictureName, TMsgDlgButtons buttons) = 0;
    // Plain message box with an OK button.
    virtual void ShowMessage(const QString& text) = 0;
};
