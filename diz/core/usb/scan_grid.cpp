/*
 * Turns a grid of scanned heights into the surface a ball tip of a given diameter would follow,
 * and writes a grid as a binary STL mesh. BuildToolMask samples the ball's lower surface on the
 * grid spacing. CompensateTool mirrors the heights, runs a masked search over neighbours on a
 * copy, and mirrors back, and it also records the grid's Z range. WriteGridSTL splits each grid
 * cell into two triangles and uses FacetNormal for their normals.
 */
#include "diz/core/usb/scan_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace diz {
namespace {

// A mask wider than this many cells would take longer than any scan is worth.
constexpr int kMaxMaskCells = 1001;

int maskCells(double diameter, double spacing) {
    // A spacing or diameter that is zero, negative or NaN gives a single-cell mask.
    if (!(spacing > 0) || !(diameter > 0)) return 1;
    const double n = std::nearbyint(diameter / spacing);
    // Huge or NaN ratios are capped here, before the cast to int could overflow.
    if (!(n < kMaxMaskCells)) return kMaxMaskCells;
    int cells = static_cast<int>(n);
    // The count always ends odd, so a centre cell exists: 1.0/0.1 gives 10, which becomes 11;
    // 0.9/0.1 gives 9, which becomes 10 and then 11.
    if (cells % 2 == 1) ++cells;
    return cells + 1;
}

void putFloat(std::ofstream& out, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    // Writes the IEEE bits lowest byte first, as STL requires, whatever the host's byte order.
    const char b[4] = {char(bits), char(bits >> 8), char(bits >> 16), char(bits >> 24)};
    out.write(b, 4);
}

} // namespace

void ClearGrid(TVQZGrid& grid) {
    for (TVQRowArray& row : grid.Grid)
        std::fill(row.begin(), row.end(), 0.0f);
}

void BuildToolMask(TVQToolMask& mask, double b, double c, double d) {
    const double R = d / 2;
    // Rows follow the row spacing b and columns the column spacing c, so the mask is a circle in
    // real units even when the two steps differ.
    const int rows = maskCells(d, b), cols = maskCells(d, c);
    const int cr = rows / 2, cc = cols / 2;
    // Cells outside the ball keep kOutsideTool, a value so large that they never win the search in
    // CompensateTool.
    mask.assign(static_cast<size_t>(rows), std::vector<double>(static_cast<size_t>(cols), kOutsideTool));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            const double dx = c * (j - cc), dy = b * (i - cr);
            const double r2 = dx * dx + dy * dy;
            // Inside, each cell holds how far the ball's surface rises above its lowest point;
            // with R = 0.5 and r = 0.3 that is 0.5 - sqrt(0.25 - 0.09) = 0.1.
            if (r2 < R * R)
                mask[static_cast<size_t>(i)][static_cast<size_t>(j)] =
                    std::max(0.0, R - std::sqrt(R * R - r2));
        }
}

void CompensateTool(TVQZGrid& grid, double tipDia) {
    // An empty grid is left unchanged, and its Z fields are not updated either.
    if (grid.Grid.empty() || grid.Grid[0].empty()) return;
    double zmin = grid.Grid[0][0], zmax = zmin;
    for (const TVQRowArray& row : grid.Grid)
        for (float z : row) {
            zmin = std::min<double>(zmin, z);
            zmax = std::max<double>(zmax, z);
        }
    grid.ZMin = zmin;
    grid.ZMax = zmax;
    // ZMid is halfway between the extremes, so mirroring about it maps the range [ZMin, ZMax] onto
    // itself.
    grid.ZMid = (zmin + zmax) / 2;
    // Maps each height z to 2*ZMid - z, which turns the surface upside down; applying it twice
    // restores the heights.
    const auto mirror = [&] {
        for (TVQRowArray& row : grid.Grid)
            for (float& z : row)
                z = static_cast<float>(2 * grid.ZMid - z);
    };
    mirror();
    TVQToolMask mask;
    BuildToolMask(mask, grid.AYStep, grid.XStep, tipDia);
    // Half the mask's width in cells; because the mask is odd, cell (hr, hc) lines up with the
    // grid cell being worked on.
    const int hr = static_cast<int>((mask.size() - 1) / 2), hc = static_cast<int>((mask[0].size() - 1) / 2);
    // Reads come from this copy, so raised cells do not feed into their neighbours' searches.
    const std::vector<TVQRowArray> copy = grid.Grid;
    const int rows = static_cast<int>(copy.size()), cols = static_cast<int>(copy[0].size());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const double z = copy[static_cast<size_t>(r)][static_cast<size_t>(c)];
            // Only negative mirrored heights are searched; zero and positive ones are kept as they
            // are.
            if (z >= 0) continue;
            double best = 0;
            // best is the largest amount by which a neighbour, less the mask height, stands above
            // z; the search stops once z + best reaches 0, and mask rows beyond the grid are
            // skipped.
            for (int i = r - hr, mi = 0; i <= r + hr && z + best < 0; ++i, ++mi) {
                if (i < 0 || i >= rows) continue;
                for (int j = c - hc, mj = 0; j <= c + hc; ++j, ++mj) {
                    if (j < 0 || j >= cols) continue;
                    // A neighbour under the rim of the ball is lowered by its mask value, and
                    // cells outside the ball get hugely negative values that never win.
                    const double h = copy[static_cast<size_t>(i)][static_cast<size_t>(j)] - z -
                                     mask[static_cast<size_t>(mi)][static_cast<size_t>(mj)];
                    if (h > best) {
                        best = h;
                        if (z + best >= 0) break;
                    }
                }
            }
            grid.Grid[static_cast<size_t>(r)][static_cast<size_t>(c)] = static_cast<float>(z + best);
        }
    // Mirrors back, so the raised cells turn into lowered heights in the original orientation.
    mirror();
}

