#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace print3d {

// The files of the data folder's start-up folder. One spelling each: the
// names are case-sensitive here.
inline constexpr const char* kConfigIniFileName = "Configs.ini";
inline constexpr const char* kDefaultGscFileName = "Default.gsc";
inline constexpr const char* kPostsCfgFileName = "Posts.Cfg";
inline constexpr const char* kStartupFolderName = "Startup";

class ConfigFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Returns folder/Startup/fileName. When that file is missing, writes the
// named built-in resource there, CR LF after every line; an existing file
// is never touched. Throws ConfigFileError when the file cannot be written
// (no partial file is left behind) or the resource does not exist.
std::filesystem::path ExtractConfigResource(const std::filesystem::path& folder, const std::string& fileName,
                                            const std::string& resourceName);

std::filesystem::path ExtractConfigIni(const std::filesystem::path& folder);
std::filesystem::path ExtractDefaultGsc(const std::filesystem::path& folder);
std::filesystem::path ExtractPostsCfg(const std::filesystem::path& folder);

} // namespace print3d
