/*
 * Turns G-code file bytes into UTF-16 text. decode_gcode_bytes strips a UTF-8 byte-order mark,
 * then decodes as UTF-8 when valid_utf8 accepts every byte, and otherwise decodes byte by byte as
 * Windows-1252. split_gcode_lines breaks decoded text at newlines and drops carriage returns.
 * read_file_bytes loads a whole file through stdio and reports whether reading succeeded.
 */
#include "diz/interp/gcode_file_text.h"

#include "diz/interp/interp_internal.h"

#include <cstdint>
#include <cstdio>

namespace diz {

namespace {

// Windows-1252 0x80..0x9F; the five undefined bytes map to themselves (as in
// the common "best fit" table).
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool valid_utf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t len;
        uint32_t cp;
        // ASCII bytes are one-byte sequences. Any other leading byte must match a 2-, 3- or 4-byte
        // pattern, and a stray continuation byte falls to the final else.
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the input is refused.
        if (i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        const uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        // This refuses overlong forms, values past U+10FFFF and surrogates. For example, C0 80
        // decodes to 0, which is below the two-byte minimum 0x80, so it fails.
        if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return false;
        i += len;
    }
    return true;
}

} // namespace

std::u16string decode_gcode_bytes(std::string_view bytes) {
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
        bytes.remove_prefix(3);
    // One bad sequence anywhere sends the whole input to Windows-1252, so two encodings are never
    // mixed.
    if (valid_utf8(bytes)) return from_utf8(bytes);
    std::u16string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // Outside 0x80 to 0x9F, Windows-1252 equals the code point, so 0xE9 stays U+00E9.
        out.push_back(c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : static_cast<char16_t>(c));
    }
    return out;
}

std::vector<std::u16string> split_gcode_lines(std::u16string_view text) {
    std::vector<std::u16string> lines;
    std::u16string line;
    for (char16_t c : text) {
        if (c == u'\r') continue;
        if (c == u'\n') {
            lines.push_back(std::move(line));
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    // A final line with no newline is kept. A trailing newline adds no empty line, though empty
    // lines between newlines are kept.
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

bool read_file_bytes(const std::string& path, std::string& bytes) {
    // stdio tells a failed read (a folder, an I/O error) from an empty file.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::string data;
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        data.append(chunk, n);
    // The loop stops on both end of file and error, and ferror tells the two apart. On error,
    // bytes is left unchanged.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return false;
    bytes = std::move(data);
    return true;
}

} // namespace diz
