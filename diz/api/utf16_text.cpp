/*
 * Converts text between UTF-16 and UTF-8, replacing each malformed unit or sequence with U+FFFD
 * rather than failing. BoundedUtf16 and BoundedUtf16ToUtf8 read caller strings with a length cap,
 * and CopyToFixedWide fills a fixed 256-unit buffer without splitting a surrogate pair.
 */
#include "diz/api/utf16_text.h"

#include "diz.h"

#include <algorithm>
#include <cstdint>

namespace diz {

namespace {

// Picks the 1- to 4-byte form by range; for example, U+00E9 becomes 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool isHigh(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLow(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

} // namespace

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A pair such as D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600, and both units
        // are consumed.
        if (isHigh(c) && i + 1 < text.size() && isLow(text[i + 1])) {
            appendUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (isHigh(c) || isLow(c)) {
            appendUtf8(out, 0xFFFD);
        } else {
            appendUtf8(out, c);
        }
    }
    return out;
}

std::string Utf16ToUtf8(const char16_t* text) {
    return text ? Utf16ToUtf8(std::u16string_view(text)) : std::string();
}

bool BoundedUtf16(const char16_t* text, std::u16string& out) {
    out.clear();
    // Null counts as empty text, not as an error.
    if (!text) return true;
    size_t n = 0;
    // Reads at most DIZ_MAX_TEXT_UNITS + 1 units, so an unterminated or over-long string is not
    // read further and is rejected.
    while (n <= DIZ_MAX_TEXT_UNITS && text[n] != 0)
        ++n;
    if (n > DIZ_MAX_TEXT_UNITS) return false;
    out.assign(text, n);
    return true;
}

bool BoundedUtf16ToUtf8(const char16_t* text, std::string& out) {
    std::u16string wide;
    out.clear();
    if (!BoundedUtf16(text, wide)) return false;
    out = Utf16ToUtf8(std::u16string_view(wide));
    return true;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<uint8_t>(text[i]);
        // Starts as U+FFFD with length 1, so a bad lead byte, a missing continuation, an overlong
        // form, a surrogate or a value above U+10FFFF consumes one byte and yields one
        // replacement; for example, C0 80 decodes to 0, which is below 0x80, and gives two
        // replacements.
        char32_t cp = 0xFFFD;
        size_t len = 1;
        auto cont = [&](size_t k) {
            return i + k < text.size() && (static_cast<uint8_t>(text[i + k]) & 0xC0) == 0x80;
        };
        auto bits = [&](size_t k) { return char32_t(static_cast<uint8_t>(text[i + k]) & 0x3F); };
        if (b0 < 0x80) {
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0 && cont(1)) {
            const char32_t v = (char32_t(b0 & 0x1F) << 6) | bits(1);
            if (v >= 0x80) cp = v, len = 2;
        } else if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
            const char32_t v = (char32_t(b0 & 0x0F) << 12) | (bits(1) << 6) | bits(2);
            if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) cp = v, len = 3;
        } else if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
            const char32_t v = (char32_t(b0 & 0x07) << 18) | (bits(1) << 12) | (bits(2) << 6) | bits(3);
            if (v >= 0x10000 && v <= 0x10FFFF) cp = v, len = 4;
        }
        if (cp >= 0x10000) {
            // Code points above U+FFFF are split back into a surrogate pair.
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += len;
    }
    return out;
}

void CopyToFixedWide(std::u16string_view text, char16_t (&buffer)[256]) {
    size_t n = std::min<size_t>(text.size(), 255);
    // When a cut at 255 units would separate a high surrogate from its low half, one unit less is
    // kept, so 254 units are copied.
    if (n == 255 && n < text.size() && isHigh(text[n - 1]) && isLow(text[n])) --n;
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
}

} // namespace diz
