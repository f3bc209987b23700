// UTF-8 inside the library, UTF-16 at the C interface.
#pragma once

#include <string>
#include <string_view>

namespace diz {

// A null pointer gives an empty text; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(const char16_t* text);
std::string Utf16ToUtf8(std::u16string_view text);
// Invalid UTF-8 bytes become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

// Copies into a zero-terminated buffer of 256 units, cut at 255 units
// without splitting a surrogate pair.
void CopyToFixedWide(std::u16string_view text, char16_t (&buffer)[256]);

} // namespace diz
