#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lx {

// The keys of one section of an INI file. Section and key names compare
// without regard to case; a value keeps its leading blanks (they separate
// words in the G-code written from it) and loses its trailing ones.
class IniSection {
public:
    // Empty optional when the file cannot be read or lacks the section.
    static std::optional<IniSection> read(const std::filesystem::path& file, const std::string& section);
    static std::optional<IniSection> parse(const std::string& text, const std::string& section);

    std::optional<std::string> value(const std::string& key) const;
    std::string value(const std::string& key, const std::string& fallback) const;
    // Whole numbers only; fallback for a missing key or another text.
    long long integer(const std::string& key, long long fallback) const;
    bool boolean(const std::string& key, bool fallback) const;
    // Keys "<prefix><n>" with n a number below limit, as (n, value) pairs in
    // ascending n.
    std::vector<std::pair<int, std::string>> numbered(const std::string& prefix, int limit) const;

private:
    std::vector<std::pair<std::string, std::string>> fEntries; // keys lower-cased
};

} // namespace lx
