// Fixed values of the controller protocol shared by the driver and the
// simulated controller: pipes per kind, the selectors of the protected memory
// families and the guard value of page writes.
#pragma once

#include <cstdint>

namespace diz {

constexpr uint8_t kDirectPipe = 3;
constexpr uint8_t kDataReadPipe = 0x81;

inline uint8_t StreamPipeOf(int kind) {
    return kind == 6 ? 2 : 1;
}
inline uint8_t StatusPipeOf(int kind) {
    return kind == 6 ? 0x84 : 0x82;
}
inline bool IsControllerKind(int kind) {
    return kind == 2 || kind == 3 || kind == 5 || kind == 6;
}

// Opcode and request byte of the kind-6 status request.
constexpr uint8_t kStatusRequestOpcode = 245;
constexpr int kStatusRequestModeByte = 33;

// Guard selectors of the protected 512-byte pages 0x7000 and 0x7200.
constexpr uint32_t kGuardSelector512A = 0x5AFE7000u;
constexpr uint32_t kGuardSelector512B = 0x5AFE7200u;
// Guard selectors of the 2,048-byte pages and the 8 KB blocks; the first
// selects the job record.
constexpr uint32_t kGuardSelectorJob = 0x5AFEE000u;
constexpr uint32_t kGuardSelectorB = 0x5AFEF000u;
constexpr uint32_t kGuardSelectorC = 0x5AFEE800u;
// The value carried by every protected page write.
constexpr uint32_t kPageWriteGuard = 0xC0DEFACEu;

// Acknowledgements of the two stages of a 2,048-byte page write.
constexpr uint16_t kAckPageWriteReady = 25;
constexpr uint16_t kAckPageWriteDone = 27;

// 8 KB block bases of the three selectors.
constexpr uint32_t kPagedBaseJob = 0x11E000u;
constexpr uint32_t kPagedBaseB = 0x11F800u;
constexpr uint32_t kPagedBaseC = 0x11FC00u;

} // namespace diz
