#pragma once

#include "panel_actions.h"
#include "panel_view.h"
#include "run_session.h"
#include "serial_controller_link.h"
#include "usb_machine_link.h"

#include "controlpanel/machine/AxisRecords.h"
#include "controlpanel/machine/QZV.h"

#include <QString>

#include <functional>

namespace millora {

// Finding a controller and keeping the window's controls and position
// display in step with the connection: the serial link is asked first, the
// USB machine (when there is one) second.
class ConnectionController : public PanelActions {
public:
    // usb may be null: no USB machine object exists, its attempts are skipped.
    ConnectionController(RunSession& session, SerialControllerLink& serial, UsbMachineLink* usb, TQZV& qzv,
                         PanelView& view);

    // Tries both links until one is active or the operator gives up.
    void findController();
    void findUsbMachine();
    bool connectSerialController() override;
    void serialLinkLost() override;
    void connectUsbMachine();
    void disconnectControllers();

    void enableButtons(const QString& setName) override;
    void disableAllButtons() override;
    void showUnits();
    void refreshPosition() override;
    void callRefreshOnce() override;

    bool serialActive() const override { return serial_.active(); }
    bool usbActive() const override { return usb_ && usb_->active(); }

    // After the search at start: when the serial link found the LCD
    // pendant's boot loader, offer the controller or the LCD update.
    void offerPendantUpdate();

    // Firmware updates of the serial controller and of its LCD pendant,
    // offered by the questions; unset until those functions exist.
    void setFirmwareUpdate(std::function<void()> update) { firmwareUpdate_ = std::move(update); }
    void setLcdUpdate(std::function<void()> update) { lcdUpdate_ = std::move(update); }

    const ControllerIdentity& identity() const { return identity_; }
    const TXyza& position() const { return position_; }
    const TXyza& lastPosition() const { return lastPosition_; }
    const TXyza& crosshairPosition() const { return crosshair_; }

private:
    ControlSituation situation() const;
    // The end of a connection attempt: the link's buttons and units, or
    // everything closed again.
    void showConnected(ConnectionKind kind, const QString& status);
    void showConnectFailed();

    RunSession& s_;
    SerialControllerLink& serial_;
    UsbMachineLink* usb_;
    TQZV& qzv_;
    PanelView& view_;
    std::function<void()> firmwareUpdate_;
    std::function<void()> lcdUpdate_;
    ControllerIdentity identity_;
    TXyza position_;
    TXyza lastPosition_;
    TXyza crosshair_;
};

} // namespace millora
