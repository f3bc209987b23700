#pragma once
// Writes a whole file so that readers see either the old or the new content:
// the bytes go to a temporary file beside it, which then replaces it. A crash
// or a full disk mid-write leaves the old file as it was.

#include <filesystem>
#include <stdexcept>
#include <string_view>

class EFileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws EFileWriteError with the system's reason when the file cannot be
// written; the temporary file is removed then.
void WriteFileReplacing(const std::filesystem::path& path, std::string_view bytes);
