#pragma once

// Paths and polygon trees as the slicing library hands them out: Clipper's
// with an attribute on every point and a layer depth on every tree. Debian's
// Clipper has no third point field, so these are our own types converted to
// and from Clipper's at each clipping call.

#include <clipper.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace lx {

struct TIntPoint {
    int64_t X = 0;
    int64_t Y = 0;
    int32_t Attr = 0;
    bool operator==(const TIntPoint&) const = default;
};

using TPath = std::vector<TIntPoint>;
using TPaths = std::vector<TPath>;

struct TPolyNode {
    TPath Contour;
    bool IsHole = false;
    bool IsOpen = false;
    std::vector<TPolyNode> Childs;
    bool operator==(const TPolyNode&) const = default;
};

// Depth is the layer's height in integer units.
struct TPolyTree {
    std::vector<TPolyNode> Childs;
    double Depth = 0;

    bool empty() const { return Childs.empty(); }
    bool operator==(const TPolyTree&) const = default;
};

// Attr values looked up by point, so attributes survive a clipping call
// for every vertex the call keeps.
class AttrLookup {
public:
    void add(const TPath& path);
    void add(const TPaths& paths);
    // The attribute recorded for (X, Y), or fallback when none was.
    int32_t find(int64_t x, int64_t y, int32_t fallback = 0) const;

private:
    std::map<std::pair<int64_t, int64_t>, int32_t> fAttrs;
};

ClipperLib::Path toClipper(const TPath& path);
ClipperLib::Paths toClipper(const TPaths& paths);
TPath fromClipper(const ClipperLib::Path& path, const AttrLookup* attrs = nullptr);
TPaths fromClipper(const ClipperLib::Paths& paths, const AttrLookup* attrs = nullptr);
TPolyTree fromClipper(const ClipperLib::PolyTree& tree, double depth = 0, const AttrLookup* attrs = nullptr);

// Visits the nodes depth first, each before its children (Clipper's
// GetFirst/GetNext order).
void forEachNode(const TPolyTree& tree, const std::function<void(const TPolyNode&)>& visit);
int nodeCount(const TPolyTree& tree);

} // namespace lx
