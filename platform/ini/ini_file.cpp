/*
 * Keeps an INI document in memory as a preamble of loose lines plus an ordered list of sections,
 * each holding its lines in file order. Comments, blank lines and unrecognised lines are kept as
 * raw text, so text() writes them back unchanged. load() reads a whole file and hands it to
 * parse(), which rebuilds both lists, and save() writes what text() produces. Readers find
 * sections and keys by ASCII case-insensitive comparison and fall back to a default when a key is
 * missing or its value does not parse. Writers create sections and keys on demand.
 */
#include "ini/ini_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

namespace platform {

namespace {

// Folds only A to Z to lower case, so bytes outside ASCII must match exactly. Strings of different
// length fail at once: "Port" matches "PORT" but not "Ports".
bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb) return false;
    }
    return true;
}

// Strips spaces, tabs, CR and LF from both ends, and an all-blank or empty input gives an empty
// view. The result views the caller's storage, so it lives only as long as that storage.
std::string_view trim(std::string_view s) {
    const char* blanks = " \t\r\n";
    const size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const size_t last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

} // namespace

// Both lists are cleared before anything can fail, so a failed load leaves the object empty rather
// than holding the previous file.
bool IniFile::load(const std::filesystem::path& path) {
    preamble_.clear();
    sections_.clear();
    // A folder opens like an empty file here; it is no INI file.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // The file is read whole in binary mode so CR bytes reach parse(), which strips them itself.
    std::ostringstream buf;
    buf << in.rdbuf();
    parse(buf.str());
    return true;
}

bool IniFile::save(const std::filesystem::path& path) const {
    // Truncates any existing file first; the stream state after the write tells whether every byte
    // went out.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const std::string t = text();
    out.write(t.data(), static_cast<std::streamsize>(t.size()));
    return static_cast<bool>(out);
}

void IniFile::parse(std::string_view text) {
    preamble_.clear();
    sections_.clear();
    size_t pos = 0;
    // The loop runs while pos <= size so that a final line without a newline is still seen. When
    // the text ends in a newline, the last pass sees an empty line at the end and breaks below, so
    // "a\n" yields one line, not two.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // Drops one CR so CRLF files parse the same as LF files; raw lines lose it too, so text()
        // writes LF only.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const bool lastLine = end == text.size();
        pos = end + 1;
        if (lastLine && line.empty()) break;

        const std::string_view t = trim(line);
        // Lines before the first header go to the preamble; later lines go to the most recently
        // opened section.
        std::vector<Line>& target = sections_.empty() ? preamble_ : sections_.back().lines;
        // A header needs '[' first and a ']' somewhere. Text after ']' is ignored and the name
        // between the brackets is trimmed, so "[ Main ] x" opens section "Main". A '[' without ']'
        // falls through and is handled as an ordinary line.
        if (!t.empty() && t.front() == '[') {
            const size_t close = t.find(']');
            if (close != std::string_view::npos) {
                sections_.push_back(Section{std::string(trim(t.substr(1, close - 1))), {}});
                continue;
            }
        }
        // The split uses the first '=' in the line, so later '=' characters stay in the value: "a
        // = b=c" gives key "a" and value "b=c".
        const size_t eq = line.find('=');
        // Comments, blank lines, lines without '=', lines with an empty key and any key line in
        // the preamble are kept verbatim with an empty key. That empty key is what marks them as
        // non-keys everywhere else.
        if (t.empty() || t.front() == ';' || t.front() == '#' || eq == std::string_view::npos ||
            sections_.empty() || trim(line.substr(0, eq)).empty()) {
            target.push_back(Line{{}, {}, std::string(line)});
            continue;
        }
        target.push_back(
            Line{std::string(trim(line.substr(0, eq))), std::string(trim(line.substr(eq + 1))), {}});
    }
}

// Key lines come out as key=value with no blanks around '=', whatever spacing they had when read.
// Raw lines come out as read, headers as "[name]", and each line ends in LF.
std::string IniFile::text() const {
    std::string out;
    auto put = [&out](const std::vector<Line>& lines) {
        for (const Line& l : lines) {
            out += l.key.empty() ? l.raw : l.key + "=" + l.value;
            out += '\n';
        }
    };
    put(preamble_);
    for (const Section& s : sections_) {
        out += "[" + s.name + "]\n";
        put(s.lines);
    }
    return out;
}

// Returns the first section whose name matches, so when a file repeats a section name, the later
// copies are never found by readers or writers.
const IniFile::Section* IniFile::findSection(std::string_view name) const {
    for (const Section& s : sections_)
        if (equalsNoCase(s.name, name)) return &s;
    return nullptr;
}

