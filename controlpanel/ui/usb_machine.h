#pragma once

#include "roviv_link.h"

#include "controlpanel/machine/DizCalls.h"
#include "controlpanel/machine/Roviv.h"

namespace millora {

// The USB machine object on the linked motion library, with the face the
// connection controller uses.
struct UsbMachine {
    UsbMachine(const TQZV& qzv, TMessageDialogs& dialogs, std::filesystem::path startupFolder,
               TRoviv::DelayFunction delay)
        : roviv(calls, qzv, dialogs, std::move(startupFolder), std::move(delay)), link(roviv) {}

    TDizLibraryCalls calls;
    TRoviv roviv;
    RovivLink link;
};

} // namespace millora
