/*
 * Lists block devices from a sysfs-style folder tree and matches each of them, or one of its
 * partitions, to a mount point read from a mountinfo-format table. TDriveRoots supplies both
 * locations, so a fake tree can stand in for the real system. ListDrives reads the mount table
 * once and then reads each device's model and removable files. FindControllerDrive filters that
 * list down to the controller's drive.
 */
#include "diz/core/usb/removable_drives.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace diz {
namespace {

namespace fs = std::filesystem;

std::string readFirstLine(const fs::path& p) {
    std::ifstream in(p);
    std::string line;
    // If the file is missing, the stream fails and getline leaves line empty, so the caller gets
    // "".
    std::getline(in, line);
    return line;
}

std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    // A string of only blanks trims to empty.
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Mount-table fields escape blanks and a few other characters as \ooo.
std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Only a backslash followed by three digits is decoded; a shorter tail is copied as it is.
        if (s[i] == '\\' && i + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(s[i + 2])) &&
            std::isdigit(static_cast<unsigned char>(s[i + 3]))) {
            // The three digits are octal; "\040" gives 0*64 + 4*8 + 0 = 32, a space.
            out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Device name (last part of the mount source) to mount point; the first
// mount of a device wins.
std::map<std::string, std::string> readMounts(const std::string& mountInfo) {
    std::map<std::string, std::string> mounts;
    std::ifstream in(mountInfo);
    std::string line;
    while (std::getline(in, line)) {
        // Fields are split on whitespace, which is safe because blanks inside paths appear as
        // octal escapes.
        std::istringstream f(line);
        std::vector<std::string> fields;
        std::string w;
        while (f >> w)
            fields.push_back(w);
        // In a mountinfo line, "-" separates the optional fields from the file-system type, and
        // the mount source follows that type.
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        // Needs at least five fields, since fields[4] is the mount point, and the source after the
        // separator must exist.
        if (fields.size() < 5 || dash == fields.end() || dash + 2 >= fields.end()) continue;
        const std::string source = *(dash + 2);
        if (source.rfind("/dev/", 0) != 0) continue;
        // "/dev/sdz1" becomes the key "sdz1"; emplace keeps the first mount of a device and
        // ignores later ones.
        mounts.emplace(source.substr(5), unescape(fields[4]));
    }
    return mounts;
}

} // namespace

std::vector<TDriveInfo> ListDrives(const TDriveRoots& roots) {
    std::vector<TDriveInfo> drives;
    std::error_code ec;
    // A missing block folder gives an empty list; the error_code overloads keep filesystem errors
    // from throwing.
    if (!fs::is_directory(roots.SysBlock, ec)) return drives;
    const std::map<std::string, std::string> mounts = readMounts(roots.MountInfo);
    std::vector<fs::path> devices;
    for (const fs::directory_entry& e : fs::directory_iterator(roots.SysBlock, ec))
        devices.push_back(e.path());
    // Directory order is unspecified, so the paths are sorted to give name order.
    std::sort(devices.begin(), devices.end());
    for (const fs::path& dev : devices) {
        TDriveInfo d;
        d.Name = dev.filename().string();
        d.ModelNumber = trim(readFirstLine(dev / "device" / "model"));
        const std::string removable = trim(readFirstLine(dev / "removable"));
        // The removable file holds "1" or "0"; a missing file or any other text gives "Unknown".
        d.DriveType = removable == "1" ? "removable" : removable == "0" ? "fixed" : "Unknown";
        // The device itself or one of its partitions may be mounted.
        std::vector<std::string> names = {d.Name};
        std::vector<std::string> parts;
        // Partitions are subfolders whose names start with the device name, such as sdz1 under
        // sdz.
        for (const fs::directory_entry& p : fs::directory_iterator(dev, ec))
            if (p.path().filename().string().rfind(d.Name, 0) == 0)
                parts.push_back(p.path().filename().string());
        std::sort(parts.begin(), parts.end());
        names.insert(names.end(), parts.begin(), parts.end());
        // The device itself is tried first, then its partitions in name order, and the first
        // mounted name gives the mount point.
        for (const std::string& n : names)
            if (const auto it = mounts.find(n); it != mounts.end()) {
                d.MountPoint = it->second;
                break;
            }
        drives.push_back(std::move(d));
    }
    return drives;
}

bool FindControllerDrive(const TDriveRoots& roots, std::string& path) {
    for (const TDriveInfo& d : ListDrives(roots)) {
        // The model must equal "DIZ Files" exactly after trimming, so its trailing blanks do not
        // matter; an unmounted drive is skipped.
        if (d.DriveType != "removable" || d.ModelNumber != "DIZ Files" || d.MountPoint.empty()) continue;
        path = d.MountPoint;
        return true;
    }
    return false;
}

} // namespace diz
