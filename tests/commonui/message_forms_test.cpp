/*
 * Checks the dialog helpers built on QMessageBox: finding bundled pictures by name, building a
 * dialog from caption, text, type, picture, font and buttons, and mapping the clicked button back
 * to a modal result, plus the waiting window's texts and timer. The Gui fixture makes one
 * QApplication for the suite, because widgets need one.
 */
#include "common/ui/MessageForms.h"
#include "common/ui/WaitingForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class Gui : public ::testing::Test {
protected:
    // argc and argv are static because QApplication keeps using them; the application object is
    // never deleted.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "common_ui_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
};

// A name matches whatever its case; an unknown or empty name gives a null pixmap.
TEST_F(Gui, NamedPicturesAreFoundCaseInsensitively) {
    for (const char* name :
         {"JpgControllerOff", "JpgControllerFlashOn", "JpgControllerOn", "JpgControllerConnected",
          "JpgLCD_Restore", "JPGCONTROLLERFLASHOFF", "JPGLCD_MAIN"})
        EXPECT_FALSE(LoadNamedPicture(name).isNull()) << name;
    EXPECT_TRUE(LoadNamedPicture("NoSuchPicture").isNull());
    EXPECT_TRUE(LoadNamedPicture("").isNull());
}

TEST_F(Gui, BuildsTheDialog) {
    QFont font("Ms Sans Serif", 13, QFont::Bold);
    auto box = BuildMessageForm("  ", "one\rtwo", TMsgDlgType::mtWarning, QPixmap(), font, 0, 0, mbYesNo);
    EXPECT_EQ(box->windowTitle(), "Warning"); // empty caption keeps the type's own
    // A CR in the text becomes a newline, and the given font keeps its bold weight and size.
    EXPECT_EQ(box->text(), "one\ntwo");
    EXPECT_EQ(box->buttons().size(), 2);
    EXPECT_TRUE(box->font().bold());
    EXPECT_EQ(box->font().pointSize(), 13);

    const QPixmap picture = LoadNamedPicture("JpgControllerOn");
    // The caption is trimmed, the picture takes the icon's place, and mbAll on top of OK and
    // Cancel makes three buttons.
    auto withPicture = BuildMessageForm(" /!\\ Warning ", "Press the button", TMsgDlgType::mtInformation,
                                        picture, font, 0, 0, mbOKCancel | mbAll);
    EXPECT_EQ(withPicture->windowTitle(), "/!\\ Warning");
    EXPECT_EQ(withPicture->iconPixmap().size(), picture.size());
    ASSERT_EQ(withPicture->buttons().size(), 3);
}

TEST_F(Gui, PressedButtonGivesItsModalResult) {
    QFont font;
    for (auto [buttons, standard, result] :
         {std::tuple{mbYesNo, QMessageBox::No, int(mrNo)}, std::tuple{mbYesNo, QMessageBox::Yes, int(mrYes)},
          std::tuple{mbOKCancel, QMessageBox::Cancel, int(mrCancel)},
          std::tuple{mbOKOnly, QMessageBox::Ok, int(mrOk)}}) {
        auto box = BuildMessageForm("", "?", TMsgDlgType::mtConfirmation, QPixmap(), font, 0, 0, buttons);
        // The click is queued with a zero timer so it runs inside the loop of exec(), which would
        // otherwise block; capturing box by reference holds because exec() returns before box goes
        // out of scope.
        QTimer::singleShot(0, box.get(), [&] { box->button(standard)->click(); });
        box->exec();
        EXPECT_EQ(ModalResultOf(*box), result);
    }
}

// UpdateTexts takes elapsed seconds and reads progress from ProgressBar1: after 30 s at 10 of 100
// the estimate is 300 s, shown as 5:00, and the status shows the bar's value. Reaching the maximum
// stops Timer1.
TEST_F(Gui, WaitingWindowTexts) {
    TWaitingForm form;
    form.show();
    EXPECT_TRUE(form.Timer1->isActive());
    form.ProgressBar1->setMaximum(100);
    form.ProgressBar1->setValue(10);
    form.UpdateTexts(30);
    EXPECT_EQ(form.windowTitle(), "Run Time: 0:30");
    EXPECT_EQ(form.lblEstimate->text(), "Estimated Finish Time: 5:00");
    EXPECT_EQ(form.lblStatus->text(), "10");
    form.ProgressBar1->setValue(100);
    form.UpdateTexts(125);
    EXPECT_EQ(form.windowTitle(), "Run Time: 2:05");
    EXPECT_FALSE(form.Timer1->isActive()); // done: the clock stops
    form.hide();
}

} // namespace
