/*
 * Creates missing start-up configuration files from built-in resources. The file is created
 * exclusively, so a file that already exists is never overwritten. A write that fails midway has
 * its partial file removed before the error is thrown.
 */
#include "print3d/config/config_files.h"

#include "print3d/config/builtin_config_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

namespace print3d {
namespace {

// The resource as text lines, each ended by CR LF whatever it had before.
std::string withCrLf(std::string_view text) {
    // Each line end is one of CR LF, a lone LF or a lone CR. For example, "a\nb\r\nc" gives
    // "a\r\nb\r\nc\r\n", "\n\n" gives two empty lines, and empty text gives an empty string.
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        out.append(text.substr(pos, end - pos)).append("\r\n");
        // A CR directly followed by LF is one line end; skipping the LF keeps it from becoming an
        // extra empty line.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        pos = end + 1;
    }
    return out;
}

[[noreturn]] void fail(const std::filesystem::path& file, int error) {
    throw ConfigFileError("Cannot write " + file.string() + ": " + std::strerror(error));
}

} // namespace

std::filesystem::path ExtractConfigResource(const std::filesystem::path& folder, const std::string& fileName,
                                            const std::string& resourceName) {
    const std::filesystem::path file = folder / kStartupFolderName / fileName;
    std::error_code ec;
    // An error from the check counts as "not there"; the exclusive open below then decides.
    if (std::filesystem::exists(file, ec)) return file;

    const auto resource = builtinConfigResource(resourceName);
    if (!resource) throw ConfigFileError("No built-in resource " + resourceName);
    const std::string text = withCrLf(*resource);

    // "x": never replaces a file that appeared in the meantime.
    std::FILE* raw = std::fopen(file.c_str(), "wbx");
    if (!raw) {
        // Another writer created the file after the check, so its file is kept and returned.
        if (errno == EEXIST) return file;
        fail(file, errno);
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(raw, &std::fclose);
    const bool written = std::fwrite(text.data(), 1, text.size(), out.get()) == text.size();
    // errno is captured before fclose, which may change it.
    const int writeError = errno;
    const bool closed = std::fclose(out.release()) == 0;
    if (!written || !closed) {
        const int error = written ? errno : writeError;
        // A short or failed write would leave a truncated file that later calls would treat as
        // existing, so it is removed.
        std::filesystem::remove(file, ec);
        fail(file, error);
    }
    return file;
}

std::filesystem::path ExtractConfigIni(const std::filesystem::path& folder) {
    return ExtractConfigResource(folder, kConfigIniFileName, "configIni");
}

std::filesystem::path ExtractDefaultGsc(const std::filesystem::path& folder) {
    return ExtractConfigResource(folder, kDefaultGscFileName, "defGsc");
}

std::filesystem::path ExtractPostsCfg(const std::filesystem::path& folder) {
    return ExtractConfigResource(folder, kPostsCfgFileName, "postCfg");
}

} // namespace print3d