// Reuses the const lookup and casts const away; this overload is only reachable through a
// non-const object.
IniFile::Section* IniFile::findSection(std::string_view name) {
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

// Raw lines are skipped by their empty key, and only the first matching key counts.
const IniFile::Line* IniFile::findKey(const Section& s, std::string_view key) {
    for (const Line& l : s.lines)
        if (!l.key.empty() && equalsNoCase(l.key, key)) return &l;
    return nullptr;
}

bool IniFile::hasSection(std::string_view section) const {
    return findSection(section) != nullptr;
}

bool IniFile::hasKey(std::string_view section, std::string_view key) const {
    const Section* s = findSection(section);
    return s && findKey(*s, key);
}

// Names come out in file order and repeat if the file repeated a header.
std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> names;
    for (const Section& s : sections_)
        names.push_back(s.name);
    return names;
}

// An unknown section gives an empty list.
std::vector<std::string> IniFile::keys(std::string_view section) const {
    std::vector<std::string> names;
    if (const Section* s = findSection(section))
        for (const Line& l : s->lines)
            if (!l.key.empty()) names.push_back(l.key);
    return names;
}

// Values were trimmed at parse time, so surrounding blanks are never returned.
std::string IniFile::readString(std::string_view section, std::string_view key, std::string_view def) const {
    const Section* s = findSection(section);
    const Line* l = s ? findKey(*s, key) : nullptr;
    return l ? l->value : std::string(def);
}

// from_chars rejects a leading '+', so one is stripped by hand. The whole trimmed text must be
// consumed: "12 " passes, while "12a", "0x1F", "" and values beyond long long fail and leave out
// untouched.
bool IniFile::parseInteger(std::string_view text, long long& out) {
    text = trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long v = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return false;
    out = v;
    return true;
}

// Follows the same rules as parseInteger, and from_chars ignores the user's locale. "inf" and
// "nan" parse but are rejected by isfinite, and overflowing values fail through ec.
bool IniFile::parseDouble(std::string_view text, double& out) {
    text = trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double v = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

std::string IniFile::formatDouble(double value) {
    char buf[64];
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, ptr) : std::string("0");
}

// v starts at def and a failed parse leaves v untouched, so every failure path gives def.
long long IniFile::readInteger(std::string_view section, std::string_view key, long long def) const {
    long long v = def;
    const Section* s = findSection(section);
    const Line* l = s ? findKey(*s, key) : nullptr;
    return l && parseInteger(l->value, v) ? v : def;
}

double IniFile::readDouble(std::string_view section, std::string_view key, double def) const {
    double v = def;
    const Section* s = findSection(section);
    const Line* l = s ? findKey(*s, key) : nullptr;
    return l && parseDouble(l->value, v) ? v : def;
}

// Only integer text counts: any nonzero number is true and 0 is false. Words such as "true" are
// not integers and give the default.
bool IniFile::readBool(std::string_view section, std::string_view key, bool def) const {
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    // An unknown section is appended at the end of the file under the name exactly as given.
    Section* s = findSection(section);
    if (!s) {
        sections_.push_back(Section{std::string(section), {}});
        // s points into sections_, which is not resized again while s is in use.
        s = &sections_.back();
    }
    // A value cannot hold a line break: it would split into another key.
    std::string v(value);
    std::replace(v.begin(), v.end(), '\n', ' ');
    std::replace(v.begin(), v.end(), '\r', ' ');
    // An existing key keeps its position and its original spelling; only its value changes.
    for (Line& l : s->lines)
        if (!l.key.empty() && equalsNoCase(l.key, key)) {
            l.value = std::move(v);
            return;
        }
    // Keep trailing blank lines after the new key so sections stay separated.
    auto at = s->lines.end();
    // If a section ends with "a=1" followed by a blank line, at stops before the blank line, so
    // "b=2" lands between them.
    while (at != s->lines.begin() && (at - 1)->key.empty() && trim((at - 1)->raw).empty())
        --at;
    s->lines.insert(at, Line{std::string(key), std::move(v), {}});
}

void IniFile::writeInteger(std::string_view section, std::string_view key, long long value) {
    writeString(section, key, std::to_string(value));
}

void IniFile::writeDouble(std::string_view section, std::string_view key, double value) {
    writeString(section, key, formatDouble(value));
}

// Writes "1" or "0", which readBool reads back through readInteger.
void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
    writeString(section, key, value ? "1" : "0");
}

// Removes every section with that name, not just the first, together with all of its lines.
void IniFile::eraseSection(std::string_view section) {
    std::erase_if(sections_, [&](const Section& s) { return equalsNoCase(s.name, section); });
}

// Removes every matching key line in the first matching section; neighbouring comments stay.
void IniFile::eraseKey(std::string_view section, std::string_view key) {
    if (Section* s = findSection(section))
        std::erase_if(s->lines, [&](const Line& l) { return !l.key.empty() && equalsNoCase(l.key, key); });
}

} // namespace platform
