/*
 * Converts between stored shortcut values and Qt key combinations. The low 16 bits hold a key
 * code, and separate bits hold Ctrl, Shift and Alt. Letters and digits map straight to Qt keys,
 * two numeric ranges give keypad digits and F1 to F12, and every other key goes through the one
 * table, which serves both directions.
 */
#include "hot_key_codes.h"

#include "controlpanel/machine/HotKeysFile.h"

#include <array>
#include <utility>

namespace millora {

namespace {

// keypad marks a code that stands for a keypad key, so the keypad modifier is added when reading
// and is expected when writing.
struct KeyCode {
    int code;
    Qt::Key key;
    bool keypad;
};

// Key codes other than letters, digits and function keys.
constexpr std::array<KeyCode, 22> kKeys{{
    {8, Qt::Key_Backspace, false}, {9, Qt::Key_Tab, false},       {12, Qt::Key_Clear, false},
    {13, Qt::Key_Return, false},   {27, Qt::Key_Escape, false},   {32, Qt::Key_Space, false},
    {33, Qt::Key_PageUp, false},   {34, Qt::Key_PageDown, false}, {35, Qt::Key_End, false},
    {36, Qt::Key_Home, false},     {37, Qt::Key_Left, false},     {38, Qt::Key_Up, false},
    {39, Qt::Key_Right, false},    {40, Qt::Key_Down, false},     {45, Qt::Key_Insert, false},
    {46, Qt::Key_Delete, false},   {106, Qt::Key_Asterisk, true}, {107, Qt::Key_Plus, true},
    {109, Qt::Key_Minus, true},    {110, Qt::Key_Period, true},   {111, Qt::Key_Slash, true},
    {19, Qt::Key_Pause, false},
}};

constexpr int kModifierMask = kShortcutCtrl | kShortcutShift | kShortcutAlt;

} // namespace

QKeyCombination KeyCombinationOfShortcut(std::int32_t shortcut) {
    const int code = shortcut & ~kModifierMask & 0xFFFF;
    Qt::KeyboardModifiers mods;
    if (shortcut & kShortcutCtrl) mods |= Qt::ControlModifier;
    if (shortcut & kShortcutShift) mods |= Qt::ShiftModifier;
    if (shortcut & kShortcutAlt) mods |= Qt::AltModifier;
    Qt::Key key = Qt::Key_unknown;
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) {
        key = static_cast<Qt::Key>(code);
    } else if (code >= 96 && code <= 105) {
        key = static_cast<Qt::Key>(Qt::Key_0 + (code - 96));
        mods |= Qt::KeypadModifier;
    } else if (code >= 112 && code <= 123) {
        key = static_cast<Qt::Key>(Qt::Key_F1 + (code - 112));
    } else {
        // The loop does not stop at a match, but no code repeats in the table, so at most one
        // entry matches.
        for (const KeyCode& k : kKeys)
            if (k.code == code) {
                key = k.key;
                if (k.keypad) mods |= Qt::KeypadModifier;
            }
    }
    if (code == 0 || key == Qt::Key_unknown) return QKeyCombination(Qt::Key_unknown);
    return QKeyCombination(mods, key);
}

std::int32_t ShortcutOfKeyCombination(QKeyCombination combination) {
    const Qt::Key key = combination.key();
    const Qt::KeyboardModifiers mods = combination.keyboardModifiers();
    const bool keypad = mods.testFlag(Qt::KeypadModifier);
    int code = 0;
    if ((key >= Qt::Key_A && key <= Qt::Key_Z)) {
        code = key;
    } else if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // A keypad digit goes back to 96 and up: Key_3 gives 99 with the keypad modifier and the
        // character code of 3 without it.
        code = keypad ? 96 + (key - Qt::Key_0) : key;
    } else if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        code = 112 + (key - Qt::Key_F1);
    } else {
        for (const KeyCode& k : kKeys)
            if (k.key == key) code = k.code;
        // Enter has no table entry of its own and is stored with the same code as Return.
        if (key == Qt::Key_Enter) code = 13;
    }
    // An unmapped key gives 0 before any modifier bit is added, so a lone modifier key never
    // yields a shortcut.
    if (code == 0) return 0;
    std::int32_t shortcut = code;
    if (mods.testFlag(Qt::ControlModifier)) shortcut |= kShortcutCtrl;
    if (mods.testFlag(Qt::ShiftModifier)) shortcut |= kShortcutShift;
    if (mods.testFlag(Qt::AltModifier)) shortcut |= kShortcutAlt;
    return shortcut;
}

} // namespace millora
