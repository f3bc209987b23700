// The control window as a user meets it: it appears beside the table after
// the main window's first timer tick, takes a model file and prints it.

#include "../common_datafolders/temp_home.h"
#include "../scene/mesh_fixtures.h"
#include "../support/printer_config.h"
#include "diz.h"
#include "print3d/app/kv3d_start.h"
#include "print3d/control/tfrm_control3d.h"
#include "print3d/pipeline/print_pipeline.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>

#include <cstring>
#include <fstream>

using namespace print3d;
using testing_support::TempHome;
namespace fs = std::filesystem;

namespace {

QApplication& app() {
    static TempHome settingsHome;
    static int argc = 1;
    static char name[] = "control_window_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        setenv("XDG_CONFIG_HOME", (settingsHome.root() / "config").c_str(), 1);
        return new QApplication(argc, argv);
    }();
    return *application;
}

std::vector<std::string> readLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

template <typename W> W* child(QWidget* parent, const char* name) {
    W* w = parent->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

TEST(ControlWindow, AddsAModelPlacesItAndPrintsAJobTheInterpreterRuns) {
    TempHome home;
    home.make("Documents");
    app();
    QStringList errors;
    auto main = CreateMainWindow(home.environment(), [&](const QString& m) { errors << m; });
    ASSERT_TRUE(main) << errors.join("; ").toStdString();
    main->show();

    // The control window comes with the first tick of the main window's timer.
    QElapsedTimer waited;
    waited.start();
    while (!main->frmControl3D() && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    TfrmControl3D* control = main->frmControl3D();
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isVisible());
    EXPECT_EQ(control->windowTitle(), "Control Panel");
    EXPECT_EQ(control->lblProgress->text(), "Ready...");

    const fs::path dir = home.make("work");
    const fs::path job = dir / "cube.tap";
    TControlDialogs dialogs;
    dialogs.saveFile = [&](QWidget*, const QString& filter, const QString& suffix) {
        EXPECT_EQ(filter, "TAP Files (*.tap);;DNC Files (*.dnc)");
        EXPECT_EQ(suffix, "dnc");
        return QString::fromStdString(job.string());
    };
    dialogs.confirm = [](QWidget*, const QString&) { return true; };
    dialogs.showMessage = [&](QWidget*, const QString& m) { errors << m; };
    control->setDialogs(dialogs);

    // A 1 inch cube; the default parameter set is in inches.
    const fs::path stl = dir / "cube.stl";
    scene_test::writeFile(stl, scene_test::asciiSTL(scene_test::cube(25.4f), "cube"));
    control->OpenModelFile(QString::fromStdString((dir / "digitized.txt").string())); // missing: nothing
    control->OpenModelFile(QString::fromStdString(stl.string()));
    ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_EQ(child<QGroupBox>(control, "grpModel")->title(), "3D Model:  cube.stl");
    EXPECT_EQ(child<QLabel>(control, "lblTriangles")->text(), "Triangles: 12");
    EXPECT_EQ(child<QLabel>(control, "lblSizeX")->text(), "X: 1.000");
    EXPECT_EQ(control->lblProgress->text(), "Ready... ");
    EXPECT_EQ(main->windowTitle(), "Kavrel3D v1.0 [cube.stl]");
    EXPECT_EQ(control->btnGo->text(), "PRINT [101 Layers]"); // 1 inch in 0.010 layers

    // Typing a size scales the model uniformly; words put the size back.
    auto* edX = child<QLineEdit>(control, "EdX");
    edX->setText("0.5");
    emit edX->editingFinished();
    EXPECT_EQ(child<QLineEdit>(control, "txtScale")->text(), "0.5000");
    EXPECT_EQ(edX->text(), "0.500");
    auto* edY = child<QLineEdit>(control, "EdY");
    edY->setText("abc");
    emit edY->editingFinished();
    EXPECT_EQ(edY->text(), "0.500");
    auto* posX = child<QLineEdit>(control, "txtPosX");
    posX->setText("1");
    emit posX->returnPressed();
    const Box3 box = main->scene().dcModel->child(0)->absoluteBox();
    EXPECT_NEAR(box.min.x, 25.4, 1e-4);
    EXPECT_NEAR(box.min.z, 0, 1e-4);

    // While the print runs, nothing can add, free or move models.
    bool lockedWhilePrinting = false;
    QTimer::singleShot(0, control, [&] {
        lockedWhilePrinting = !child<QPushButton>(control, "btnAddModel")->isEnabled() &&
                              !child<QPushButton>(control, "btnClearPlatform")->isEnabled() &&
                              !main->tableArea()->isEnabled() && control->printing();
    });
    control->btnGo->click();
    ASSERT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
    EXPECT_TRUE(lockedWhilePrinting);
    EXPECT_TRUE(control->lblProgress->text().startsWith("Finished!"));
    EXPECT_TRUE(control->btnGo->isEnabled());
    EXPECT_TRUE(child<QPushButton>(control, "btnAddModel")->isEnabled());
    EXPECT_TRUE(main->tableArea()->isEnabled());
    const auto lines = readLines(job);
    ASSERT_GT(lines.size(), 100u);
    EXPECT_NE(lines[0].find("cube.stl"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], " G20");

    ASSERT_EQ(DIZInit(), 0);
    const TConfigurationStructure config = printerConfig();
    ASSERT_EQ(CNCAPIInit(&config), 0);
    ASSERT_EQ(DIZSetTrajectoryPlanner(1, 0), 0);
    ASSERT_EQ(DIZInitInterpreter(), 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::u16string block(lines[i].begin(), lines[i].end());
        ASSERT_EQ(DIZProcessBlock(block.c_str(), 3, static_cast<int32_t>(i) + 1), 0)
            << "line " << i + 1 << ": " << lines[i];
    }

    // The layer views show one layer of the finished run.
    const TScene& scene = main->scene();
    ASSERT_GT(scene.dcOutline->childCount(), 0u);
    child<QCheckBox>(control, "chkOutline")->click();
    child<QCheckBox>(control, "chkWalls")->click();
    child<QSlider>(control, "trkLayer")->setValue(5);
    EXPECT_EQ(child<QLabel>(control, "lblLayer")->text(), "Layer: 5");
    int shown = 0;
    for (const auto& line : scene.dcOutline->children()) {
        EXPECT_EQ(line->visible, line->tag == 5);
        shown += line->visible;
    }
    EXPECT_GT(shown, 0);
    EXPECT_GT(scene.dcPerimeters->childCount(), 0u);

    // Cancel during a second print: no job file is left behind.
    fs::remove(job);
    QTimer::singleShot(0, control, [&] { child<QPushButton>(control, "btnCancel")->click(); });
    control->btnGo->click();
    EXPECT_FALSE(fs::exists(job));
    EXPECT_TRUE(control->btnGo->isEnabled());

    // Closing the program during a print cancels the print and keeps the window.
    bool closed = true;
    QTimer::singleShot(0, control, [&] { closed = main->close(); });
    control->btnGo->click();
    EXPECT_FALSE(closed);
    EXPECT_FALSE(fs::exists(job));
    EXPECT_TRUE(main->isVisible());

    // A digitizer file is not converted here: a message, and nothing is added.
    const fs::path scan = dir / "scan.txt";
    scene_test::writeFile(scan, "1 2 3\n");
    control->OpenModelFile(QString::fromStdString(scan.string()));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.front().contains("scan.txt"));
    EXPECT_EQ(main->scene().dcModel->childCount(), 1u);
    errors.clear();

    // Clear Platform empties the table and the group.
    child<QPushButton>(control, "btnClearPlatform")->click();
    EXPECT_EQ(main->scene().dcModel->childCount(), 0u);
    EXPECT_EQ(child<QGroupBox>(control, "grpModel")->title(), "3D Model:  No Model");
    EXPECT_FALSE(control->btnGo->isEnabled());
    main->close();
}

} // namespace
