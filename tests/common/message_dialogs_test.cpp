/*
 * Tests the scripted message dialogs used in place of real ones. Queued answers are consumed in
 * order, later calls get a default, and every shown message is recorded with its caption, picture
 * and kind.
 */
#include "common/core/ScriptedMessageDialogs.h"

#include <gtest/gtest.h>

TEST(ScriptedMessageDialogs, AnswersFromTheScriptThenByDefault) {
    TScriptedMessageDialogs dialogs;
    // Only the first call gets the scripted mrNo. After that, mbOKCancel answers mrOk and mbYesNo
    // answers mrYes. WarningCaption is recorded as its text, and ShowMessage is marked Plain.
    dialogs.Answer(mrNo);
    TMessageDialogs& d = dialogs;
    EXPECT_EQ(d.ShowMessageFormPicture(WarningCaption, "Move?", TMsgDlgType::mtConfirmation, "", mbYesNo),
              mrNo);
    EXPECT_EQ(d.ShowMessageFormPicture("", "Go", TMsgDlgType::mtInformation, "JpgControllerOn", mbOKCancel),
              mrOk);
    EXPECT_EQ(d.ShowMessageFormPicture("", "Sure?", TMsgDlgType::mtConfirmation, "", mbYesNo), mrYes);
    d.ShowMessage("plain");
    ASSERT_EQ(dialogs.Shown.size(), 4);
    EXPECT_EQ(dialogs.Shown[0].Caption, "/!\\ Warning");
    EXPECT_EQ(dialogs.Shown[1].PictureName, "JpgControllerOn");
    EXPECT_TRUE(dialogs.Shown[3].Plain);
}

TEST(ScriptedMessageDialogs, ButtonKindsGiveTheirModalResults) {
    EXPECT_EQ(ModalResultOfButton(mbOK), 1);
    EXPECT_EQ(ModalResultOfButton(mbCancel), 2);
    EXPECT_EQ(ModalResultOfButton(mbYes), 6);
    EXPECT_EQ(ModalResultOfButton(mbNo), 7);
    EXPECT_EQ(mbYesNo, 3u);
    EXPECT_EQ(mbOKOnly, 4u);
    EXPECT_EQ(mbOKCancel, 12u);
}
