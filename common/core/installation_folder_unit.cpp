/*
 * Finds the user's documents and pictures folders from the environment and the XDG user-dirs file,
 * chooses per request between a shared and a personal folder, locates the running program, and
 * looks up a mounted volume's label. readShellFolders fills ShellFolders once; the
 * InstallationFolderUnit methods then only test for existing sub-folders below it. The environment
 * is passed as a lookup function, so processEnvironment serves real runs and any other lookup can
 * stand in for it.
 */
#include "common/core/installation_folder_unit.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace common {
namespace fs = std::filesystem;

namespace {

bool isFolder(const fs::path& p) {
    std::error_code ec;
    // Relative or empty paths never count as folders, and errors count as absent.
    return !p.empty() && p.is_absolute() && fs::is_directory(p, ec);
}

// An empty base must never turn into a path relative to the current folder.
bool exists(const fs::path& base, const fs::path& rest) {
    std::error_code ec;
    return !base.empty() && fs::exists(base / rest, ec);
}

// Reads one entry of user-dirs.dirs: NAME="$HOME/sub" or NAME="/absolute".
std::optional<fs::path> readUserDir(const fs::path& file, const std::string& name, const fs::path& home) {
    std::ifstream in(file);
    std::string line;
    std::optional<fs::path> found;
    while (std::getline(in, line)) {
        // Only lines starting exactly with NAME= count; each matching line overwrites found, so
        // the last one wins.
        if (line.rfind(name + "=", 0) != 0) continue;
        std::string value = line.substr(name.size() + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // "$HOME/Docs" with home /home/u gives /home/u/Docs; "$HOME" alone gives home even when it
        // is empty; relative values are ignored.
        if (value == "$HOME" || value == "$HOME/") {
            found = home;
        } else if (value.rfind("$HOME/", 0) == 0) {
            if (home.empty()) continue;
            found = home / value.substr(6);
        } else if (!value.empty() && value.front() == '/') {
            found = fs::path(value);
        }
    }
    return found;
}

fs::path userDirsFile(const EnvironmentLookup& environment, const fs::path& home) {
    // XDG_CONFIG_HOME counts only when absolute; otherwise the file is looked for under home, and
    // without home no file is read.
    if (auto config = environment("XDG_CONFIG_HOME"); config && !config->empty() && config->front() == '/')
        return fs::path(*config) / "user-dirs.dirs";
    if (home.empty()) return {};
    return home / ".config" / "user-dirs.dirs";
}

std::string decodeLabel(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        // Turns "\xHH" escapes of a label link name into bytes, e.g. "My\x20Disk" into "My Disk".
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && std::isxdigit(name[i + 2]) &&
            std::isxdigit(name[i + 3])) {
            out += static_cast<char>(std::stoi(name.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += name[i];
        }
    }
    return out;
}

std::string decodeMountField(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // Mount table fields write blanks and similar characters as three octal digits, e.g.
        // "\040" for a space.
        if (field[i] == '\\' && i + 3 < field.size() && std::isdigit(field[i + 1]) &&
            std::isdigit(field[i + 2]) && std::isdigit(field[i + 3])) {
            out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

} // namespace

EnvironmentLookup processEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        // An unset variable gives nullopt; a set but empty one gives an empty string, which the
        // callers here also reject.
        const char* value = std::getenv(name.c_str());
        if (!value) return std::nullopt;
        return std::string(value);
    };
}

ShellFolders readShellFolders(const EnvironmentLookup& environment) {
    fs::path home;
    // A relative HOME is ignored and leaves home empty.
    if (auto h = environment("HOME"); h && !h->empty() && h->front() == '/') home = *h;

    const fs::path dirs = userDirsFile(environment, home);
    ShellFolders folders;

    if (auto xdg = dirs.empty() ? std::nullopt : readUserDir(dirs, "XDG_DOCUMENTS_DIR", home);
        xdg && *xdg != home && isFolder(*xdg)) {
        folders.personal = *xdg;
    } else if (!home.empty() && isFolder(home / "Documents")) {
        folders.personal = home / "Documents";
    } else if (isFolder(home)) {
        folders.personal = home;
    } else {
        // Without any of the three there is no usable documents folder, and the call throws.
        throw DocumentsFolderError("No documents folder: neither the XDG documents folder, $HOME/Documents "
                                   "nor $HOME exists");
    }

    if (auto xdg = dirs.empty() ? std::nullopt : readUserDir(dirs, "XDG_PICTURES_DIR", home);
        xdg && *xdg != home && isFolder(*xdg)) {
        // When neither pictures folder exists, myPictures is not assigned and no error is raised.
        folders.myPictures = *xdg;
    } else if (!home.empty() && isFolder(home / "Pictures")) {
        folders.myPictures = home / "Pictures";
    }
    return folders;
}

fs::path InstallationFolderUnit::getDocumentsPath(bool check, const fs::path& subFolder,
                                                  const fs::path& probe) const {
    // The shared folder is chosen only when check is set and it already holds subFolder/probe;
    // either way subFolder is appended to the chosen base.
    if (check && exists(fFolders.commonDocuments, subFolder / probe))
        return fFolders.commonDocuments / subFolder;
    return fFolders.personal / subFolder;
}

fs::path InstallationFolderUnit::DetermineInstallationFolderPath(bool check,
                                                                 const fs::path& subFolder) const {
    // Returns the base folder itself, without subFolder.
    if (check && exists(fFolders.commonDocuments, subFolder)) return fFolders.commonDocuments;
    return fFolders.personal;
}

fs::path InstallationFolderUnit::GetPicturesFolder(bool check, const fs::path& subFolder) const {
    if (check) {
        if (exists(fFolders.commonPictures, subFolder)) return fFolders.commonPictures;
        if (exists(fFolders.myPictures, subFolder)) return fFolders.myPictures;
    }
    // Without check, or without a pictures folder holding subFolder, the personal documents folder
    // is returned, not a pictures folder.
    return fFolders.personal;
}

fs::path DetermineInstallationProgramsPath() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    // Appending an empty name leaves a trailing separator; a failed link read returns an empty
    // path.
    return exe.parent_path() / "";
}

std::string GetVolumeLabel(const fs::path& mountRoot, const fs::path& mountTable,
                           const fs::path& labelFolder) {
    std::error_code ec;
    // Comparing canonical forms lets a mount root given through links or ".." match the mount
    // table's targets.
    const fs::path root = fs::weakly_canonical(mountRoot, ec);
    if (ec) return {};

    std::ifstream mounts(mountTable);
    std::string line;
    fs::path device;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string source, target;
        // The first two blank-separated fields are the source and the mount point; shorter lines
        // are skipped.
        if (!(fields >> source >> target)) continue;
        if (fs::path(decodeMountField(target)) == root) device = decodeMountField(source); // last mount wins
    }
    if (device.empty()) return {};
    // The device may itself be a link, so its resolved file is what the resolved label links are
    // compared with.
    const fs::path deviceFile = fs::weakly_canonical(device, ec);
    if (ec) return {};

    for (fs::directory_iterator it(labelFolder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code linkEc;
        // An entry whose link cannot be resolved is skipped; the first entry resolving to the
        // device gives the label.
        if (fs::canonical(it->path(), linkEc) != deviceFile || linkEc) continue;
        std::string label = decodeLabel(it->path().filename().string());
        std::transform(label.begin(), label.end(), label.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return label;
    }
    return {};
}

} // namespace common
