// The Extras and Digitize pages: a pulley made from numbers, saved as STL,
// put on the table and printed; an image relief; the stock block.

#include "../common_datafolders/temp_home.h"
#include "../support/kv3d_test_app.h"
#include "print3d/app/kv3d_start.h"
#include "print3d/control/extras_logic.h"
#include "print3d/control/extras_pages.h"
#include "print3d/control/tfrm_control3d.h"
#include "print3d/scene/cam_grid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <fstream>

using namespace print3d;
using testing_support::TempHome;
namespace fs = std::filesystem;

namespace {

// Like Running, but saveFile returns whatever saveAs holds at the moment of the call, so a test
// can redirect each save by reassigning it. openFile returns openPath. If start-up fails, control
// stays null.
struct Window {
    TempHome home;
    std::unique_ptr<Tfrm3DMain> main;
    TfrmControl3D* control = nullptr;
    QStringList errors;
    fs::path saveAs;
    QString openPath;

    Window() {
        home.make("Documents");
        testing_support::Kv3dTestApp();
        main = CreateMainWindow(home.environment(), [&](const QString& m) { errors << m; });
        if (!main) return;
        main->show();
        control = testing_support::WaitForControlWindow(*main);
        if (!control) return;
        TControlDialogs dialogs;
        dialogs.saveFile = [this](QWidget*, const QString&, const QString&) {
            return QString::fromStdString(saveAs.string());
        };
        dialogs.openFile = [this](QWidget*, const QString&) { return openPath; };
        dialogs.confirm = [](QWidget*, const QString&) { return true; };
        dialogs.showMessage = [this](QWidget*, const QString& m) { errors << m; };
        control->setDialogs(dialogs);
    }
};

// Checks the gear-type logic without a window. Type 0 shows pitch and hides pins, type 3 hides
// pitch, and type 9 shows pins with a fixed pitch text. Decimal keys accept a comma and refuse a
// minus, and teeth refuse a dot. The relief STL goes under Startup with .stl appended to the whole
// image name, so photo.png becomes photo.png.stl.
TEST(GearTypeView, PitchAndPinsFollowTheChosenType) {
    EXPECT_EQ(GearStyleEntries().size(), 10);
    EXPECT_EQ(GearStyleEntries()[1], "MXL Timing Pulley ");
    const TGearTypeView spur = GearTypeView(0);
    EXPECT_TRUE(spur.pitchVisible);
    EXPECT_FALSE(spur.pinsVisible);
    EXPECT_EQ(spur.saveText, "Save GEAR Stl");
    const TGearTypeView pulley = GearTypeView(3);
    EXPECT_FALSE(pulley.pitchVisible);
    EXPECT_EQ(pulley.saveText, "Save PULLEY Stl");
    const TGearTypeView epi = GearTypeView(9);
    EXPECT_TRUE(epi.pinsVisible);
    EXPECT_EQ(epi.pitchText, QString("14.51428"));
    EXPECT_TRUE(DecimalKeyAccepted(u',', false));
    EXPECT_FALSE(DecimalKeyAccepted(u'-', false));
    EXPECT_FALSE(TeethKeyAccepted(u'.', false));
    EXPECT_EQ(ReliefStlPath("/d", "/p/photo.png"), fs::path("/d/Startup/photo.png.stl"));
}

TEST(ExtrasPage, PulleyIsMadeSavedLoadedAndPrinted) {
    Window w;
    ASSERT_TRUE(w.control) << w.errors.join("; ").toStdString();
    TExtrasPage& page = *w.control->fExtrasPage;
    TScene& scene = w.main->scene();

    // Create with no gear type picked gives one message and builds nothing.
    page.btnCreate->click();
    ASSERT_EQ(w.errors, QStringList{"Please select a Gear Type above"});
    EXPECT_EQ(scene.temp->childCount(), 0u);
    w.errors.clear();

    // Type 9 fills the pitch text; switching to type 6 hides pitch and relabels the save button
    // for a pulley.
    page.cmbGearStyle->setCurrentIndex(9);
    EXPECT_EQ(page.txtPitch->text(), "14.51428");
    EXPECT_FALSE(page.txtPinDia->isHidden());
    page.cmbGearStyle->setCurrentIndex(6); // GT2 2 mm
    EXPECT_TRUE(page.txtPitch->isHidden());
    EXPECT_EQ(page.btnSaveGear->text(), "Save PULLEY Stl");
    // Zero teeth is refused with one message: nothing is built, and Save stays disabled.
    page.txtTeeth->setText("0");
    page.btnCreate->click();
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_EQ(scene.temp->childCount(), 0u);
    EXPECT_FALSE(page.btnSaveGear->isEnabled());
    w.errors.clear();

    page.txtTeeth->setText("20");
    // Twenty teeth builds one temporary object and enables Save.
    page.btnCreate->click();
    ASSERT_TRUE(w.errors.isEmpty()) << w.errors.join("; ").toStdString();
    ASSERT_EQ(scene.temp->childCount(), 1u);
    EXPECT_TRUE(page.btnSaveGear->isEnabled());

    w.saveAs = w.home.make("work") / "pulley.stl";
    // Saving moves the pulley from the temporary group to the models and disables Save again.
    page.btnSaveGear->click();
    ASSERT_TRUE(w.errors.isEmpty()) << w.errors.join("; ").toStdString();
    EXPECT_TRUE(fs::exists(w.saveAs));
    EXPECT_EQ(scene.temp->childCount(), 0u);
    ASSERT_EQ(scene.Models().size(), 1u);
    EXPECT_FALSE(page.btnSaveGear->isEnabled());

    // The pulley prints like any model.
    w.saveAs = w.saveAs.parent_path() / "pulley.tap";
    w.control->btnGo->click();
    ASSERT_TRUE(w.errors.isEmpty()) << w.errors.join("; ").toStdString();
    EXPECT_TRUE(w.control->lblProgress->text().startsWith("Finished!"));
    EXPECT_GT(fs::file_size(w.saveAs), 1000u);
    w.main->close();
}

TEST(ExtrasPage, ReliefOfAPictureIsWrittenToStartupAndLoaded) {
    Window w;
    ASSERT_TRUE(w.control) << w.errors.join("; ").toStdString();
    TExtrasPage& page = *w.control->fExtrasPage;
    const fs::path picture = w.home.make("pictures") / "photo.png";
    // An 8 × 6 grey picture is saved as PNG, and openPath makes ChoosePicture pick it.
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::gray);
    ASSERT_TRUE(image.save(QString::fromStdString(picture.string())));
    w.openPath = QString::fromStdString(picture.string());
    page.ChoosePicture();
    ASSERT_TRUE(page.btnCreateRelief->isEnabled());
    // The relief STL is written into Startup under the documents folder and loaded as the only
    // model, which enables btnGoSpecial.
    page.btnCreateRelief->click();
    ASSERT_TRUE(w.errors.isEmpty()) << w.errors.join("; ").toStdString();
    EXPECT_TRUE(fs::exists(w.main->MyDocsFolder() / "Startup" / "photo.png.stl"));
    EXPECT_EQ(w.main->scene().Models().size(), 1u);
    EXPECT_TRUE(page.btnGoSpecial->isEnabled());
    w.main->close();
}

