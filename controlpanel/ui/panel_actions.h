#pragma once

#include <QString>

namespace millora {

// Main-window operations that the run paths call back into.
class PanelActions {
public:
    virtual ~PanelActions() = default;
    virtual bool connectSerialController() = 0;
    // The serial port went away: the link is closed and shown disconnected,
    // and the connect buttons are offered again.
    virtual void serialLinkLost() = 0;
    virtual void refreshPosition() = 0;
    virtual void callRefreshOnce() = 0;
    virtual void enableButtons(const QString& setName) = 0;
    virtual void disableAllButtons() = 0;
    virtual bool serialActive() const = 0;
    virtual bool usbActive() const = 0;
};

} // namespace millora
