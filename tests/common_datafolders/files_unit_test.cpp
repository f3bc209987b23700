/*
 * Checks how FilesUnit places each data file of a product. A file sits under the user's documents
 * folder unless the shared documents folder already holds the product folder, and even then only
 * some files move there. Folders makes a TempHome with a shared and a user documents folder and
 * hands both to InstallationFolderUnit, with the two pictures folders left empty.
 * EnsureDataFolders is checked for creating the user's Startup folder and for turning to a shared
 * product folder once one appears.
 */
#include "common/core/files_unit.h"
#include "temp_home.h"

#include <gtest/gtest.h>

using common::FilesUnit;
using common::InstallationFolderUnit;
using common::Product;
using testing_support::TempHome;
namespace fs = std::filesystem;

namespace {

// Members are set up in declaration order, so home exists before shared and user are made inside
// it.
struct Folders {
    TempHome home;
    fs::path shared = home.make("shared");
    fs::path user = home.make("user");
    // Each call makes a fresh unit over the same two documents folders; the order in the braces is
    // shared documents, user documents, then the two pictures folders.
    FilesUnit files(Product product) const {
        return FilesUnit(InstallationFolderUnit({shared, user, {}, {}}), product);
    }
};

} // namespace

// With no shared product folder, each getter in the table falls back to the user's side. The basic
// config name trims blanks and tabs from the model, so "  KQ6 \t" gives ControlPanelKQ6.config.
TEST(FilesUnit, WithoutSharedProductFolderEveryPathIsTheUsers) {
    Folders f;
    const FilesUnit files = f.files(Product::ControlPanel);
    const fs::path startup = f.user / "DIZ by Kavrel" / "Millora CP" / "Startup";
    const std::vector<std::pair<fs::path, fs::path>> cases = {
        {files.GetDataRootFolder(true), f.user / "DIZ by Kavrel"},
        {files.GetProductDataFolder(0, true, {}), f.user / "DIZ by Kavrel" / "Millora CP"},
        {files.GetStartupFolder(0, true), startup},
        {files.GetPreferencesFileName(0, false), startup / "CPPref.ini"},
        {files.GetHotKeysFileName(0, false), startup / "HotKeys.qzv"},
        {files.GetBasicConfigFileName(0, true, "  KQ6 \t"), startup / "ControlPanelKQ6.config"},
        {files.GetAnnouncementsFileName(0, true), startup / "Announcements.qzv"},
        {files.GetReleaseNotesFileName(0, true),
         f.user / "DIZ by Kavrel" / "Millora CP" / "Documents" / "ReleaseNotes.txt"},
        {files.GetFavoritesFileName(0), startup / "favorites.qzv"},
        {files.GetRecentFilesFileName(0), startup / "recentFiles.qzv"},
        {files.GetVirtualReadingsFileName(0), startup / "vtc.qzv"},
        {files.GetTempGCodeFileName(0), startup / "vTemp.tap"},
    };
    for (const auto& [got, want] : cases)
        EXPECT_EQ(got, want);
}

// Once the shared Startup folder exists, announcements, release notes and the basic config come
// from the shared product folder, while preferences, hot keys, favorites and recent files stay
// with the user.
TEST(FilesUnit, SharedStartupFolderHoldsOnlyTheCheckedFiles) {
    Folders f;
    f.home.make("shared/DIZ by Kavrel/Millora CP/Startup");
    const FilesUnit files = f.files(Product::ControlPanel);
    const fs::path sharedProduct = f.shared / "DIZ by Kavrel" / "Millora CP";
    const fs::path userStartup = f.user / "DIZ by Kavrel" / "Millora CP" / "Startup";

    EXPECT_EQ(files.GetAnnouncementsFileName(0, true), sharedProduct / "Startup" / "Announcements.qzv");
    EXPECT_EQ(files.GetReleaseNotesFileName(0, true), sharedProduct / "Documents" / "ReleaseNotes.txt");
    EXPECT_EQ(files.GetBasicConfigFileName(0, true, "KQ6"),
              sharedProduct / "Startup" / "ControlPanelKQ6.config");
    EXPECT_EQ(files.GetPreferencesFileName(0, false), userStartup / "CPPref.ini");
    EXPECT_EQ(files.GetHotKeysFileName(0, false), userStartup / "HotKeys.qzv");
    EXPECT_EQ(files.GetFavoritesFileName(0), userStartup / "favorites.qzv");
    EXPECT_EQ(files.GetRecentFilesFileName(0), userStartup / "recentFiles.qzv");
}

// Print3D has its own product folder for kind 0, but kind 6 resolves to the control panel's
// Startup folder for either product.
TEST(FilesUnit, ThePrintProgramUsesItsOwnFolderExceptForKindSix) {
    Folders f;
    const FilesUnit files = f.files(Product::Print3D);
    EXPECT_EQ(files.GetStartupFolder(0, false), f.user / "DIZ by Kavrel" / "Kavrel3D" / "Startup");
    EXPECT_EQ(files.GetStartupFolder(6, false), f.user / "DIZ by Kavrel" / "Millora CP" / "Startup");
    EXPECT_EQ(f.files(Product::ControlPanel).GetStartupFolder(6, false),
              f.user / "DIZ by Kavrel" / "Millora CP" / "Startup");
}

// Each product runs on its own fresh home. The first call creates the user's product folder with
// Startup and returns it; after the shared product folder is made, the same unit returns the
// shared path while the user's Startup stays.
TEST(FilesUnit, EnsureDataFoldersCreatesTheUsersFoldersAndReturnsTheProductFolder) {
    for (Product product : {Product::ControlPanel, Product::Print3D}) {
        Folders f;
        const FilesUnit files = f.files(product);
        // productFolderName(0) is the path below a documents folder, so the test needs no product
        // names spelled out here.
        const fs::path userProduct = f.user / files.productFolderName(0);
        EXPECT_EQ(files.EnsureDataFolders(), userProduct);
        EXPECT_TRUE(fs::is_directory(userProduct / "Startup"));
        // Idempotent, and a shared product folder takes over once it exists.
        f.home.make("shared" / files.productFolderName(0));
        EXPECT_EQ(files.EnsureDataFolders(), f.shared / files.productFolderName(0));
        EXPECT_TRUE(fs::is_directory(userProduct / "Startup"));
    }
}

// Runs through the real lookup: readShellFolders reads user-dirs.dirs under the temporary .config,
// expands $HOME to the temporary root, and that Docs folder serves as the user's documents folder.
TEST(FilesUnit, WorksOnTheFoldersReadFromATemporaryXdgHome) {
    TempHome home;
    const fs::path docs = home.make("Docs");
    home.writeUserDirs(home.root() / ".config", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    const FilesUnit files(InstallationFolderUnit(common::readShellFolders(home.environment())),
                          Product::Print3D);
    EXPECT_EQ(files.EnsureDataFolders(), docs / "DIZ by Kavrel" / "Kavrel3D");
    EXPECT_TRUE(fs::is_directory(docs / "DIZ by Kavrel" / "Kavrel3D" / "Startup"));
}
