/*
 * Builds the paths of the programs' data folders and files from one InstallationFolderUnit, which
 * chooses between the shared and the user's documents folder. Every file path goes through
 * GetStartupFolder or GetProductDataFolder, so the product folder choice and the check rule apply
 * alike to all of them.
 */
#include "common/core/files_unit.h"

#include <system_error>

namespace common {
namespace fs = std::filesystem;

namespace {

constexpr const char* kStartup = "Startup";

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

fs::path FilesUnit::productFolderName(int kind) const {
    // Kind 6, or the control panel product, picks the control panel's folder; any other kind of
    // the other product picks the other folder.
    const bool controlPanelFolder = fProduct == Product::ControlPanel || kind == 6;
    return dataRootName() / (controlPanelFolder ? "Millora CP" : "Kavrel3D");
}

fs::path FilesUnit::GetDataRootFolder(bool check) const {
    return fFolders.getDocumentsPath(check, dataRootName(), {});
}

fs::path FilesUnit::GetProductDataFolder(int kind, bool check, const fs::path& sub) const {
    const fs::path folder = fFolders.getDocumentsPath(check, productFolderName(kind), sub);
    // sub is both the probe handed to getDocumentsPath and the part appended to its result.
    return sub.empty() ? folder : folder / sub;
}

fs::path FilesUnit::GetStartupFolder(int kind, bool check) const {
    return GetProductDataFolder(kind, check, kStartup);
}

fs::path FilesUnit::GetPreferencesFileName(int kind, bool check) const {
    return GetStartupFolder(kind, check) / "CPPref.ini";
}

fs::path FilesUnit::GetHotKeysFileName(int kind, bool check) const {
    return GetStartupFolder(kind, check) / "HotKeys.qzv";
}

fs::path FilesUnit::GetBasicConfigFileName(int kind, bool check, const std::string& model) const {
    // "  X1 " gives "ControlPanelX1.config"; a blank-only model gives "ControlPanel.config".
    return GetStartupFolder(kind, check) / ("ControlPanel" + trimmed(model) + ".config");
}

fs::path FilesUnit::GetAnnouncementsFileName(int kind, bool check) const {
    return GetStartupFolder(kind, check) / "Announcements.qzv";
}

fs::path FilesUnit::GetReleaseNotesFileName(int kind, bool check) const {
    // With an empty sub, check only asks whether the shared product folder itself exists.
    return GetProductDataFolder(kind, check, {}) / "Documents" / "ReleaseNotes.txt";
}

fs::path FilesUnit::GetFavoritesFileName(int kind) const {
    // These four never check, so they always lie below the user's documents folder.
    return GetStartupFolder(kind, false) / "favorites.qzv";
}

fs::path FilesUnit::GetRecentFilesFileName(int kind) const {
    return GetStartupFolder(kind, false) / "recentFiles.qzv";
}

fs::path FilesUnit::GetVirtualReadingsFileName(int kind) const {
    return GetStartupFolder(kind, false) / "vtc.qzv";
}

fs::path FilesUnit::GetTempGCodeFileName(int kind) const {
    return GetStartupFolder(kind, false) / "vTemp.tap";
}

fs::path FilesUnit::EnsureDataFolders() const {
    std::error_code ignored;
    const fs::path root = fFolders.getDocumentsPath(false, dataRootName(), {});
    // create_directory makes one level only, so the root, then the product folder, then the
    // start-up folder must be created in this order.
    fs::create_directory(root, ignored);
    const fs::path userProduct = fFolders.getDocumentsPath(false, productFolderName(0), {});
    fs::create_directory(userProduct, ignored);
    // The returned folder may be the shared one, while the start-up folder is created only under
    // the user's folder.
    const fs::path result = fFolders.getDocumentsPath(true, productFolderName(0), {});
    fs::create_directory(userProduct / kStartup, ignored);
    return result;
}

} // namespace common
