#pragma once

#include <optional>
#include <string>

namespace lx {

// A token's number format comes from a user-editable file, so it is used
// only when it holds at most one numeric printf conversion (d i u f F e E
// g G, with flags, a width and a precision below 100) and nothing else that
// printf would interpret.
bool IsSafeNumberFormat(const std::string& form);

// Formats value with a safe form; integer conversions take the value
// rounded half to even. The decimal separator is always ".", whatever the
// locale. Empty optional for an unsafe form.
std::optional<std::string> FormatNumber(const std::string& form, double value);

} // namespace lx
