// The records cross the library boundary byte for byte.
#include <gtest/gtest.h>

#include <cstddef>

#include "diz.h"

// Adding, removing, resizing or reordering a field moves these numbers, so any change to the
// records in diz.h fails here first.
TEST(RecordLayout, SizesAndKeyOffsets) {
    EXPECT_EQ(sizeof(TCNCPosition), 48u);
    EXPECT_EQ(sizeof(TConfigurationStructure), 568u);
    EXPECT_EQ(offsetof(TConfigurationStructure, NumberOfAxes), 536u);
    EXPECT_EQ(offsetof(TConfigurationStructure, DivertCtoA), 564u);
    EXPECT_EQ(sizeof(THardwareStatusStructure), 912u);
    EXPECT_EQ(offsetof(THardwareStatusStructure, ErrorNumber), 252u);
    EXPECT_EQ(offsetof(THardwareStatusStructure, StatMessage), 400u);
    EXPECT_EQ(sizeof(TInterpStatusStructure), 1376u);
    EXPECT_EQ(offsetof(TInterpStatusStructure, FeedRate), 84u);
    EXPECT_EQ(offsetof(TInterpStatusStructure, CurrentToolComment), 352u);
    EXPECT_EQ(sizeof(TCNCTool), 616u);
    EXPECT_EQ(offsetof(TCNCTool, XOffset), 36u);
    EXPECT_EQ(offsetof(TCNCTool, Comment), 104u);
}

// Nested fields are checked as outer plus inner offset, for example Steps at 524 plus maxSPS at
// 108 within TNMLStepsRecord gives 632.
TEST(RecordLayout, ExportedCommandRecord) {
    EXPECT_EQ(sizeof(TNMLCommandRecord), 720u);
    EXPECT_EQ(offsetof(TNMLCommandRecord, ID), 8u);
    EXPECT_EQ(offsetof(TNMLCommandRecord, StartAxes), 32u);
    EXPECT_EQ(offsetof(TNMLCommandRecord, Axes), 68u);
    EXPECT_EQ(offsetof(TNMLCommandRecord, Normal), 464u);
    EXPECT_EQ(offsetof(TNMLCommandRecord, AccMMSecSec), 504u);
    EXPECT_EQ(offsetof(TNMLCommandRecord, Relative), 516u);
    // DataRef sits one byte after Relative, an offset no wider field would get with normal
    // alignment, so the record keeps no padding there.
    EXPECT_EQ(offsetof(TNMLCommandRecord, DataRef), 517u);
    EXPECT_EQ(offsetof(TNMLCommandRecord, Steps), 524u);
    EXPECT_EQ(offsetof(TNMLCommandRecord, Steps) + offsetof(TNMLStepsRecord, maxSPS), 632u);
    EXPECT_EQ(offsetof(TNMLCommandRecord, Generic) + offsetof(TNMLGenericRecord, MsgRef), 688u);
    EXPECT_EQ(offsetof(TNMLCommandRecord, Planner) + offsetof(TNMLTrajPlannerRecord, angle), 712u);
    // IsRapid and mask are four bytes apart inside each TEmcPoseRecord.
    EXPECT_EQ(offsetof(TEmcPoseRecord, IsRapid), 104u);
    EXPECT_EQ(offsetof(TEmcPoseRecord, mask), 108u);
}
