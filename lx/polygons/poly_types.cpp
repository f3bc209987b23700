/*
 * Converts between the library's attributed paths and trees and Clipper's plain ones. toClipper
 * drops each point's Attr. fromClipper gets it back only through an AttrLookup filled from the
 * inputs before the clipping call and keyed by exact coordinates, so a point Clipper creates, such
 * as an intersection, gets the fallback 0. Trees are copied node by node, and forEachNode and
 * nodeCount walk them parent before children.
 */
#include "lx/polygons/poly_types.h"

namespace lx {

void AttrLookup::add(const TPath& path) {
    // A point seen again overwrites its earlier attribute, so the last path added wins.
    for (const TIntPoint& p : path)
        fAttrs[{p.X, p.Y}] = p.Attr;
}

void AttrLookup::add(const TPaths& paths) {
    for (const TPath& path : paths)
        add(path);
}

int32_t AttrLookup::find(int64_t x, int64_t y, int32_t fallback) const {
    const auto it = fAttrs.find({x, y});
    return it == fAttrs.end() ? fallback : it->second;
}

ClipperLib::Path toClipper(const TPath& path) {
    ClipperLib::Path out;
    out.reserve(path.size());
    for (const TIntPoint& p : path)
        out.emplace_back(p.X, p.Y);
    return out;
}

ClipperLib::Paths toClipper(const TPaths& paths) {
    ClipperLib::Paths out;
    out.reserve(paths.size());
    for (const TPath& path : paths)
        out.push_back(toClipper(path));
    return out;
}

TPath fromClipper(const ClipperLib::Path& path, const AttrLookup* attrs) {
    TPath out;
    out.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path)
        out.push_back({p.X, p.Y, attrs ? attrs->find(p.X, p.Y) : 0});
    return out;
}

TPaths fromClipper(const ClipperLib::Paths& paths, const AttrLookup* attrs) {
    TPaths out;
    out.reserve(paths.size());
    for (const ClipperLib::Path& path : paths)
        out.push_back(fromClipper(path, attrs));
    return out;
}

namespace {

// Copies a node's contour and its hole and open flags, then each of its children the same way,
// recursively.
TPolyNode convertNode(const ClipperLib::PolyNode& node, const AttrLookup* attrs) {
    TPolyNode out;
    out.Contour = fromClipper(node.Contour, attrs);
    out.IsHole = node.IsHole();
    out.IsOpen = node.IsOpen();
    out.Childs.reserve(node.Childs.size());
    for (const ClipperLib::PolyNode* child : node.Childs)
        out.Childs.push_back(convertNode(*child, attrs));
    return out;
}

void visitNode(const TPolyNode& node, const std::function<void(const TPolyNode&)>& visit) {
    visit(node);
    for (const TPolyNode& child : node.Childs)
        visitNode(child, visit);
}

} // namespace

TPolyTree fromClipper(const ClipperLib::PolyTree& tree, double depth, const AttrLookup* attrs) {
    TPolyTree out;
    out.Depth = depth;
    // The PolyTree root holds no contour and is not copied; only its children become the tree's
    // top-level nodes.
    out.Childs.reserve(tree.Childs.size());
    for (const ClipperLib::PolyNode* child : tree.Childs)
        out.Childs.push_back(convertNode(*child, attrs));
    return out;
}

void forEachNode(const TPolyTree& tree, const std::function<void(const TPolyNode&)>& visit) {
    for (const TPolyNode& child : tree.Childs)
        visitNode(child, visit);
}

int nodeCount(const TPolyTree& tree) {
    int count = 0;
    // Counts every node at every level except the root; an outline with one hole gives 2.
    forEachNode(tree, [&count](const TPolyNode&) { ++count; });
    return count;
}

} // namespace lx
