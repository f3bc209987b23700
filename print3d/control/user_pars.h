#pragma once

// The slicing parameter record computed from a stored print-parameter set,
// as the parameter window computes it from its edits before every print.

#include "lx/records/parameters.h"

#include <filesystem>
#include <map>
#include <span>
#include <string>

namespace platform {
class IniFile;
}

namespace print3d {

enum class ParameterKeyKind { Bool, Text, Integer };

struct TParameterKey {
    const char* key;
    const char* defaultValue;
    ParameterKeyKind kind;
};

// The keys of a set in the order they are read and written.
std::span<const TParameterKey> ParameterSetKeys();

// The values of one set as stored (texts in the set's own units); a key
// that is missing reads as its default.
class TPrintParameterSet {
public:
    // The set named under "last"/"config" of the parameter file ("Default"
    // when none); all defaults when the file or the set is missing.
    static TPrintParameterSet LoadLast(const std::filesystem::path& configsIni);
    static TPrintParameterSet FromIniText(const std::string& text, const std::string& name);
    static TPrintParameterSet FromIni(const platform::IniFile& ini, const std::string& name);
    // Every key at its default.
    static TPrintParameterSet Defaults(const std::string& name);

    std::string name;
    std::string text(const std::string& key) const;
    bool flag(const std::string& key) const;

    std::map<std::string, std::string> values;
};

// Fills pars from the set; a text that is no number takes the window's
// fallback.
void SetUserPars(const TPrintParameterSet& set, lx::TVQLXParameters& pars);

} // namespace print3d
