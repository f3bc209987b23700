/*
 * Modeless progress window driven from outside: callers set ProgressBar1's value, and a 500 ms
 * timer calls UpdateTexts with the seconds since the window was shown. The timer starts on show
 * and stops on hide or close. UpdateTexts redraws the caption, the counters and the estimate from
 * the bar's value and maximum, and it stops the timer once the bar is full.
 */
#include "common/ui/WaitingForm.h"

#include "common/core/WaitingTexts.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

TWaitingForm::TWaitingForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Waiting..."));
    setModal(false);
    setFont(QFont(QStringLiteral("Tahoma")));
    resize(292, 91);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    lblStatus = new QLabel(QStringLiteral("0"), this);
    lblMax = new QLabel(QStringLiteral("100"), this);
    lblEstimate = new QLabel(QStringLiteral("Estimated wait... 00:00"), this);
    Label1 = new QLabel(QStringLiteral("Working on file...."), this);
    lblFilenameLoading = new QLabel(this);
    // Starts hidden; its grid row is kept for when a caller shows it.
    lblFilenameLoading->hide();

    auto* layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0, 1, 2);
    layout->addWidget(lblFilenameLoading, 1, 0, 1, 2);
    layout->addWidget(ProgressBar1, 2, 0, 1, 2);
    layout->addWidget(lblStatus, 3, 0, Qt::AlignLeft);
    layout->addWidget(lblMax, 3, 1, Qt::AlignRight);
    layout->addWidget(lblEstimate, 4, 0, 1, 2);

    Timer1 = new QTimer(this);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TWaitingForm::Timer1Timer);
    dt1 = QDateTime::currentDateTime();
}

void TWaitingForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
    ProgressBar1->setValue(0);
    raise();
    lblMax->setText(QString::number(ProgressBar1->maximum()));
    // The start time is taken again here so that the elapsed time counts from each showing, not
    // from construction.
    dt1 = QDateTime::currentDateTime();
    Timer1->start();
}

void TWaitingForm::hideEvent(QHideEvent* event) {
    Timer1->stop();
    QDialog::hideEvent(event);
}

void TWaitingForm::closeEvent(QCloseEvent* event) {
    Timer1->stop();
    QDialog::closeEvent(event);
}

void TWaitingForm::Timer1Timer() {
    UpdateTexts(dt1.secsTo(QDateTime::currentDateTime()));
}

void TWaitingForm::UpdateTexts(qint64 elapsedSeconds) {
    const int position = ProgressBar1->value();
    const int maximum = ProgressBar1->maximum();
    // At or past the maximum the timer stops, but the texts below still update this once, so the
    // final counts are shown.
    if (position >= maximum) {
        raise();
        Timer1->stop();
    }
    lblMax->setText(QString::number(maximum));
    setWindowTitle(RunTimeCaption(elapsedSeconds));
    lblStatus->setText(QString::number(position));
    lblEstimate->setText(EstimateText(elapsedSeconds, position, maximum));
    // repaint paints at once instead of waiting for the event loop.
    ProgressBar1->repaint();
}
