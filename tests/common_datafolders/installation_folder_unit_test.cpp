/*
 * Tests readShellFolders, which builds the documents and pictures folders from an environment
 * lookup and the XDG user-dirs file, and InstallationFolderUnit, which picks the shared or the
 * user folder by probing for a subfolder. Each test works inside a TempHome whose fake environment
 * stands in for the process's, so HOME and XDG_CONFIG_HOME are set per test. GetVolumeLabel is
 * given its own mount table and label folder, so the lookup runs without real devices.
 */
#include "common/core/installation_folder_unit.h"
#include "temp_home.h"

#include <gtest/gtest.h>

#include <fstream>

using common::InstallationFolderUnit;
using common::ShellFolders;
using testing_support::TempHome;
namespace fs = std::filesystem;

// The user-dirs file may hold comment lines and use $HOME or an absolute path; the configured
// folder wins over an existing Documents folder, and the common folders stay empty.
TEST(ReadShellFolders, UsesTheConfiguredXdgDocumentsFolder) {
    TempHome home;
    const fs::path docs = home.make("Dokumente");
    const fs::path pics = home.make("Bilder");
    home.make("Documents");
    home.writeUserDirs(home.root() / ".config", "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                                "XDG_PICTURES_DIR=\"" +
                                                    pics.string() + "\"\n");
    const ShellFolders folders = common::readShellFolders(home.environment());
    EXPECT_EQ(folders.personal, docs);
    EXPECT_EQ(folders.myPictures, pics);
    EXPECT_TRUE(folders.commonDocuments.empty());
    EXPECT_TRUE(folders.commonPictures.empty());
}

// XDG_CONFIG_HOME replaces .config under HOME as the folder where user-dirs.dirs is read.
TEST(ReadShellFolders, HonoursXdgConfigHome) {
    TempHome home;
    const fs::path docs = home.make("elsewhere/docs");
    home.set("XDG_CONFIG_HOME", (home.root() / "cfg").string());
    home.writeUserDirs(home.root() / "cfg", "XDG_DOCUMENTS_DIR=\"" + docs.string() + "\"\n");
    EXPECT_EQ(common::readShellFolders(home.environment()).personal, docs);
}

// The fallback order is HOME/Documents, and then HOME itself when that is absent too.
TEST(ReadShellFolders, FallsBackToHomeDocumentsThenHome) {
    TempHome home;
    // A configured folder that does not exist is skipped.
    home.writeUserDirs(home.root() / ".config", "XDG_DOCUMENTS_DIR=\"$HOME/Missing\"\n");
    EXPECT_EQ(common::readShellFolders(home.environment()).personal, home.root());
    const fs::path docs = home.make("Documents");
    EXPECT_EQ(common::readShellFolders(home.environment()).personal, docs);
}

// An unset, empty, relative or missing HOME must throw DocumentsFolderError, so no folder is
// resolved against the current folder.
TEST(ReadShellFolders, ReportsAnErrorRatherThanUsingTheCurrentFolder) {
    TempHome home;
    const std::vector<std::optional<std::string>> badHomes = {std::nullopt, "", "relative/home",
                                                              (home.root() / "absent").string()};
    for (const auto& bad : badHomes) {
        // The same home is reused and each pass overwrites or removes HOME in its fake
        // environment.
        if (bad)
            home.set("HOME", *bad);
        else
            home.unset("HOME");
        EXPECT_THROW(common::readShellFolders(home.environment()), common::DocumentsFolderError)
            << (bad ? *bad : "<unset>");
    }
}

// getDocumentsPath gives shared/A only when the flag is true and shared/A/B exists; otherwise it
// gives user/A.
TEST(InstallationFolderUnit, ChoosesSharedDocumentsOnlyWhenTheProbeExists) {
    TempHome home;
    const fs::path shared = home.make("shared");
    const fs::path user = home.make("user");
    InstallationFolderUnit unit({shared, user, {}, {}});

    EXPECT_EQ(unit.getDocumentsPath(true, "A", "B"), user / "A");
    home.make("shared/A/B");
    EXPECT_EQ(unit.getDocumentsPath(true, "A", "B"), shared / "A");
    EXPECT_EQ(unit.getDocumentsPath(false, "A", "B"), user / "A");

    // The sub-folder is tested, not appended.
    EXPECT_EQ(unit.DetermineInstallationFolderPath(true, "A"), shared);
    EXPECT_EQ(unit.DetermineInstallationFolderPath(true, "Z"), user);
    EXPECT_EQ(unit.DetermineInstallationFolderPath(false, "A"), user);
}

