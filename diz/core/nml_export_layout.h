// The byte layout in which a command record is copied out to a host.
#pragma once

#include <array>
#include <cstdint>

#include "diz/core/nml_types.h"

namespace diz {

constexpr std::size_t ExportedNMLCommandSize = 720;

using ExportedNMLCommand = std::array<uint8_t, ExportedNMLCommandSize>;

// Writes the record in its 720-byte little-endian host layout. The two
// reference slots (data array and text) are written as 0: a host cannot use
// pointers into the library's memory, and they would dangle once the record
// changes.
void PackNMLCommand(const TNMLCommand& cmd, uint8_t* out);
ExportedNMLCommand PackNMLCommand(const TNMLCommand& cmd);

// Offsets of the exported layout, for the packer and its tests.
namespace nml_offset {
constexpr std::size_t ComCode = 0;
constexpr std::size_t CommandType = 4;
constexpr std::size_t ID = 8;
constexpr std::size_t Index = 24;
constexpr std::size_t AxisMask = 28;
constexpr std::size_t StartAxes = 32;
constexpr std::size_t Axes = 68;
constexpr std::size_t DeltaPos = 104;
constexpr std::size_t EndPos = 216;
constexpr std::size_t LaserStartPos = 328;
constexpr std::size_t Center = 440;
constexpr std::size_t Normal = 464;
constexpr std::size_t Turn = 488;
constexpr std::size_t FeedMMSec = 496;
constexpr std::size_t AccMMSecSec = 504;
constexpr std::size_t SpindleSpeed = 512;
constexpr std::size_t Relative = 516;
constexpr std::size_t Data = 517;
constexpr std::size_t Steps = 524;
constexpr std::size_t Generic = 640;
constexpr std::size_t Planner = 696;
} // namespace nml_offset

} // namespace diz
