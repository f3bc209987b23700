#include "lx/fill/fill_lines.h"
#include "lx/slice/clip_ops.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lx::fill {

double sparseSpacing(const TVQLXParameters& pars) {
    return double(std::max(1, pars.StepOffsetI)) * std::max(1, pars.DefFillDensity);
}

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

namespace {

TPaths clipIsland(const TPaths& mesh, const TPaths& area);

} // namespace

TPaths clipOrdered(const TPaths& mesh, const TPaths& area) {
    if (mesh.empty() || area.empty()) return {};
    TPaths out;
    for (const TPaths& island : clip::islands(area)) {
        TPaths part = clipIsland(mesh, island);
        out.insert(out.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
    return out;
}

namespace {

double distance2(const TIntPoint& a, const TIntPoint& b) {
    const double dx = double(a.X - b.X), dy = double(a.Y - b.Y);
    return dx * dx + dy * dy;
}

// Takes the pieces, row after row, always on to the nearest end of a piece
// not yet printed. In a ring or a U the head then works down one side and
// back up the other instead of crossing the area on every row. The search
// spreads out from the current row and stops once rows are further away
// than the best end found, so it mostly looks at the neighbouring rows.
TPaths chainRows(std::vector<TPaths>& rows, double spacing) {
    size_t left = 0;
    std::vector<std::vector<bool>> used(rows.size());
    std::vector<size_t> remaining(rows.size());
    for (size_t k = 0; k < rows.size(); ++k) {
        used[k].assign(rows[k].size(), false);
        remaining[k] = rows[k].size();
        left += rows[k].size();
    }
    // Rows hold at least one line each, so d rows apart are at least d
    // spacings apart (less a unit of rounding).
    const double rowGap = std::max(0.0, spacing - 1);

    TPaths out;
    out.reserve(left);
    size_t row = 0;
    TIntPoint at = rows.empty() ? TIntPoint{} : rows.front().front().front();
    while (left > 0) {
        size_t bestRow = rows.size(), bestPiece = 0;
        bool flip = false;
        double best = 0;
        auto consider = [&](size_t k) {
            if (remaining[k] == 0) return;
            for (size_t p = 0; p < rows[k].size(); ++p) {
                if (used[k][p]) continue;
                const double a = distance2(rows[k][p].front(), at), b = distance2(rows[k][p].back(), at);
                if (bestRow == rows.size() || std::min(a, b) < best) {
                    bestRow = k;
                    bestPiece = p;
                    flip = b < a;
                    best = std::min(a, b);
                }
            }
        };
        for (size_t d = 0; d <= row || row + d < rows.size(); ++d) {
            const double gap = double(d) * rowGap;
            if (bestRow != rows.size() && gap * gap > best) break;
            if (d <= row) consider(row - d);
            if (d > 0 && row + d < rows.size()) consider(row + d);
        }
        TPath piece = std::move(rows[bestRow][bestPiece]);
        used[bestRow][bestPiece] = true;
        --remaining[bestRow];
        if (flip) std::reverse(piece.begin(), piece.end());
        at = piece.back();
        row = bestRow;
        out.push_back(std::move(piece));
        --left;
    }
    return out;
}

// Lines are cut by a scanline pass rather than a general clipper: every
// edge of the area marks where it crosses each mesh line it spans, and a
// line is inside where the edges' winding around it is not zero. Vertices
// count on the side of their edge's half-open range, so no crossing is
// counted twice.
TPaths clipIsland(const TPaths& mesh, const TPaths& area) {
    const TPath& ref = mesh.front();
    const double lx = double(ref.back().X) - ref.front().X, ly = double(ref.back().Y) - ref.front().Y;
    const double len = std::hypot(lx, ly);
    if (len == 0) return {};
    const double ux = lx / len, uy = ly / len;
    auto across = [&](double x, double y) { return -x * uy + y * ux; };
    auto along = [&](double x, double y) { return x * ux + y * uy; };

    std::vector<double> offsets;
    offsets.reserve(mesh.size());
    for (const TPath& line : mesh)
        if (line.size() >= 2) offsets.push_back(across(double(line.front().X), double(line.front().Y)));
    std::sort(offsets.begin(), offsets.end());

    struct Crossing {
        double at;
        int winding;
    };
    std::vector<std::vector<Crossing>> crossings(offsets.size());
    for (const TPath& path : area) {
        const size_t n = path.size();
        for (size_t i = 0; i < n; ++i) {
            const TIntPoint& p = path[i];
            const TIntPoint& q = path[(i + 1) % n];
            const double a0 = across(double(p.X), double(p.Y)), a1 = across(double(q.X), double(q.Y));
            if (a0 == a1) continue;
            const double lo = std::min(a0, a1), hi = std::max(a0, a1);
            auto k = std::lower_bound(offsets.begin(), offsets.end(), lo);
            const double b0 = along(double(p.X), double(p.Y)), b1 = along(double(q.X), double(q.Y));
            for (; k != offsets.end() && *k < hi; ++k) {
                const double t = (*k - a0) / (a1 - a0);
                crossings[size_t(k - offsets.begin())].push_back({b0 + t * (b1 - b0), a1 > a0 ? 1 : -1});
            }
        }
    }

    std::vector<TPaths> rows;
    rows.reserve(offsets.size());
    for (size_t k = 0; k < offsets.size(); ++k) {
        auto& row = crossings[k];
        if (row.size() < 2) continue;
        std::sort(row.begin(), row.end(), [](const Crossing& a, const Crossing& b) { return a.at < b.at; });
        TPaths pieces;
        int winding = 0;
        double from = 0;
        for (const Crossing& c : row) {
            const int before = winding;
            winding += c.winding;
            if (before == 0 && winding != 0)
                from = c.at;
            else if (before != 0 && winding == 0 && c.at > from) {
                const double o = offsets[k];
                auto point = [&](double b) {
                    return TIntPoint{std::llround(b * ux - o * uy), std::llround(b * uy + o * ux), 0};
                };
                TPath piece{point(from), point(c.at)};
                if (piece[0] != piece[1]) pieces.push_back(std::move(piece));
            }
        }
        if (!pieces.empty()) rows.push_back(std::move(pieces));
    }
    const double spacing = offsets.size() > 1 ? offsets[1] - offsets[0] : 0;
    return chainRows(rows, spacing);
}

} // namespace
} // namespace lx::fill
