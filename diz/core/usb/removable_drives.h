// Finds the controller's removable drive (kind 6 keeps its jobs there): a
// removable block device whose model text is "DIZ Files", at the folder it is
// mounted on. Reads the block-device folder and the mount table only; it
// never mounts anything.
#pragma once

#include <string>
#include <vector>

#include "diz/core/usb/usb_backend.h"

namespace diz {

struct TDriveInfo {
    std::string Name;        // block device, e.g. "sdb"
    std::string ModelNumber; // product identifier, trimmed
    std::string DriveType;   // "removable", "fixed" or "Unknown"
    std::string MountPoint;  // empty when not mounted
};

// Every block device, in name order.
std::vector<TDriveInfo> ListDrives(const TDriveRoots& roots);
// The mount point of the first removable "DIZ Files" drive that is mounted.
bool FindControllerDrive(const TDriveRoots& roots, std::string& path);

} // namespace diz