// The current folder holds A/B, so an empty shared path read as relative would match; both calls
// must still give the user folder. The old current folder is restored before any check, so later
// tests run in it whatever the outcome.
TEST(InstallationFolderUnit, AnAbsentSharedFolderNeverResolvesAgainstTheCurrentFolder) {
    TempHome home;
    const fs::path user = home.make("user");
    home.make("cwd/A/B");
    const fs::path before = fs::current_path();
    fs::current_path(home.root() / "cwd");
    InstallationFolderUnit unit({{}, user, {}, {}});
    const fs::path result = unit.getDocumentsPath(true, "A", "B");
    const fs::path folder = unit.DetermineInstallationFolderPath(true, "A");
    fs::current_path(before);
    EXPECT_EQ(result, user / "A");
    EXPECT_EQ(folder, user);
}

// GetPicturesFolder prefers the shared pictures folder, then the user's pictures folder, each only
// once its Laser subfolder exists, and otherwise the user documents folder; with false it goes
// straight to that last one.
TEST(InstallationFolderUnit, PicturesFolderOrder) {
    TempHome home;
    const fs::path sharedPics = home.make("sharedPics");
    const fs::path myPics = home.make("myPics");
    const fs::path user = home.make("user");
    InstallationFolderUnit unit({{}, user, sharedPics, myPics});

    EXPECT_EQ(unit.GetPicturesFolder(true, "Laser"), user);
    home.make("myPics/Laser");
    EXPECT_EQ(unit.GetPicturesFolder(true, "Laser"), myPics);
    home.make("sharedPics/Laser");
    EXPECT_EQ(unit.GetPicturesFolder(true, "Laser"), sharedPics);
    EXPECT_EQ(unit.GetPicturesFolder(false, "Laser"), user);
}

TEST(InstallationFolderUnit, ProgramsPathIsTheExecutablesFolderWithASeparator) {
    const std::string path = common::DetermineInstallationProgramsPath().string();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), '/');
    // The programs path is the folder holding the running test binary.
    EXPECT_TRUE(fs::exists(fs::path(path) / "common_datafolders_tests"));
}

// Writes a mount table in the /proc/mounts layout, where a space in a mount point is written \040,
// and a label folder whose link names write a space as \x20. GetVolumeLabel must find the device
// mounted at the folder, match it to a label link, and return the unescaped label upper-cased.
TEST(GetVolumeLabel, FindsTheLabelOfTheMountedDeviceUpperCased) {
    TempHome home;
    const fs::path mount = home.make("media/stick one");
    const fs::path other = home.make("media/other");
    const fs::path devices = home.make("dev");
    // The device files only need to exist as targets of the label link.
    std::ofstream(devices / "sdb1").put('x');
    std::ofstream(devices / "sdc1").put('x');
    const fs::path labels = home.make("by-label");
    fs::create_symlink(devices / "sdb1", labels / "Lcd\\x20Drive");
    const fs::path table = home.root() / "mounts";
    auto escaped = [](std::string s) {
        // The loop rescans after each replacement and ends because "\040" holds no space.
        for (size_t at; (at = s.find(' ')) != std::string::npos;)
            s.replace(at, 1, "\\040");
        return s;
    };
    std::ofstream(table) << "proc /proc proc rw 0 0\n"
                         << (devices / "sdb1").string() << ' ' << escaped(mount.string()) << " vfat rw 0 0\n"
                         << (devices / "sdc1").string() << ' ' << other.string() << " vfat rw 0 0\n";

    EXPECT_EQ(common::GetVolumeLabel(mount, table, labels), "LCD DRIVE");
    // A mounted device with no label link, an unmounted path and a missing table each give an
    // empty label.
    EXPECT_EQ(common::GetVolumeLabel(other, table, labels), "");
    EXPECT_EQ(common::GetVolumeLabel(home.root() / "nowhere", table, labels), "");
    EXPECT_EQ(common::GetVolumeLabel(mount, home.root() / "no-table", labels), "");
}
