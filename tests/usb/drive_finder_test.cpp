// The controller's removable drive on a fake block-device tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "diz/core/usb/removable_drives.h"
#include "temp_folder.h"

namespace diz {
namespace {

namespace fs = std::filesystem;

// Builds a throwaway block-device tree and mountinfo file so FindControllerDrive and ListDrives
// can be checked without real hardware. device() makes one block/<name> folder holding the
// removable flag, device/model and one subfolder per partition. mount() queues a mountinfo line
// for a source and a mount point. roots() must come last: it rewrites mountinfo as a
// root-filesystem line followed by the queued mounts, then hands both paths to the code under
// test.
struct FakeSystem {
    test::TTempFolder tmp;
    std::string mounts;

    void device(const std::string& name, const std::string& removable, const std::string& model,
                const std::vector<std::string>& partitions = {}) {
        const fs::path dev = fs::path(tmp / "block") / name;
        fs::create_directories(dev / "device");
        std::ofstream(dev / "removable") << removable << "\n";
        std::ofstream(dev / "device" / "model") << model << "\n";
        for (const std::string& p : partitions)
            fs::create_directories(dev / p);
    }
    void mount(const std::string& source, const std::string& point) {
        // The mount point is the fifth field and the source comes after the filesystem type, as in
        // a real mountinfo line.
        mounts += "40 22 8:17 / " + point + " rw,nosuid shared:9 - vfat " + source + " rw\n";
    }
    TDriveRoots roots() {
        std::ofstream(tmp / "mountinfo") << "22 1 8:0 / / rw shared:1 - ext4 /dev/sda1 rw\n" << mounts;
        return {tmp / "block", tmp / "mountinfo"};
    }
};

TEST(DriveFinder, FindsTheMountedControllerDriveWithItsModelTrimmed) {
    FakeSystem f;
    // sda is not removable and sdb's model differs only in case, so only sdc can match once its
    // trailing spaces are trimmed; its mount point's \040 escape must come back as a space.
    f.device("sda", "0", "DIZ Files", {"sda1"});
    f.device("sdb", "1", "diz files", {"sdb1"});
    f.device("sdc", "1", "DIZ Files       ", {"sdc1"});
    f.mount("/dev/sdb1", "/media/other");
    f.mount("/dev/sdc1", "/media/user/DIZ\\040FILES");
    std::string path;
    ASSERT_TRUE(FindControllerDrive(f.roots(), path));
    EXPECT_EQ(path, "/media/user/DIZ FILES");
    const std::vector<TDriveInfo> drives = ListDrives(f.roots());
    ASSERT_EQ(drives.size(), 3u);
    EXPECT_EQ(drives[0].DriveType, "fixed");
    EXPECT_EQ(drives[2].ModelNumber, "DIZ Files");
}

TEST(DriveFinder, EarlierDeviceWinsAndUnmountedOrEmptySlotsAreSkipped) {
    FakeSystem f;
    f.device("sdd", "1", "DIZ Files"); // card reader slot without media: not mounted
    f.device("sde", "1", "DIZ Files", {"sde1"});
    f.device("sdf", "1", "DIZ Files", {"sdf1"});
    // sde wins over sdf although sdf's mount line comes first, so the order of the devices
    // decides, not the order of the mounts.
    f.mount("/dev/sdf1", "/media/f");
    f.mount("/dev/sde1", "/media/e");
    std::string path;
    ASSERT_TRUE(FindControllerDrive(f.roots(), path));
    EXPECT_EQ(path, "/media/e");
}

TEST(DriveFinder, NothingToFind) {
    FakeSystem f;
    std::string path;
    EXPECT_FALSE(FindControllerDrive(f.roots(), path));
    // Neither an empty tree nor missing folders is an error: both just find nothing and leave path
    // untouched.
    EXPECT_FALSE(FindControllerDrive({f.tmp / "missing", f.tmp / "missing-mounts"}, path));
    EXPECT_TRUE(path.empty());
}

} // namespace
} // namespace diz
