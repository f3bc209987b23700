/*
 * Writes the bytes to a temporary file made by mkstemp in the target's folder, syncs and closes
 * it, then renames it over the target. Each failure removes the temporary file and throws through
 * Fail. The thrown text carries the step name and the system's reason for errno.
 */
#include "common/core/ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const std::filesystem::path& path, const char* step, int error) {
    throw EFileWriteError("Cannot write " + path.string() + " (" + step + "): " + std::strerror(error));
}

} // namespace

void WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes) {
    // The temporary file must lie in the same folder, so the rename stays within one file system.
    // A bare file name uses ".".
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    // mkstemp replaces the six X's; "cfg.ini" gives "./.cfg.ini.XXXXXX", a hidden name.
    std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) Fail(path, "create", errno);
    auto abandon = [&](const char* step) {
        // errno is saved first because close and unlink may overwrite it.
        const int error = errno;
        ::close(fd);
        ::unlink(pattern.c_str());
        Fail(path, step, error);
    };
    // mkstemp gives 0600; a settings file is an ordinary user file.
    if (::fchmod(fd, 0644) != 0) abandon("mode");
    size_t done = 0;
    while (done < bytes.size()) {
        // write can store fewer bytes than asked, so the loop resumes at done; an interrupted call
        // is retried.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A zero-byte write sets no errno, so a full disk is reported as the reason.
            if (n == 0) errno = ENOSPC;
            abandon("write");
        }
        done += static_cast<size_t>(n);
    }
    // Syncing before the rename makes the new name point at data already on disk.
    if (::fsync(fd) != 0) abandon("flush");
    if (::close(fd) != 0) {
        // The descriptor is already released here, so abandon, which would close it again, is not
        // used.
        const int error = errno;
        ::unlink(pattern.c_str());
        Fail(path, "close", error);
    }
    if (std::rename(pattern.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(pattern.c_str());
        Fail(path, "rename", error);
    }
}
