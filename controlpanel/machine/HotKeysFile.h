#pragma once
// The operator's hot keys: two shortcuts per action, each a key code plus the
// modifier bits below (0 = none), kept as one 208-byte record file of
// little-endian signed 32-bit values.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

// Modifier bits of a shortcut value.
inline constexpr std::int32_t kShortcutShift = 0x2000;
inline constexpr std::int32_t kShortcutCtrl = 0x4000;
inline constexpr std::int32_t kShortcutAlt = 0x8000;

// Position of each shortcut in the record.
enum THotKey : int {
    JogXPos1,
    JogXPos2,
    JogXNeg1,
    JogXNeg2,
    JogYPos1,
    JogYPos2,
    JogYNeg1,
    JogYNeg2,
    JogZPos1,
    JogZPos2,
    JogZNeg1,
    JogZNeg2,
    JogAPos1,
    JogAPos2,
    JogANeg1,
    JogANeg2,
    JogSpeedPos1,
    JogSpeedPos2,
    JogSpeedNeg1,
    JogSpeedNeg2,
    StepPos1,
    StepPos2,
    StepNeg1,
    StepNeg2,
    MoveToZero1,
    MoveToZero2,
    LoadGCode1,
    LoadGCode2,
    DetectTouchPlate1,
    DetectTouchPlate2,
    RunFile1,
    RunFile2,
    Pause1,
    Pause2,
    Continue1,
    Continue2,
    EStop1,
    EStop2,
    IncreaseFro1,
    IncreaseFro2,
    DecreaseFro1,
    DecreaseFro2,
    RunScan1,
    RunScan2,
    XZero1,
    XZero2,
    YZero1,
    YZero2,
    ZZero1,
    ZZero2,
    ClearXYZ1,
    ClearXYZ2,
    HotKeyCount
};

struct THotKeysRec {
    std::array<std::int32_t, HotKeyCount> keys{};
    std::int32_t& operator[](THotKey k) { return keys[static_cast<size_t>(k)]; }
    std::int32_t operator[](THotKey k) const { return keys[static_cast<size_t>(k)]; }
    bool operator==(const THotKeysRec&) const = default;
};

inline constexpr size_t kHotKeysRecordSize = HotKeyCount * 4;

// The action names in record order, without the 1/2 suffix (26 names).
const char* HotKeyActionName(int action);

// The defaults into the first 40 values (up to IncreaseFro2); the others
// keep what they hold.
void LoadHotKeysDefault(THotKeysRec& rec);

std::string EncodeHotKeys(const THotKeysRec& rec);
// False when bytes hold less than one record; rec is then unchanged.
bool DecodeHotKeys(std::string_view bytes, THotKeysRec& rec);
