#pragma once
// Stored shortcut values (a key code of the stored record plus its Ctrl,
// Shift and Alt bits) to Qt key combinations and back.

#include <QKeyCombination>

#include <cstdint>

namespace millora {

// An empty combination for 0 or a key code without a Qt key.
QKeyCombination KeyCombinationOfShortcut(std::int32_t shortcut);
// 0 for no key or a key the stored record has no code for.
std::int32_t ShortcutOfKeyCombination(QKeyCombination combination);

} // namespace millora
