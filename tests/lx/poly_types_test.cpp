/*
 * Checks the bridge between lx path types and ClipperLib. Per-vertex attributes registered in an
 * AttrLookup come back after a union for vertices Clipper keeps. A PolyTree converted to TPolyTree
 * keeps node count, pre-order, hole flags, contours and the depth value given to the conversion.
 */
#include "lx/polygons/poly_types.h"

#include <gtest/gtest.h>

using namespace lx;

namespace {

// The four corners run (x0,y0), (x0+size,y0), (x0+size,y0+size), (x0,y0+size), and every vertex
// carries the same attribute.
TPath square(int64_t x0, int64_t y0, int64_t size, int32_t attr) {
    return {{x0, y0, attr}, {x0 + size, y0, attr}, {x0 + size, y0 + size, attr}, {x0, y0 + size, attr}};
}

} // namespace

TEST(PolyTypes, AttributesSurviveAClippingCallForKeptVertices) {
    const TPaths subject{square(0, 0, 10, 7)};
    const TPaths clip{square(5, 5, 10, 9)};
    AttrLookup attrs;
    // Both inputs are registered before clipping, so fromClipper can look up each output point by
    // its coordinates.
    attrs.add(subject);
    attrs.add(clip);

    ClipperLib::Clipper clipper;
    clipper.AddPaths(toClipper(subject), ClipperLib::ptSubject, true);
    clipper.AddPaths(toClipper(clip), ClipperLib::ptClip, true);
    ClipperLib::Paths united;
    clipper.Execute(ClipperLib::ctUnion, united);
    const TPaths result = fromClipper(united, &attrs);
    ASSERT_EQ(result.size(), 1u);
    // The squares overlap in the block from 5 to 10. Their union keeps three corners of each
    // square and adds the two crossings (10,5) and (5,10), giving 8 vertices.
    ASSERT_EQ(result[0].size(), 8u);
    for (const TIntPoint& p : result[0]) {
        const bool fromSubject = (p.X == 0 || p.Y == 0) && p.X <= 10 && p.Y <= 10;
        const bool fromClip = (p.X == 15 || p.Y == 15);
        const bool crossing = (p.X == 10 && p.Y == 5) || (p.X == 5 && p.Y == 10);
        // Subject corners must carry 7 and clip corners 9. The two crossings were never
        // registered, so they carry 0. The expected value -1 marks a point that fits no group and
        // always fails.
        EXPECT_EQ(p.Attr, fromSubject ? 7 : fromClip ? 9 : crossing ? 0 : -1) << p.X << "," << p.Y;
    }
}

TEST(PolyTypes, TreeKeepsHolesNestingOrderAndDepth) {
    ClipperLib::Clipper clipper;
    ClipperLib::Paths paths = toClipper(
        TPaths{square(0, 0, 100, 0), square(10, 10, 80, 0), square(40, 40, 20, 0), square(200, 0, 10, 0)});
    clipper.AddPaths(paths, ClipperLib::ptSubject, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);

    const TPolyTree ours = fromClipper(tree, 12.5);
    EXPECT_EQ(ours.Depth, 12.5);
    EXPECT_EQ(nodeCount(ours), tree.Total());
    EXPECT_EQ(nodeCount(ours), 4);

    // Pre-order walk, as Clipper's GetFirst/GetNext.
    std::vector<const ClipperLib::PolyNode*> theirs;
    for (const ClipperLib::PolyNode* n = tree.GetFirst(); n; n = n->GetNext())
        theirs.push_back(n);
    size_t i = 0;
    forEachNode(ours, [&](const TPolyNode& node) {
        ASSERT_LT(i, theirs.size());
        EXPECT_EQ(node.IsHole, theirs[i]->IsHole());
        EXPECT_EQ(toClipper(node.Contour), theirs[i]->Contour);
        ++i;
    });
    EXPECT_EQ(i, theirs.size());

    TPolyTree copy = ours;
    // Emptying the copy's children leaves the original at 4 nodes, so copying a TPolyTree does not
    // share its children.
    copy.Childs.clear();
    EXPECT_EQ(nodeCount(ours), 4);
    EXPECT_TRUE(TPolyTree{}.empty());
}
