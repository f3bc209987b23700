#pragma once

#include <string_view>

namespace diz {

inline constexpr int kInterpErrorTextCount = 231;
// Codes below this carry no failure, so their lookup gives the empty text.
inline constexpr int kFirstTextedInterpCode = 3;

// The text of a reader or interpreter result code: the table entry for codes
// 3 to 230, the empty text for any other code. The text is static.
std::u16string_view interp_error_text(int code);

// The raw table entry for 0 to 230 ("No error" for 0 to 3), else empty.
std::u16string_view interp_error_table_entry(int code);

} // namespace diz
