// Reading G-code files: bytes to UTF-16 lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace diz {

// Decodes the bytes as UTF-8 when they are valid UTF-8, else as Windows-1252.
std::u16string decode_gcode_bytes(std::string_view bytes);

// Splits decoded text into lines at LF; carriage returns are dropped.
std::vector<std::u16string> split_gcode_lines(std::u16string_view text);

// Reads a whole file; false when it cannot be opened or read.
bool read_file_bytes(const std::string& path, std::string& bytes);

} // namespace diz
