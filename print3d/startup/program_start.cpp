#include "print3d/startup/program_start.h"

#include "lx/lx.h"
#include "print3d/config/config_files.h"

namespace print3d {

DataFolderState PrepareDataFolder(const common::FilesUnit& files) {
    DataFolderState state;
    state.MyDocsFolder = files.EnsureDataFolders();
    state.configIni = ExtractConfigIni(state.MyDocsFolder);
    state.defaultGsc = ExtractDefaultGsc(state.MyDocsFolder);
    lx::CreatePost(state.Post);
    lx::InitDefaultPost(state.Post);
    state.postsCfg = ExtractPostsCfg(state.MyDocsFolder);
    state.postLoaded = lx::LoadPost(state.Post, kDefaultPostName, state.postsCfg);
    return state;
}

} // namespace print3d
