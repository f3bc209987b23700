// A picture as the laser encodings read it: one byte per pixel (the red
// channel, which is the grey value of a grey picture), top row first. Reads
// uncompressed BMP files of 8, 24 or 32 bits per pixel and writes 8-bit grey
// BMP files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace diz {

struct TGreyPicture {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels; // row-major, top row first

    bool Empty() const { return Width <= 0 || Height <= 0; }
    uint8_t At(int column, int row) const {
        return Pixels[static_cast<size_t>(row) * static_cast<size_t>(Width) + static_cast<size_t>(column)];
    }
    uint8_t& At(int column, int row) {
        return Pixels[static_cast<size_t>(row) * static_cast<size_t>(Width) + static_cast<size_t>(column)];
    }
    // Upside down: rotated 180 degrees and mirrored horizontally.
    void FlipVertically();
};

// False (and an empty picture) for a missing, truncated or unsupported file.
bool LoadBmp(const std::string& fileName, TGreyPicture& picture);
bool SaveGreyBmp(const std::string& fileName, const TGreyPicture& picture);

} // namespace diz
