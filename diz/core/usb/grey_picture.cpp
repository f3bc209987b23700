/*
 * Loads BMP files into a TGreyPicture that keeps one red byte per pixel, top row first, and writes
 * a picture back as an 8-bit BMP with a grey palette. The header fields are read and written at
 * their fixed little-endian offsets through the two byte helpers. LoadBmp checks the header sizes
 * against the file length before any pixel is read. SaveGreyBmp builds the whole file in memory
 * before writing it.
 */
#include "diz/core/usb/grey_picture.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace diz {
namespace {

// Caps width times height at 2^26 (67,108,864) pixels, so a header cannot make the loader allocate
// an unbounded pixel buffer.
constexpr int64_t kMaxPixels = int64_t(1) << 26;

// Reads a little-endian field of width bytes starting at at, with the lowest byte first; the
// caller must keep at + width within b.
uint32_t le(const std::vector<uint8_t>& b, size_t at, int width) {
    uint32_t v = 0;
    for (int k = 0; k < width; ++k)
        v |= uint32_t(b[at + static_cast<size_t>(k)]) << (8 * k);
    return v;
}

// Stores the low width bytes of v at at, lowest byte first; the caller must size b beforehand.
void putLe(std::vector<uint8_t>& b, size_t at, uint32_t v, int width) {
    for (int k = 0; k < width; ++k)
        b[at + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (8 * k));
}

} // namespace

void TGreyPicture::FlipVertically() {
    const size_t row = static_cast<size_t>(Width);
    // Swaps whole rows from both ends towards the middle; with an odd height the middle row stays,
    // and a height of 0 or 1 swaps nothing.
    for (int top = 0, bottom = Height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(Pixels.begin() + static_cast<ptrdiff_t>(row * static_cast<size_t>(top)),
                         Pixels.begin() + static_cast<ptrdiff_t>(row * static_cast<size_t>(top + 1)),
                         Pixels.begin() + static_cast<ptrdiff_t>(row * static_cast<size_t>(bottom)));
}

bool LoadBmp(const std::string& fileName, TGreyPicture& picture) {
    picture = {};
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return false;
    // Reads the whole file into memory, and every later offset is checked against b.size().
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 54 bytes is the 14-byte file header plus the 40-byte info header, the smallest file whose
    // fields are read below.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
    const uint32_t offset = le(b, 10, 4);
    const uint32_t header = le(b, 14, 4);
    // The info header must be at least the 40-byte form, and it must fit in the file, because the
    // palette begins right after it.
    if (header < 40 || 14 + uint64_t(header) > b.size()) return false;
    const int32_t width = static_cast<int32_t>(le(b, 18, 4));
    const int32_t rawHeight = static_cast<int32_t>(le(b, 22, 4));
    const uint32_t bpp = le(b, 28, 2);
    const uint32_t compression = le(b, 30, 4);
    // A negative height marks top-down rows, and a positive one marks rows stored bottom row
    // first; zero and INT32_MIN are refused.
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return false;
    const bool bottomUp = rawHeight > 0;
    const int64_t height = bottomUp ? rawHeight : -int64_t(rawHeight);
    if (int64_t(width) * height > kMaxPixels) return false;
    if (!(bpp == 8 || bpp == 24 || bpp == 32)) return false;
    // Compression 0 means plain rows; 3 (bit fields) is accepted only at 32 bits per pixel.
    if (!(compression == 0 || (compression == 3 && bpp == 32))) return false;
    std::vector<uint8_t> palette(256, 0);
    if (bpp == 8) {
        // A colour count of 0, or one over 256, means a full 256-entry palette; the loop also
        // stops at the end of the file and leaves the missing entries at 0.
        uint32_t colours = le(b, 46, 4);
        if (colours == 0 || colours > 256) colours = 256;
        const size_t at = 14 + header;
        for (uint32_t i = 0; i < colours && at + 4 * i + 3 < b.size(); ++i)
            palette[i] = b[at + 4 * i + 2]; // red of B, G, R, 0
    }
    // Each row is padded to a multiple of 4 bytes; for width 10 at 24 bits, (240 + 31) / 32 = 8
    // words, so the stride is 32 bytes.
    const uint64_t stride = ((uint64_t(width) * bpp + 31) / 32) * 4;
    // Checks that every row lies inside the file, so the per-pixel reads below need no bounds
    // check.
    if (offset + stride * uint64_t(height) > b.size()) return false;
    picture.Width = width;
    picture.Height = static_cast<int>(height);
    picture.Pixels.assign(static_cast<size_t>(int64_t(width) * height), 0);
    for (int64_t r = 0; r < height; ++r) {
        // Bottom-up files hold the top row last, so picture row r comes from file row height-1-r.
        const size_t src =
            offset + static_cast<size_t>(stride) * static_cast<size_t>(bottomUp ? height - 1 - r : r);
        for (int32_t c = 0; c < width; ++c) {
            uint8_t v;
            // An 8-bit pixel indexes the 256-entry palette, so any byte value is in range; wider
            // pixels are stored B, G, R(, A), so byte 2 is the red one.
            if (bpp == 8)
                v = palette[b[src + static_cast<size_t>(c)]];
            else
                v = b[src + static_cast<size_t>(c) * (bpp / 8) + 2];
            picture.At(c, static_cast<int>(r)) = v;
        }
    }
    return true;
}

bool SaveGreyBmp(const std::string& fileName, const TGreyPicture& picture) {
    if (picture.Empty()) return false;
    // Rows are padded to 4 bytes; a width of 5 gives a stride of 8.
    const size_t stride = (static_cast<size_t>(picture.Width) + 3) / 4 * 4;
    // The pixels follow the 14-byte file header, the 40-byte info header and 256 four-byte palette
    // entries, so they start at byte 1078.
    const size_t offset = 14 + 40 + 256 * 4;
    std::vector<uint8_t> b(offset + stride * static_cast<size_t>(picture.Height), 0);
    b[0] = 'B';
    b[1] = 'M';
    putLe(b, 2, static_cast<uint32_t>(b.size()), 4);
    putLe(b, 10, static_cast<uint32_t>(offset), 4);
    putLe(b, 14, 40, 4);
    putLe(b, 18, static_cast<uint32_t>(picture.Width), 4);
    putLe(b, 22, static_cast<uint32_t>(picture.Height), 4);
    putLe(b, 26, 1, 2);
    putLe(b, 28, 8, 2);
    putLe(b, 34, static_cast<uint32_t>(stride * static_cast<size_t>(picture.Height)), 4);
    putLe(b, 46, 256, 4);
    // Entry i has blue, green and red all equal to i, so each stored byte is its own grey level;
    // the fourth byte of each entry stays 0.
    for (size_t i = 0; i < 256; ++i)
        b[54 + 4 * i] = b[55 + 4 * i] = b[56 + 4 * i] = static_cast<uint8_t>(i);
    for (int r = 0; r < picture.Height; ++r) {
        // The height is written as positive, which marks bottom-up rows, so the top picture row
        // goes last in the file.
        const size_t dst = offset + stride * static_cast<size_t>(picture.Height - 1 - r);
        for (int c = 0; c < picture.Width; ++c)
            b[dst + static_cast<size_t>(c)] = picture.At(c, r);
    }
    // A picture that is empty returns false before this point, and no file is created for it.
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return static_cast<bool>(out);
}

} // namespace diz
