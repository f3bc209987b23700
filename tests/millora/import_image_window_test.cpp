// The picture-to-laser window, offscreen: a picture loads, its sizes show,
// the size edits rescale it, and the raster text follows the edits.

#include "../common/QStringPrinter.h"
#include "import_image_window.h"

#include "common/core/ScriptedMessageDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace millora;

namespace {

// The QApplication created below keeps references to these, so they live at namespace scope for
// the whole run.
int argc = 1;
char name[] = "import_image_window_test";
char* argv[] = {name, nullptr};

class ImportImageWindow : public ::testing::Test {
protected:
    // One application serves the whole suite and is never deleted.
    static void SetUpTestSuite() {
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    // A colour gradient, so pixels differ and resizing has real content; the file name is fixed,
    // so each call overwrites the last picture.
    QString Picture(int w, int h) {
        QImage p(w, h, QImage::Format_RGB888);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 128));
        const QString path = dir.filePath("gradient.png");
        EXPECT_TRUE(p.save(path));
        return path;
    }

    QTemporaryDir dir;
    TScriptedMessageDialogs dialogs;
};

TEST_F(ImportImageWindow, LoadShowsSizesAndRescales) {
    TfrmImportImage window(dialogs, dir.path());
    EXPECT_EQ(window.windowTitle(), "Convert Image to Kavrel Raster Laser File");
    EXPECT_FALSE(window.LoadImage(dir.filePath("missing.png")));
    ASSERT_TRUE(window.LoadImage(Picture(200, 100)));
    window.show();
    // Loading builds the raster text at once: 100 rows of ten chunks.
    EXPECT_EQ(window.rasterLines().filter("$BH").size(), 1000);
    EXPECT_TRUE(window.rasterLines().contains("$BVV1=200"));

    QLineEdit* pixelWidth = nullptr;
    for (QLineEdit* e : window.findChildren<QLineEdit*>())
        if (e->toolTip() == "Pixel Size : Left to Right") pixelWidth = e;
    ASSERT_NE(pixelWidth, nullptr);
    EXPECT_EQ(pixelWidth->text(), "200");
    pixelWidth->setText("50");
    // The typed width is applied with the 2:1 aspect kept, so 200×100 becomes 50×25, and the
    // raster text is rebuilt with height 25.
    window.resizeImage2();
    EXPECT_EQ(window.resizedPicture().size(), QSize(50, 25));
    EXPECT_TRUE(window.rasterLines().contains("$BVV2=25"));

    // A quarter turn keeps the scale and swaps the sides.
    window.findChildren<QComboBox*>().at(1)->setCurrentIndex(1);
    EXPECT_EQ(window.resizedPicture().size(), QSize(25, 50));
    EXPECT_EQ(pixelWidth->text(), "25");

    // 16-bit colour depth, until the next resize.
    QComboBox* quality = window.findChildren<QComboBox*>().at(0);
    quality->setCurrentIndex(0);
    EXPECT_EQ(window.resizedPicture().format(), QImage::Format_RGB16);
    // Changing the depth also rebuilds the raster text, now 25 wide after the turn.
    EXPECT_TRUE(window.rasterLines().contains("$BVV1=25"));
    pixelWidth->setText("20");
    window.resizeImage2();
    // After the turn the picture is 1:2, so a width of 20 gives 20×40, and the quality falls back
    // to 24bit.
    EXPECT_EQ(window.resizedPicture().size(), QSize(20, 40));
    EXPECT_EQ(quality->currentText(), "24bit");

    // A screenshot is saved only when IMPORT_IMAGE_SCREENSHOT names a file.
    if (const char* shot = std::getenv("IMPORT_IMAGE_SCREENSHOT")) window.grab().save(shot);
    EXPECT_TRUE(dialogs.Shown.isEmpty());
}

} // namespace
