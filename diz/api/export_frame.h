// Shared frame of every export in diz/api/exports_*.cpp.
//
// Each export body runs inside one of the Run* helpers below. They
//  - return 1 ("API not Inited") before DIZInit, ahead of everything else
//    (text exports return an empty text),
//  - apply the state guard CheckSystemState(mask) and return its code,
//  - catch every exception and return 999 (text exports an empty text), so
//    nothing is thrown across the C boundary.
// Example:
//   int32_t DIZPause(int32_t ComOptions) {
//       return diz::RunExport(diz::kGuardDriver, [&](diz::TCNCSystem& s) { ...; return 0; });
//   }
// Texts arrive as UTF-16: convert with Utf16ToUtf8 (api/utf16_text.h).
#pragma once

#include <cstdint>

#include "diz.h"
#include "diz/api/cnc_system.h"
#include "diz/api/utf16_text.h"

namespace diz {

// Guard bits, tested in this order: open destination (8), system (1),
// driver (2), e-stop latch (10), USB controller open (3).
constexpr int kGuardBitNone = 0x01;
constexpr int kGuardBitSystem = 0x02;
constexpr int kGuardBitDriver = 0x04;
constexpr int kGuardBitControllerOpen = 0x08;
constexpr int kGuardBitBufferClosed = 0x20;
constexpr int kGuardBitNoEstop = 0x40;

// The masks in use.
constexpr int kGuardNone = 1;
constexpr int kGuardSystem = 2;
constexpr int kGuardDriver = 6;
constexpr int kGuardController = 14;
constexpr int kGuardSystemNoEstop = 66;
constexpr int kGuardDriverNoEstop = 70;
constexpr int kGuardControllerNoEstop = 74;
constexpr int kGuardAll = 78;

// The first failing test of the mask, else 0.
int CheckSystemState(int mask);

template <class Body> int32_t RunExport(int mask, Body&& body) noexcept {
    TCNCSystem* system = nullptr;
    try {
        system = CNCSystem();
        if (!system) return DIZ_RESULT_API_NOT_INITED;
        if (const int guard = CheckSystemState(mask)) return guard;
        return static_cast<int32_t>(body(*system));
    } catch (...) {
        if (system) system->SetLastError(DIZ_RESULT_UNDEFINED_ERROR);
        return DIZ_RESULT_UNDEFINED_ERROR;
    }
}

// For exports without a guard: only the system must exist.
template <class Body> int32_t RunUnguardedExport(Body&& body) noexcept {
    return RunExport(kGuardNone, std::forward<Body>(body));
}

template <class Body> const char16_t* RunTextExport(Body&& body) noexcept {
    try {
        TCNCSystem* system = CNCSystem();
        if (!system) return u"";
        return body(*system);
    } catch (...) {
        return u"";
    }
}

template <class Body> void RunVoidExport(Body&& body) noexcept {
    try {
        if (TCNCSystem* system = CNCSystem()) body(*system);
    } catch (...) {
    }
}

// The identifier of a command issued through the exports.
inline TNMLid ExportCommandId(int comOptions, int gcID = -1) {
    return TNMLid{0, gcID, 0, comOptions};
}

// The system's interpreter; throws when there is none, which the Run*
// helpers turn into their error result.
TGCodeInterpreterNew& ExportInterpreter(TCNCSystem& s);

} // namespace diz
