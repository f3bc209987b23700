/*
 * Keeps named print configurations as sections of an INI file. A reserved "last" section has a
 * "config" key that remembers the chosen set. TParameterSetStore holds the parsed file in fIni,
 * and save, erase and setLastName each write it back at once through write(), which replaces the
 * file through a temporary copy. names() applies the same name check as save(), so sections that
 * could not have been saved are not listed. SwitchParameterUnits converts the length and feed keys
 * between millimetres and inches.
 */
#include "print3d/control/parameter_sets.h"

#include "print3d/control/model_edits.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace print3d {
namespace {

constexpr const char* kLastSection = "last";
constexpr const char* kLastKey = "config";

// Compares bytes without regard to case. The unsigned char cast keeps bytes above 127 valid
// arguments for tolower.
bool sameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// decimals is the smallest number of decimals FormatKeepingValue starts from when it writes the
// converted value.
struct ConvertedKey {
    const char* key;
    int decimals;
    double fallback; // taken when the text is no number
};

// The lengths and feed rates of a set; counts, densities and the adhesive
// percentage keep their values in either unit.
constexpr ConvertedKey kConverted[] = {
    {"NozzleDia", 3, 0.4 / 25.4},
    {"Feedrate", 1, 0.4 / 25.4},
    {"Adjust", 1, 0.4 / 25.4},
    {"LayerThickness", 3, 0.4 / 25.4},
    {"FoundationHeight", 3, 0.025 / 25.4},
    {"FoundationFeedrate", 1, 100 / 25.4},
    {"FirstHeight", 1, 0.01 / 25.4},
    {"FillRate", 1, 0.01 / 25.4},
    {"Retraction", 1, 0.01 / 25.4},
    {"Protraction", 1, 0.01 / 25.4},
    {"XOffset2", 1, 0.01 / 25.4},
    {"XOffset3", 1, 0.01 / 25.4},
    {"YOffset2", 1, 0.01 / 25.4},
    {"YOffset3", 1, 0.01 / 25.4},
};

} // namespace

// The checks run in this order: blank, "last" in any case, brackets or line breaks, then a blank
// at either end. For example, " Fast" gets the last message.
std::optional<std::string> ParameterSetNameError(const std::string& name) {
    if (name.find_first_not_of(" \t") == std::string::npos)
        return "Please enter a name for the configuration.";
    if (sameNoCase(name, kLastSection)) return "\"last\" cannot be the name of a configuration.";
    if (name.find_first_of("[]\r\n") != std::string::npos)
        return "A configuration name cannot hold \"[\", \"]\" or a line break.";
    if (name.front() == ' ' || name.back() == ' ' || name.front() == '\t' || name.back() == '\t')
        return "A configuration name cannot begin or end with a blank.";
    return std::nullopt;
}

TParameterSetStore::TParameterSetStore(std::filesystem::path file) : fFile(std::move(file)) {}

// A failed load leaves fIni empty, so names() is empty and startName() gives none.
std::optional<std::string> TParameterSetStore::reload() {
    if (fIni.load(fFile)) return std::nullopt;
    fIni = {};
    return "Cannot read the print configurations in " + fFile.string() + "; the built-in values are used.";
}

std::vector<std::string> TParameterSetStore::names() const {
    std::vector<std::string> out;
    for (const std::string& s : fIni.sections())
        if (!sameNoCase(s, kLastSection) && !ParameterSetNameError(s)) out.push_back(s);
    return out;
}

bool TParameterSetStore::has(const std::string& name) const {
    return !sameNoCase(name, kLastSection) && fIni.hasSection(name);
}

std::string TParameterSetStore::lastName() const {
    return fIni.readString(kLastSection, kLastKey, "Default");
}

// The remembered name is matched without regard to case, and the spelling from the file is
// returned. Otherwise the first listed set is used, and when there is no valid section the result
// is none.
std::optional<std::string> TParameterSetStore::startName() const {
    const std::string last = lastName();
    for (const std::string& n : names())
        if (sameNoCase(n, last)) return n;
    const auto all = names();
    if (all.empty()) return std::nullopt;
    return all.front();
}

TPrintParameterSet TParameterSetStore::load(const std::string& name) const {
    return TPrintParameterSet::FromIni(fIni, name);
}

std::optional<std::string> TParameterSetStore::save(const TPrintParameterSet& set) {
    if (auto error = ParameterSetNameError(set.name)) return error;
    // Written anew so that the keys stand in their usual order behind any
    // keys of the section that are not read.
    for (const TParameterKey& k : ParameterSetKeys())
        fIni.eraseKey(set.name, k.key);
    for (const TParameterKey& k : ParameterSetKeys())
        fIni.writeString(set.name, k.key, set.text(k.key));
    return write();
}

std::optional<std::string> TParameterSetStore::erase(const std::string& name) {
    if (!has(name)) return "There is no configuration named \"" + name + "\".";
    fIni.eraseSection(name);
    return write();
}

std::optional<std::string> TParameterSetStore::setLastName(const std::string& name) {
    if (auto error = ParameterSetNameError(name)) return error;
    // An exact-case match with the stored name skips the write.
    if (fIni.readString(kLastSection, kLastKey, "") == name) return std::nullopt;
    fIni.writeString(kLastSection, kLastKey, name);
    return write();
}

// errno is saved before fclose, which could overwrite it. EIO stands in when a short write left
// errno at 0. rename replaces fFile only after the temporary file is fully written and synced.
std::optional<std::string> TParameterSetStore::write() {
    // Through a temporary file, so that a failed write never leaves the
    // sets half written.
    const std::filesystem::path temp = fFile.string() + ".new";
    const std::string text = fIni.text();
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) return "Cannot write " + fFile.string() + ": " + std::strerror(errno);
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    const bool flushed = std::fflush(out) == 0 && ::fsync(fileno(out)) == 0;
    const int error = errno;
    const bool closed = std::fclose(out) == 0;
    std::error_code ec;
    if (!written || !flushed || !closed) {
        std::filesystem::remove(temp, ec);
        return "Cannot write " + fFile.string() + ": " + std::strerror(error ? error : EIO);
    }
    std::filesystem::rename(temp, fFile, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return "Cannot write " + fFile.string() + ": " + ec.message();
    }
    return std::nullopt;
}

// Adds decimals, up to 8, until the text reads back within a relative 1e-6. For example,
// 0.4/25.4=0.0157480315 passes "0.016", "0.0157" and "0.015748" and ends as "0.01574803".
// 25.4/25.4 stays "1.000", and 0 stops at once.
std::string FormatKeepingValue(double value, int decimals) {
    std::string text = FormatFixed(value, decimals);
    for (int d = decimals + 1; d <= 8; ++d) {
        const double back = ParseEditNumber(text).value_or(0);
        if (std::abs(back - value) <= 1e-6 * std::abs(value)) break;
        text = FormatFixed(value, d);
    }
    return text;
}

void SwitchParameterUnits(TPrintParameterSet& set, bool toInches) {
    // Returns when the Inches flag already matches, so calling it twice does not convert twice.
    if (set.flag("Inches") == toInches) return;
    set.values["Inches"] = toInches ? "1" : "0";
    const double factor = toInches ? 1 / 25.4 : 25.4;
    for (const ConvertedKey& k : kConverted) {
        // A text that is no number takes the table's fallback before conversion. For example,
        // NozzleDia "0.4" becomes "0.01574803" in inches.
        const double v = ParseEditNumber(set.text(k.key)).value_or(k.fallback);
        set.values[k.key] = FormatKeepingValue(v * factor, k.decimals);
    }
}

} // namespace print3d
