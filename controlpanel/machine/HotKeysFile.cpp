/*
 * Names the hot-key actions, fills in the default shortcuts and turns a record into bytes and
 * back. EncodeHotKeys writes each value as four bytes with the low byte first, and DecodeHotKeys
 * rebuilds them in the same order, so a record survives a round trip unchanged.
 */
#include "controlpanel/machine/HotKeysFile.h"

namespace {

// One name per pair of shortcuts: THotKey alternates the 1 and 2 entry of each action, so action n
// covers record positions 2n and 2n+1.
constexpr const char* kActionNames[HotKeyCount / 2] = {
    "JogXPos",          "JogXNeg",     "JogYPos",     "JogYNeg",  "JogZPos",  "JogZNeg",     "JogAPos",
    "JogANeg",          "JogSpeedPos", "JogSpeedNeg", "StepPos",  "StepNeg",  "MoveToZero",  "LoadGCode",
    "DetectTouchPlate", "RunFile",     "Pause",       "Continue", "EStop",    "IncreaseFro", "DecreaseFro",
    "RunScan",          "XZero",       "YZero",       "ZZero",    "ClearXYZ",
};

} // namespace

const char* HotKeyActionName(int action) {
    // Any action outside 0..25, negatives included, gives an empty text instead of an index into
    // the table.
    return action >= 0 && action < HotKeyCount / 2 ? kActionNames[action] : "";
}

void LoadHotKeysDefault(THotKeysRec& rec) {
    // Clears positions 0 through 39 first, so only the shortcuts set below are nonzero there.
    for (int i = JogXPos1; i <= IncreaseFro2; ++i)
        rec.keys[static_cast<size_t>(i)] = 0;
    rec[JogXPos1] = 39; // Right arrow
    rec[JogXNeg1] = 37; // Left arrow
    rec[JogYPos1] = 38; // Up arrow
    rec[JogYNeg1] = 40; // Down arrow
    rec[JogZPos1] = 33; // Page Up
    rec[JogZNeg1] = 34; // Page Down
    rec[JogAPos1] = 33;
    rec[JogANeg1] = 34;
    rec[JogSpeedPos1] = 36; // Home
    rec[JogSpeedNeg1] = 35; // End
    rec[StepPos1] = 107;    // numeric-pad +
    rec[StepNeg1] = 109;    // numeric-pad -
    rec[MoveToZero1] = 12;  // numeric-pad 5 without Num Lock
    // Letter shortcuts add the Ctrl bit to the character code, e.g. Ctrl+L is 0x4000 + 76 = 16460.
    rec[LoadGCode1] = kShortcutCtrl + 'L';
    rec[DetectTouchPlate1] = kShortcutCtrl + 'D';
    rec[RunFile1] = kShortcutCtrl + 'R';
    rec[Pause1] = kShortcutCtrl + 'P';
    rec[Continue1] = kShortcutCtrl + 'U';
    rec[EStop1] = kShortcutCtrl + 'E';
}

std::string EncodeHotKeys(const THotKeysRec& rec) {
    std::string bytes;
    bytes.reserve(kHotKeysRecordSize);
    for (std::int32_t v : rec.keys) {
        // The unsigned cast keeps a negative value's bits, so -1 is written as four 0xFF bytes.
        const auto u = static_cast<std::uint32_t>(v);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((u >> shift) & 0xFF));
    }
    return bytes;
}

bool DecodeHotKeys(std::string_view bytes, THotKeysRec& rec) {
    // Bytes past the first record are ignored.
    if (bytes.size() < kHotKeysRecordSize) return false;
    for (size_t i = 0; i < rec.keys.size(); ++i) {
        std::uint32_t u = 0;
        // Walks from the highest byte down, shifting left each time, so byte 0 ends up lowest, as
        // EncodeHotKeys wrote it.
        for (int b = 3; b >= 0; --b)
            u = (u << 8) | static_cast<unsigned char>(bytes[i * 4 + static_cast<size_t>(b)]);
        rec.keys[i] = static_cast<std::int32_t>(u);
    }
    return true;
}
