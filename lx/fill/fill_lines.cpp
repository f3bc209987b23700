#include "lx/fill/fill_lines.h"
#include "lx/slice/clip_ops.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lx::fill {

TPaths lineMesh(const TLXExtentsInt& box, double spacing, double angleDegrees) {
    spacing = std::max(1.0, spacing);
    const double a = angleDegrees * std::numbers::pi / 180.0;
    const double dx = std::cos(a), dy = std::sin(a);
    const double cx = (double(box.xmin) + box.xmax) / 2, cy = (double(box.ymin) + box.ymax) / 2;
    const double half = std::hypot(double(box.xmax) - box.xmin, double(box.ymax) - box.ymin) / 2 + spacing;
    const long n = static_cast<long>(std::ceil(half / spacing));
    TPaths lines;
    lines.reserve(static_cast<size_t>(2 * n + 1));
    for (long k = -n; k <= n; ++k) {
        // Offsets are whole multiples of the spacing from the box centre, so
        // meshes of different layers line up.
        const double px = cx - dy * k * spacing, py = cy + dx * k * spacing;
        lines.push_back({{static_cast<int64_t>(std::llround(px - dx * half)),
                          static_cast<int64_t>(std::llround(py - dy * half)), 0},
                         {static_cast<int64_t>(std::llround(px + dx * half)),
                          static_cast<int64_t>(std::llround(py + dy * half)), 0}});
    }
    return lines;
}

TPaths clipOrdered(const TPaths& mesh, const TPaths& area) {
    if (mesh.empty()) return {};
    TPaths pieces = clip::clipLines(mesh, area);
    const TPath& ref = mesh.front();
    const double lx = double(ref.back().X) - ref.front().X, ly = double(ref.back().Y) - ref.front().Y;
    const double len = std::hypot(lx, ly);
    if (len == 0) return pieces;
    const double ux = lx / len, uy = ly / len;

    struct Keyed {
        long row;
        double along;
        TPath path;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(pieces.size());
    for (TPath& p : pieces) {
        if (p.size() < 2) continue;
        double a0 = p.front().X * ux + p.front().Y * uy;
        double a1 = p.back().X * ux + p.back().Y * uy;
        if (a1 < a0) {
            std::reverse(p.begin(), p.end());
            std::swap(a0, a1);
        }
        const double across = -p.front().X * uy + p.front().Y * ux;
        keyed.push_back({std::lround(across), a0, std::move(p)});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.row != b.row ? a.row < b.row : a.along < b.along;
    });

    // Rows may differ by a unit of rounding; treat close values as one row.
    TPaths out;
    out.reserve(keyed.size());
    size_t i = 0;
    bool reversed = false;
    while (i < keyed.size()) {
        size_t j = i + 1;
        while (j < keyed.size() && std::labs(keyed[j].row - keyed[i].row) <= 2)
            ++j;
        std::sort(keyed.begin() + long(i), keyed.begin() + long(j),
                  [](const Keyed& a, const Keyed& b) { return a.along < b.along; });
        if (reversed) {
            for (size_t k = j; k-- > i;) {
                std::reverse(keyed[k].path.begin(), keyed[k].path.end());
                out.push_back(std::move(keyed[k].path));
            }
        } else {
            for (size_t k = i; k < j; ++k)
                out.push_back(std::move(keyed[k].path));
        }
        reversed = !reversed;
        i = j;
    }
    return out;
}

} // namespace lx::fill
