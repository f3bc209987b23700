/*
 * Wires the main window's jog widgets to a JogController and also serves as that controller's
 * view. The constructor looks up each control in the Setup map, connects presses, releases and
 * clicks to the controller, and creates the step edit and the two helper dialogs. Every action
 * first calls bindLink, so the controller works on whichever link activeLink returns at that
 * moment. An application-wide event filter turns the configured hot keys into the same button
 * presses, and a short timer smooths out key repeat. The JogView overrides pass the controller's
 * requests on to Setup callbacks, the message dialogs and the touch-plate dialog.
 */
#include "jog_panel.h"

#include "hot_key_codes.h"
#include "set_coordinates_window.h"
#include "touch_plate_test_window.h"

#include "common/core/Delay.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace millora {

namespace {

// The object names double as the button names that JogController::buttonDown receives; keyEvent
// uses the same strings for the jog keys.
const std::pair<Control, const char*> JogButtonNames[] = {
    {Control::JogXPlus, "btnXplus"},
    {Control::JogXMinus, "btnXminus"},
    {Control::JogYPlus, "btnYplus"},
    {Control::JogYMinus, "btnYminus"},
    {Control::JogZPlus, "btnZplus"},
    {Control::JogZMinus, "btnZminus"},
    {Control::JogXPlusYPlus, "btnXplusYplus"},
    {Control::JogXPlusYMinus, "btnXplusYminus"},
    {Control::JogXMinusYPlus, "btnXminusYplus"},
    {Control::JogXMinusYMinus, "btnXminusYminus"},
};

// The text passed to zero() for each zero button.
const std::pair<Control, const char*> ZeroButtons[] = {
    {Control::ZeroX, "X"}, {Control::ZeroY, "Y"},     {Control::ZeroZ, "Z"},
    {Control::ZeroA, "A"}, {Control::ZeroAll, "All"},
};

// The Rapid control is labelled "Scan" and stands for JogSpeed::Scan.
const std::pair<Control, JogSpeed> SpeedButtons[] = {
    {Control::SpeedSlow, JogSpeed::Slow},
    {Control::SpeedMedium, JogSpeed::Medium},
    {Control::SpeedFast, JogSpeed::Fast},
    {Control::SpeedRapid, JogSpeed::Scan},
};

} // namespace

TJogPanel::TJogPanel(const Setup& setup) : QObject(setup.window), setup_(setup), jog_(*this) {
    auto& controls = *setup_.controls;
    // Looks up a control by key. at() throws if the map lacks the key, and the cast gives null for
    // a widget that is not a button.
    auto widget = [&](Control c) { return qobject_cast<QAbstractButton*>(controls.at(c)); };

    for (const auto& [control, name] : JogButtonNames) {
        QAbstractButton* b = widget(control);
        b->setObjectName(QLatin1String(name));
        const QString button = QLatin1String(name);
        // The name is copied into the lambda, so each button reports its own name when pressed.
        connect(b, &QAbstractButton::pressed, this, [this, button] { buttonDown(button); });
        // Released also comes when the pointer leaves the pressed button.
        connect(b, &QAbstractButton::released, this, [this] { jog_.buttonUp(); });
    }
    for (const auto& [control, axis] : ZeroButtons) {
        const QString text = QLatin1String(axis);
        connect(widget(control), &QAbstractButton::clicked, this, [this, text] {
            bindLink();
            jog_.zero(text);
        });
    }
    for (const auto& [control, s] : SpeedButtons) {
        const JogSpeed chosen = s;
        connect(widget(control), &QAbstractButton::clicked, this, [this, chosen] {
            bindLink();
            jog_.speedChosen(chosen);
        });
    }
    widget(Control::SpeedRapid)->setText(QStringLiteral("Scan"));

    QAbstractButton* step = widget(Control::Step);
    step->setCheckable(true);
    step->setObjectName(QStringLiteral("ckStep"));
    // Toggling step mode sends the currently checked speed to the controller again.
    connect(step, &QAbstractButton::clicked, this, [this] {
        bindLink();
        jog_.speedChosen(speed());
    });
    // The step edit is created here, not in the designed form. When the step button's parent uses
    // a grid layout, the edit is placed at row 3, column 3.
    edtStep_ = new QLineEdit(QStringLiteral("0.1"), step->parentWidget());
    edtStep_->setObjectName(QStringLiteral("edtStep"));
    // Only unsigned numbers.
    edtStep_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*[.,]?[0-9]*")), edtStep_));
    if (auto* grid = qobject_cast<QGridLayout*>(step->parentWidget()->layout()))
        grid->addWidget(edtStep_, 3, 3);
    connect(widget(Control::StepMinus), &QAbstractButton::clicked, this, [this] { stepClicked(false); });
    connect(widget(Control::StepPlus), &QAbstractButton::clicked, this, [this] { stepClicked(true); });

    connect(widget(Control::DetectTouchplate), &QAbstractButton::clicked, this, [this] {
        bindLink();
        jog_.detectTouchplateClicked();
    });
    connect(widget(Control::SetPosition), &QAbstractButton::clicked, this, &TJogPanel::setPositionClicked);
    connect(widget(Control::MoveToX0Y0), &QAbstractButton::clicked, this, [this] {
        bindLink();
        jog_.moveToStartPoint();
    });

    // The touch-plate test dialog gets no direct access to the controller, only these four
    // callbacks. jogCloserDown and jogCloserUp press and release Z- the way a held jog button
    // would.
    TfrmTouchPlateTest::Actions actions;
    actions.circuitComplete = [this] { return jog_.touchplateCircuitComplete(false); };
    actions.raiseRouter = [this] { jog_.moveAwayFromMaterial(true, 0); };
    actions.jogCloserDown = [this] { jog_.buttonDown(QStringLiteral("btnZminus")); };
    actions.jogCloserUp = [this] { jog_.buttonUp(); };
    touchPlate_ = new TfrmTouchPlateTest(actions, setup_.window);
    setCoordinates_ = new TSetCoordinatesForm(jog_, setup_.window);

    // A 30 ms single-shot timer: a key release stops the jog only if no matching press arrives
    // before the timer fires.
    releaseTimer_ = new QTimer(this);
    releaseTimer_->setSingleShot(true);
    releaseTimer_->setInterval(30);
    connect(releaseTimer_, &QTimer::timeout, this, [this] { jog_.buttonUp(); });
    // Watches key events for the whole application, so hot keys work whichever main-window widget
    // has focus. The destructor removes the filter again.
    qApp->installEventFilter(this);
}

