/*
 * Checks the helpers that turn typed texts into model edits and model state back into texts. They
 * parse numbers written with a dot or a comma and place a model by its corner or its centre in
 * display units. Scale and rotation are rebuilt from the unedited model on each apply, and a typed
 * size becomes a uniform scale. Each case builds a fresh Table, so edits never carry over from one
 * case to the next.
 */
#include "../scene/mesh_fixtures.h"
#include "print3d/control/model_edits.h"
#include "print3d/scene/scene.h"

#include <gtest/gtest.h>

using namespace print3d;

namespace {

// A 25 x 10 x 4 model on the table, centred as a loaded file is.
struct Table {
    TScene scene;
    TFreeForm* model;
    // The box runs from 0, 0, 0 to 25, 10, 4 and is added under a full path; the caption later
    // shows only part.stl.
    Table() { model = scene.AddModel({scene_test::box({0, 0, 0}, {25, 10, 4})}, "/models/part.stl"); }
};

// Fills only the position texts; every other field keeps its default.
TModelEditTexts at(std::string x, std::string y, std::string z) {
    TModelEditTexts t;
    t.posX = std::move(x);
    t.posY = std::move(y);
    t.posZ = std::move(z);
    return t;
}

// Surrounding blanks are trimmed and a leading sign is allowed. An empty text, blanks only, or a
// number followed by letters gives no value.
TEST(ModelEdits, ParseEditNumberTakesDotOrCommaAndRefusesWords) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"1.5", 1.5},          {" 2,25 ", 2.25},        {"-3", -3.0},        {"+4", 4.0}, {"", std::nullopt},
        {"abc", std::nullopt}, {"1.5mm", std::nullopt}, {"  ", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseEditNumber(c.text), c.value) << c.text;
}

TEST(ModelEdits, CornerAndCenterPlaceTheBoxAndShowTheSamePositionBack) {
    const struct {
        PositionAlignment alignment;
        double units;
        Vec3d wantMin; // scene millimetres
    } cases[] = {
        {PositionAlignment::Corner, 1.0, {10, 20, 3}},
        {PositionAlignment::Center, 1.0, {10 - 12.5, 20 - 5, 3}},
        {PositionAlignment::Corner, 25.4, {254, 508, 76.2}},
    };
    // Positions are display values times units: 10, 20, 3 with 25.4 gives 254, 508, 76.2. Center
    // subtracts half the size in X and Y (25 / 2 = 12.5 and 10 / 2 = 5) but not in Z. The size
    // comes back in display units, 25 / 25.4, and the argument 1 becomes the model's tag and the
    // shown head.
    for (const auto& c : cases) {
        Table t;
        const auto size = ApplyModelEdits(*t.model, at("10", "20", "3"), c.alignment, 1, c.units);
        const Box3 box = t.model->absoluteBox();
        EXPECT_NEAR(box.min.x, c.wantMin.x, 1e-9);
        EXPECT_NEAR(box.min.y, c.wantMin.y, 1e-9);
        EXPECT_NEAR(box.min.z, c.wantMin.z, 1e-9);
        EXPECT_NEAR(size[0], 25 / c.units, 1e-9);
        EXPECT_NEAR(size[2], 4 / c.units, 1e-9);
        EXPECT_EQ(t.model->tag, 1);

        // Converting back gives the same texts that were typed, for either alignment.
        const TModelDisplay d = DisplayModelProperties(*t.model, c.alignment, c.units);
        EXPECT_EQ(d.edits.posX, "10.000");
        EXPECT_EQ(d.edits.posY, "20.000");
        EXPECT_EQ(d.edits.posZ, "3.000");
        EXPECT_EQ(DisplayModelPosition(*t.model, c.alignment, c.units),
                  std::make_pair(std::string("10.000"), std::string("20.000")));
        EXPECT_EQ(d.head, 1);
    }
}

TEST(ModelEdits, ScaleAndRotationStartFromScratchEveryTime) {
    Table t;
    TModelEditTexts edits = at("0", "0", "0");
    edits.scale = "2";
    edits.rotZ = "90";
    // The second apply starts from the unedited model: a non-number scale gives 1 rather than 2,
    // and a rotation of 90 gives one quarter turn rather than two, so the size is 10, 25, 4.
    ApplyModelEdits(*t.model, edits, PositionAlignment::Corner, 0, 1.0);
    edits.scale = "no number"; // counts as 1
    edits.rotZ = "90";
    const auto size = ApplyModelEdits(*t.model, edits, PositionAlignment::Corner, 0, 1.0);
    EXPECT_NEAR(size[0], 10, 1e-9); // turned: X and Y swap
    EXPECT_NEAR(size[1], 25, 1e-9);
    EXPECT_NEAR(size[2], 4, 1e-9);
    EXPECT_EQ(t.model->scale, (Vec3d{1, 1, 1}));

    const TModelDisplay d = DisplayModelProperties(*t.model, PositionAlignment::Corner, 1.0);
    EXPECT_EQ(d.caption, "3D Model:  part.stl");
    EXPECT_EQ(d.triangles, "Triangles: 12");
    EXPECT_EQ(d.sizeLabels[0], "X: 10.000");
    EXPECT_EQ(d.sizeLabels[1], "Y: 25.000");
    EXPECT_EQ(d.sizeEdits[2], "4.000");
    EXPECT_EQ(d.edits.rotZ, "90.000");
    EXPECT_EQ(d.edits.scale, "1.000");
}

TEST(ModelEdits, TypedSizeGivesUniformScaleAndWordsGiveNothing) {
    // 50 / 25 = 2 and 12.5 / 25 = 0.5, each shown with four decimals.
    EXPECT_EQ(ScaleForTypedSize("50", 25), "2.0000");
    EXPECT_EQ(ScaleForTypedSize("12.5", 25), "0.5000");
    EXPECT_EQ(ScaleForTypedSize("abc", 25), std::nullopt);
    EXPECT_EQ(ScaleForTypedSize("10", 0), std::nullopt); // a flat model has no size to scale
    for (const char* refused : {"0", "-5", "0.00001"})   // the last would show as scale 0.0000
        EXPECT_EQ(ScaleForTypedSize(refused, 25), std::nullopt) << refused;
}

// Each bad scale leaves the scale at 1, 1, 1 and the X size at 25. PositiveScale also accepts a
// comma: "2,5" gives 2.5.
TEST(ModelEdits, AScaleOfZeroOrLessNeverFlattensTheModel) {
    for (const char* scale : {"0", "-2", "0.0", "abc"}) {
        SCOPED_TRACE(scale);
        EXPECT_EQ(PositiveScale(scale), std::nullopt);
        Table t;
        TModelEditTexts edits;
        edits.scale = scale;
        const auto size = ApplyModelEdits(*t.model, edits, PositionAlignment::Corner, 0, 1.0);
        EXPECT_EQ(t.model->scale, (Vec3d{1, 1, 1}));
        EXPECT_NEAR(size[0], 25, 1e-9);
    }
    EXPECT_EQ(PositiveScale("2,5"), 2.5);
}

TEST(ModelEdits, DefaultPropertiesShowNoModel) {
    const TModelDisplay d = DisplayDefaultProperties();
    EXPECT_EQ(d.caption, "3D Model:  No Model");
    EXPECT_EQ(d.triangles, "Triangles: 0");
    EXPECT_EQ(d.sizeLabels[2], "Z: 0.000");
    EXPECT_EQ(d.edits.scale, "1.000");
    EXPECT_EQ(d.edits.posX, "0.000");
    EXPECT_EQ(d.edits.rotZ, "0.000");
    EXPECT_EQ(d.head, 0);
}

} // namespace
