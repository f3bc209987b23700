// UTF-8 inside the library, UTF-16 at the C interface.
#pragma once

#include <string>
#include <string_view>

namespace diz {

// A null pointer gives an empty text; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(const char16_t* text);
std::string Utf16ToUtf8(std::u16string_view text);
// A text from the host, read no further than its bound (DIZ_MAX_TEXT_UNITS
// units before the terminator). False, with out empty, when the terminator is
// not within the bound; a null pointer gives an empty text.
bool BoundedUtf16(const char16_t* text, std::u16string& out);
bool BoundedUtf16ToUtf8(const char16_t* text, std::string& out);
// Invalid UTF-8 bytes become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

// Copies into a zero-terminated buffer of 256 units, cut at 255 units
// without splitting a surrogate pair.
void CopyToFixedWide(std::u16string_view text, char16_t (&buffer)[256]);

} // namespace diz
