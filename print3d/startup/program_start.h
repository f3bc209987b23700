#pragma once

#include "common/core/files_unit.h"
#include "lx/records/post_processor.h"

#include <filesystem>
#include <string>
#include <vector>

namespace print3d {

inline constexpr const char* kDefaultPostName = "Kavrel3D";

// What the main window keeps from its start.
struct DataFolderState {
    std::filesystem::path MyDocsFolder;
    std::filesystem::path configIni;
    std::filesystem::path defaultGsc;
    std::filesystem::path postsCfg;
    std::filesystem::path releaseNotes;
    lx::TVQPostProcessor Post;
    bool postLoaded = false;
    // What could not be read or written at start; the program goes on with
    // its built-in values and shows these to the user.
    std::vector<std::string> startWarnings;
};

// Makes the data folders, writes the missing configuration files and loads
// the post-processor, in the order the main window does it at creation.
// A file that cannot be written or read leaves a start warning and the
// built-in values; only a data folder that cannot be made throws.
DataFolderState PrepareDataFolder(const common::FilesUnit& files);

} // namespace print3d
