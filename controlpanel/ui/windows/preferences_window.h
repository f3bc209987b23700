/*
 * Declares the modal dialog that edits the panel's preferences, a TPreferencesObject it holds by
 * reference for its whole life, through a PreferencesEditModel. Four build methods make the
 * general, hot-key, virtual and A-axis pages that sit in one tab widget. The length edits and
 * hot-key edits are kept in fixed arrays, indexed by LengthEdit and by hot-key number. Which
 * button closed the dialog is kept in dlgResult_, which starts at kNone. The button handlers and
 * rgDefaultSizeClick are public, so callers can run them without clicking.
 */
#pragma once

#include "preferences_edit_model.h"

#include <QDialog>

#include <array>
#include <filesystem>
#include <functional>
#include <vector>

// Forward declarations are enough because the class only stores pointers to these widgets.
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QKeySequenceEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TMessageDialogs;
class TQZV;

namespace millora {

// What the preferences window asks of the main window; unset ones are
// skipped.
struct PreferencesWindowHooks {
    std::function<QString()> currentPositionText;
    std::function<void()> resetDisplayPosition;
    std::function<void(const std::vector<TXyza>&)> setVirtualPoints;
};

// "Preferences": edits the panel settings and saves them on "&Ok".
class TPreferencesForm : public QDialog {
    Q_OBJECT
public:
    // Modal answers kept in dlgResult.
    enum : int { kNone = 4, kSave = 6, kCancel = 7, kResetDisplay = 3 };

    // The preferences, unit and dialog objects are held by reference and must outlive the form,
    // while the start-up folder and hooks are copied into it.
    TPreferencesForm(TPreferencesObject& preferences, const TQZV& qzv, TMessageDialogs& dialogs,
                     std::filesystem::path startupFolder, PreferencesWindowHooks hooks,
                     QWidget* parent = nullptr);

    // Reads the stored readings (start-up folder + name) into the list and
    // the main window's virtual points.
    void LoadVirtualReadings(const QString& name);

    PreferencesEditModel& model() { return model_; }
    // The enum value is cast straight to an index, so it must be below kLengthEditCount; the slot
    // stays null until its edit is built.
    QLineEdit* lengthEdit(LengthEdit e) const { return lengthEdits_[static_cast<size_t>(e)]; }
    QTabWidget* pages() const { return pages_; }
    int dlgResult() const { return dlgResult_; }

    void btnOkClick();
    void btnCancelClick();
    void btnResetClick();
    void rgDefaultSizeClick(TUnitSize unit);

    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildGeneralPage();
    QWidget* buildHotKeysPage();
    QWidget* buildVirtualPage();
    QWidget* buildAAxisPage();
    QLineEdit* addLengthEdit(LengthEdit e, bool isSigned);
    QLineEdit* addNumberEdit(bool isSigned);
    QComboBox* addColorBox(QLabel*& sample);
    void FormShow();
    void showUnitHints();
    void showLatheControls();
    void paintSample(QComboBox* box, QLabel* sample);
    void readForm();
    void save();

    TPreferencesObject& p_;
    const TQZV& qzv_;
    TMessageDialogs& dialogs_;
    std::filesystem::path startupFolder_;
    PreferencesWindowHooks hooks_;
    PreferencesEditModel model_;
    int dlgResult_ = kNone;

    QTabWidget* pages_ = nullptr;
    QRadioButton* rbInches_ = nullptr;
    QRadioButton* rbMillimeters_ = nullptr;
    // The empty braces set every slot to null until addLengthEdit fills it.
    std::array<QLineEdit*, kLengthEditCount> lengthEdits_{};
    QLineEdit* edtDefaultStepValueIN_ = nullptr;
    QLineEdit* edtDefaultStepValueMM_ = nullptr;
    QLineEdit* editDefaultStepAAxis_ = nullptr;
    QComboBox* ColorBoxArc_ = nullptr;
    QComboBox* ColorBoxLine_ = nullptr;
    QLabel* ShapeArc_ = nullptr;
    QLabel* ShapeLine_ = nullptr;
    QCheckBox* ckMultiformDocking_ = nullptr;
    QCheckBox* ckPauseCanContinue_ = nullptr;
    QCheckBox* ckStartupLastFilePrompt_ = nullptr;
    QCheckBox* ckSecondClickToMaterial_ = nullptr;
    QCheckBox* cbShowVersionCheckPromptOnStart_ = nullptr;
    QCheckBox* ckAAxisMirrorImage_ = nullptr;
    QCheckBox* ckVirtualPrompt_ = nullptr;
    QComboBox* ComboRouterMountPosition_ = nullptr;
    QComboBox* cbLatheSide_ = nullptr;
    QLabel* lblLatheSide_ = nullptr;
    QComboBox* ComboLatheAlignment_ = nullptr;
    QLabel* lblLatheAlignment_ = nullptr;
    QComboBox* ComboVirtualLimit_ = nullptr;
    QRadioButton* RadioImage_ = nullptr;
    QRadioButton* RadioMaterial_ = nullptr;
    QRadioButton* RadioDeck_ = nullptr;
    QListWidget* ListBoxPosition_ = nullptr;
    QListWidget* ListBoxLatheEnds_ = nullptr;
    QListWidget* lbVirtualReadings_ = nullptr;
    // One edit per hot key, null until the hot-key page is built.
    std::array<QKeySequenceEdit*, HotKeyCount> hotKeyEdits_{};
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnReset_ = nullptr;
};

} // namespace millora