TJogPanel::~TJogPanel() {
    qApp->removeEventFilter(this);
}

void TJogPanel::bindLink() {
    // Setting the link on each action lets the active machine link change between actions; a
    // missing activeLink gives the controller null.
    jog_.setLink(setup_.activeLink ? setup_.activeLink() : nullptr);
}

JogSpeed TJogPanel::speed() const {
    // The first checked speed button in SpeedButtons order wins; with none checked, the speed is
    // Medium.
    for (const auto& [control, s] : SpeedButtons)
        if (auto* r = qobject_cast<QAbstractButton*>(setup_.controls->at(control)); r && r->isChecked())
            return s;
    return JogSpeed::Medium;
}

void TJogPanel::buttonDown(const QString& name) {
    bindLink();
    jog_.buttonDown(name);
}

void TJogPanel::stepClicked(bool up) {
    // stepChanged computes the new step text from the current one. A step button click also turns
    // step mode on.
    edtStep_->setText(jog_.stepChanged(edtStep_->text(), up));
    if (auto* step = qobject_cast<QAbstractButton*>(setup_.controls->at(Control::Step)))
        step->setChecked(true);
}

void TJogPanel::setPositionClicked() {
    bindLink();
    // No coordinate dialog opens while a jog is running.
    if (jog_.jogging()) return;
    const JogChoices c = choices();
    // The dialog is switched to the current unit each time before it opens. The position display
    // is refreshed after it closes, however it was closed.
    setCoordinates_->SetUnits(c.millimetre, false);
    setCoordinates_->exec();
    if (setup_.refreshPosition) setup_.refreshPosition();
}

JogChoices TJogPanel::choices() const {
    // Starts from the Setup defaults and lays the live widget state on top. An empty step edit is
    // reset to 0.1, so the controller never reads an empty step.
    JogChoices c = setup_.settings ? setup_.settings() : JogChoices{};
    c.speed = speed();
    if (auto* step = qobject_cast<QAbstractButton*>(setup_.controls->at(Control::Step)))
        c.stepping = step->isChecked();
    if (edtStep_->text().trimmed().isEmpty()) edtStep_->setText(QStringLiteral("0.1"));
    c.stepText = edtStep_->text();
    return c;
}

void TJogPanel::delay(unsigned milliseconds) {
    Delay(milliseconds);
}

void TJogPanel::refreshPosition() {
    if (setup_.refreshPosition) setup_.refreshPosition();
}

bool TJogPanel::askYesNo(const QString& caption, const QString& text) {
    return setup_.dialogs->ShowMessageFormPicture(caption, text, TMsgDlgType::mtConfirmation, QString(),
                                                  mbYesNo) == mrYes;
}

