// A picture as a closed relief mesh written as binary STL: darker pixels
// stand higher, over a floor of a tenth of the depth so no point is flat on
// the table with nothing under it.

#include "lx/lx.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace lx {
namespace {

using P = std::array<float, 3>;

// Collects triangles in memory and writes them in one pass in binary STL layout: an 80-byte
// header, a uint32 count, then per triangle a normal, three vertices of three floats, and a 2-byte
// attribute.
struct StlWriter {
    std::vector<std::array<P, 3>> tris;

    void add(const P& a, const P& b, const P& c) { tris.push_back({a, b, c}); }
    void quad(const P& a, const P& b, const P& c, const P& d) {
        add(a, b, c);
        // Splits along the a–c diagonal. The a, b, c, d order decides which way both halves face.
        add(a, c, d);
    }

    void write(const std::filesystem::path& path) const {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write " + path.string());
        char header[80] = {};
        const std::string title = "Solid " + path.filename().string();
        // The title is cut at 80 bytes, and the rest of the header stays zero.
        std::memcpy(header, title.data(), std::min(title.size(), sizeof header));
        out.write(header, sizeof header);
        const uint32_t count = static_cast<uint32_t>(tris.size());
        out.write(reinterpret_cast<const char*>(&count), 4);
        for (const auto& t : tris) {
            const P u{t[1][0] - t[0][0], t[1][1] - t[0][1], t[1][2] - t[0][2]};
            const P v{t[2][0] - t[0][0], t[2][1] - t[0][1], t[2][2] - t[0][2]};
            // The cross product u × v points to the side from which the vertices run
            // counter-clockwise. A degenerate triangle keeps a zero normal.
            P n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
            const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            if (len > 0)
                for (float& c : n)
                    c /= len;
            out.write(reinterpret_cast<const char*>(n.data()), 12);
            for (const P& p : t)
                out.write(reinterpret_cast<const char*>(p.data()), 12);
            const uint16_t attr = 0;
            out.write(reinterpret_cast<const char*>(&attr), 2);
        }
        if (!out) throw std::runtime_error("cannot write " + path.string());
    }
};

} // namespace

void CreateSTLfromBitmap(const TLXGreyBitmap& picture, const std::filesystem::path& stlPath, double width,
                         double depth) {
    const int32_t w = picture.Width, h = picture.Height;
    // Extra pixels past Width × Height are ignored.
    if (w < 2 || h < 2 || picture.Pixels.size() < size_t(w) * size_t(h) || width <= 0 || depth <= 0)
        throw std::invalid_argument("CreateSTLfromBitmap: picture or size unusable");
    // The width spans w - 1 gaps; w = 101 and width 50 give a pitch of 0.5, and the depth of the
    // table is (h - 1) × pitch.
    const double pitch = width / (w - 1);
    auto top = [&](int32_t x, int32_t y) -> P {
        const uint8_t v = picture.Pixels[size_t(y) * size_t(w) + size_t(x)];
        // Black (0) reaches the full depth and white (255) a tenth of it; with depth 10, these are
        // 10 and 1.
        const double z = depth * (0.1 + 0.9 * (255 - v) / 255.0);
        // Rows run top to bottom in the picture, Y up on the table.
        return {float(x * pitch), float((h - 1 - y) * pitch), float(z)};
    };
    auto floor = [&](int32_t x, int32_t y) -> P {
        return {float(x * pitch), float((h - 1 - y) * pitch), 0.0f};
    };

    StlWriter stl;
    stl.tris.reserve(size_t(w) * size_t(h) * 4 + size_t(w + h) * 4);
    for (int32_t y = 0; y + 1 < h; ++y)
        for (int32_t x = 0; x + 1 < w; ++x) {
            // Top quads run counter-clockwise seen from above so they face up. Floor quads run the
            // other way so they face down.
            stl.quad(top(x, y + 1), top(x + 1, y + 1), top(x + 1, y), top(x, y));
            stl.quad(floor(x, y), floor(x + 1, y), floor(x + 1, y + 1), floor(x, y + 1));
        }
    for (int32_t x = 0; x + 1 < w; ++x) {
        // Picture row h - 1 lies at table Y 0 and row 0 at the far edge. The four wall strips join
        // top and floor into a closed mesh.
        stl.quad(floor(x, h - 1), floor(x + 1, h - 1), top(x + 1, h - 1), top(x, h - 1));
        stl.quad(floor(x + 1, 0), floor(x, 0), top(x, 0), top(x + 1, 0));
    }
    for (int32_t y = 0; y + 1 < h; ++y) {
        stl.quad(floor(0, y), floor(0, y + 1), top(0, y + 1), top(0, y));
        stl.quad(floor(w - 1, y + 1), floor(w - 1, y), top(w - 1, y), top(w - 1, y + 1));
    }
    // The mesh is built completely before the file is opened. A failed open or write throws
    // runtime_error.
    stl.write(stlPath);
}

} // namespace lx
