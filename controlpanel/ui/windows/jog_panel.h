/*
 * TJogPanel is the glue object and, through private JogView, also the view its own JogController
 * calls back into for choices, delays, questions and messages. Setup carries everything it needs
 * from the main window as pointers and callbacks, copied once at construction. Every callback
 * member is checked before use, and an empty one is skipped or replaced by a default.
 */
#pragma once
// Binds the main window's jog, zero, probe and position buttons and the jog
// hot keys to the manual-move functions, on whichever link is active.

#include "control_states.h"
#include "jog_controller.h"

#include "common/core/MessageDialogs.h"
#include "controlpanel/machine/HotKeysFile.h"

#include <QObject>

#include <functional>
#include <map>

class QLineEdit;
class QWidget;
class QKeyEvent;
class QTimer;

namespace millora {

class TfrmTouchPlateTest;
class TSetCoordinatesForm;

class TJogPanel : public QObject, private JogView {
    Q_OBJECT
public:
    struct Setup {
        QWidget* window = nullptr;
        // Maps each Control to its widget. Every Control the panel uses must be present, because
        // lookups use at().
        std::map<Control, QWidget*>* controls = nullptr;
        TMessageDialogs* dialogs = nullptr;
        // Called at each action; it may return null when no link is active.
        std::function<JogMachineLink*()> activeLink;
        std::function<JogChoices()> settings; // unit, safe height, plate, file loaded
        std::function<const THotKeysRec*()> hotKeys;
        std::function<void()> refreshPosition;
        std::function<void()> enableButtons;
    };
    explicit TJogPanel(const Setup& setup);
    ~TJogPanel() override;

    JogController& controller() { return jog_; }
    JogSpeed speed() const;
    QLineEdit* stepEdit() const { return edtStep_; }
    TSetCoordinatesForm* setCoordinatesForm() const { return setCoordinates_; }

    void buttonDown(const QString& name);
    void buttonUp() { jog_.buttonUp(); }
    void stepClicked(bool up);
    void setPositionClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyEvent(QKeyEvent* key, bool press);
    void bindLink();

    // JogView
    JogChoices choices() const override;
    void delay(unsigned milliseconds) override;
    void refreshPosition() override;
    bool askYesNo(const QString& caption, const QString& text) override;
    void message(const QString& caption, const QString& text) override;
    TouchplateAnswer askTouchplate() override;
    void enableButtonsAfterMove() override;

    Setup setup_;
    // Constructed with *this as its view, after setup_, which the view callbacks read.
    JogController jog_;
    QLineEdit* edtStep_ = nullptr;
    TfrmTouchPlateTest* touchPlate_ = nullptr;
    TSetCoordinatesForm* setCoordinates_ = nullptr;
    int keyJog_ = 0; // the key holding a jog, 0 for none
    QTimer* releaseTimer_ = nullptr;
    // Timestamp of the last jog-key release. The next press is compared with it to tell a repeat
    // from a new press.
    quint64 releaseTime_ = 0;
};

} // namespace millora
