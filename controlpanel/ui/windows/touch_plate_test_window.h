#pragma once
// "Point Collector": shown before a touch-plate probe. Shows live whether the
// plate circuit is closed and asks whether the plate lies between bit and
// material.

#include "jog_controller.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace millora {

class TfrmTouchPlateTest : public QDialog {
    Q_OBJECT
public:
    struct Actions {
        std::function<bool()> circuitComplete;
        std::function<void()> raiseRouter;
        std::function<void()> jogCloserDown;
        std::function<void()> jogCloserUp;
    };
    TfrmTouchPlateTest(Actions actions, QWidget* parent = nullptr);

    // Modal; Cancel when closed otherwise.
    TouchplateAnswer ask();

    QLabel* lblTouchPlateSuccess = nullptr;
    QLabel* lblReady = nullptr;
    QLabel* lblNote = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnNo = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnMove = nullptr;
    QPushButton* btnJogIn = nullptr;
    QTimer* Timer1 = nullptr;

    static constexpr int NoResult = 7;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void Timer1Timer();
    void paused(const std::function<void()>& f);
    Actions actions_;
};

} // namespace millora
