#pragma once

#include "common/core/installation_folder_unit.h"

#include <filesystem>
#include <string>

namespace common {

// Which program builds the paths: the two keep their kind-0 data in
// different product folders.
enum class Product { ControlPanel, Print3D };

// Names the data folders and the files the programs keep in them.
// Kind is the controller kind: 6 always uses the control panel's folder.
class FilesUnit {
public:
    FilesUnit(InstallationFolderUnit folders, Product product)
        : fFolders(std::move(folders)), fProduct(product) {}

    const InstallationFolderUnit& installationFolders() const { return fFolders; }

    static std::filesystem::path dataRootName() { return "DIZ by Kavrel"; }
    // Product folder below the data root, e.g. "DIZ by Kavrel/Millora CP".
    std::filesystem::path productFolderName(int kind) const;

    std::filesystem::path GetDataRootFolder(bool check) const;
    // With check set, the shared documents are used only when their product
    // folder already holds sub.
    std::filesystem::path GetProductDataFolder(int kind, bool check, const std::filesystem::path& sub) const;
    std::filesystem::path GetStartupFolder(int kind, bool check) const;

    std::filesystem::path GetPreferencesFileName(int kind, bool check) const;
    std::filesystem::path GetHotKeysFileName(int kind, bool check) const;
    // The model text is trimmed of surrounding blanks.
    std::filesystem::path GetBasicConfigFileName(int kind, bool check, const std::string& model) const;
    std::filesystem::path GetAnnouncementsFileName(int kind, bool check) const;
    std::filesystem::path GetReleaseNotesFileName(int kind, bool check) const;
    std::filesystem::path GetFavoritesFileName(int kind) const;
    std::filesystem::path GetRecentFilesFileName(int kind) const;
    std::filesystem::path GetVirtualReadingsFileName(int kind) const;
    std::filesystem::path GetTempGCodeFileName(int kind) const;

    // Creates the data root, the user's product folder and its start-up
    // folder when missing (creation failures are left to the later file
    // operations) and returns the product data folder to use.
    std::filesystem::path EnsureDataFolders() const;

private:
    InstallationFolderUnit fFolders;
    Product fProduct;
};

} // namespace common
