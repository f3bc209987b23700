/*
 * Prepares what the main window needs from the user's data folder: the folders, the start files
 * and the post-processor. Each start file goes through startFile. startFile calls the file's
 * extractor and turns a thrown error into a start warning, yet still returns the file's expected
 * path. The post-processor is created and given its default values before posts.cfg is looked at.
 * As a result, a skipped or failed load still leaves the built-in post-processor in state.Post,
 * with postLoaded false.
 */
#include "print3d/startup/program_start.h"

#include "lx/lx.h"
#include "print3d/config/config_files.h"

namespace print3d {

namespace {

// One start file: written from its built-in text when missing. A file that
// cannot be written is noted; the path is kept all the same.
std::filesystem::path startFile(DataFolderState& state, const char* fileName,
                                std::filesystem::path (*extract)(const std::filesystem::path&)) {
    try {
        return extract(state.MyDocsFolder);
    } catch (const std::exception& e) {
        state.startWarnings.push_back(std::string(e.what()) + "\nThe built-in values are used instead.");
        // The fallback path is data folder, start-up subfolder, file name, so each path field is
        // filled even when extraction failed.
        return state.MyDocsFolder / kStartupFolderName / fileName;
    }
}

} // namespace

DataFolderState PrepareDataFolder(const common::FilesUnit& files) {
    DataFolderState state;
    state.MyDocsFolder = files.EnsureDataFolders();
    state.configIni = startFile(state, kConfigIniFileName, &ExtractConfigIni);
    state.defaultGsc = startFile(state, kDefaultGscFileName, &ExtractDefaultGsc);
    try {
        // A failure here adds no warning; releaseNotes simply stays empty.
        state.releaseNotes = files.GetReleaseNotesFileName(0, false);
    } catch (const std::exception&) {
        // No notes to show.
    }
    lx::CreatePost(state.Post);
    lx::InitDefaultPost(state.Post);
    state.postsCfg = startFile(state, kPostsCfgFileName, &ExtractPostsCfg);
    // The error_code overloads do not throw; when exists cannot tell, it gives false, and any read
    // error surfaces in the load below.
    std::error_code ec;
    if (std::filesystem::exists(state.postsCfg, ec) &&
        !std::filesystem::is_regular_file(state.postsCfg, ec)) {
        state.startWarnings.push_back("Cannot read " + state.postsCfg.string() +
                                      ": it is not a file.\nThe built-in post-processor is used instead.");
        // Returning here skips LoadPost, so the built-in post-processor set up above stays in
        // place.
        return state;
    }
    try {
        state.postLoaded = lx::LoadPost(state.Post, kDefaultPostName, state.postsCfg);
    } catch (const std::exception& e) {
        // Whatever was read before the failure is dropped.
        state.Post = {};
        // The record is emptied and rebuilt the same way as before the load, so the fallback
        // matches the no-file case.
        lx::CreatePost(state.Post);
        lx::InitDefaultPost(state.Post);
        state.postLoaded = false;
        state.startWarnings.push_back("Cannot read " + state.postsCfg.string() + ": " + e.what() +
                                      "\nThe built-in post-processor is used instead.");
    }
    return state;
}

} // namespace print3d
