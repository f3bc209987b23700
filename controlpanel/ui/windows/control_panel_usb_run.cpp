// The run buttons of the main window and the job run on the USB machine.
#include "control_panel_window.h"

namespace millora {

void TControlPanel::createUsbRun() {
    PanelView& view = *this;
    usbRunner_ = std::make_unique<UsbRunController>(session_, usbMachine_->roviv, view, *connection_);
    usbRunner_->setRunFiles([this] { return usbRunFiles_; });
    // The router question follows what the loaded file holds.
    usbRunner_->setLaserAtRisk([this] { return preview_.laserAtRisk(); });
    connect(usbRunner_.get(), &UsbRunController::runReturned, this, &TControlPanel::runReturned);
}

void TControlPanel::btnRunFileClick() {
    if (connection_->usbActive())
        usbRunner_->runFileClicked();
    else
        runner_->runFileClicked();
}

void TControlPanel::bnPauseClick() {
    if (connection_->usbActive())
        usbRunner_->pauseClicked();
    else
        runner_->pauseClicked();
}

void TControlPanel::bnContinueClick() {
    if (connection_->usbActive())
        usbRunner_->continueClicked();
    else
        runner_->continueClicked();
}

void TControlPanel::btnStopClick() {
    if (connection_->usbActive())
        usbRunner_->stopClicked();
    else
        runner_->stopClicked();
}

void TControlPanel::btnSoftResetClick() {
    if (connection_->usbActive())
        usbRunner_->softResetClicked();
    else
        runner_->softResetClicked();
}

} // namespace millora
