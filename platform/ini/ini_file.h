// A small INI file: sections of key=value lines.
//
// Section and key names compare case-insensitively (ASCII). A value is the
// text after the first "=", with surrounding blanks removed. A key that is
// missing reads as the given default. Numbers are read and written without
// the locale ("." as decimal separator). Sections and keys keep their file
// order, and a key written anew goes to the end of its section. Lines
// starting with ";" or "#" and lines outside any section are kept as they are
// but never read as keys. CR LF line ends are accepted on reading; files are
// written with LF.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class IniFile {
public:
    IniFile() = default;

    // Reads the file; false when it cannot be opened or is a folder (the
    // object stays empty).
    bool load(const std::filesystem::path& path);
    // Writes the whole file; false when it cannot be written.
    bool save(const std::filesystem::path& path) const;

    void parse(std::string_view text);
    std::string text() const;

    bool hasSection(std::string_view section) const;
    bool hasKey(std::string_view section, std::string_view key) const;
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(std::string_view section) const;

    std::string readString(std::string_view section, std::string_view key, std::string_view def) const;
    // A missing key or a value that is not a whole number gives the default.
    long long readInteger(std::string_view section, std::string_view key, long long def) const;
    double readDouble(std::string_view section, std::string_view key, double def) const;
    bool readBool(std::string_view section, std::string_view key, bool def) const;

    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, long long value);
    // Shortest text that reads back as the same double.
    void writeDouble(std::string_view section, std::string_view key, double value);
    void writeBool(std::string_view section, std::string_view key, bool value);

    void eraseSection(std::string_view section);
    void eraseKey(std::string_view section, std::string_view key);

    static std::string formatDouble(double value);
    // Whole text must be a number (blanks around it allowed).
    static bool parseDouble(std::string_view text, double& out);
    static bool parseInteger(std::string_view text, long long& out);

private:
    struct Line {
        std::string key; // empty for comments and blank lines
        std::string value;
        std::string raw; // comments and blank lines as read
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
    };

    const Section* findSection(std::string_view name) const;
    Section* findSection(std::string_view name);
    static const Line* findKey(const Section& s, std::string_view key);

    std::vector<Line> preamble_;
    std::vector<Section> sections_;
};

} // namespace platform
