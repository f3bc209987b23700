#pragma once

// The named print-parameter sets of the start-up folder's parameter file:
// every section but "last" is one set; "last"/"config" names the set that
// opens at start. Values are kept as typed, in the set's own units, with
// "." as decimal separator whatever the user's locale.

#include "platform/ini/ini_file.h"
#include "print3d/control/user_pars.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace print3d {

// Why a name cannot be a set's name (empty, "last", or a "]" or line break
// that would break the file); none when it can.
std::optional<std::string> ParameterSetNameError(const std::string& name);

class TParameterSetStore {
public:
    explicit TParameterSetStore(std::filesystem::path file);

    // Reads the file again; an error text when it cannot be read (the store
    // is then empty).
    std::optional<std::string> reload();
    const std::filesystem::path& file() const { return fFile; }

    // The sets in file order, without "last".
    std::vector<std::string> names() const;
    bool has(const std::string& name) const;
    // "last"/"config", "Default" when missing.
    std::string lastName() const;
    // The set to open at start: the last one when it exists, else the
    // first set, else none.
    std::optional<std::string> startName() const;

    // Missing keys read as their defaults.
    TPrintParameterSet load(const std::string& name) const;

    // Each returns an error text, or none when the file was written.
    std::optional<std::string> save(const TPrintParameterSet& set);
    std::optional<std::string> erase(const std::string& name);
    std::optional<std::string> setLastName(const std::string& name);

private:
    std::optional<std::string> write();

    std::filesystem::path fFile;
    platform::IniFile fIni;
};

// Switches a set between inches and millimetres: "Inches" follows and every
// length and feed rate is converted, written with at least its usual number
// of decimals and as many more as keep the value (0.010 in goes to 0.254 mm
// and back). Nothing happens when the set already is in those units.
void SwitchParameterUnits(TPrintParameterSet& set, bool toInches);

// The text of a converted value: decimals places at least, more (up to 8)
// until the text reads back within a millionth of the value.
std::string FormatKeepingValue(double value, int decimals);

} // namespace print3d