void TJogPanel::message(const QString& caption, const QString& text) {
    setup_.dialogs->ShowMessageFormPicture(caption, text, TMsgDlgType::mtWarning, QString(), mbOK);
}

TouchplateAnswer TJogPanel::askTouchplate() {
    return touchPlate_->ask();
}

void TJogPanel::enableButtonsAfterMove() {
    if (setup_.enableButtons) setup_.enableButtons();
}

// Non-key events and keys outside the main window pass through untouched; returning true from here
// consumes the key.
bool TJogPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    // The filter can also see a key event as it propagates to parent widgets. Taking only the
    // event addressed to the focus widget handles each key once.
    if (!setup_.window->isActiveWindow() || watched != QApplication::focusWidget()) return false;
    QWidget* focus = QApplication::focusWidget();
    // Arrows and page keys belong to the text fields that have the focus.
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) ||
        qobject_cast<QTextEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus))
        return false;
    return keyEvent(static_cast<QKeyEvent*>(event), event->type() == QEvent::KeyPress);
}

bool TJogPanel::keyEvent(QKeyEvent* key, bool press) {
    const THotKeysRec* keys = setup_.hotKeys ? setup_.hotKeys() : nullptr;
    if (!keys) return false;
    // A key combination with no shortcut code (0) is never a hot key.
    const std::int32_t code = ShortcutOfKeyCombination(key->keyCombination());
    if (code == 0) return false;
    // Each action has two hot-key slots, first and first + 1, and either one triggers it.
    auto is = [&](THotKey first) {
        return (*keys)[first] == code || (*keys)[static_cast<THotKey>(first + 1)] == code;
    };
    const struct {
        THotKey key;
        const char* button;
    } jogs[] = {{JogXPos1, "btnXplus"},  {JogXNeg1, "btnXminus"}, {JogYPos1, "btnYplus"},
                {JogYNeg1, "btnYminus"}, {JogZPos1, "btnZplus"},  {JogZNeg1, "btnZminus"}};
    for (const auto& j : jogs) {
        if (!is(j.key)) continue;
        // Held keys repeat: only the first press starts and only the real release stops.
        if (key->isAutoRepeat()) return true;
        if (press) {
            // Where repeats come unmarked, a release and its press share a time stamp.
            if (releaseTimer_->isActive() && key->timestamp() - releaseTime_ <= 5) {
                releaseTimer_->stop();
                return true;
            }
            // keyJog_ is non-zero only while buttonDown runs, so a press that arrives during that
            // call is dropped instead of starting a second jog.
            if (keyJog_ != 0) return true;
            auto* b = qobject_cast<QAbstractButton*>(setup_.controls->at(Control::JogXPlus));
            // The X+ button's enabled state decides for all jog keys. When it is disabled, the key
            // is still consumed.
            if (!b || !b->isEnabled()) return true;
            keyJog_ = code;
            buttonDown(QLatin1String(j.button));
            keyJog_ = 0;
        } else {
            // The stop is delayed: the timer calls buttonUp 30 ms later unless a press cancels it
            // first.
            releaseTime_ = key->timestamp();
            releaseTimer_->start();
        }
        return true;
    }
    // The remaining actions fire once per press; releases and auto-repeats pass on to the widget.
    if (!press || key->isAutoRepeat()) return false;
    auto click = [&](Control c) {
        // A disabled target ignores the key, but the key is still consumed.
        if (auto* b = qobject_cast<QAbstractButton*>(setup_.controls->at(c)); b && b->isEnabled()) b->click();
        return true;
    };
    if (is(StepPos1)) return click(Control::StepPlus);
    if (is(StepNeg1)) return click(Control::StepMinus);
    if (is(MoveToZero1)) return click(Control::MoveToX0Y0);
    if (is(DetectTouchPlate1)) return click(Control::DetectTouchplate);
    if (is(JogSpeedPos1) || is(JogSpeedNeg1)) {
        // Slowest to fastest.
        const Control order[] = {Control::SpeedRapid, Control::SpeedSlow, Control::SpeedMedium,
                                 Control::SpeedFast};
        // No checked speed counts as Medium (index 2). Example: with Fast checked (3), speed up
        // gives clamp(4, 0, 3) = 3, so Fast stays; with Scan checked (0), speed down stays at
        // Scan.
        int at = 2;
        for (int i = 0; i < 4; ++i)
            if (auto* r = qobject_cast<QAbstractButton*>(setup_.controls->at(order[i])); r && r->isChecked())
                at = i;
        at = std::clamp(at + (is(JogSpeedPos1) ? 1 : -1), 0, 3);
        return click(order[at]);
    }
    return false;
}

} // namespace millora
