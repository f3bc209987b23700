#pragma once

#include "common/core/files_unit.h"
#include "lx/records/post_processor.h"

#include <filesystem>

namespace print3d {

inline constexpr const char* kDefaultPostName = "Kavrel3D";

// What the main window keeps from its start.
struct DataFolderState {
    std::filesystem::path MyDocsFolder;
    std::filesystem::path configIni;
    std::filesystem::path defaultGsc;
    std::filesystem::path postsCfg;
    lx::TVQPostProcessor Post;
    bool postLoaded = false;
};

// Makes the data folders, writes the missing configuration files and loads
// the post-processor, in the order the main window does it at creation.
// Throws ConfigFileError when a file cannot be written.
DataFolderState PrepareDataFolder(const common::FilesUnit& files);

} // namespace print3d
