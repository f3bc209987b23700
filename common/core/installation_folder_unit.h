#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace common {

// Raised when no documents folder can be found; the programs never fall back to
// a path relative to the current folder.
class DocumentsFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The folders the data paths are built from. An empty path means the folder
// does not exist on this system (Linux has no documents shared by all users).
struct ShellFolders {
    std::filesystem::path commonDocuments;
    std::filesystem::path personal;
    std::filesystem::path commonPictures;
    std::filesystem::path myPictures;
};

// Looks up an environment variable; empty optional when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

EnvironmentLookup processEnvironment();

// Reads the user's folders from the XDG user-dirs file ($XDG_CONFIG_HOME or
// $HOME/.config, file "user-dirs.dirs"). The documents folder falls back to
// $HOME/Documents, then $HOME; throws DocumentsFolderError when none is usable.
ShellFolders readShellFolders(const EnvironmentLookup& environment = processEnvironment());

// Chooses between the shared and the user's folders.
class InstallationFolderUnit {
public:
    explicit InstallationFolderUnit(ShellFolders folders) : fFolders(std::move(folders)) {}

    const ShellFolders& folders() const { return fFolders; }

    // With check set, the shared documents + subFolder when shared documents +
    // subFolder + probe exists; otherwise the user's documents + subFolder.
    std::filesystem::path getDocumentsPath(bool check, const std::filesystem::path& subFolder,
                                           const std::filesystem::path& probe) const;

    // The bare shared or user documents folder; subFolder is only tested.
    std::filesystem::path DetermineInstallationFolderPath(bool check,
                                                          const std::filesystem::path& subFolder) const;

    // Shared pictures, then the user's pictures (each only when it holds
    // subFolder), else the user's documents; always the documents with check clear.
    std::filesystem::path GetPicturesFolder(bool check, const std::filesystem::path& subFolder) const;

private:
    ShellFolders fFolders;
};

// The folder of the running program file, ending with a separator.
std::filesystem::path DetermineInstallationProgramsPath();

// The upper-cased volume label of the file system mounted at mountRoot; empty
// when it has none or cannot be read. The two file arguments exist for tests.
std::string GetVolumeLabel(const std::filesystem::path& mountRoot,
                           const std::filesystem::path& mountTable = "/proc/self/mounts",
                           const std::filesystem::path& labelFolder = "/dev/disk/by-label");

} // namespace common
