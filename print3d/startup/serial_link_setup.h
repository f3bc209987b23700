#pragma once

class TComport;

namespace print3d {

// Prepares the print program's serial link for its controller: rates,
// reply texts and the command stages of the device search.
void SetupSerialLink(TComport& link);

} // namespace print3d
