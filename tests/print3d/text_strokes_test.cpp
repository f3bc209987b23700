#include "print3d/text/glyph_outline.h"
#include "print3d/text/stroke_collection.h"
#include "print3d/text/ttf_to_vector.h"

#include <gtest/gtest.h>

namespace print3d {
namespace {

TStrokeCollection contourOfLengths(const std::vector<int>& counts) {
    TStrokeCollection c;
    for (size_t g = 0; g < counts.size(); ++g)
        for (int i = 0; i < counts[g]; ++i)
            c.Add({static_cast<int32_t>(g), {i, 0}, {i + 1, 0}});
    return c;
}

TEST(StrokeCollection, ContourLookups) {
    const TStrokeCollection c = contourOfLengths({3, 2});
    EXPECT_EQ(c.NumGlyphs(), 2);
    EXPECT_EQ(c.StartOfGlyph(1), 3);
    EXPECT_EQ(c.GlyphNumStrokes(0), 3);
    EXPECT_EQ(c.GlyphNumStrokes(1), 2);
    EXPECT_EQ(c.StartOfGlyph(2), -1);
    EXPECT_EQ(c.GlyphNumStrokes(-1), -1);
    EXPECT_EQ(TStrokeCollection().NumGlyphs(), 0);
    try {
        c.GetFontStroke(5);
        FAIL() << "no error for an index past the end";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Error");
    }
}

TEST(StrokeCollection, DeleteDuplicateStrokesKeepsFirstHalfAndOddLast) {
    TStrokeCollection c = contourOfLengths({5, 6});
    c.DeleteDuplicateStrokes();
    std::vector<int> starts;
    for (const auto& s : c.strokes())
        starts.push_back(s.GlyphNumber * 100 + s.Pt1.x);
    EXPECT_EQ(starts, (std::vector<int>{0, 1, 4, 100, 101, 102}));
}

TEST(GlyphOutline, QuadraticSegmentBecomesPrecisionStrokes) {
    // Start (0,0), control (50,100), end (100,0): eight strokes to the end.
    TOutlineContour contour{{0, 0}, {{TOutlineRecord::QSpline, {{50, 100}, {100, 0}}}}};
    TStrokeCollection strokes;
    FlattenOutline({contour}, 8, strokes);
    ASSERT_EQ(strokes.Count(), 9); // eight curve steps and the closing stroke
    EXPECT_EQ(strokes.GetFontStroke(0).Pt1, (TIntPoint{0, 0}));
    // P(1/8) = A + t^2 (A - 2B + C) + t (2B - 2A) = (12.5, 21.875) -> (12, 22) rounded half to even.
    EXPECT_EQ(strokes.GetFontStroke(0).Pt2, (TIntPoint{12, 22}));
    EXPECT_EQ(strokes.GetFontStroke(3).Pt2, (TIntPoint{50, 50}));
    EXPECT_EQ(strokes.GetFontStroke(7).Pt2, (TIntPoint{100, 0}));
    EXPECT_EQ(strokes.GetFontStroke(8).Pt2, (TIntPoint{0, 0}));
}

TEST(GlyphOutline, ImpliedOnCurveMidpointsAndClosing) {
    // Three spline points: the first segment ends at the midpoint of the
    // first two, the last at the last point.
    TOutlineContour spline{{0, 0}, {{TOutlineRecord::QSpline, {{0, 100}, {100, 100}, {100, 0}}}}};
    TStrokeCollection strokes;
    FlattenOutline({spline}, 2, strokes);
    ASSERT_EQ(strokes.Count(), 5);
    EXPECT_EQ(strokes.GetFontStroke(1).Pt2, (TIntPoint{50, 100}));
    EXPECT_EQ(strokes.GetFontStroke(3).Pt2, (TIntPoint{100, 0}));

    // A contour that returns to its start gets no closing stroke; equal
    // points make none either; contours are numbered.
    TOutlineContour square{{0, 0}, {{TOutlineRecord::Line, {{10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}}}};
    TStrokeCollection two;
    FlattenOutline({square, square}, 8, two);
    EXPECT_EQ(two.Count(), 8);
    EXPECT_EQ(two.NumGlyphs(), 2);
    EXPECT_EQ(two.GlyphNumStrokes(1), 4);
}

class InstalledFont : public ::testing::Test {
protected:
    void SetUp() override {
        converter.Font.Name = "DejaVu Sans";
        auto probe = converter.GetCharacterGlyphs(U'I');
        if (!probe) GTEST_SKIP() << "no outline font installed";
    }
    TTTFToVectorConverter converter;
};

TEST_F(InstalledFont, SpaceHasNoStrokesButAdvances) {
    EXPECT_EQ(converter.GetCharacterGlyphs(U' '), nullptr);
    // A space advances about a third of the em at size 1024.
    EXPECT_GT(converter.Offset, 200);
    EXPECT_LT(converter.Offset, 500);
    EXPECT_EQ(converter.Font.Size, 1024);
}

TEST_F(InstalledFont, LetterOHasTwoContours) {
    auto o = converter.GetCharacterGlyphs(U'O');
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->NumGlyphs(), 2);
    EXPECT_GT(converter.Offset, 500);
    // Curves come out in many short strokes, all within the em square.
    EXPECT_GT(o->Count(), 40);
    for (const auto& s : o->strokes()) {
        EXPECT_GE(s.Pt1.y, -50);
        EXPECT_LE(s.Pt1.y, 1100);
    }
}

} // namespace
} // namespace print3d