void FacetNormal(TVQFacet& f) {
    // The normal is the cross product of the edges V1-V0 and V2-V0; it is not normalised, its
    // length is twice the triangle's area, and its direction follows the vertex order.
    const float ux = f.V[1][0] - f.V[0][0], uy = f.V[1][1] - f.V[0][1], uz = f.V[1][2] - f.V[0][2];
    const float vx = f.V[2][0] - f.V[0][0], vy = f.V[2][1] - f.V[0][1], vz = f.V[2][2] - f.V[0][2];
    f.Normal[0] = uy * vz - uz * vy;
    f.Normal[1] = uz * vx - ux * vz;
    f.Normal[2] = ux * vy - uy * vx;
}

bool WriteGridSTL(const std::string& fileName, const TVQZGrid& grid) {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    char header[80] = {};
    // The 80-byte header holds "Solid " and the file name, cut off at 80 bytes and zero-filled
    // after it.
    const std::string text = "Solid " + fileName;
    std::memcpy(header, text.data(), std::min<size_t>(80, text.size()));
    out.write(header, 80);
    const size_t rows = grid.Grid.size();
    const size_t cols = rows ? grid.Grid[0].size() : 0;
    const bool surface = rows >= 2 && cols >= 2;
    // Two triangles per cell: a grid of 3 rows and 4 columns gives 2*2*3 = 12 facets; with fewer
    // than 2 rows or columns the file is just the header and a count of 0.
    const uint64_t count64 = surface ? uint64_t(rows - 1) * (cols - 1) * 2 : 0;
    // The count field is 32 bits, so a larger count is clamped.
    const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(count64, UINT32_MAX));
    const char cb[4] = {char(count), char(count >> 8), char(count >> 16), char(count >> 24)};
    out.write(cb, 4);
    if (surface) {
        const auto x = [&](size_t j) { return static_cast<float>(double(j) * grid.XStep + grid.XStart); };
        const auto y = [&](size_t i) { return static_cast<float>(double(i) * grid.AYStep + grid.AYStart); };
        // A row shorter than the first row reads as height 0 where it runs out.
        const auto z = [&](size_t i, size_t j) { return j < grid.Grid[i].size() ? grid.Grid[i][j] : 0.0f; };
        const auto facet = [&](float a[3], float b[3], float c[3]) {
            TVQFacet f;
            std::memcpy(f.V[0], a, sizeof f.V[0]);
            std::memcpy(f.V[1], b, sizeof f.V[1]);
            std::memcpy(f.V[2], c, sizeof f.V[2]);
            FacetNormal(f);
            for (float n : f.Normal)
                putFloat(out, n);
            for (auto& v : f.V)
                for (float k : v)
                    putFloat(out, k);
            // Each facet ends with a 2-byte attribute count, always zero here.
            out.write("\0\0", 2);
        };
        for (size_t i = 0; i + 1 < rows; ++i)
            for (size_t j = 0; j + 1 < cols; ++j) {
                float p0[3] = {x(j), y(i), z(i, j)};
                float p1[3] = {x(j), y(i + 1), z(i + 1, j)};
                float p2[3] = {x(j + 1), y(i + 1), z(i + 1, j + 1)};
                float p3[3] = {x(j + 1), y(i), z(i, j + 1)};
                // The cell is split along the p0-p2 diagonal; both triangles keep the same
                // winding, so their normals point the same way.
                facet(p0, p1, p2);
                facet(p0, p2, p3);
            }
    }
    // Flushes before the stream state is checked, so a failed write shows up in the result.
    out.flush();
    return static_cast<bool>(out);
}

} // namespace diz
