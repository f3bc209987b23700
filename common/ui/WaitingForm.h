#pragma once
// Small modeless progress window shown while a run or a file transfer works:
// elapsed time in its caption and an estimate of the total time.

#include <QDateTime>
#include <QDialog>

class QLabel;
class QProgressBar;
class QTimer;

class TWaitingForm : public QDialog {
    Q_OBJECT
public:
    explicit TWaitingForm(QWidget* parent = nullptr);

    // Updates caption and labels as if elapsedSeconds had passed since shown.
    void UpdateTexts(qint64 elapsedSeconds);

    QProgressBar* ProgressBar1;
    QLabel* lblStatus;
    QLabel* lblMax;
    QLabel* lblEstimate;
    QLabel* Label1;
    QLabel* lblFilenameLoading;
    QTimer* Timer1;
    QDateTime dt1;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void Timer1Timer();
};
