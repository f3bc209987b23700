/*
 * Reads one named section of an INI text into lower-cased key and value pairs and answers typed
 * lookups on them. read loads the whole file in binary and hands it to parse. parse scans line by
 * line, starts collecting at the first header matching the name and stops at the next header.
 * Every lookup goes through the stored pairs by lower-cased key, with a fallback for anything
 * missing or malformed.
 */
#include "lx/post/ini_section.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <map>

namespace lx {
namespace {

std::string lower(std::string text) {
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trimmed(const std::string& text) {
    // Only spaces and tabs count as blanks; an all-blank text gives an empty string.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string withoutTrailingBlanks(const std::string& text) {
    const auto last = text.find_last_not_of(" \t");
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::optional<long long> parseInteger(const std::string& text) {
    const std::string t = trimmed(text);
    long long value = 0;
    const char* begin = t.data();
    // from_chars accepts no leading '+', so one is skipped here; " +42 " gives 42, while "4x" or
    // "" give nothing because the whole text must be consumed.
    if (!t.empty() && t.front() == '+') ++begin;
    const auto [end, ec] = std::from_chars(begin, t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size() || begin == end) return std::nullopt;
    return value;
}

} // namespace

std::optional<IniSection> IniSection::read(const std::filesystem::path& file, const std::string& section) {
    // Binary mode keeps each '\r', and parse strips it, so CRLF and LF files read alike.
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parse(text, section);
}

std::optional<IniSection> IniSection::parse(const std::string& text, const std::string& section) {
    const std::string wanted = lower(trimmed(section));
    std::optional<IniSection> result;
    bool inside = false;
    size_t pos = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0; // an editor's UTF-8 mark
    // The <= lets a last line without '\n' be read; a text ending in '\n' yields one final empty
    // line, which is skipped.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();

        const std::string t = trimmed(line);
        if (!t.empty() && t.front() == '[') {
            const auto close = t.find(']');
            // The first section of that name counts, as with the usual INI readers.
            if (inside) break;
            // The name is the text between '[' and the first ']', trimmed and lower-cased, and a
            // header with no ']' never matches. A matching header makes a present but empty
            // section even if no keys follow.
            inside = close != std::string::npos && lower(trimmed(t.substr(1, close - 1))) == wanted;
            if (inside) result.emplace();
            continue;
        }
        // Lines before the section, blank lines and lines starting with ';' are skipped.
        if (!inside || t.empty() || t.front() == ';') continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        // "  Speed = 30 " gives the key "speed" and the value " 30", since the value keeps its
        // leading blank.
        const std::string key = lower(trimmed(line.substr(0, eq)));
        if (key.empty()) continue;
        // A key already stored keeps its first value; later repeats are ignored.
        if (std::none_of(result->fEntries.begin(), result->fEntries.end(),
                         [&key](const auto& entry) { return entry.first == key; }))
            result->fEntries.emplace_back(key, withoutTrailingBlanks(line.substr(eq + 1)));
    }
    return result;
}

std::optional<std::string> IniSection::value(const std::string& key) const {
    // The key argument is lower-cased but not trimmed, so apart from case it must match the stored
    // key exactly.
    const std::string wanted = lower(key);
    for (const auto& [k, v] : fEntries)
        if (k == wanted) return v;
    return std::nullopt;
}

std::string IniSection::value(const std::string& key, const std::string& fallback) const {
    return value(key).value_or(fallback);
}

long long IniSection::integer(const std::string& key, long long fallback) const {
    const auto text = value(key);
    if (!text) return fallback;
    return parseInteger(*text).value_or(fallback);
}

bool IniSection::boolean(const std::string& key, bool fallback) const {
    // Any whole number other than 0 is true; text that is not a whole number, such as "true",
    // gives the fallback.
    const auto number = integer(key, fallback ? 1 : 0);
    return number != 0;
}

std::vector<std::pair<int, std::string>> IniSection::numbered(const std::string& prefix, int limit) const {
    const std::string p = lower(prefix);
    std::map<int, std::string> found;
    for (const auto& [key, v] : fEntries) {
        if (key.size() <= p.size() || key.compare(0, p.size(), p) != 0) continue;
        const std::string digits = key.substr(p.size());
        // Only digits may follow the prefix, so no sign gets through. The map orders by n and
        // keeps the first entry for each n, so of "tool01" and "tool1" only the first listed is
        // kept as n 1.
        if (!std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        const auto n = parseInteger(digits);
        // With prefix "T" and limit 4, the keys "t0", "t2" and "t10" give (0, ...) and (2, ...).
        if (n && *n < limit) found.emplace(static_cast<int>(*n), v);
    }
    return {found.begin(), found.end()};
}

} // namespace lx
