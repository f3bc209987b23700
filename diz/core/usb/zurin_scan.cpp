// Download of a surface scan from the controller's storage into a height
// grid, written as STL.
#include <cstring>

#include "diz/core/usb/scan_grid.h"
#include "diz/core/usb/zurin_driver.h"

namespace diz {
namespace {

// The largest scan accepted: rows times columns.
constexpr int64_t kMaxScanCells = 4000000;

} // namespace

// Downloads a surface scan from the controller's storage and writes it as an STL height grid.
// Block 0 holds the header words nx, ny, xStep and yStep, and later blocks are read until ny rows
// are in hand, each a -1 marker followed by nx heights. Rows alternate direction, heights are
// converted from Z steps to millimetres, and the grid is compensated for the tool tip. Returns a
// ReadSdCard failure, 999 for a bad header or missing row marker, 7 if writing fails, else 0.
int TzuRIN::SaveScanToSTL(const std::string& fileName, double tipDia) {
    const auto wordsOf = [&](const uint8_t(&block)[512], std::vector<int32_t>& out) {
        // Kind 2 stores words big-endian and other kinds little-endian: bytes 01 00 00 00 read as
        // 1 little-endian.
        const bool big = fID == 2;
        for (int i = 0; i < 128; ++i) {
            uint32_t v = 0;
            for (int k = 0; k < 4; ++k)
                v |= uint32_t(block[4 * i + k]) << (big ? 8 * (3 - k) : 8 * k);
            out.push_back(static_cast<int32_t>(v));
        }
    };
    uint8_t block[512];
    std::vector<int32_t> head;
    if (const int r = ReadSdCard(0, block); r != 0) return r;
    wordsOf(block, head);
    const int32_t nx = head[0], ny = head[1], xStep = head[2], yStep = head[3];
    // The header decides every size below: it is checked before anything is
    // allocated.
    if (nx < 1 || ny < 1 || xStep < 1 || yStep < 1 || int64_t(nx) * ny > kMaxScanCells) return 999;
    // One marker word per row plus the heights: nx 3 and ny 2 need 8 words.
    const int64_t needed = int64_t(ny) * (nx + 1);
    std::vector<int32_t> words;
    // The extra 128 words leave room for the last block, which always adds all 128 of its words.
    words.reserve(static_cast<size_t>(needed + 128));
    for (int b = 1; int64_t(words.size()) < needed; ++b) {
        if (const int r = ReadSdCard(b, block); r != 0) return r;
        wordsOf(block, words);
    }
    TVQZGrid grid;
    grid.XStep = xStep / stepsMM(0);
    grid.AYStep = yStep / stepsMM(1);
    grid.XEnd = nx * grid.XStep;
    grid.AYEnd = ny * grid.AYStep;
    grid.Dir = 1;
    grid.Grid.assign(static_cast<size_t>(ny), TVQRowArray(static_cast<size_t>(nx), 0.0f));
    const double zSteps = stepsMM(2);
    size_t at = 0;
    for (int k = 0; k < ny; ++k) {
        if (words[at++] != -1) return 999;
        for (int c = 0; c < nx; ++c) {
            // Odd rows run backwards: nx 4 with c 0 fills column 3.
            const int col = k % 2 == 0 ? c : nx - 1 - c;
            grid.Grid[static_cast<size_t>(k)][static_cast<size_t>(col)] =
                static_cast<float>(words[at++] / zSteps);
        }
    }
    CompensateTool(grid, tipDia);
    return WriteGridSTL(fileName, grid) ? 0 : 7;
}

} // namespace diz
