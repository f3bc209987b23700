/*
 * Builds the touch-plate check dialog, whose 50 ms timer polls the circuitComplete action and
 * swaps the success label for the ready label and note. ask() runs the dialog modally and maps its
 * result code to a TouchplateAnswer: Yes gives Accepted, No gives the dialog's own NoResult code,
 * and anything else is Cancel. The raise and jog buttons call the caller's actions through
 * paused(), which stops polling while an action runs. Showing the dialog starts the polling;
 * hiding or closing it stops the polling.
 */
#include "touch_plate_test_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace millora {

// Any Actions member may be empty. Every use checks it before calling, and an empty
// circuitComplete reads as an open circuit.
TfrmTouchPlateTest::TfrmTouchPlateTest(Actions actions, QWidget* parent)
    : QDialog(parent), actions_(std::move(actions)) {
    setWindowTitle(QStringLiteral("Point Collector"));
    setMinimumWidth(460);
    auto* layout = new QVBoxLayout(this);
    auto* label1 = new QLabel(
        QStringLiteral(
            "Please test the touch plate by touching the plate to the bit or the grounded spindle."),
        this);
    label1->setWordWrap(true);
    layout->addWidget(label1);
    lblTouchPlateSuccess = new QLabel(QStringLiteral("Success! Touch Circuit Complete"), this);
    lblTouchPlateSuccess->setObjectName(QStringLiteral("lblTouchPlateSuccess"));
    lblReady = new QLabel(QStringLiteral("Ready touchplate for collection then"), this);
    lblReady->setObjectName(QStringLiteral("lblReady"));
    lblReady->setToolTip(QStringLiteral("Connect the touchplate magnet to the router!"));
    auto* lblUse = new QLabel(
        QStringLiteral("Will touchplate be used BETWEEN the router bit and the material or spindle?"), this);
    lblUse->setWordWrap(true);
    lblNote = new QLabel(this);
    lblNote->setWordWrap(true);
    for (QWidget* w : {static_cast<QWidget*>(lblTouchPlateSuccess), static_cast<QWidget*>(lblReady),
                       static_cast<QWidget*>(lblUse), static_cast<QWidget*>(lblNote)})
        layout->addWidget(w);
    auto* answers = new QHBoxLayout;
    btnOk = new QPushButton(QStringLiteral("Yes"), this);
    btnNo = new QPushButton(QStringLiteral("No"), this);
    btnNo->setToolTip(QStringLiteral("Touchplate Thickness = 0.0"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    for (QPushButton* b : {btnOk, btnNo, btnCancel})
        answers->addWidget(b);
    layout->addLayout(answers);
    auto* moves = new QHBoxLayout;
    btnMove = new QPushButton(QStringLiteral("Raise Router"), this);
    btnMove->setToolTip(QStringLiteral("Moves Router Away From Material to increase space for touchplate"));
    btnJogIn = new QPushButton(QStringLiteral("Jog Closer"), this);
    btnJogIn->setToolTip(
        QStringLiteral("Moves Router Closer to Material to decrease space for touchplate tapoff"));
    moves->addWidget(btnMove);
    moves->addWidget(btnJogIn);
    layout->addLayout(moves);

    Timer1 = new QTimer(this);
    // At 50 ms the labels follow the plate circuit about twenty times a second.
    Timer1->setInterval(50);
    connect(Timer1, &QTimer::timeout, this, &TfrmTouchPlateTest::Timer1Timer);
    connect(btnOk, &QPushButton::clicked, this, [this] {
        Timer1->stop();
        done(QDialog::Accepted);
    });
    connect(btnNo, &QPushButton::clicked, this, [this] {
        Timer1->stop();
        // NoResult (7) is a result code of its own, so ask() can tell No apart from Accepted and
        // Rejected.
        done(NoResult);
    });
    // Cancel leaves the timer running here. done() hides the dialog, and hideEvent then stops the
    // timer.
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(btnMove, &QPushButton::clicked, this, [this] {
        if (actions_.raiseRouter) paused(actions_.raiseRouter);
    });
    // Jogging closer is split across press and release. The press action runs with polling paused
    // for the call only. The release action is called directly, not through paused.
    connect(btnJogIn, &QPushButton::pressed, this, [this] {
        if (actions_.jogCloserDown) paused(actions_.jogCloserDown);
    });
    connect(btnJogIn, &QPushButton::released, this, [this] {
        if (actions_.jogCloserUp) actions_.jogCloserUp();
    });
}

// Stops the timer so Timer1Timer cannot query the circuit while f runs. It restarts only if it was
// running before and the dialog is still visible, so an action that ends the dialog does not
// restart polling.
void TfrmTouchPlateTest::paused(const std::function<void()>& f) {
    const bool running = Timer1->isActive();
    Timer1->stop();
    f();
    if (running && isVisible()) Timer1->start();
}

TouchplateAnswer TfrmTouchPlateTest::ask() {
    // exec blocks until done() or a close. A close from the window frame yields Rejected, which
    // falls through to Cancel.
    const int result = exec();
    if (result == QDialog::Accepted) return TouchplateAnswer::Plate;
    if (result == NoResult) return TouchplateAnswer::NoPlate;
    return TouchplateAnswer::Cancel;
}

void TfrmTouchPlateTest::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    btnNo->show();
    // The No button and the note text are set again on every show.
    lblNote->setText(
        QStringLiteral("The Router will move towards the material when [Yes] or [No] is selected"));
    // One immediate poll sets the labels for the first paint instead of 50 ms later.
    Timer1Timer();
    Timer1->start();
}

void TfrmTouchPlateTest::closeEvent(QCloseEvent* event) {
    Timer1->stop();
    QDialog::closeEvent(event);
}

void TfrmTouchPlateTest::hideEvent(QHideEvent* event) {
    // However the window ends, the circuit is no longer polled.
    Timer1->stop();
    QDialog::hideEvent(event);
}

void TfrmTouchPlateTest::Timer1Timer() {
    // When the circuit is closed only the success label shows. Otherwise the ready label and the
    // note show in its place.
    const bool closed = actions_.circuitComplete && actions_.circuitComplete();
    lblTouchPlateSuccess->setVisible(closed);
    lblReady->setVisible(!closed);
    lblNote->setVisible(!closed);
}

} // namespace millora
