#pragma once

// The parts of a print host that every window shares: Qt's event loop for
// message pumping, the fine-sliced delay and the user's time and date
// formats. The control window adds its texts, bar, buttons and views.

#include "common/core/Delay.h"
#include "print3d/pipeline/print_host.h"

namespace print3d {

class TQtPrintHost : public PrintHost {
public:
    explicit TQtPrintHost(TDelayClock& clock = SystemDelayClock()) : fClock(clock) {}

    void processMessages() override;
    void delay(int ms) override;
    std::string timeAndDate() override;

private:
    TDelayClock& fClock;
};

} // namespace print3d
