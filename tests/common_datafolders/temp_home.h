/*
 * The constructor makes a unique folder with mkdtemp and points HOME at it; the destructor deletes
 * the whole tree, and copying is disabled so only one object deletes it. environment() captures
 * the map by value, so a later set or unset affects only lookups made after it.
 */
#pragma once

#include "common/core/installation_folder_unit.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

namespace testing_support {

// A fresh temporary folder standing in for the user's home, with a fake
// environment that the folder lookups read instead of the process's.
class TempHome {
public:
    TempHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "datafolders-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, which is why pattern is a mutable string.
        root_ = mkdtemp(pattern.data());
        env_["HOME"] = root_.string();
    }
    ~TempHome() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::filesystem::remove_all(root_, ec);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& root() const { return root_; }
    // Creates the folder and any parents, with an existing folder not an error, and returns its
    // full path.
    std::filesystem::path make(const std::filesystem::path& rel) const {
        std::filesystem::create_directories(root_ / rel);
        return root_ / rel;
    }
    void writeUserDirs(const std::filesystem::path& configFolder, const std::string& text) const {
        std::filesystem::create_directories(configFolder);
        std::ofstream(configFolder / "user-dirs.dirs") << text;
    }
    void set(const std::string& name, const std::string& value) { env_[name] = value; }
    void unset(const std::string& name) { env_.erase(name); }
    common::EnvironmentLookup environment() const {
        // The lambda owns its copy of the map, so it stays valid after this object is gone.
        return [env = env_](const std::string& name) -> std::optional<std::string> {
            auto it = env.find(name);
            if (it == env.end()) return std::nullopt;
            return it->second;
        };
    }

private:
    std::filesystem::path root_;
    std::map<std::string, std::string> env_;
};

} // namespace testing_support