TEST(ExtrasPage, PlateTextsPrintAsTheDetailOfThePlate) {
    Window w;
    ASSERT_TRUE(w.control) << w.errors.join("; ").toStdString();
    TScene& scene = w.main->scene();
    const fs::path dir = w.home.make("work");
    // Without detail cubes nothing happens; without text there is no detail.
    EXPECT_EQ(PrintDetails(scene, w.control->pipeline(), w.control->LXPars, true, dir / "none.dnc"), "");
    // The plate is a 150 × 75 × 3 box made of 8 corners and 12 triangles, two for each face.
    Mesh plate;
    const float x = 150, y = 75, z = 3;
    const Vec3f c[8] = {{0, 0, 0}, {x, 0, 0}, {x, y, 0}, {0, y, 0},
                        {0, 0, z}, {x, 0, z}, {x, y, z}, {0, y, z}};
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& f : faces)
        plate.addTriangle(c[f[0]], c[f[1]], c[f[2]]);
    scene.AddModel({plate}, "plate", "plate");
    // Once details are set up and the print controls are updated, but with no text added, the call
    // returns the not-created message instead of an empty string.
    scene.SetupDetails(1, 0, 1);
    w.control->UpdatePrintControls();
    EXPECT_EQ(PrintDetails(scene, w.control->pipeline(), w.control->LXPars, true, dir / "empty.dnc"),
              "Text Detail not Created");
    scene.topFont.family = "DejaVu Sans";
    scene.AddTopDetailText("AB");
    const fs::path job = dir / "plate.dnc";
    // An empty string means success, and the job file is written.
    EXPECT_EQ(PrintDetails(scene, w.control->pipeline(), w.control->LXPars, true, job), "");
    ASSERT_TRUE(w.errors.isEmpty()) << w.errors.join("; ").toStdString();
    EXPECT_TRUE(fs::exists(job));
    w.main->close();
}

TEST(DigitizePage, ScanAreaMakesTheStockBlock) {
    Window w;
    ASSERT_TRUE(w.control) << w.errors.join("; ").toStdString();
    TDigitizePage& page = *w.control->fDigitizePage;
    TScene& scene = w.main->scene();
    // textEdited is emitted by hand because setText does not emit it. An X span alone leaves the
    // stock block null.
    page.txtXMax->setText("4");
    emit page.txtXMax->textEdited("4");
    EXPECT_EQ(scene.stockHeightField, nullptr); // Y still has no span
    // "2,5" is read with a comma as the decimal separator. Y is read again when the Z edit fires,
    // since no signal is emitted for it.
    page.txtYMax->setText("2,5");
    page.txtZMax->setText("1");
    emit page.txtZMax->textEdited("1");
    auto* field = static_cast<TGLCamGrid*>(scene.stockHeightField);
    ASSERT_NE(field, nullptr);
    // The span and the height come out as display values times fLinearUnits: 2.5 × fLinearUnits
    // and 1 × fLinearUnits.
    EXPECT_DOUBLE_EQ(field->YSamplingScale().max, 2.5 * scene.fLinearUnits);
    EXPECT_FLOAT_EQ(field->HeightAt(0, 0), float(1 * scene.fLinearUnits));
    w.main->close();
}

} // namespace
